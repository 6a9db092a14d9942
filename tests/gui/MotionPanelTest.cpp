#include "DisplayTestSupport.h"

#include "MessageLoop.h"
#include "dsp/MotionCurve.h"
#include "QuorvaneProcessor.h"
#include "ScopedConfigFolder.h"
#include "panels/SliderDragCount.h"
#include "state/GlobalParameters.h"
#include "look/Alt3dLookAndFeel.h"
#include "look/EditorFonts.h"
#include "panels/MotionPanel.h"

#include <cmath>

using namespace editor_testing;
using namespace display_testing;

namespace
{
    constexpr int volumeTarget = 6; // moves no module: never a warning

    void setParameter (QuorvaneProcessor& processor, const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** A preview of a processor's motion parameters, with an engine whose status the test sets. */
    struct PreviewRig
    {
        explicit PreviewRig (int width = 400, int height = 112) { preview.setBounds (0, 0, width, height); }

        void set (const juce::String& id, float plainValue) { setParameter (processor, id, plainValue); }

        void motion (int target, int shape, int direction)
        {
            set ("motion.target", (float) target);
            set ("motion.shape", (float) shape);
            set ("motion.direction", (float) direction);
        }

        /** A frame, then a paint of the whole preview. */
        juce::Image paint()
        {
            preview.frameRepaintArea();
            return paintComponent (preview);
        }

        /** The bare screen of the preview. */
        juce::Image screen()
        {
            return paintWith (preview.getWidth(), preview.getHeight(),
                              [this] (juce::Graphics& g)
                              {
                                  MaelricLookAndFeel::drawScreen (
                                      g, preview.getLocalBounds().toFloat(), preview.isDark(), 4.0f,
                                      preview.isDark() ? juce::Colours::transparentBlack : ThemePalette::screenFill);
                              });
        }

        juce::Rectangle<float> plot() const
        {
            return MotionCurvePreview::plotArea (preview.getLocalBounds().toFloat());
        }

        ScopedEmbeddedFonts fonts;
        testing_support::ScopedConfigFolder config;
        QuorvaneProcessor processor;
        PublishedStatus status;
        MotionCurvePreview preview { processor.apvts, status.engine };
    };

    float distanceToSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
    {
        juce::Point<float> nearestOnSegment;
        return juce::Line<float> (a, b).getDistanceFromPoint (p, nearestOnSegment);
    }

    /** The preview's Random points, from the hash as written down for it (seed 12345), apart
        from the engine's code: r(k) is the curve value at progress k / 8. */
    float randomPoint (std::uint32_t n)
    {
        const std::uint32_t a = (n * 0x9E3779B1u) ^ 12345u;
        const std::uint32_t b = (a ^ (a >> 13)) * 0x4BF19F61u;
        return (float) ((b ^ (b >> 16)) & 0xFFFFu) / 65535.0f;
    }
}

//==============================================================================
// For every shape and direction, the drawn curve passes through the 97 points of the
// voices' own curve (motion_curve::value with the preview's seed) and draws nothing else.
TEST (MotionCurvePreview, CurveFollowsTheVoicesCurveForEveryShapeAndDirection)
{
    PreviewRig rig;
    const auto accent = MaelricLookAndFeel::accentOf (rig.preview).accent;
    constexpr std::uint32_t seed = 12345;

    // Checks the picture of the rig's current motion against the curve.
    auto checkCurve = [&] (int shape, int direction)
    {
        const auto screen = rig.screen();
        const auto plot = rig.plot();
        const auto image = rig.paint();

        std::vector<juce::Point<float>> expected;
        for (int i = 0; i < MotionCurvePreview::numCurvePoints; ++i)
        {
            const double t = i / 96.0;
            const auto c = motion_curve::value (shape, direction, t, seed);
            expected.push_back ({ plot.getX() + (float) t * plot.getWidth(),
                                  plot.getY() + 0.75f * plot.getHeight() - c * plot.getHeight() / 2.0f });
        }

        // Every point lies on the stroke.
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const int px = juce::jlimit (1, image.getWidth() - 2, (int) expected[i].x);
            const int py = (int) expected[i].y;
            int closest = 255 * 4;
            for (int dy = -1; dy <= 1; ++dy)
            {
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const auto c = image.getPixelAt (px + dx, py + dy);
                    closest = std::min (closest, std::abs (c.getRed() - accent.getRed())
                                                     + std::abs (c.getGreen() - accent.getGreen())
                                                     + std::abs (c.getBlue() - accent.getBlue()));
                }
            }
            ASSERT_LT (closest, 60) << "point " << i << " at " << expected[i].toString();
        }

