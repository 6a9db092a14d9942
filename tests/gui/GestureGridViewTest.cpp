#include "GestureGridTestRig.h"
#include "EditorTestSupport.h"

#include "look/Alt3dLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace editor_testing;

namespace
{
    struct PadStates
    {
        int playing, selected, queued; // the one pad in each state, -1 when none
    };

    /** Which pads the grid shows lit, selected and waiting; fails when two pads share a state. */
    PadStates statesOf (GestureGridView& grid)
    {
        PadStates s { -1, -1, -1 };
        for (int i = 0; i < numPads; ++i)
        {
            auto& pad = *grid.getPad (i);
            for (auto [flag, index] : { std::pair<bool, int*> { pad.isPlaying(), &s.playing },
                                        std::pair<bool, int*> { pad.isSelected(), &s.selected },
                                        std::pair<bool, int*> { pad.isQueued(), &s.queued } })
            {
                if (flag)
                {
                    EXPECT_EQ (*index, -1) << "two pads in one state";
                    *index = i;
                }
            }
        }
        return s;
    }

    void expectStates (GestureGridView& grid, PadStates expected)
    {
        const auto s = statesOf (grid);
        EXPECT_EQ (s.playing, expected.playing);
        EXPECT_EQ (s.selected, expected.selected);
        EXPECT_EQ (s.queued, expected.queued);
    }

    bool isBright (juce::Colour c)
    {
        return c.getBrightness() > 0.45f;
    }

    /** True when the colour's hue is that of the accent (saturated pixels only). */
    bool hasHueOf (juce::Colour c, juce::Colour accent)
    {
        return c.getSaturation() > 0.3f && std::abs (c.getHue() - accent.getHue()) < 0.06f;
    }

    /** The first row of the area holding a bright pixel, -1 when none. */
    int firstBrightRow (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (countPixels (image, { area.getX(), y, area.getWidth(), 1 }, isBright) > 0)
                return y;
        return -1;
    }
}

//==============================================================================
TEST (GestureGridView, PadsLieInTheGridsOwnBoundsFromBottomLeft)
{
    GridRig rig;
    auto& grid = rig.grid();
    ASSERT_EQ (grid.getBounds(), juce::Rectangle<int> (29, 50, 400, 300)); // not at the canvas origin

    const std::pair<int, juce::Rectangle<int>> expected[] = {
        { 0, { 0, 228, 95, 70 } }, { 3, { 303, 228, 95, 70 } }, { 5, { 101, 152, 95, 70 } },
        { 12, { 0, 0, 95, 70 } },  { 15, { 303, 0, 95, 70 } },
    };

    for (const auto& [index, bounds] : expected)
        EXPECT_EQ (grid.getPad (index)->getBounds(), bounds) << "pad " << index;

    for (int i = 0; i < numPads; ++i)
        EXPECT_EQ (grid.getPad (i)->getPadIndex(), i);
    EXPECT_EQ (grid.getPad (16), nullptr);

    // Too small to hold the gaps: empty pads, no negative sizes.
    grid.setSize (10, 10);
    EXPECT_TRUE (grid.getPad (15)->getBounds().isEmpty());
}

TEST (GestureGridView, RefreshFollowsTheEngineWhileBlocksRun)
{
    GridRig rig;
    auto& p = rig.processor();
    auto& grid = rig.grid();
    rig.prepared.set (global_parameters::gestureLength, 7.0f); // Hold
    rig.prepared.set (global_parameters::quantize, 0.0f);

    grid.refresh();
    expectStates (grid, { -1, 0, -1 });

    // Held: lit and selected while it plays; selected only once released.
    rig.mouseDown (rig.pad (5), { 10, 10 }, juce::ModifierKeys::leftButtonModifier);
    grid.refresh();
    expectStates (grid, { -1, 5, -1 }); // the engine has not seen the press yet
    rig.processBlocks (1);
    grid.refresh();
    expectStates (grid, { 5, 5, -1 });

    p.gestureBank.selectGesture (9); // another pad selected while pad 5 plays
    rig.processBlocks (2);
    grid.refresh();
    expectStates (grid, { 5, 9, -1 });

    rig.mouseUp (rig.pad (5), { 10, 10 });
    rig.processBlocks (1);
    grid.refresh();
    expectStates (grid, { -1, 9, -1 });

    // Quantised to quarter notes at 120 BPM (24000 samples at 48 kHz): the press waits.
    rig.prepared.set (global_parameters::quantize, 4.0f);
    rig.prepared.set (global_parameters::gestureLength, 2.0f); // 1/4: plays out, the release does not count
    rig.clickPad (2);
    rig.processBlocks (1);
    grid.refresh();
    expectStates (grid, { -1, 2, 2 });

    int blocks = 0;
    while (p.engine.activePad.load() != 2 && blocks++ < 60)
        rig.processBlocks (1);
    grid.refresh();
    expectStates (grid, { 2, 2, -1 });
}

