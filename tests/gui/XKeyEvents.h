#pragma once

// Key events as an X server sends them, straight to one window of the test program, whatever
// window has the display's keyboard focus; and what the test program's X connection was told.

#include <juce_gui_basics/juce_gui_basics.h>

namespace x_key_events
{
    /** Sends a key press or release of the key that produces the character to the component's
        window, stamped with the X server time given, and sends it off at once. False when
        there is no X window to send to, or no key for the character. */
    bool send (juce::Component& onDesktop, int character, bool press, unsigned long serverTime);

    /** JUCE reads X events when its connection to the server has data to read; events that an
        earlier request's reply brought along wait in Xlib's queue until more data comes. This
        sends the component's window an event that JUCE ignores when such events wait. */
    void wakeForQueuedEvents (juce::Component& onDesktop);

    /** Puts the component's window on top of the others on the display (without a window
        manager, JUCE's toFront does not). */
    void raise (juce::Component& onDesktop);

    /** Whether every event the server has sent so far (up to a round trip now) has been read
        and handed on: pump the message loop until it says so, and the window system's reports
        of what happened before are all in. */
    bool allEventsHandled (juce::Component& onDesktop);

    /** Whether JUCE's X connection has held keys repeated as presses alone (XKB's detectable
        auto-repeat). */
    bool heldKeysRepeatAsPressesOnly();

    /** Presses or releases the key that produces the character on the X server itself (the XTest
        extension), as the user's keyboard does: the server then holds the key, and sends the
        event to the window that has the display's keyboard focus. False when there is no key
        for the character or no XTest. */
    bool typeOnServer (int character, bool press);

    /** Gives a key that the keyboard mapping leaves unused the character (and its upper-case
        form), as a switch of keyboard layout does; returns the key's code, 0 when no key is free. */
    int mapSpareKeyTo (int character);

    /** Takes the character away from the key again. */
    void unmapKey (int keyCode);

    /** Whether the test program's X connection (JUCE's) has a key for the character now. */
    bool juceHasKeyFor (int character);
}
