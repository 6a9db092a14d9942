#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

#include "gesture/GestureRecord.h" // numPads
#include "panels/KeyboardLayout.h"
#include "panels/XlibKeyboard.h"

class QuorvaneProcessor;

/** The computer keyboard as an instrument: the pad keys held like pads, the bank keys, previous
    and next bank (W, X) and the output gain steps (C, V). The editor that has the keyboard focus
    hands it its key events; it polls which keys are down and acts on each change. Keys are
    read only while `isEnabled` says so, never while a text field has the focus, and never with
    Shift, Ctrl or Alt held (those are the editor's shortcuts). Message thread. */
class ComputerKeyboard
{
public:
    /** `isEnabled` is asked at each poll; `stepOutputGain` moves the output gain by a number of
        decibels; `selectPlayedPad` selects the gesture of a pad its key has just started. */
    ComputerKeyboard (QuorvaneProcessor& processor, std::function<bool()> isEnabled,
                      std::function<void (double decibels)> stepOutputGain,
                      std::function<void (int pad)> selectPlayedPad);
    ~ComputerKeyboard();

    /** A key press without Ctrl: whether a key was used, by this poll or by the key-down poll
        that JUCE runs just before it. */
    bool keyPressed();

    /** A key went down or up: whether the poll acted on a change. */
    bool keyStateChanged (bool isKeyDown);

    /** The focus came back: the layout may have changed meanwhile, and keys went down or up
        unseen. */
    void focusGained();

    /** The focus went away: keys held now are taken as already seen. */
    void focusLost();

    /** Looks up which of the polled characters the current keyboard layout has a key for; each
        poll does, so a layout switched while the editor has the focus is used at the next key. */
    void updateLayout();

    /** Lets go every pad held with a key: its release will not be seen as one any more. */
    void releaseHeldPads();

    /** Lets go every pad whose key has come up: for a key-up that went elsewhere (to an open
        menu or dialog, which takes the key events while the editor keeps the focus). */
    void releasePadsWhoseKeysAreUp();

private:
    friend struct QuorvaneEditorTestAccess;

    using KeyState = bool (*) (int keyCode);

    bool pollKeys();
    void syncKeyStates();
    bool isKeyDown (int keyCode, bool wasDown) const;
    bool isBankKeyDown (int bank, bool wasDown) const;
    bool isKeyDownIgnoringCase (int keyCode, KeyState state) const;
    bool hasKeyDown (int keyCode, KeyState state) const;

    QuorvaneProcessor& processorRef;
    std::function<bool()> isEnabled;
    std::function<void (double)> stepOutputGain;
    std::function<void (int)> selectPlayedPad;

    /** Whether a key is down now, as the editor's key events left it; the keyboard tests put
        their own key state here. */
    KeyState keyIsDown = &juce::KeyPress::isKeyCurrentlyDown;

    /** Whether the window system holds a key down now: a key that reads up while it still
        holds it is being repeated, not released. The tests put their own here too. */
    KeyState keyIsHeld = &xlib_keyboard::isKeyHeld;

    /** The polled characters that no key of the current layout produces: never read. */
    KeyboardLayout keyboardLayout;

    std::array<bool, numPads> padKeyDown {};
    std::array<bool, 4> bankKeyDown {};
    bool prevBankKeyDown = false, nextBankKeyDown = false;
    bool gainDownKeyDown = false, gainUpKeyDown = false;
    bool keyUsedByStateChange = false; // the last key-down poll acted: its keyPressed is consumed too

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComputerKeyboard)
};
