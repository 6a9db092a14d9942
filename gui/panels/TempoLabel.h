#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class QuorvaneProcessor;

/** The tempo display: shows the tempo and where it comes from (or that a MIDI learn is armed),
    and with the internal clock sets it by tapping (a click) or by a vertical drag, Shift for
    finer steps; a drag is one change gesture of the tempo parameter for the host. Paints a
    recessed well behind its text. Message thread. */
class TempoLabel : public juce::Label
{
public:
    explicit TempoLabel (QuorvaneProcessor& processor);
    ~TempoLabel() override;

    /** Brings the text and the tooltip up to date with the processor; the editor's status step. */
    void refresh();

    /** Ends a drag still open, as when the editor closes under it: its mouse-up will not come. */
    void endDrag();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** What the mouse does, reported as press, drag and release; set up to tap and drag the
        tempo. */
    std::function<void()> onPress;
    /** Upward distance from the press point in pixels, and whether Shift is held. */
    std::function<void (int upwardDistance, bool fine)> onDrag;
    /** True when the mouse-up ends a click rather than a drag. */
    std::function<void (bool wasClick)> onRelease;

private:
    friend struct QuorvaneEditorTestAccess;

    double shownTempo() const;
    void tempoPressed();
    void tempoDragged (int upwardDistance, bool fine);
    void tempoReleased (bool wasClick);
    void tapTempo();
    void setInternalTempo (double bpm);

    QuorvaneProcessor& processorRef;

    int lastTempoSource = -1;
    std::array<double, 4> tapIntervals {};
    int tapCount = 0;
    double lastTapTime = 0.0;
    double dragStartBpm = 120.0;
    bool tempoDragActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoLabel)
};
