#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>

#include "panels/ChoiceBank.h"

class GestureEngine;
class QuorvaneProcessor;
class SliderDragCount;

/** The curve the selected gesture's motion follows over the gesture, drawn 30 times a
    second on a small screen, with a bar at the playing gesture's position and a warning when
    the module the motion moves is switched off. Target "Off" shows "Motion off" alone.

    The curve is the voices' own (motion_curve::value) with one fixed seed for the Random
    shape, so the preview shows one example of it. Once a frame it reads the motion
    parameters, the target module's on switch and the engine's published status, and
    repaints only what changed in this component: while a gesture plays, usually just the
    marker's old and new place. Clicks pass through it. Message thread. */
class MotionCurvePreview : public juce::Component, public juce::Timer
{
public:
    explicit MotionCurvePreview (QuorvaneProcessor& processor);

    /** The two things it reads, for a preview without a whole processor around it. */
    MotionCurvePreview (juce::AudioProcessorValueTreeState& state, const GestureEngine& engine);

    ~MotionCurvePreview() override;

    /** Dark styling of the screen; repaints when it changes. */
    void setDark (bool shouldBeDark);
    bool isDark() const noexcept { return dark; }

    /** Draws the motion as the last frame read it. */
    void paint (juce::Graphics&) override;

    /** Lays the warning out again with the fonts of the new look. */
    void lookAndFeelChanged() override;

    /** One frame: repaints frameRepaintArea(). */
    void timerCallback() override;

    /** Reads the motion and the playing position for a new frame and gives the part of the
        preview that must be repainted for it: nothing when nothing changed, the old and the
        new marker when only the marker moved (the usual frame while a gesture plays),
        everything otherwise. */
    juce::RectangleList<int> frameRepaintArea();

    /** The seed of the Random shape in the preview. */
    static constexpr std::uint32_t previewSeed = 12345;

    /** Points of the drawn curve. */
    static constexpr int numCurvePoints = 97;

    /** The plot inside a preview of these bounds: 6 px in from every edge, never negative. */
    static juce::Rectangle<float> plotArea (juce::Rectangle<float> bounds);

private:
    /** Where curve point i (0..96) of a shape and direction lies in a plot area: the curve
        value c at y = top + 3h/4 - c h/2, so the curve keeps to the middle half. */
    static juce::Point<float> curvePoint (juce::Rectangle<float> plot, int shape, int direction, int i);

    /** The warning for a target whose module is switched off; empty for Off and Volume. */
    static juce::String inactiveModuleWarning (int target);

    /** What a frame reads: a frame that reads the same as the last one repaints nothing. */
    struct Frame
    {
        int target = 0, shape = 0, direction = 0;
        bool moduleOff = false;
        float markerPosition = -1.0f; // -1: no marker

        bool showsTheSameMotionAs (const Frame& other) const noexcept
        {
            return target == other.target && shape == other.shape && direction == other.direction
                   && moduleOff == other.moduleOff;
        }

        bool operator== (const Frame& other) const noexcept
        {
            return showsTheSameMotionAs (other) && markerPosition == other.markerPosition;
        }
    };

    Frame readFrame() const noexcept;
    juce::Rectangle<int> markerRepaintBounds (float position) const;
    const juce::Path& strokedCurve (juce::Rectangle<float> plot, int shape, int direction);
    const juce::GlyphArrangement& warningText (juce::Rectangle<float> plot, int target);

    const GestureEngine& engine;
    bool dark = false;

    // Raw values of the parameters read at every frame (null when missing).
    std::atomic<float>* targetValue = nullptr;
    std::atomic<float>* shapeValue = nullptr;
    std::atomic<float>* directionValue = nullptr;
    std::array<std::atomic<float>*, 6> moduleOnValues {}; // by target; none for Off and Volume

    // The stroked curve of the last paint, kept while shape, direction and size stay.
    juce::Path curveOutline;
    juce::Rectangle<float> curvePlot;
    int curveShape = -1, curveDirection = -1;

    // The laid-out warning of the last paint, kept while the target and the size stay.
    juce::GlyphArrangement warningGlyphs;
    juce::Rectangle<float> warningPlot;
    int warningTarget = -1;

    // What paint draws: the values of the last frame, so that a paint of part of the
    // preview never mixes them with newer ones.
    Frame shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MotionCurvePreview)
};

//==============================================================================
/** The bay for the selected gesture's motion: target and shape boxes, the direction row,
    the amount slider, and below them the curve preview. Every control is bound to its
    parameter, so it shows and edits the selected gesture's motion. Message thread. */
class MotionPanel : public juce::Component
{
public:
    /** The amount slider raises the drag count of the editor while it is dragged; it must
        outlive the panel. */
    MotionPanel (QuorvaneProcessor& processor, SliderDragCount& dragCount);

    /** The parameters and the engine it needs, for a panel without a whole processor around it. */
    MotionPanel (juce::AudioProcessorValueTreeState& state, const GestureEngine& engine, SliderDragCount& dragCount);

    ~MotionPanel() override;

    /** Dark styling of the panel and its preview; repaints what changes. */
    void setDark (bool shouldBeDark);
    bool isDark() const noexcept { return dark; }

    /** Shows the selected gesture's motion at once, without waiting for the polls of the
        direction row and the preview (the other controls follow their parameters by themselves). */
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Height of the amount row: that of the fader cap, which is drawn centred on the track. */
    static constexpr int amountRowHeight = 34;

    /** How far below the cap its shadow is drawn: the slider reaches this far past its row. */
    static constexpr int amountShadowOffset = 2;

    // The controls (tests reach them here).
    juce::ComboBox& getTargetBox() noexcept { return targetBox; }
    juce::ComboBox& getShapeBox() noexcept { return shapeBox; }
    ChoiceBank& getDirectionBank() noexcept { return *directionBank; }
    juce::Slider& getAmountSlider() noexcept { return amountSlider; }
    MotionCurvePreview& getCurvePreview() noexcept { return curvePreview; }

private:
    void addChoiceRow (juce::ComboBox& box, juce::Label& label, const juce::String& caption,
                       const juce::String& parameterID);

    juce::AudioProcessorValueTreeState& state;
    bool dark = false;

    juce::ComboBox targetBox, shapeBox;
    std::unique_ptr<ChoiceBank> directionBank;
    juce::Slider amountSlider;
    juce::Label targetLabel, shapeLabel, directionLabel, amountLabel;
    MotionCurvePreview curvePreview;

    // Released first, before the controls they are bound to.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> targetAttachment, shapeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> amountAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MotionPanel)
};
