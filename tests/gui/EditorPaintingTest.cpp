// Pixel probes of the editor's own painting (chassis, bays, headers, banner) in both views
// and both colour schemes. Only the editor's paint runs: the controls would cover the probes.

#include "EditorTestAccess.h"

using namespace editor_tests;
namespace ids = state_properties;

namespace
{
    const juce::Colour chassisLight { 0xff929390 }, chassisDark { 0xff1a1a1d }, bay { 0xff3d3d3d };
    const juce::Colour paleGrey { 0xff9d9e9b };

    juce::Image paintEditor (QuorvaneEditor& editor)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        editor.paint (g);
        return image;
    }

    /** Paints the editor of a fresh processor with these settings at a window size of our choosing. */
    juce::Image paintAt (const std::vector<std::pair<juce::Identifier, juce::var>>& settings, int width, int height)
    {
        EditorFixture f (settings);
        f.editor->setSize (width, height);
        return paintEditor (*f.editor);
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() == 255;
    }

    ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected)
    {
        const auto actual = image.getPixelAt (x, y);
        if (near (actual, expected))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                             << ", expected " << expected.toDisplayString (true);
    }

    /** The brightest pixel of an area: the ink of text drawn there (fully covered pixels). */
    juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Colour best;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = image.getPixelAt (x, y);
        return best;
    }

    int pixelsNotNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += near (image.getPixelAt (x, y), colour) ? 0 : 1;
        return count;
    }
}

TEST (EditorPainting, FullViewBaysAtTheDesignSizeInBothSchemes)
{
    for (bool dark : { false, true })
        for (bool motion : { false, true })
        {
            SCOPED_TRACE (juce::String (dark ? "dark" : "light") + (motion ? ", motion" : ", no motion"));
            const auto image = paintAt ({ { ids::uiDarkMode, dark }, { ids::uiMotionEnabled, motion } }, 1396, 756);
            const auto chassis = dark ? chassisDark : chassisLight;

            EXPECT_TRUE (pixelIs (image, 5, 5, chassis));
            EXPECT_TRUE (pixelIs (image, 1390, 750, chassis));

            // Inside each bay just within its edges, and the chassis just outside.
            EXPECT_TRUE (pixelIs (image, 22, 680, bay)); // GESTURES
            EXPECT_TRUE (pixelIs (image, 18, 400, chassis));
            EXPECT_TRUE (pixelIs (image, 536, 400, chassis));
            EXPECT_TRUE (pixelIs (image, 549, 680, bay)); // ENGINE
            EXPECT_TRUE (pixelIs (image, 922, 400, bay));
            EXPECT_TRUE (pixelIs (image, 930, 400, chassis));
            EXPECT_TRUE (pixelIs (image, 940, 300, bay)); // MODULES
            EXPECT_TRUE (pixelIs (image, 1377, 300, chassis));
            EXPECT_TRUE (pixelIs (image, 600, 720, bay)); // OUTPUT
            EXPECT_TRUE (pixelIs (image, 600, 692, chassis));

            // The MOTION bay sits below a gap in the MODULES column; without it MODULES runs on down.
            EXPECT_TRUE (pixelIs (image, 940, 448, motion ? chassis : bay));
            EXPECT_TRUE (pixelIs (image, 940, 680, bay));
        }
}

TEST (EditorPainting, FullViewHeadersAndBannerInTheSchemesInk)
{
    for (bool dark : { false, true })
        for (bool motion : { false, true })
        {
            SCOPED_TRACE (juce::String (dark ? "dark" : "light") + (motion ? ", motion" : ", no motion"));
            const auto image = paintAt ({ { ids::uiDarkMode, dark }, { ids::uiMotionEnabled, motion } }, 1396, 756);
            const auto ink = dark ? paleGrey : chassisLight;

            // Header text rectangles: 9 px in from the bay's left edge, to the header width, 16 high.
            const juce::Rectangle<int> headers[] = { { 28, 114, 81, 16 },
                                                     { 555, 114, 81, 16 },
                                                     { 946, 114, 101, 16 },
                                                     { 28, 699, 101, 16 } };
            for (const auto& area : headers)
            {
                EXPECT_TRUE (near (brightestIn (image, area), ink)) << area.toString();
                EXPECT_GT (pixelsNotNear (image, area, bay), 40) << area.toString();
                EXPECT_EQ (pixelsNotNear (image, area.withX (area.getX() - 6).withWidth (5).withTrimmedTop (4), bay), 0)
                    << "the text starts 9 px in: " << area.toString();
            }

            const juce::Rectangle<int> motionHeader { 946, 455, 91, 16 };
            if (motion)
                EXPECT_TRUE (near (brightestIn (image, motionHeader), ink));
            else
                EXPECT_EQ (pixelsNotNear (image, motionHeader, bay), 0);

            // The banner, right-aligned on the OUTPUT row, in a veiled ink over the bay.
            const auto bannerInk = bay.overlaidWith (dark ? paleGrey.withAlpha (0.6f) : chassisLight.withAlpha (0.75f));
            const juce::Rectangle<int> banner { 1000, 703, 364, 34 };
            EXPECT_TRUE (near (brightestIn (image, banner), bannerInk, 4))
                << brightestIn (image, banner).toDisplayString (true);
            EXPECT_GT (pixelsNotNear (image, banner.withTrimmedLeft (300), bay), 40) << "right-aligned";
            EXPECT_EQ (pixelsNotNear (image, banner.withWidth (50), bay), 0) << "right-aligned";
        }
}

