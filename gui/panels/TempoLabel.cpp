/*
 * Shows the tempo and, when the processor runs on its internal clock, lets the user set the clock
 * BPM parameter by tapping or dragging. Mouse events go to the onPress, onDrag and onRelease
 * callbacks, which the constructor wires to tempoPressed, tempoDragged and tempoReleased. A press
 * records the starting tempo and opens a host change gesture. A drag sets the tempo relative to
 * that start. A release taps the tempo if it was a click, then closes the gesture through endDrag.
 */
#include "panels/TempoLabel.h"

#include "QuorvaneProcessor.h"
#include "look/MaelricLookAndFeel.h"
#include "state/GlobalParameters.h"

#include <algorithm>

namespace
{
    // A gap longer than this restarts the tap series, so the first tap after a pause only sets the
    // reference time.
    constexpr double maxTapGapSeconds = 2.0;
    // Tapped tempos outside this range are ignored; dragged and tapped values that pass are also
    // clamped to it in setInternalTempo.
    constexpr double minTempo = 40.0, maxTempo = 240.0;
}

TempoLabel::TempoLabel (QuorvaneProcessor& processor) : processorRef (processor)
{
    onPress = [this] { tempoPressed(); };
    onDrag = [this] (int upwardDistance, bool fine) { tempoDragged (upwardDistance, fine); };
    onRelease = [this] (bool wasClick) { tempoReleased (wasClick); };
}

TempoLabel::~TempoLabel() = default;

void TempoLabel::refresh()
{
    const int source = processorRef.tempoSource.load();

    // The tooltip is set only when the source changes, not on every refresh.
    if (source != lastTempoSource)
    {
        setTooltip (source == tempoFromHost        ? "Tempo comes from the host"
                    : source == tempoFromMidiClock ? "Tempo follows the incoming MIDI clock"
                                                   : "Internal clock. Click to tap the tempo, drag to "
                                                     "fine-tune (hold Shift for finer steps)");
        lastTempoSource = source;
    }

    // A non-negative learn target means a MIDI learn is armed, and that replaces the tempo text.
    if (processorRef.getMidiLearn().getLearnTarget() >= 0)
        setText ("MIDI LEARN", juce::dontSendNotification);
    else
        setText (juce::String (shownTempo(), 1)
                     + (source == tempoFromHost        ? " BPM"
                        : source == tempoFromMidiClock ? " SYN"
                                                       : " TAP"),
                 juce::dontSendNotification);
}

void TempoLabel::endDrag()
{
    if (tempoDragActive)
    {
        if (auto* bpm = processorRef.apvts.getParameter (global_parameters::clockBpm))
            bpm->endChangeGesture();

        tempoDragActive = false;
    }
}

//==============================================================================
void TempoLabel::mouseDown (const juce::MouseEvent& e)
{
    juce::Component::mouseDown (e);

    if (onPress)
        onPress();
}

void TempoLabel::mouseDrag (const juce::MouseEvent& e)
{
    // Always measured from the press point, so a change of Shift mid-drag recomputes from there.
    if (onDrag)
        onDrag (-e.getDistanceFromDragStartY(), e.mods.isShiftDown());
}

void TempoLabel::mouseUp (const juce::MouseEvent& e)
{
    juce::Label::mouseUp (e);

    if (onRelease)
        onRelease (e.mouseWasClicked());
}

void TempoLabel::paint (juce::Graphics& g)
{
    if (auto* maelric = dynamic_cast<MaelricLookAndFeel*> (&getLookAndFeel()))
        maelric->drawWell (g, getLocalBounds().toFloat());

    juce::Label::paint (g);
}

//==============================================================================
double TempoLabel::shownTempo() const
{
    // With the internal clock the parameter is the tempo itself, and it is current even while
    // no audio runs (the published tempo only moves when a block is processed).
    if (processorRef.tempoSource.load() == tempoFromInternalClock)
        if (auto* bpm = processorRef.apvts.getRawParameterValue (global_parameters::clockBpm))
            return (double) bpm->load();

    return processorRef.currentBpm.load();
}

void TempoLabel::tempoPressed()
{
    if (processorRef.tempoSource.load() != tempoFromInternalClock)
        return;

    // The drag is measured from this value, so moving back to the press point restores it.
    dragStartBpm = shownTempo();

    if (auto* bpm = processorRef.apvts.getParameter (global_parameters::clockBpm))
    {
        // Prevents a second beginChangeGesture when a press arrives while a gesture is still open.
        if (! tempoDragActive)
            bpm->beginChangeGesture();

        tempoDragActive = true;
    }
}

void TempoLabel::tempoDragged (int upwardDistance, bool fine)
{
    if (processorRef.tempoSource.load() == tempoFromInternalClock)
        setInternalTempo (dragStartBpm + upwardDistance * (fine ? 0.01 : 0.2));
}

void TempoLabel::tempoReleased (bool wasClick)
{
    if (wasClick)
        tapTempo();

    endDrag();
}

void TempoLabel::tapTempo()
{
    if (processorRef.tempoSource.load() != tempoFromInternalClock)
        return;

    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;

    // On the first tap, or after too long a pause, the time is only recorded and the interval
    // count reset; no tempo is set yet.
    if (lastTapTime <= 0.0 || now - lastTapTime > maxTapGapSeconds)
    {
        lastTapTime = now;
        tapCount = 0;
        return;
    }

    const double interval = now - lastTapTime;

    // Keeps the newest four intervals. Until the array is full they fill in order; after that the
    // oldest is rotated out.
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

    // The average interval is turned into BPM. For example, intervals of 0.5 s and 0.5 s give 60 /
    // 0.5 = 120.
    const double bpm = 60.0 / (sum / tapCount);

    if (bpm >= minTempo && bpm <= maxTempo)
        setInternalTempo (bpm);
}

void TempoLabel::setInternalTempo (double bpm)
{
    if (auto* parameter = processorRef.apvts.getParameter (global_parameters::clockBpm))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) juce::jlimit (minTempo, maxTempo, bpm)));
}