        // Nothing is drawn away from it.
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (! differs (image.getPixelAt (x, y), screen.getPixelAt (x, y)))
                    continue;

                const juce::Point<float> centre ((float) x + 0.5f, (float) y + 0.5f);
                float nearest = 1.0e9f;
                for (size_t i = 1; i < expected.size(); ++i)
                    nearest = std::min (nearest, distanceToSegment (centre, expected[i - 1], expected[i]));
                ASSERT_LT (nearest, 2.2f) << "pixel " << x << ", " << y;
            }
        }
    };

    // Two sizes: the kept curve follows a resize as well as a change of shape or direction.
    for (const auto& size : { juce::Point<int> (400, 112), juce::Point<int> (300, 90) })
    {
        rig.preview.setSize (size.x, size.y);
        for (int shape = motion_curve::line; shape <= motion_curve::random; ++shape)
        {
            for (int direction = motion_curve::up; direction <= motion_curve::upDown; ++direction)
            {
                SCOPED_TRACE (testing::Message()
                              << size.x << " x " << size.y << ", shape " << shape << ", direction " << direction);
                rig.motion (volumeTarget, shape, direction);
                checkCurve (shape, direction);
            }
        }
    }
}

// The curve values the preview shows, as numbers: Up-Down Line a triangle peaking at the
// middle, Down Line falling, Random through its seed's points at every eighth.
TEST (MotionCurvePreview, KeyPointsOfLineAndRandom)
{
    PreviewRig rig;
    const auto accent = MaelricLookAndFeel::accentOf (rig.preview).accent;
    const auto plot = rig.plot();

    struct KeyPoint
    {
        int shape, direction;
        double t;
        float c;
    };

    std::vector<KeyPoint> points {
        { motion_curve::line, motion_curve::upDown, 0.0, 0.0f },
        { motion_curve::line, motion_curve::upDown, 0.5, 1.0f },
        { motion_curve::line, motion_curve::upDown, 1.0, 0.0f },
        { motion_curve::line, motion_curve::down, 0.0, 1.0f },
        { motion_curve::line, motion_curve::down, 0.25, 0.75f },
        { motion_curve::line, motion_curve::down, 1.0, 0.0f },
    };
    for (std::uint32_t k = 0; k <= 8; ++k)
        points.push_back ({ motion_curve::random, motion_curve::up, k / 8.0, randomPoint (k) });

    for (const auto& p : points)
    {
        rig.motion (volumeTarget, p.shape, p.direction);
        const auto image = rig.paint();
        const int x = juce::jlimit ((int) plot.getX(), (int) plot.getRight() - 1,
                                    (int) (plot.getX() + (float) p.t * plot.getWidth()));
        const int y = (int) (plot.getY() + 0.75f * plot.getHeight() - p.c * plot.getHeight() / 2.0f);
        EXPECT_TRUE (coloursClose (image.getPixelAt (x, y), accent, 60)
                     || coloursClose (image.getPixelAt (x, y - 1), accent, 60)
                     || coloursClose (image.getPixelAt (x, y + 1), accent, 60))
            << "shape " << p.shape << ", direction " << p.direction << ", t " << p.t;
    }
}

// Target "Off" shows "Motion off" alone, whatever the shape and direction and even while a
// gesture plays.
TEST (MotionCurvePreview, TargetOffShowsOnlyMotionOff)
{
    PreviewRig rig;
    rig.status.playing (0.4f);

    auto expected = rig.screen();
    {
        juce::Graphics g (expected);
        g.setColour (ThemePalette::screenTextDim);
        g.setFont (editorFont (12.0f));
        g.drawText ("Motion off", rig.preview.getLocalBounds(), juce::Justification::centred, true);
    }

    for (const auto& [shape, direction] : { std::pair { 0, 0 }, std::pair { 5, 2 }, std::pair { 4, 1 } })
    {
        rig.motion (0, shape, direction);
        EXPECT_TRUE (imagesEqual (rig.paint(), expected)) << "shape " << shape << ", direction " << direction;
    }
}

