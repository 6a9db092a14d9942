/*
 * Draws the selected gesture's motion curve and binds the motion bay's controls to their
 * parameters. MotionCurvePreview keeps raw parameter pointers from construction, and its 30 Hz
 * timer calls frameRepaintArea, which reads a Frame, compares it with the one shown and repaints
 * either the two marker strips or the whole preview. paint draws only that stored Frame, while the
 * stroked curve and the warning glyphs are cached by plot and inputs, so marker-only frames
 * rebuild nothing. MotionPanel fills each box before creating its attachment, and refresh runs
 * both polls at once.
 */
#include "MotionPanel.h"

#include "gesture/GestureEngine.h"
#include "dsp/MotionCurve.h"
#include "QuorvaneProcessor.h"
#include "panels/SliderDragCount.h"
#include "look/EditorFonts.h"
#include "look/MaelricLookAndFeel.h"
#include "panels/PlayingPosition.h"

#include <iterator>

namespace
{
    /** Motion target (as in "motion.target") to the on switch and the name of its module. */
    struct TargetModule
    {
        const char* onParameterID;
        const char* name;
    };

    // Indexed by the value of "motion.target": target 6 (Volume) lies past the end, so every
    // lookup checks target < numTargetModules first.
    const TargetModule targetModules[] = {
        { nullptr, nullptr },      // 0 Off
        { "filter.on", "Filter" }, // 1 Filter Cutoff
        { "pitch.on", "Pitch" },   // 2 Pitch
        { "gate.on", "Gate" },     // 3 Gate Depth
        { "crush.on", "Crush" },   // 4 Crush Mix
        { "delay.on", "Delay" },   // 5 Delay Mix
    };                             // 6 Volume: no module to switch on

    // Six entries, the same count as moduleOnValues in the header, so a target below this bound is
    // also a valid index there.
    constexpr int numTargetModules = (int) std::size (targetModules);

    // Choice parameters hold whole numbers as floats, so 2.0 gives 2; a missing parameter reads as
    // 0, which the preview treats as target Off.
    int truncatedValue (const std::atomic<float>* value) noexcept
    {
        return value != nullptr ? (int) value->load() : 0;
    }
}

//==============================================================================
MotionCurvePreview::MotionCurvePreview (QuorvaneProcessor& processor)
    : MotionCurvePreview (processor.apvts, processor.engine)
{
}