//==============================================================================
namespace
{
    /** The grid painted with the embedded fonts in place, its accent put back afterwards. */
    struct PaintRig
    {
        juce::Image paintPad (int index) { return paintComponent (rig.pad (index)); }

        ScopedEmbeddedFonts fonts;
        ScopedLiveAccent accent;
        GridRig rig;
    };

    /** Pixels of the pad's top row (above its body) in the accent: the dashes of a waiting pad. */
    int dashPixels (const juce::Image& image, juce::Colour accent)
    {
        return countPixels (image, { 10, 0, 75, 1 },
                            [accent] (juce::Colour px) { return px.getAlpha() > 120 && hasHueOf (px, accent); });
    }
}

TEST (GestureGridView, PlainPadsLitQueuedAndBoth)
{
    // Without the image look-and-feel: the drawn body, the accent fill, the dashed outline.
    PaintRig r;
    auto& pad = *r.rig.grid().getPad (6);

    struct Case
    {
        const char* name;
        bool playing, selected, queued;
    };

    const Case cases[] = { { "plain", false, false, false },
                           { "playing", true, false, false },
                           { "selected", false, true, false },
                           { "queued", false, false, true },
                           { "selected and queued", false, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        pad.setPlaying (c.playing);
        pad.setSelected (c.selected);
        pad.setQueued (c.queued);
        const auto image = r.paintPad (6);

        // Below the text block, inside the body.
        const auto body = image.getPixelAt (50, 66);
        if (c.playing || c.selected)
            EXPECT_TRUE (pixelIs (image, 50, 66, orangeAccent.accentFace));
        else
            EXPECT_TRUE (body.getBrightness() < 0.3f && body.getAlpha() == 255) << body.toDisplayString (true);

        // Dashes of 4 and gaps of 3 pixels along the top edge.
        const int dashes = dashPixels (image, orangeAccent.accent);
        if (c.queued)
            EXPECT_TRUE (dashes > 25 && dashes < 60) << dashes;
        else
            EXPECT_EQ (dashes, 0);
    }
}

TEST (GestureGridView, ImagePadsLightInEachAccent)
{
    PaintRig r;
    auto& grid = r.rig.grid();
    Alt3dLookAndFeel lookAndFeel { orangeAccent };
    grid.setLookAndFeel (&lookAndFeel);
    ASSERT_TRUE (lookAndFeel.getPadImage (false).isValid());

    for (bool green : { false, true })
    {
        for (bool dark : { false, true })
        {
            SCOPED_TRACE ((green ? "green, " : "orange, ") + juce::String (dark ? "dark" : "light"));
            lookAndFeel.setAccent (green);
            lookAndFeel.setDark (dark);
            const auto accent = (green ? greenAccent : orangeAccent).accent;

            auto& pad = *grid.getPad (4);
            pad.setSelected (false);
            pad.setQueued (true);
            const auto plain = r.paintPad (4);
            pad.setSelected (true);
            const auto lit = r.paintPad (4);
            pad.setQueued (false);

            const auto accentPixels = [&accent] (const juce::Image& image, juce::Rectangle<int> area)
            { return countPixels (image, area, [&accent] (juce::Colour px) { return hasHueOf (px, accent); }); };

            // The body below the text: the accent image when lit, the plain image otherwise.
            const juce::Rectangle<int> body { 10, 60, 75, 6 };
            EXPECT_GT (accentPixels (lit, body), body.getWidth() * body.getHeight() * 3 / 4);
            EXPECT_EQ (accentPixels (plain, body), 0);

            // The dashes of a waiting pad sit over the plain image.
            EXPECT_GT (dashPixels (plain, accent), 25);
        }
    }

    grid.setLookAndFeel (nullptr);
}

TEST (GestureGridView, LabelBlockCentresOnOneOrTwoSummaryLines)
{
    PaintRig r;
    auto& p = r.rig.processor();
    auto& grid = r.rig.grid();
    grid.setLookAndFeel (nullptr);

    auto& record = p.gestureBank.slots[7];
    for (int m = 1; m < numModules; ++m)
        record.set (moduleValueRanges[(size_t) m].first, 0.0f);
    ASSERT_EQ (p.gestureBank.getGestureSummary (7, 0).indexOf ("["), -1);

    // The slots are set directly here, past the bank's change count: the pads are told to look.
    grid.refreshGestureTexts();
    const auto single = r.paintPad (7);
    record.set (moduleValueRanges[gateModule].first, 1.0f);
    ASSERT_GE (p.gestureBank.getGestureSummary (7, 0).indexOf ("["), 0);
    grid.refreshGestureTexts();
    const auto twoLines = r.paintPad (7);

    // The 70-pixel pad holds a 40-pixel block from row 15, or a 54-pixel block from row 8.
    const juce::Rectangle<int> nameColumns { 16, 0, 20, 70 };
    const int singleTop = firstBrightRow (single, nameColumns);
    ASSERT_GE (singleTop, 15);
    EXPECT_EQ (firstBrightRow (twoLines, nameColumns), singleTop - 7);

    // The module letters' line, in the accent, only with two lines.
    const juce::Rectangle<int> secondLine { 16, 48, 65, 14 };
    const auto accentText = [] (juce::Colour px) { return hasHueOf (px, orangeAccent.accent); };
    EXPECT_GT (countPixels (twoLines, secondLine, accentText), 5);
    EXPECT_EQ (countPixels (single, secondLine, accentText), 0);

    // The key letter ("G" for pad 7) at the top right, nothing at the top left.
    const auto lighterThanBody = [] (juce::Colour px) { return px.getBrightness() > 0.35f; };
    EXPECT_GT (countPixels (single, { 70, 5, 17, 10 }, lighterThanBody), 3);
    EXPECT_EQ (countPixels (single, { 5, 5, 17, 8 }, lighterThanBody), 0);
}

namespace
{
    /** Relative luminance of a colour (sRGB), 0 for black to 1 for white. */
    double luminanceOf (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    }

    /** The contrast ratio of two colours, 1 (none) to 21 (black on white). */
    double contrastOf (juce::Colour a, juce::Colour b)
    {
        const auto la = luminanceOf (a), lb = luminanceOf (b);
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    }

    /** The body under a line of text (the median pixel of the area, which text only dots) and
        the text's ink (the pixel that stands out most from it); their contrast ratio. */
    double textContrast (const juce::Image& image, juce::Rectangle<int> area)
    {
        std::vector<juce::Colour> pixels;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                pixels.push_back (image.getPixelAt (x, y));

        std::sort (pixels.begin(), pixels.end(),
                   [] (juce::Colour a, juce::Colour b) { return luminanceOf (a) < luminanceOf (b); });
        const auto body = pixels[pixels.size() / 2];

        double best = 1.0;
        for (const auto px : pixels)
            best = std::max (best, contrastOf (px, body));
        return best;
    }
}

// The module letters' line ("[GPM]") of a lit pad stands out from the accent-lit body, in both
// accents and both schemes; on an unlit pad it keeps the accent.
TEST (GestureGridView, LitPadsSecondSummaryLineIsReadableOnTheLitBody)
{
    PaintRig r;
    auto& p = r.rig.processor();
    auto& grid = r.rig.grid();
    Alt3dLookAndFeel lookAndFeel { orangeAccent };
    grid.setLookAndFeel (&lookAndFeel);

    auto& record = p.gestureBank.slots[5];
    record.set (moduleValueRanges[gateModule].first, 1.0f);
    ASSERT_GE (p.gestureBank.getGestureSummary (5, 0).indexOf ("["), 0);
    grid.refreshGestureTexts(); // the slot was set directly, past the bank's change count
    auto& pad = *grid.getPad (5);

    // The 70-pixel pad holds the 54-pixel block from row 8: the second line at row 48.
    const juce::Rectangle<int> secondLine { 16, 48, 65, 14 };

    for (bool green : { false, true })
    {
        for (bool dark : { false, true })
        {
            lookAndFeel.setAccent (green);
            lookAndFeel.setDark (dark);
            const auto accent = (green ? greenAccent : orangeAccent).accent;

            for (bool playing : { false, true })
            {
                SCOPED_TRACE ((green ? "green, " : "orange, ") + juce::String (dark ? "dark, " : "light, ")
                              + (playing ? "playing" : "selected"));
                pad.setPlaying (playing);
                pad.setSelected (! playing);
                const auto lit = r.paintPad (5);
                EXPECT_GE (textContrast (lit, secondLine), 3.0);
            }

            pad.setPlaying (false);
            pad.setSelected (false);
            const auto plain = r.paintPad (5);
            EXPECT_GT (countPixels (plain, secondLine, [accent] (juce::Colour px) { return hasHueOf (px, accent); }),
                       5);
        }
    }

    grid.setLookAndFeel (nullptr);
}