// A target whose module is off gets the warning along the bottom of the plot, in the accent;
// with the module on, or with the target Volume, the picture has no warning.
TEST (MotionCurvePreview, WarningWhileTheTargetModuleIsOff)
{
    PreviewRig rig;
    const auto accent = MaelricLookAndFeel::accentOf (rig.preview).accent;
    const auto plot = rig.plot();
    const juce::Rectangle<float> strip (plot.getX(), plot.getBottom() - 16.0f, plot.getWidth(), 16.0f);

    struct Case
    {
        int target;
        const char* onSwitch;
        const char* text;
    };

    const Case cases[] = {
        { 1, "filter.on", "Module Filter inactive: turn it on to hear the movement" },
        { 2, "pitch.on", "Module Pitch inactive: turn it on to hear the movement" },
        { 3, "gate.on", "Module Gate inactive: turn it on to hear the movement" },
        { 4, "crush.on", "Module Crush inactive: turn it on to hear the movement" },
        { 5, "delay.on", "Module Delay inactive: turn it on to hear the movement" },
    };

    for (const auto& c : cases)
    {
        rig.motion (c.target, motion_curve::sCurve, motion_curve::up);
        rig.set (c.onSwitch, 1.0f);
        auto expected = rig.paint();
        EXPECT_EQ (countPixelsNear (expected.getClippedImage (strip.toNearestInt()), accent, 40), 0) << c.text;

        {
            juce::Graphics g (expected);
            g.setColour (accent);
            g.setFont (editorFont (11.0f, juce::Font::bold));
            g.drawText (c.text, strip, juce::Justification::centred, true);
        }

        rig.set (c.onSwitch, 0.0f);
        EXPECT_TRUE (imagesEqual (rig.paint(), expected)) << c.text;
    }

    // Volume moves no module: no warning whatever is switched off.
    rig.motion (volumeTarget, motion_curve::sCurve, motion_curve::up);
    for (const auto& c : cases)
        rig.set (c.onSwitch, 0.0f);
    const auto image = rig.paint();
    EXPECT_EQ (countPixelsNear (image.getClippedImage (strip.toNearestInt()), accent, 40), 0);
}

// The marker stands at the playing gesture's position across the plot; none while nothing
// plays or while a released gesture only rings out.
TEST (MotionCurvePreview, MarkerShowsThePlayingPosition)
{
    PreviewRig rig;
    rig.motion (volumeTarget, motion_curve::line, motion_curve::up);
    const auto plot = rig.plot();

    EXPECT_FALSE (markerCentre (rig.paint(), 4).has_value());

    for (const float progress : { 0.0f, 0.1f, 0.5f, 0.9f, 1.0f })
    {
        rig.status.playing (progress, progress > 0.4f ? 1 : 0);
        const auto image = rig.paint();
        for (const int y : { 3, 60, 108 })
        {
            const auto centre = markerCentre (image, y);
            ASSERT_TRUE (centre.has_value()) << "progress " << progress << ", row " << y;
            EXPECT_NEAR (*centre, plot.getX() + plot.getWidth() * progress, 0.2f) << "progress " << progress;
        }
        EXPECT_FALSE (markerCentre (image, 1).has_value()); // 2 px short of the top and bottom
        EXPECT_FALSE (markerCentre (image, 110).has_value());
    }

    rig.status.ringingOut();
    EXPECT_FALSE (markerCentre (rig.paint(), 60).has_value());
}

// A preview smaller than 12 x 12 px has an empty plot at its inset corner: the curve
// shrinks to that corner and draws nothing elsewhere.
TEST (MotionCurvePreview, TinyPreviewDrawsADegenerateCurveAtTheInsetCorner)
{
    PreviewRig rig (10, 8);
    EXPECT_EQ (rig.plot(), juce::Rectangle<float> (6.0f, 6.0f, 0.0f, 0.0f));

    for (int shape = motion_curve::line; shape <= motion_curve::random; ++shape)
    {
        rig.motion (volumeTarget, shape, motion_curve::upDown);
        const auto image = rig.paint();
        const auto screen = rig.screen();
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (differs (image.getPixelAt (x, y), screen.getPixelAt (x, y), 8))
                {
                    EXPECT_LT (juce::Point<float> (6.0f, 6.0f).getDistanceFrom ({ x + 0.5f, y + 0.5f }), 2.5f)
                        << "shape " << shape << ", pixel " << x << ", " << y;
                }
            }
    }
}

