#include "QuorvaneEditor.h"

#include "state/StateProperties.h"
#include "state/GlobalParameters.h"
#include "panels/XlibKeyboard.h"

#include <utility>
#include <cmath>

// The editor's live side: the 20 Hz status step that mirrors the processor on screen.

namespace
{
    constexpr int conflictShowTicks = 40; // 2 seconds at 20 Hz

    juce::String padKeyLegendText()
    {
        return juce::String (juce::CharPointer_UTF8 ("QZSE DFTG YHUJ KOLP  \xc2\xb7  MIDI C1-D#2"));
    }

    /** Whether the pointer is over a part of the editor that shows: inside the editor, and the
        window system finds the editor's window there, not one lying on top of it (a pointer seen
        moving over the editor may have gone on, within the tick, onto such a window). */
    bool pointerOverShowingPart (juce::Component& editor)
    {
        auto* peer = editor.getPeer();

        return peer != nullptr && editor.getLocalBounds().contains (editor.getMouseXYRelative())
               && xlib_keyboard::isPointerOverVisiblePartOf (peer->getNativeHandle());
    }
}

void QuorvaneEditor::startLiveStatus()
{
    computerKeyboard.updateLayout();
    pointerArrival.watch (*this);

    startTimerHz (20);
}

void QuorvaneEditor::stopLiveStatus()
{
    stopTimer();
    pointerArrival.stopWatching();

    // Nothing may keep playing or stay half-open once the window is gone: a pad held with a
    // key or with the mouse is let go (neither release will come any more).
    computerKeyboard.releaseHeldPads();
    grid.releaseMouseHeldPads();
    tempoLabel.endDrag();
}

void QuorvaneEditor::dropKeyboardFocus()
{
    // Called as the window closes, before any of its parts go. A focused control that is
    // deleted hands the focus on to its parents, whose focus callbacks would then run halfway
    // through the destruction; with the focus gone first, and the editor no longer taking it,
    // nothing is handed on. Pads held by their keys are let go here, by the focus loss.
    setWantsKeyboardFocus (false);

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == this || isParentOf (focused))
        focused->giveAwayKeyboardFocus();
}

//==============================================================================
void QuorvaneEditor::timerCallback()
{
    auto& bank = processorRef.gestureBank;
    auto& engine = processorRef.engine;

    grid.refresh();

    // Follow the playing gesture, but never switch the one being edited under a dragged knob.
    const int activePad = engine.activePad.load();

    if (activePad >= 0 && activePad != followedPad)
    {
        followedPad = activePad;
        followPending = true;
    }

    if (followPending && ! sliderDragCount.anyDragging())
    {
        if (followedPad != bank.selectedPad.load())
            bank.selectGesture (followedPad);

        followPending = false;
    }

    // The keys follow the pointer onto the editor, as it arrives or moves over the part that
    // shows: never while it rests there after another window took the keys (activated from the
    // keyboard, or clicked where it lies on top of the editor). The window system is asked last,
    // only after a move: its answers are round trips to the display server.
    if (pointerArrival.takeArrival() && keysButton.getToggleState() && isShowing() && ! hasKeyboardFocus (true)
        && dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) == nullptr
        && pointerOverShowingPart (*this))
        grabKeyboardFocus();

    // An open menu or dialog takes the key events, the key-up of a held pad key too.
    computerKeyboard.releasePadsWhoseKeysAreUp();

    undoButton.setEnabled (processorRef.getUndoHistory().canUndo());
    redoButton.setEnabled (processorRef.getUndoHistory().canRedo());

    const int currentBank = bank.currentBank.load();

    for (int i = 0; i < (int) bankButtons.size(); ++i)
        bankButtons[(size_t) i].setToggleState (i == currentBank, juce::dontSendNotification);

    if (currentBank != lastBankShown)
    {
        lastBankShown = currentBank;
        grid.refresh();
        grid.repaint();
        modulePanel.repaint();
    }

    // Whatever changed the gestures (a preset, undo, generation, an edit, a restore, automation),
    // the bank's change count moved: only then are the pads and panels brought up to date.
    if (const auto changes = bank.getChangeCount(); changes != lastGestureChangeShown)
    {
        lastGestureChangeShown = changes;
        showGestureChanges();
    }

    tempoLabel.refresh();

    showLearnConflict();
    showGestureTexts();
    presetBar.followStoredPresetName();
    presetBrowser.followLoadedPreset();

    // Another instance, or a hand edit, may have changed the favourites; the store reads the
    // file again only when it changed.
    presetBar.refreshFavoriteStar();
}

void QuorvaneEditor::selectPlayedPad (int pad)
{
    // A pad played from the keyboard during a knob drag is selected as the follower selects one:
    // when the last drag ends, so that the rest of the drag stays on the gesture it started on.
    if (sliderDragCount.anyDragging())
    {
        followedPad = pad;
        followPending = true;
        return;
    }

    processorRef.gestureBank.selectGesture (pad);
}

void QuorvaneEditor::showGestureChanges()
{
    grid.refreshGestureTexts();
    modulePanel.timerCallback();
    motionPanel.refresh();
}

void QuorvaneEditor::showLearnConflict()
{
    const int note = processorRef.getMidiLearn().takeLearnConflictNote();

    if (note >= 0)
    {
        // The lowest pad that holds the note now; should none hold it any more, pad 1 is named.
        int pad = 0;

        for (int i = 0; i < numPads; ++i)
        {
            if (processorRef.getMidiLearn().getPadNote (i) == note)
            {
                pad = i;
                break;
            }
        }

        padKeyLegend.setText ("Note " + juce::MidiMessage::getMidiNoteName (note, true, true, 3)
                                  + " already assigned to pad " + juce::String (pad + 1),
                              juce::dontSendNotification);
        padKeyLegend.setColour (juce::Label::textColourId, MaelricLookAndFeel::accentOf (*this).accent);
        conflictTicks = conflictShowTicks;
        return;
    }

    if (conflictTicks > 0 && --conflictTicks == 0)
    {
        padKeyLegend.setText (padKeyLegendText(), juce::dontSendNotification);
        padKeyLegend.setColour (juce::Label::textColourId, editorGreen);
    }
}

void QuorvaneEditor::showGestureTexts()
{
    auto& bank = processorRef.gestureBank;
    const int activePad = processorRef.engine.activePad.load();
    const int pad = activePad >= 0 ? activePad : bank.selectedPad.load();
    const auto name = bank.getGestureName (pad);

    gestureInfoLabel.setText (name + "  " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + "  "
                                  + bank.getGestureSummary (pad, 0).upToFirstOccurrenceOf ("[", false, false).trim(),
                              juce::dontSendNotification);

    int step = 0;

    if (auto* repeatDiv = processorRef.apvts.getRawParameterValue (global_parameters::repeatDiv);
        repeatDiv != nullptr && repeatDiv->load() > 0.5f)
    {
        const int slot = bank.currentBank.load() * numPads + juce::jlimit (0, numPads - 1, pad);
        const float repeat = bank.slots[(size_t) slot].get (gesture_value::macroRepeat);
        step = (int) std::round ((repeat - 50.0f) / 25.0f);
    }

    gestureNameDisplay.setText (name + "   " + bank.getGestureSummary (pad, step), juce::dontSendNotification);

    // This editor's own accent: another open editor may show the other one.
    const auto accent = MaelricLookAndFeel::accentOf (*this).accent;
    gestureNameDisplay.setColour (juce::Label::textColourId,
                                  processorRef.engine.anyVoiceActive.load() ? accent : accent.withAlpha (0.55f));
}
