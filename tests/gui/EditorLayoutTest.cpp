// The editor's window size rules, the stored size, the canvas scaling and where the controls sit.

#include "EditorTestAccess.h"

using namespace editor_tests;
namespace ids = state_properties;

namespace
{
    // One window-size case: the view settings, the stored size as raw vars so that text or absent
    // values can be tried, and the editor size expected after the limits and the ratio apply.
    struct SizeCase
    {
        const char* what;
        bool lite;
        bool spectrum;
        juce::var storedWidth;  // void: none stored
        juce::var storedHeight; // void: none stored
        int expectedWidth, expectedHeight;
    };

    // Builds the root properties for a case; the stored width and height go to the LITE pair in
    // the LITE view and to the full pair otherwise, and a void value leaves that property unset.
    std::vector<std::pair<juce::Identifier, juce::var>> settingsFor (const SizeCase& c)
    {
        std::vector<std::pair<juce::Identifier, juce::var>> settings { { ids::uiLiteMode, c.lite },
                                                                       { ids::uiLiteSpectrum, c.spectrum } };
        if (! c.storedWidth.isVoid())
            settings.push_back ({ c.lite ? ids::uiLiteWidth : ids::uiWidth, c.storedWidth });
        if (! c.storedHeight.isVoid())
            settings.push_back ({ c.lite ? ids::uiLiteHeight : ids::uiHeight, c.storedHeight });
        return settings;
    }
}