// While a gesture plays, a frame repaints only the marker's old and new place, and that
// gives the same picture as a paint of everything; a change of the motion repaints all of
// the preview, a frame without change nothing.
TEST (MotionCurvePreview, FrameRepaintsOnlyWhatChanged)
{
    PreviewRig rig;
    rig.motion (2, motion_curve::decel, motion_curve::down); // the warning crosses the marker's way
    const auto plot = rig.plot();
    const juce::Rectangle<int> whole (0, 0, 400, 112);

    auto picture = rig.paint();
    EXPECT_TRUE (rig.preview.frameRepaintArea().isEmpty());

    float previous = -1.0f;
    for (const float progress : { 0.0f, 0.05f, 0.45f, 0.46f, 1.0f, 0.0f })
    {
        rig.status.playing (progress);
        const auto area = rig.preview.frameRepaintArea();
        ASSERT_FALSE (area.isEmpty());

        // Only thin strips at the old and the new marker.
        for (const auto& r : area)
        {
            EXPECT_LE (r.getWidth(), 10) << "progress " << progress;
            const float x = (float) r.getCentreX();
            const bool atNew = std::abs (x - (plot.getX() + plot.getWidth() * progress)) < 4.0f;
            const bool atOld = previous >= 0.0f && std::abs (x - (plot.getX() + plot.getWidth() * previous)) < 4.0f;
            EXPECT_TRUE (atNew || atOld) << "progress " << progress << ", strip at " << r.toString();
        }

        // What was under the strips goes (the bay behind the preview is painted again there).
        for (const auto& r : area)
            picture.clear (r);
        {
            juce::Graphics g (picture);
            g.reduceClipRegion (area);
            rig.preview.paintEntireComponent (g, false);
        }
        // The same picture, but for rounding at the strips' edges where the renderer clips.
        const auto full = paintComponent (rig.preview);
        int different = 0;
        for (int y = 0; y < full.getHeight(); ++y)
            for (int x = 0; x < full.getWidth(); ++x)
                different += coloursClose (picture.getPixelAt (x, y), full.getPixelAt (x, y), 3) ? 0 : 1;
        EXPECT_EQ (different, 0) << "progress " << progress;
        previous = progress;
    }

    rig.status.silent();
    EXPECT_LE (rig.preview.frameRepaintArea().getBounds().getWidth(), 10);
    rig.set ("motion.shape", (float) motion_curve::impulse);
    EXPECT_EQ (rig.preview.frameRepaintArea().getBounds(), whole);
    rig.set ("pitch.on", 1.0f);
    EXPECT_EQ (rig.preview.frameRepaintArea().getBounds(), whole);
    EXPECT_TRUE (rig.preview.frameRepaintArea().isEmpty());
}

// With the processor running, the preview's marker moves with the gesture's progress.
TEST (MotionCurvePreview, MarkerFollowsProgressWhileBlocksAreProcessed)
{
    ScopedEmbeddedFonts fonts;
    testing_support::ScopedConfigFolder config;
    QuorvaneProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    setParameter (processor, global_parameters::gestureLength, 2.0f); // one beat
    setParameter (processor, global_parameters::quantize, 0.0f);
    setParameter (processor, "motion.target", (float) volumeTarget);

    MotionCurvePreview preview (processor);
    preview.setBounds (0, 0, 400, 112);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.engine.pushPadEvent (5, true);

    float last = -1.0f;
    int marked = 0;
    for (int block = 0; block < 60; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        preview.frameRepaintArea();
        const auto centre = markerCentre (paintComponent (preview), 60);
        const auto progress = processor.engine.voices[(size_t) processor.engine.activeVoice.load()].progress.load();

        if (processor.engine.activePad.load() < 0)
        {
            EXPECT_FALSE (centre.has_value()) << "block " << block;
            continue;
        }
        ASSERT_TRUE (centre.has_value()) << "block " << block;
        EXPECT_NEAR (*centre, 6.0f + 388.0f * progress, 0.5f) << "block " << block;
        EXPECT_GE (*centre, last);
        last = *centre;
        ++marked;
    }
    EXPECT_GE (marked, 40);
    EXPECT_GT (last, 370.0f); // the last block that starts inside the gesture: 45 of 46.9
}