MotionCurvePreview::MotionCurvePreview (juce::AudioProcessorValueTreeState& state, const GestureEngine& engineToFollow)
    : engine (engineToFollow)
{
    // Pointers are fetched once and read at every frame; a missing ID leaves null, which
    // truncatedValue turns into 0.
    targetValue = state.getRawParameterValue ("motion.target");
    shapeValue = state.getRawParameterValue ("motion.shape");
    directionValue = state.getRawParameterValue ("motion.direction");

    // Entry 0 has no on-parameter and is skipped, so its slot stays null like the unused Volume
    // target.
    for (int target = 0; target < numTargetModules; ++target)
        if (const auto* id = targetModules[target].onParameterID)
            moduleOnValues[(size_t) target] = state.getRawParameterValue (id);

    // A frame is read here so that a paint before the first timer tick already has real values.
    shown = readFrame();
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

MotionCurvePreview::~MotionCurvePreview()
{
    stopTimer();
}

void MotionCurvePreview::setDark (bool shouldBeDark)
{
    // Skips the repaint when nothing changes.
    if (dark == shouldBeDark)
        return;

    dark = shouldBeDark;
    repaint();
}

juce::Rectangle<float> MotionCurvePreview::plotArea (juce::Rectangle<float> bounds)
{
    // A 100 x 50 preview at the origin gives a plot at (6, 6) of 88 x 38; bounds under 12 px give
    // zero size, not negative.
    return { bounds.getX() + 6.0f, bounds.getY() + 6.0f, juce::jmax (0.0f, bounds.getWidth() - 12.0f),
             juce::jmax (0.0f, bounds.getHeight() - 12.0f) };
}

juce::Point<float> MotionCurvePreview::curvePoint (juce::Rectangle<float> plot, int shape, int direction, int i)
{
    // With 97 points, t steps by 1/96: i = 48 gives t = 0.5, the horizontal middle of the plot.
    const double t = (double) i / (double) (numCurvePoints - 1);
    const auto c = motion_curve::value (shape, direction, t, previewSeed);
    const auto w = (double) plot.getWidth(), h = (double) plot.getHeight();

    // With h = 40, c = 0 lands 30 px below the plot top and c = 1 lands 10 px below it.
    return { (float) ((double) plot.getX() + t * w), (float) ((double) plot.getY() + 0.75 * h - (double) c * h / 2.0) };
}

juce::String MotionCurvePreview::inactiveModuleWarning (int target)
{
    // Off (0), Volume (6) and any out-of-range target give an empty string, since they have no
    // module name.
    if (target < 1 || target >= numTargetModules)
        return {};

    return juce::String ("Module ") + targetModules[target].name + " inactive: turn it on to hear the movement";
}

MotionCurvePreview::Frame MotionCurvePreview::readFrame() const noexcept
{
    Frame frame;
    frame.target = truncatedValue (targetValue);
    frame.shape = truncatedValue (shapeValue);
    frame.direction = truncatedValue (directionValue);

    // A missing on-parameter leaves moduleOff false, so no warning is shown; an on value below 0.5
    // counts as switched off.
    if (frame.target >= 1 && frame.target < numTargetModules)
        if (const auto* on = moduleOnValues[(size_t) frame.target])
            frame.moduleOff = on->load() < 0.5f;

    // "Motion off" shows no marker: its moves need no repaint.
    if (frame.target != 0)
        frame.markerPosition = playingGesturePosition (engine).value_or (-1.0f);

    // markerPosition stays -1 when no gesture plays, because value_or supplies -1.
    return frame;
}

juce::Rectangle<int> MotionCurvePreview::markerRepaintBounds (float position) const
{
    // Negative means no marker, and an empty rectangle adds nothing to the repaint list.
    if (position < 0.0f)
        return {};

    const auto plot = plotArea (getLocalBounds().toFloat());
    // Uses the same x and height as the marker in paint. With plot x 6, width 88 and position 0.5,
    // the rectangle spans x 49 to 51 before widening.
    const juce::Rectangle<float> marker (plot.getX() + plot.getWidth() * position - 1.0f, 2.0f, 2.0f,
                                         (float) getHeight() - 4.0f);
    // One extra pixel on each side covers the antialiased edge of a marker at a fractional x; the
    // result is clipped to the component.
    return marker.getSmallestIntegerContainer().expanded (1, 0).getIntersection (getLocalBounds());
}

juce::RectangleList<int> MotionCurvePreview::frameRepaintArea()
{
    // shown is updated before any repaint is asked for, so the coming paint draws the new frame.
    const auto previous = shown;
    shown = readFrame();

    juce::RectangleList<int> area;
    // An identical frame gives an empty list, so a still preview costs only the read.
    if (shown == previous)
        return area;

    // Only the marker moved: its old and new strips suffice, and a marker that appears or
    // disappears contributes an empty rectangle for its -1 side.
    if (shown.showsTheSameMotionAs (previous))
    {
        area.add (markerRepaintBounds (previous.markerPosition));
        area.add (markerRepaintBounds (shown.markerPosition));
    }
    else
    {
        // Target, shape, direction or module state changed, so the curve or warning must be
        // redrawn everywhere.
        area.add (getLocalBounds());
    }
    return area;
}

void MotionCurvePreview::timerCallback()
{
    // Each rectangle is repainted on its own, so the two marker strips don't merge into one wide
    // area.
    for (const auto& r : frameRepaintArea())
        repaint (r);
}

const juce::Path& MotionCurvePreview::strokedCurve (juce::Rectangle<float> plot, int shape, int direction)
{
    // curveShape starts at -1, so the first call always builds the path.
    if (plot == curvePlot && shape == curveShape && direction == curveDirection)
        return curveOutline;

    juce::Path curve;
    // About three entries per line segment plus a few for the start, so building the path doesn't
    // reallocate.
    curve.preallocateSpace (3 * numCurvePoints + 3);
    curve.startNewSubPath (curvePoint (plot, shape, direction, 0));
    for (int i = 1; i < numCurvePoints; ++i)
        curve.lineTo (curvePoint (plot, shape, direction, i));

    curveOutline.clear();
    // The 2 px line is turned into an outline once and filled in paint, which avoids stroking it
    // again on every partial repaint.
    juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
        .createStrokedPath (curveOutline, curve);

    curvePlot = plot;
    curveShape = shape;
    curveDirection = direction;
    return curveOutline;
}

const juce::GlyphArrangement& MotionCurvePreview::warningText (juce::Rectangle<float> plot, int target)
{
    // warningTarget is -1 before the first build and after lookAndFeelChanged, which forces a new
    // layout.
    if (plot == warningPlot && target == warningTarget)
        return warningGlyphs;

    // Centred in the bottom strip of the plot, cut short with an ellipsis when too long.
    const float stripHeight = juce::jmin (16.0f, plot.getHeight());
    const juce::Rectangle<float> strip (plot.getX(), plot.getBottom() - stripHeight, plot.getWidth(), stripHeight);

    warningGlyphs.clear();
    // Laid out at the origin and cut with an ellipsis to the strip's width, then moved into the
    // strip by justifyGlyphs.
    warningGlyphs.addCurtailedLineOfText (editorFont (11.0f, juce::Font::bold), inactiveModuleWarning (target), 0.0f,
                                          0.0f, strip.getWidth(), true);
    warningGlyphs.justifyGlyphs (0, warningGlyphs.getNumGlyphs(), strip.getX(), strip.getY(), strip.getWidth(),
                                 strip.getHeight(), juce::Justification::centred);
    warningPlot = plot;
    warningTarget = target;
    return warningGlyphs;
}

void MotionCurvePreview::lookAndFeelChanged()
{
    // Invalidates the warning cache so the next paint lays the text out with the new look's fonts.
    warningTarget = -1;
    repaint();
}

void MotionCurvePreview::paint (juce::Graphics& g)
{
    // Draws the values stored by the last frame read, never live parameter values.
    const auto& frame = shown;

    const auto area = getLocalBounds().toFloat();
    // Dark styling fills the screen with transparent black; light styling uses the palette's
    // screen fill.
    MaelricLookAndFeel::drawScreen (g, area, dark, 4.0f,
                                    dark ? juce::Colours::transparentBlack : ThemePalette::screenFill);

    // Off draws only the centred text, with no curve, warning or marker.
    if (frame.target == 0)
    {
        g.setColour (ThemePalette::screenTextDim);
        g.setFont (editorFont (12.0f));
        g.drawText ("Motion off", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    const auto accent = MaelricLookAndFeel::accentOf (*this).accent;
    const auto plot = plotArea (area);

    g.setColour (accent);
    g.fillPath (strokedCurve (plot, frame.shape, frame.direction));

    // While a gesture plays a frame paints only thin strips: only the letters in them are
    // drawn (with a margin for ink that reaches past a letter's box).
    if (frame.moduleOff)
    {
        // The clip grows by 2 px so that a letter whose ink reaches just inside the clip is still
        // drawn.
        const auto clip = g.getClipBounds().toFloat().expanded (2.0f);
        for (const auto& glyph : warningText (plot, frame.target))
            if (! glyph.isWhitespace() && glyph.getBounds().intersects (clip))
                glyph.draw (g);
    }

    // Spans the full height less 2 px at top and bottom, matching the strip that
    // markerRepaintBounds repaints.
    if (frame.markerPosition >= 0.0f)
    {
        g.setColour (ThemePalette::screenText.withAlpha (0.8f));
        g.fillRect (juce::Rectangle<float> (plot.getX() + plot.getWidth() * frame.markerPosition - 1.0f,
                                            area.getY() + 2.0f, 2.0f, area.getHeight() - 4.0f));
    }
}

//==============================================================================
MotionPanel::MotionPanel (QuorvaneProcessor& processor, SliderDragCount& dragCount)
    : MotionPanel (processor.apvts, processor.engine, dragCount)
{
}

MotionPanel::MotionPanel (juce::AudioProcessorValueTreeState& stateToBind, const GestureEngine& engine,
                          SliderDragCount& dragCount)
    : state (stateToBind), curvePreview (stateToBind, engine)
{
    // Items are added before the attachment exists, so the attachment can select the current
    // choice at once.
    addChoiceRow (targetBox, targetLabel, "Target", "motion.target");
    targetAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, "motion.target", targetBox);

    addChoiceRow (shapeBox, shapeLabel, "Shape", "motion.shape");
    shapeAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, "motion.shape", shapeBox);

    directionLabel.setText ("Dir", juce::dontSendNotification);
    directionLabel.setFont (editorFont (12.0f));
    addAndMakeVisible (directionLabel);

    // Index 0 "Up", 1 "Down", 2 "Up-Down" of the parameter.
    directionBank =
        std::make_unique<ChoiceBank> (state, "motion.direction", juce::StringArray { "UP", "DOWN", "UP-DN" });
    addAndMakeVisible (*directionBank);

    amountSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    amountSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 20);
    // Counting starts before the attachment binds the slider to its parameter.
    dragCount.countDragsOf (amountSlider);
    addAndMakeVisible (amountSlider);

    amountLabel.setText ("Amount", juce::dontSendNotification);
    amountLabel.setFont (editorFont (12.0f));
    addAndMakeVisible (amountLabel);

    amountAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, "motion.amount", amountSlider);

    addAndMakeVisible (curvePreview);
}