// Height comes from the clamped width times the view's ratio, and a stored height is ignored. For
// example, a 5000 full width clamps to 1778, and 1778 * 756 / 1396 = 962.9 rounds to 963; a stored
// 1300 x 100 gives 1300 * 756 / 1396 = 704.
TEST (EditorLayout, OpensAtTheStoredWidthWithTheHeightOfTheViewsAspectRatio)
{
    // The text width case expects the full view's minimum, 1108 x 600, and the last case has a
    // non-spectrum flag, which the full view's ratio ignores.
    const SizeCase cases[] = {
        { "fresh state, full view", false, true, {}, {}, 1237, 670 },
        { "fresh state, LITE with spectrum", true, true, {}, {}, 412, 824 },
        { "fresh state, LITE without spectrum", true, false, {}, {}, 412, 747 },
        { "huge full width", false, true, 5000, {}, 1778, 963 },
        { "tiny full width", false, true, 100, {}, 1108, 600 },
        { "huge LITE width with spectrum", true, true, 5000, {}, 700, 1400 },
        { "huge LITE width without spectrum", true, false, 5000, {}, 700, 1269 },
        { "tiny LITE width with spectrum", true, true, 100, {}, 350, 700 },
        { "tiny LITE width without spectrum", true, false, 100, {}, 350, 635 },
        { "full width with a mismatched height", false, true, 1300, 100, 1300, 704 },
        { "LITE width with a mismatched height", true, true, 500, 3000, 500, 1000 },
        { "width stored as text", false, true, "wide", {}, 1108, 600 },
        { "width in range", false, false, 1500, 812, 1500, 812 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorFixture f (settingsFor (c));
        EXPECT_EQ (f.editor->getWidth(), c.expectedWidth);
        EXPECT_EQ (f.editor->getHeight(), c.expectedHeight);

        auto* constrainer = f.editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        // The ratio is the design canvas's width over its height: 1396 x 756 in the full view, 536
        // x 1072 or 536 x 972 in the LITE view with or without the spectrum.
        const double ratio = c.lite ? 536.0 / (c.spectrum ? 1072.0 : 972.0) : 1396.0 / 756.0;
        EXPECT_NEAR (constrainer->getFixedAspectRatio(), ratio, 1.0e-12);
        EXPECT_EQ (constrainer->getMinimumWidth(), c.lite ? 350 : 1108);
        EXPECT_EQ (constrainer->getMaximumWidth(), c.lite ? 700 : 1778);
        // Each maximum height is the maximum width through the ratio: 700 * 1072 / 536 = 1400 and
        // 700 * 972 / 536 = 1269.4, which rounds to 1269.
        EXPECT_EQ (constrainer->getMaximumHeight(), c.lite ? (c.spectrum ? 1400 : 1269) : 963);
        EXPECT_TRUE (f.editor->isResizable());
    }
}

TEST (EditorLayout, SizeForWidthKeepsTheLimitsAndTheRatio)
{
    // Steps of 7 from 0 to 2499 cross the lower limits, the ranges between and the upper limits of
    // both views.
    for (int w = 0; w < 2500; w += 7)
    {
        const auto full = editorLayout::fullSizeForWidth (w);
        EXPECT_EQ (full.width, juce::jlimit (1108, 1778, w));
        // The height is always derived from the clamped width, so the limits on height hold only
        // because 1108 and 1778 map to 600 and 963.
        EXPECT_EQ (full.height, juce::roundToInt (full.width * 756.0 / 1396.0));
        EXPECT_GE (full.height, 600);
        EXPECT_LE (full.height, 963);

        for (bool spectrum : { false, true })
        {
            const auto lite = editorLayout::liteSizeForWidth (w, spectrum);
            EXPECT_EQ (lite.width, juce::jlimit (350, 700, w));
            EXPECT_EQ (lite.height, juce::roundToInt (lite.width * (spectrum ? 1072.0 : 972.0) / 536.0));
        }
    }

    // The int extremes must clamp like any other width, with no overflow in the height arithmetic.
    EXPECT_EQ (editorLayout::fullSizeForWidth (std::numeric_limits<int>::min()),
               (editorLayout::WindowSize { 1108, 600 }));
    EXPECT_EQ (editorLayout::fullSizeForWidth (std::numeric_limits<int>::max()),
               (editorLayout::WindowSize { 1778, 963 }));
}

// Building the editor writes no size; only a later setSize writes a size, and only the pair for
// the view on show, leaving the other view's stored values as they were.
TEST (EditorLayout, ConstructionStoresNoSizeAndAResizeStoresOnlyTheCurrentViewsPair)
{
    {
        SCOPED_TRACE ("full view");
        EditorFixture f ({ { ids::uiLiteWidth, 500 } });
        for (const auto& name : { ids::uiWidth, ids::uiHeight, ids::uiLiteHeight })
            EXPECT_FALSE (f.hasRoot (name)) << name.toString();
        EXPECT_TRUE (Access::sizeTrackingEnabled (*f.editor));

        // 1400 * 756 / 1396 = 758.2, so this size already fits the ratio and is stored unchanged.
        f.editor->setSize (1400, 758);
        EXPECT_EQ ((int) f.root (ids::uiWidth), 1400);
        EXPECT_EQ ((int) f.root (ids::uiHeight), 758);
        EXPECT_EQ ((int) f.root (ids::uiLiteWidth), 500);
        EXPECT_FALSE (f.hasRoot (ids::uiLiteHeight));
    }
    {
        SCOPED_TRACE ("LITE view");
        EditorFixture f ({ { ids::uiLiteMode, true }, { ids::uiWidth, 1300 } });
        for (const auto& name : { ids::uiHeight, ids::uiLiteWidth, ids::uiLiteHeight })
            EXPECT_FALSE (f.hasRoot (name)) << name.toString();

        f.editor->setSize (500, 1000);
        EXPECT_EQ ((int) f.root (ids::uiLiteWidth), 500);
        EXPECT_EQ ((int) f.root (ids::uiLiteHeight), 1000);
        EXPECT_EQ ((int) f.root (ids::uiWidth), 1300);
        EXPECT_FALSE (f.hasRoot (ids::uiHeight));
    }
}

// The canvas keeps its design size, and the window fits it through the smaller of width /
// designWidth and height / designHeight. At 700 x 1269 without the spectrum, 700 / 536 = 1.306 and
// 1269 / 972 = 1.3056, so the height ratio wins.
TEST (EditorLayout, TheCanvasKeepsItsDesignSizeAndScalesUniformlyFromTheTopLeft)
{
    struct Case
    {
        const char* what;
        bool lite, spectrum;
        int width, height;
        int designWidth, designHeight;
        float scale;
    };

    const Case cases[] = {
        { "full, default size", false, true, 1237, 670, 1396, 756, 1237.0f / 1396.0f },
        { "full, wider than the ratio", false, true, 2000, 756, 1396, 756, 1.0f },
        { "full, taller than the ratio", false, true, 1396, 2000, 1396, 756, 1.0f },
        { "LITE with spectrum", true, true, 412, 824, 536, 1072, 412.0f / 536.0f },
        { "LITE without spectrum", true, false, 700, 1269, 536, 972, 1269.0f / 972.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorFixture f ({ { ids::uiLiteMode, c.lite }, { ids::uiLiteSpectrum, c.spectrum } });
        f.editor->setSize (c.width, c.height);

        auto& canvas = Access::canvas (*f.editor);
        EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, c.designWidth, c.designHeight));

        const auto t = canvas.getTransform();
        EXPECT_FLOAT_EQ (t.mat00, c.scale);
        EXPECT_FLOAT_EQ (t.mat11, c.scale);
        // A zero shear and zero translations keep the canvas anchored at the window's top-left
        // corner, with any spare space to the right or below.
        EXPECT_FLOAT_EQ (t.mat01, 0.0f);
        EXPECT_FLOAT_EQ (t.mat02, 0.0f);
        EXPECT_FLOAT_EQ (t.mat12, 0.0f);
    }
}