//==============================================================================
// The rows as laid out: 24-px rows for the boxes and the direction bank, a 34-px row for
// the amount slider (its fader cap is 34 px tall, its shadow 2 px lower), the preview below.
TEST (MotionPanel, LayoutOfTheRows)
{
    testing_support::ScopedConfigFolder config;
    QuorvaneProcessor processor;
    SliderDragCount dragCount;
    MotionPanel panel (processor, dragCount);

    panel.setBounds (0, 0, 422, 206);
    EXPECT_EQ (panel.getTargetBox().getBounds(), juce::Rectangle<int> (44, 4, 378, 24));
    EXPECT_EQ (panel.getShapeBox().getBounds(), juce::Rectangle<int> (44, 32, 159, 24));
    EXPECT_EQ (panel.getDirectionBank().getBounds(), juce::Rectangle<int> (235, 32, 187, 24));
    EXPECT_EQ (panel.getAmountSlider().getBounds(),
               juce::Rectangle<int> (44, 58, 378, 38)); // the 34-px row and the cap's shadow
    EXPECT_EQ (panel.getCurvePreview().getBounds(), juce::Rectangle<int> (0, 100, 422, 106));

    // Narrower than the label column: the boxes and the slider get no width.
    for (const int width : { 30, 44, 90 })
    {
        panel.setBounds (0, 0, width, 206);
        EXPECT_EQ (panel.getTargetBox().getWidth(), std::max (0, width - 44)) << width;
        EXPECT_EQ (panel.getShapeBox().getWidth(), 0) << width;
        EXPECT_EQ (panel.getAmountSlider().getWidth(), std::max (0, width - 44)) << width;
    }
}

// The fader cap of the amount slider is drawn whole, in both schemes and both accents:
// nothing of the slider's drawing falls outside the slider.
TEST (MotionPanel, AmountFaderCapIsNotClipped)
{
    testing_support::ScopedConfigFolder config;
    QuorvaneProcessor processor;
    Alt3dLookAndFeel look (orangeAccent);
    SliderDragCount dragCount;
    MotionPanel panel (processor, dragCount);
    panel.setLookAndFeel (&look);
    panel.setBounds (0, 0, 422, 206);

    auto& slider = panel.getAmountSlider();
    const int margin = 20;

    for (const bool dark : { false, true })
    {
        for (const bool green : { false, true })
        {
            look.setDark (dark);
            look.setAccent (green);
            for (const double value : { 0.0, 50.0, 100.0 })
            {
                slider.setValue (value, juce::dontSendNotification);
                const auto layout = look.getSliderLayout (slider);
                const auto b = layout.sliderBounds;

                // The slider's drawing without the clip of its bounds.
                const auto image =
                    paintWith (slider.getWidth(), slider.getHeight() + 2 * margin,
                               [&] (juce::Graphics& g)
                               {
                                   look.drawLinearSlider (g, b.getX(), b.getY() + margin, b.getWidth(), b.getHeight(),
                                                          (float) slider.getPositionOfValue (value), 0.0f, 0.0f,
                                                          juce::Slider::LinearHorizontal, slider);
                               });

                const auto outside = countPixels (image, { 0, 0, image.getWidth(), margin },
                                                  [] (juce::Colour c) { return c.getAlpha() > 8; })
                                     + countPixels (image, { 0, margin + slider.getHeight(), image.getWidth(), margin },
                                                    [] (juce::Colour c) { return c.getAlpha() > 8; });
                EXPECT_EQ (outside, 0) << "dark " << dark << ", green " << green << ", value " << value;
                EXPECT_GT (countPixels (image, { 0, margin, image.getWidth(), 3 },
                                        [] (juce::Colour c) { return c.getAlpha() > 8; }),
                           0)
                    << "the cap reaches the top of the row";
            }
        }
    }
    panel.setLookAndFeel (nullptr);
}