// Members go in reverse order, so the attachments declared last are destroyed before the controls
// they use.
MotionPanel::~MotionPanel() = default;

void MotionPanel::addChoiceRow (juce::ComboBox& box, juce::Label& label, const juce::String& caption,
                                const juce::String& parameterID)
{
    // Item ids are the choice index + 1, as the attachment expects.
    if (auto* parameter = state.getParameter (parameterID))
        box.addItemList (parameter->getAllValueStrings(), 1);

    addAndMakeVisible (box);

    label.setText (caption, juce::dontSendNotification);
    label.setFont (editorFont (12.0f));
    addAndMakeVisible (label);
}

void MotionPanel::setDark (bool shouldBeDark)
{
    // The preview gets the call only on a change; the panel's own repaint is guarded separately.
    if (curvePreview.isDark() != shouldBeDark)
        curvePreview.setDark (shouldBeDark);

    if (dark != shouldBeDark)
    {
        dark = shouldBeDark;
        repaint();
    }
}

void MotionPanel::refresh()
{
    // Runs the polls' timer callbacks at once; the preview repaints only what its new frame
    // changed.
    directionBank->timerCallback();
    curvePreview.timerCallback();
}

void MotionPanel::paint (juce::Graphics& g)
{
    g.setColour (dark ? ThemePalette::bayDark : ThemePalette::bayLight);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}