// The rectangles are in canvas coordinates, so they hold whatever the window size is.
TEST (EditorLayout, ControlsSitAtTheirDesignRectangles)
{
    using R = juce::Rectangle<int>;

    struct Case
    {
        const char* what;
        bool lite, spectrum, motion;
        std::vector<std::pair<const char*, R>> expected;
    };

    // With motion off the motion panel collapses to zero height at the bottom of the module panel;
    // with it on the module panel shrinks to make room. The spectrum in the LITE view moves
    // everything below it down by 100, the 90-high visualizer plus a gap, matching the 1072 - 972
    // design heights.
    const Case cases[] = {
        { "full view, motion off",
          false,
          true,
          false,
          { { "On", { 19, 14, 76, 30 } },
            { "tempo", { 1298, 14, 78, 30 } },
            { "intensity", { 920, 50, 180, 26 } },
            { "CLEAR ALL", { 1292, 80, 84, 26 } },
            { "bank3", { 407, 50, 120, 56 } },
            { "grid", { 29, 163, 498, 498 } },
            { "engineKnob2", { 740, 279, 82, 104 } },
            { "macroLabel1", { 646, 129, 90, 14 } },
            { "Div", { 566, 398, 56, 18 } },
            { "visualizer", { 556, 438, 360, 192 } },
            { "modulePanel", { 946, 129, 422, 546 } },
            { "motionPanel", { 946, 675, 422, 0 } },
            { "Limit", { 908, 703, 84, 34 } },
            { "presetBrowser", { 170, 90, 1056, 576 } } } },
        { "full view, motion on",
          false,
          true,
          true,
          { { "modulePanel", { 946, 129, 422, 304 } },
            { "motionPanel", { 946, 469, 422, 206 } },
            { "Motion", { 1278, 112, 90, 18 } } } },
        { "LITE view, spectrum off",
          true,
          false,
          false,
          { { "title", { 19, 14, 220, 30 } },
            { "Lite", { 405, 14, 70, 30 } },
            { "Spectrum", { 19, 318, 150, 18 } },
            { "bank0", { 19, 346, 120, 56 } },
            { "grid", { 19, 412, 498, 498 } },
            { "macroKnob3", { 412, 75, 82, 104 } },
            { "engineLabel0", { 19, 183, 124, 14 } },
            { "dryWetCaption", { 19, 924, 64, 34 } },
            { "dryWetFader", { 83, 924, 434, 34 } } } },
        { "LITE view, spectrum on",
          true,
          true,
          false,
          { { "bank2", { 271, 446, 120, 56 } },
            { "grid", { 19, 512, 498, 498 } },
            { "visualizer", { 19, 346, 498, 90 } },
            { "dryWetFader", { 83, 1024, 434, 34 } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorFixture f (
            { { ids::uiLiteMode, c.lite }, { ids::uiLiteSpectrum, c.spectrum }, { ids::uiMotionEnabled, c.motion } });
        // at() throws for a name the editor doesn't list, so a misspelt or missing control fails
        // the case.
        const auto controls = Access::namedControls (*f.editor);

        for (const auto& [name, rect] : c.expected)
            EXPECT_EQ (Access::boundsOnCanvas (*f.editor, *controls.at (name)), rect) << name;

        // The motion panel's visibility follows the setting only in the full view.
        if (! c.lite)
        {
            EXPECT_EQ (Access::motionPanel (*f.editor).isVisible(), c.motion);
        }
    }
}

TEST (EditorLayout, VisibleControlsLieOnTheCanvasWithoutOverlapping)
{
    // One flag sets both options, since each view reads only its own.
    for (bool lite : { false, true })
        for (bool option : { false, true }) // "Motion" in the full view, "Spectrum" in the LITE view
        {
            SCOPED_TRACE (juce::String (lite ? "LITE" : "full") + (option ? ", option on" : ", option off"));
            EditorFixture f (
                { { ids::uiLiteMode, lite }, { ids::uiLiteSpectrum, option }, { ids::uiMotionEnabled, option } });
            const auto canvasArea = Access::canvas (*f.editor).getLocalBounds();

            std::vector<std::pair<juce::String, juce::Rectangle<int>>> shown;
            for (const auto& [name, component] : Access::namedControls (*f.editor))
                if (Access::shownOnCanvas (*f.editor, *component))
                    shown.push_back ({ name, Access::boundsOnCanvas (*f.editor, *component) });

            for (size_t i = 0; i < shown.size(); ++i)
            {
                EXPECT_FALSE (shown[i].second.isEmpty()) << shown[i].first;
                EXPECT_TRUE (canvasArea.contains (shown[i].second)) << shown[i].first;

                for (size_t j = i + 1; j < shown.size(); ++j)
                {
                    // The "Motion" switch sits in the MODULES header and reaches one row into the
                    // module panel below it; it is added later, so it stays on top.
                    const auto pair = shown[i].first + "/" + shown[j].first;
                    if (pair == "Motion/modulePanel")
                    {
                        // Motion ends at 112 + 18 = 130 and the module panel starts at 129, so
                        // they share exactly one row.
                        EXPECT_EQ (shown[i].second.getIntersection (shown[j].second).getHeight(), 1);
                        continue;
                    }

                    // Any other pair of shown controls must be disjoint.
                    EXPECT_FALSE (shown[i].second.intersects (shown[j].second)) << pair;
                }
            }
        }
}

// Controls that take no clicks are skipped; for the rest, the hit test at each control's centre
// must land on the control or one of its children.
TEST (EditorLayout, EachShownControlTakesTheClicksAtItsPlace)
{
    // Groups of controls (the preset bar) draw nothing and take no click of their own: the
    // middle of each shown control reaches that control, whatever group it sits in.
    for (bool lite : { false, true })
    {
        SCOPED_TRACE (lite ? "LITE" : "full");
        EditorFixture f ({ { ids::uiLiteMode, lite } });
        auto& canvas = Access::canvas (*f.editor);
        int checked = 0;

        for (const auto& [name, component] : Access::namedControls (*f.editor))
        {
            if (! Access::shownOnCanvas (*f.editor, *component))
                continue;

            bool takesClicks = false, childrenTakeClicks = false;
            component->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);

            if (! takesClicks)
                continue;

            auto* hit = canvas.getComponentAt (Access::boundsOnCanvas (*f.editor, *component).getCentre());
            EXPECT_TRUE (hit == component || component->isParentOf (hit)) << name;
            ++checked;
        }

        // The lower bound keeps the test from passing when few controls are shown or take clicks.
        EXPECT_GT (checked, lite ? 10 : 40);
    }
}