// The controls are bound to the motion parameters, with the parameters' own item lists.
TEST (MotionPanel, ControlsAreBoundToTheMotionParameters)
{
    testing_support::ScopedConfigFolder config;
    QuorvaneProcessor processor;
    SliderDragCount dragCount;
    MotionPanel panel (processor, dragCount);

    const juce::StringArray targets {
        "Off", "Filter Cutoff", "Pitch", "Gate Depth", "Crush Mix", "Delay Mix", "Volume"
    };
    const juce::StringArray shapes { "Line", "Accel", "Decel", "S-Curve", "Impulse", "Random" };
    auto& targetBox = panel.getTargetBox();
    auto& shapeBox = panel.getShapeBox();
    ASSERT_EQ (targetBox.getNumItems(), targets.size());
    ASSERT_EQ (shapeBox.getNumItems(), shapes.size());
    for (int i = 0; i < targets.size(); ++i)
        EXPECT_EQ (targetBox.getItemText (i), targets[i]) << i;
    for (int i = 0; i < shapes.size(); ++i)
    {
        EXPECT_EQ (shapeBox.getItemText (i), shapes[i]) << i;
        EXPECT_EQ (shapeBox.getItemId (i), i + 1) << i;
    }

    setParameter (processor, "motion.target", 4.0f);
    setParameter (processor, "motion.amount", 80.0f);
    EXPECT_EQ (targetBox.getSelectedId(), 5);
    EXPECT_DOUBLE_EQ (panel.getAmountSlider().getValue(), 80.0);

    shapeBox.setSelectedId (6); // "Random"
    panel.getAmountSlider().setValue (25.0);
    testing_support::pumpMessagesUntil (
        [&]
        {
            return processor.apvts.getRawParameterValue ("motion.shape")->load() == 5.0f
                   && processor.apvts.getRawParameterValue ("motion.amount")->load() == 25.0f;
        });
    EXPECT_EQ (processor.apvts.getRawParameterValue ("motion.shape")->load(), 5.0f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("motion.amount")->load(), 25.0f);
    EXPECT_EQ (panel.getDirectionBank().getNumButtons(), 3);
    EXPECT_EQ (panel.getDirectionBank().getButton (2)->getButtonText(), "UP-DN");
}

// Dragging the amount slider holds back the editor's gesture follower: the counter is one
// higher for the length of the drag.
TEST (MotionPanel, AmountDragRaisesTheSliderDragCount)
{
    testing_support::ScopedConfigFolder config;
    QuorvaneProcessor processor;
    SliderDragCount dragCount;
    MotionPanel panel (processor, dragCount);
    panel.setBounds (0, 0, 422, 206);
    auto& slider = panel.getAmountSlider();

    auto mouse = [&] (juce::Point<float> at, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &slider, &slider, now, { 60.0f, 17.0f }, now, 1, dragged);
    };

    const int before = dragCount.get();
    slider.mouseDown (mouse ({ 60.0f, 17.0f }, false));
    EXPECT_EQ (dragCount.get(), before + 1);
    slider.mouseDrag (mouse ({ 120.0f, 17.0f }, true));
    EXPECT_EQ (dragCount.get(), before + 1);
    slider.mouseUp (mouse ({ 120.0f, 17.0f }, true));
    EXPECT_EQ (dragCount.get(), before);
}

// Dark styling reaches the panel and its preview; the preview's screen changes with it.
TEST (MotionPanel, SetDarkStylesThePanelAndThePreview)
{
    testing_support::ScopedConfigFolder config;
    QuorvaneProcessor processor;
    SliderDragCount dragCount;
    MotionPanel panel (processor, dragCount);
    panel.setBounds (0, 0, 422, 206);
    auto& preview = panel.getCurvePreview();

    const auto light = paintComponent (preview);
    panel.setDark (true);
    EXPECT_TRUE (panel.isDark());
    EXPECT_TRUE (preview.isDark());
    const auto dark = paintComponent (preview);
    EXPECT_TRUE (pixelIs (light, 200, 80, ThemePalette::screenFill));
    EXPECT_TRUE (pixelIs (dark, 200, 80, ThemePalette::chassisDark));

    panel.setDark (false);
    EXPECT_FALSE (preview.isDark());
}
