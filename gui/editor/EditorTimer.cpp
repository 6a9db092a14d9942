#include "QuorvaneEditor.h"

#include "state/StateProperties.h"
#include "state/GlobalParameters.h"

#include <algorithm>
#include <cmath>

// The editor's live side: the 20 Hz status step that mirrors the processor on screen, and the
// tap and drag tempo of the tempo label.

namespace
{
    constexpr int conflictShowTicks = 40; // 2 seconds at 20 Hz
    constexpr double maxTapGapSeconds = 2.0;
    constexpr double minTempo = 40.0, maxTempo = 240.0;

    juce::String padKeyLegendText()
    {
        return juce::String (juce::CharPointer_UTF8 ("QZSE DFTG YHUJ KOLP  \xc2\xb7  MIDI C1-D#2"));
    }
}

void QuorvaneEditor::startLiveStatus()
{
    updateKeyboardLayout();

    tempoLabel.onPress = [this] { tempoPressed(); };
    tempoLabel.onDrag = [this] (int upwardDistance, bool fine) { tempoDragged (upwardDistance, fine); };
    tempoLabel.onRelease = [this] (bool wasClick) { tempoReleased (wasClick); };

    startTimerHz (20);
}

void QuorvaneEditor::stopLiveStatus()
{
    stopTimer();

    // Nothing may keep playing or stay half-open once the window is gone: a pad held with a
    // key or with the mouse is let go (neither release will come any more).
    releaseHeldPads();
    grid.releaseMouseHeldPads();

    if (tempoDragActive)
    {
        if (auto* bpm = processorRef.apvts.getParameter (global_parameters::clockBpm))
            bpm->endChangeGesture();

        tempoDragActive = false;
    }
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

    // The pointer's place is asked last: on X11 it is a round trip to the display server, which
    // an editor that already has the focus (the usual case while it is played) need not make.
    if (keysButton.getToggleState() && ! hasKeyboardFocus (true)
        && dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) == nullptr
        && getLocalBounds().contains (getMouseXYRelative()))
        grabKeyboardFocus();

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

    const int source = processorRef.tempoSource.load();

    if (source != lastTempoSource)
    {
        tempoLabel.setTooltip (source == tempoFromHost        ? "Tempo comes from the host"
                               : source == tempoFromMidiClock ? "Tempo follows the incoming MIDI clock"
                                                              : "Internal clock. Click to tap the tempo, drag to "
                                                                "fine-tune (hold Shift for finer steps)");
        lastTempoSource = source;
    }

    if (processorRef.getMidiLearn().getLearnTarget() >= 0)
        tempoLabel.setText ("MIDI LEARN", juce::dontSendNotification);
    else
        tempoLabel.setText (juce::String (shownTempo(), 1)
                                + (source == tempoFromHost        ? " BPM"
                                   : source == tempoFromMidiClock ? " SYN"
                                                                  : " TAP"),
                            juce::dontSendNotification);

    showLearnConflict();
    showGestureTexts();
    followStoredPresetName();
}

void QuorvaneEditor::showGestureChanges()
{
    grid.refreshGestureTexts();
    modulePanel.timerCallback();
    motionPanel.refresh();
}

void QuorvaneEditor::followStoredPresetName()
{
    // Undo, redo and a host's restore bring back the preset name along with the state. Only a
    // change of the stored name moves the box: a choice in the box whose load is still on its
    // way (the box reports it asynchronously) must not be turned back.
    auto stored = processorRef.getRootProperties().get (state_properties::currentPresetName, {}).toString();

    if (stored == lastStoredPresetName)
        return;

    lastStoredPresetName = std::move (stored);

    if (lastStoredPresetName != presetBox.getText())
    {
        presetBox.setText (lastStoredPresetName, juce::dontSendNotification);
        refreshFavoriteStar();
    }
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

//==============================================================================
double QuorvaneEditor::shownTempo() const
{
    // With the internal clock the parameter is the tempo itself, and it is current even while
    // no audio runs (the published tempo only moves when a block is processed).
    if (processorRef.tempoSource.load() == tempoFromInternalClock)
        if (auto* bpm = processorRef.apvts.getRawParameterValue (global_parameters::clockBpm))
            return (double) bpm->load();

    return processorRef.currentBpm.load();
}

void QuorvaneEditor::tempoPressed()
{
    if (processorRef.tempoSource.load() != tempoFromInternalClock)
        return;

    dragStartBpm = shownTempo();

    if (auto* bpm = processorRef.apvts.getParameter (global_parameters::clockBpm))
    {
        if (! tempoDragActive)
            bpm->beginChangeGesture();

        tempoDragActive = true;
    }
}

void QuorvaneEditor::tempoDragged (int upwardDistance, bool fine)
{
    if (processorRef.tempoSource.load() == tempoFromInternalClock)
        setInternalTempo (dragStartBpm + upwardDistance * (fine ? 0.01 : 0.2));
}

void QuorvaneEditor::tempoReleased (bool wasClick)
{
    if (wasClick)
        tapTempo();

    if (tempoDragActive)
    {
        if (auto* bpm = processorRef.apvts.getParameter (global_parameters::clockBpm))
            bpm->endChangeGesture();

        tempoDragActive = false;
    }
}

void QuorvaneEditor::tapTempo()
{
    if (processorRef.tempoSource.load() != tempoFromInternalClock)
        return;

    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;

    if (lastTapTime <= 0.0 || now - lastTapTime > maxTapGapSeconds)
    {
        lastTapTime = now;
        tapCount = 0;
        return;
    }

    const double interval = now - lastTapTime;

    if (tapCount < (int) tapIntervals.size())
    {
        tapIntervals[(size_t) tapCount++] = interval;
    }
    else
    {
        std::rotate (tapIntervals.begin(), tapIntervals.begin() + 1, tapIntervals.end());
        tapIntervals.back() = interval;
    }

    lastTapTime = now;

    double sum = 0.0;

    for (int i = 0; i < tapCount; ++i)
        sum += tapIntervals[(size_t) i];

    if (sum <= 0.0)
        return;

    const double bpm = 60.0 / (sum / tapCount);

    if (bpm >= minTempo && bpm <= maxTempo)
        setInternalTempo (bpm);
}

void QuorvaneEditor::setInternalTempo (double bpm)
{
    if (auto* parameter = processorRef.apvts.getParameter (global_parameters::clockBpm))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) juce::jlimit (minTempo, maxTempo, bpm)));
}