void MotionPanel::resized()
{
    // Label column, row height and vertical gap shared by the three upper rows.
    constexpr int labelWidth = 44, rowHeight = 24, gap = 4;
    auto area = getLocalBounds();
    area.removeFromTop (gap);

    auto row = area.removeFromTop (rowHeight);
    targetLabel.setBounds (row.removeFromLeft (labelWidth));
    targetBox.setBounds (row);

    area.removeFromTop (gap);
    row = area.removeFromTop (rowHeight);
    shapeLabel.setBounds (row.removeFromLeft (labelWidth));
    const int rest = row.getWidth();
    // Half the row less 30 px, clamped to the row: a 200 px row gives 70 px; 60 px or less gives
    // 0.
    shapeBox.setBounds (row.removeFromLeft (juce::jlimit (0, rest, rest / 2 - 30))); // 0 in a row under 60 px
    row.removeFromLeft (gap);
    // A 28 px "Dir" caption; the direction bank takes what is left of the row.
    directionLabel.setBounds (row.removeFromLeft (28));
    directionBank->setBounds (row);

    // The fader cap is taller than the other rows: its row is as tall as the cap, and the
    // slider reaches into the gaps above and below by the drop shadow's 2 px offset, so
    // neither the cap nor its shadow is clipped.
    area.removeFromTop (gap);
    row = area.removeFromTop (amountRowHeight);
    amountLabel.setBounds (row.removeFromLeft (labelWidth));
    // The slider reaches 2 px into the gaps above and below its 34 px row, so the cap's shadow
    // isn't clipped.
    amountSlider.setBounds (row.expanded (0, amountShadowOffset));

    // A 6 px gap, then the preview takes all the remaining height.
    area.removeFromTop (6);
    curvePreview.setBounds (area);
}
