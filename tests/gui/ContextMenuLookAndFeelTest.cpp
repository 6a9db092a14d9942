/*
 * Checks the popup-menu look-and-feel by painting its background and single rows into images and
 * probing pixels. It covers the frame and fill of the background, the accent veil over an active
 * highlighted row, active and faded text, the shortcut at the row's right end, and the separator
 * line. drawItem paints a background and then one row of menuWidth by rowHeight. brightestIn scans
 * a region for its brightest pixel. Most checks compare against the list background and text
 * colours of lookColours.
 */
#include "EditorTestSupport.h"

#include "look/ContextMenuLookAndFeel.h"

using namespace editor_testing;

namespace
{
    // Row size shared by drawItem and the probe points below, such as menuWidth - 4 for the veil
    // and menuWidth / 2, rowHeight / 2 for the separator.
    constexpr int menuWidth = 200;
    constexpr int rowHeight = 24;

    juce::Image drawItem (ContextMenuLookAndFeel& lookAndFeel, bool separator, bool active, bool highlighted,
                          const juce::String& text, const juce::String& shortcut = {})
    {
        // The background is painted first so that pixels the row leaves untouched read as the list
        // background, which most expectations compare against. The two trailing nullptr arguments
        // pass no icon and no text colour.
        return paintWith (menuWidth, rowHeight, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawPopupMenuBackground (g, menuWidth, rowHeight);
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, menuWidth, rowHeight }, separator, active, highlighted,
                                           false, false, text, shortcut, nullptr, nullptr);
        });
    }

    float brightestIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        auto brightest = 0.0f;
        // The callback returns false for every pixel, so the count countPixels gives is ignored
        // and only the running maximum of brightness matters.
        countPixels (image, area, [&] (juce::Colour c) { brightest = juce::jmax (brightest, c.getBrightness()); return false; });
        return brightest;
    }
}

TEST (ContextMenuLookAndFeel, BackgroundIsTheListColourWithADarkFrame)
{
    ContextMenuLookAndFeel lookAndFeel { orangeAccent };
    const auto image = paintWith (100, 50, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 100, 50); });

    EXPECT_TRUE (pixelIs (image, 50, 25, lookColours.listBackground));
    // Column 0 lies on the frame, the list colour under black at 60 per cent alpha, while the
    // centre pixel keeps the plain list colour.
    EXPECT_TRUE (pixelIs (image, 0, 25, lookColours.listBackground.overlaidWith (juce::Colours::black.withAlpha (0.6f))));
}

// Only an active, highlighted row gets the accent veil, in the look-and-feel's own accent.
TEST (ContextMenuLookAndFeel, HighlightVeilFollowsTheAccent)
{
    ScopedLiveAccent restore;

    for (const auto green : { false, true })
    {
        ContextMenuLookAndFeel lookAndFeel { orangeAccent };
        lookAndFeel.setAccent (green);
        // The expected veil is the accent at 18 per cent alpha over the list background. The
        // look-and-feel is always built orange and then switched with setAccent, so the green pass
        // also checks that the switch takes effect.
        const auto veiled = lookColours.listBackground.overlaidWith ((green ? greenAccent : orangeAccent).accent.withAlpha (0.18f));

        struct Case
        {
            bool active, highlighted;
        };

        // Only the first case is both active and highlighted; the other two must leave the bare
        // list background at the probe point.
        for (const auto c : { Case { true, true }, Case { false, true }, Case { true, false } })
        {
            SCOPED_TRACE (juce::String (green ? "green" : "orange") + (c.active ? " active" : "") + (c.highlighted ? " highlighted" : ""));
            const auto image = drawItem (lookAndFeel, false, c.active, c.highlighted, "Copy");

            // Right of the text, inside the frame.
            EXPECT_TRUE (pixelIs (image, menuWidth - 4, rowHeight / 2, c.active && c.highlighted ? veiled : lookColours.listBackground));
        }
    }
}

TEST (ContextMenuLookAndFeel, ItemTextShortcutAndSeparator)
{
    ScopedEmbeddedFonts fonts;
    ContextMenuLookAndFeel lookAndFeel { orangeAccent };

    // textStart spans x 12 to 72, where the item's text begins; textEnd spans x 128 to 188 (200 -
    // 72 = 128), the right end where a shortcut is drawn.
    const juce::Rectangle<int> textStart { 12, 0, 60, rowHeight };
    const juce::Rectangle<int> textEnd { menuWidth - 72, 0, 60, rowHeight };

    // Active text in the full text colour, inactive text faded.
    const auto active = drawItem (lookAndFeel, false, true, false, "Paste");
    const auto inactive = drawItem (lookAndFeel, false, false, false, "Paste");
    // Active text must reach within 0.03 of the text colour's brightness, and inactive text must
    // stay at least 0.1 below it.
    EXPECT_NEAR (brightestIn (active, textStart), lookColours.text.getBrightness(), 0.03f);
    EXPECT_LT (brightestIn (inactive, textStart), lookColours.text.getBrightness() - 0.1f);

    // The shortcut sits at the right end; nothing is drawn there without one.
    const auto withShortcut = drawItem (lookAndFeel, false, true, false, "Paste", "Ctrl+V");
    // A shortcut must brighten the right end by more than 0.1 over the background, while the same
    // row without one stays within 0.01 of it.
    EXPECT_GT (brightestIn (withShortcut, textEnd), lookColours.listBackground.getBrightness() + 0.1f);
    EXPECT_NEAR (brightestIn (active, textEnd), lookColours.listBackground.getBrightness(), 0.01f);

    // A separator is a faint line across the middle (half on each of the two rows it
    // straddles), 8 px in from each side, and no text.
    const auto separator = drawItem (lookAndFeel, true, true, true, "Ignored");
    const auto halfLine = lookColours.listBackground.overlaidWith (lookColours.text.withAlpha (0.1f));
    // With rowHeight 24 the line covers rows 11 and 12, each the text colour at 10 per cent alpha
    // over the background.
    EXPECT_TRUE (pixelIs (separator, menuWidth / 2, rowHeight / 2 - 1, halfLine));
    EXPECT_TRUE (pixelIs (separator, menuWidth / 2, rowHeight / 2, halfLine));
    // x 4 and x 195 fall inside the 8 px inset on each side, so they keep the plain background.
    EXPECT_TRUE (pixelIs (separator, 4, rowHeight / 2, lookColours.listBackground));
    EXPECT_TRUE (pixelIs (separator, menuWidth - 5, rowHeight / 2, lookColours.listBackground));
    // textStart cut to height 10 covers rows 0 to 9, above the line, so any drawn "Ignored" text
    // would lift its brightness.
    EXPECT_NEAR (brightestIn (separator, textStart.withHeight (rowHeight / 2 - 2)), lookColours.listBackground.getBrightness(), 0.01f);
}