TEST (EditorPainting, LiteViewPaintsItsBaysAndNoText)
{
    for (bool spectrum : { false, true })
    {
        SCOPED_TRACE (spectrum ? "spectrum" : "no spectrum");
        const auto image =
            paintAt ({ { ids::uiLiteMode, true }, { ids::uiLiteSpectrum, spectrum }, { ids::uiDarkMode, true } }, 536,
                     spectrum ? 1072 : 972);
        const int b = spectrum ? 446 : 346;

        EXPECT_TRUE (pixelIs (image, 5, 5, chassisDark));
        EXPECT_TRUE (pixelIs (image, 17, 100, bay));         // knobs
        EXPECT_TRUE (pixelIs (image, 17, 330, chassisDark)); // between knobs and what follows
        EXPECT_TRUE (pixelIs (image, 17, 380, bay));         // spectrum bay, or pads when it is hidden
        EXPECT_TRUE (pixelIs (image, 17, 441, spectrum ? chassisDark : bay));
        EXPECT_TRUE (pixelIs (image, 17, b + 300, bay));         // pads
        EXPECT_TRUE (pixelIs (image, 17, b + 571, chassisDark)); // between pads and output
        EXPECT_TRUE (pixelIs (image, 17, b + 590, bay));         // output
        EXPECT_TRUE (pixelIs (image, 17, b + 618, chassisDark));
        EXPECT_TRUE (pixelIs (image, 522, 100, chassisDark));

        // The dark scheme's header ink is brighter than anything else it paints.
        EXPECT_LE (brightestIn (image, image.getBounds()).getPerceivedBrightness(),
                   bay.getPerceivedBrightness() + 0.01f);
    }
}

TEST (EditorPainting, LiteViewInTheLightSchemeHasTheLightChassis)
{
    const auto image = paintAt ({ { ids::uiLiteMode, true } }, 412, 824);
    EXPECT_TRUE (pixelIs (image, 3, 3, chassisLight));
    EXPECT_TRUE (pixelIs (image, 14, 80, bay));
}

TEST (EditorPainting, BaysStretchWithAWindowOfAnotherShape)
{
    // 1396 x 1000 instead of 756 high: the bays scale by 1000 / 756 vertically only.
    const auto image = paintAt ({}, 1396, 1000);
    const float sy = 1000.0f / 756.0f;

    EXPECT_TRUE (pixelIs (image, 22, juce::roundToInt (114 * sy) + 3, bay));
    EXPECT_TRUE (pixelIs (image, 22, juce::roundToInt (114 * sy) - 3, chassisLight));
    EXPECT_TRUE (pixelIs (image, 22, juce::roundToInt (684 * sy) - 3, bay));
    EXPECT_TRUE (pixelIs (image, 22, juce::roundToInt (684 * sy) + 3, chassisLight));
    EXPECT_TRUE (pixelIs (image, 600, juce::roundToInt (739 * sy) - 3, bay));
}

TEST (EditorPainting, ScaledWindowKeepsTheBaysInProportion)
{
    const auto image = paintAt ({}, 1237, 670);
    const float s = 1237.0f / 1396.0f;

    EXPECT_TRUE (pixelIs (image, juce::roundToInt (21 * s), juce::roundToInt (400 * s), bay));
    EXPECT_TRUE (pixelIs (image, juce::roundToInt (540 * s), juce::roundToInt (400 * s), chassisLight));
    EXPECT_TRUE (pixelIs (image, juce::roundToInt (1374 * s), juce::roundToInt (720 * s), bay));
}
