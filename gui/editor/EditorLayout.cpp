/*
 * Returns fixed pixel rectangles for every control of the full and Lite views. It also turns a
 * requested window width into a size that keeps each view's aspect ratio within its resize limits.
 * In the full view, where the panels sit depends on whether the motion panel shows. In the Lite
 * view, where everything below the knobs sits depends on whether the spectrum shows.
 */
#include "EditorLayout.h"

#include <cmath>

namespace editorLayout
{
    using R = juce::Rectangle<int>;

    LayoutRects fullLayoutRects (bool motionShown)
    {
        LayoutRects r;

        // The top row sits at y 14 with a height of 30; the second row starts at y 50.
        r.onButton = { 19, 14, 76, 30 };
        r.titleLabel = { 103, 14, 190, 30 };
        r.darkButton = { 305, 14, 76, 30 };
        r.accentButton = { 393, 14, 76, 30 };
        r.liteButton = { 481, 14, 76, 30 };
        r.prevPresetButton = { 569, 14, 26, 30 };
        r.nextPresetButton = { 599, 14, 26, 30 };
        r.presetBox = { 631, 14, 230, 30 };
        r.saveButton = { 867, 14, 54, 30 };
        r.starButton = { 925, 14, 26, 30 };
        r.browseButton = { 957, 14, 66, 30 };
        r.latchButton = { 1074, 14, 66, 30 };
        r.keysButton = { 1146, 14, 62, 30 };
        r.tempoLabel = { 1298, 14, 78, 30 };

        r.lengthCaption = { 536, 50, 48, 26 };
        r.lengthBox = { 584, 50, 74, 26 };
        r.quantizeCaption = { 664, 50, 44, 26 };
        r.quantizeBox = { 708, 50, 72, 26 };
        r.intensityRow = { 920, 50, 180, 26 };
        r.undoButton = { 1106, 50, 52, 26 };
        r.redoButton = { 1162, 50, 52, 26 };
        r.randomButton = { 1220, 50, 96, 26 };
        r.allButton = { 1324, 50, 44, 26 };
        r.clearButton = { 1216, 80, 72, 26 };
        r.clearAllButton = { 1292, 80, 84, 26 };

        for (int i = 0; i < 4; ++i)
        {
            // Bank buttons step 126 across: 120 wide with a 6-pixel gap. Knob columns step 90 from
            // x 560, and each label is centred over its knob, 4 pixels wider on each side.
            r.bankButtons[(size_t) i] = { 29 + 126 * i, 50, 120, 56 };
            r.macroLabels[(size_t) i] = { 556 + 90 * i, 129, 90, 14 };
            r.macroKnobs[(size_t) i] = { 560 + 90 * i, 150, 82, 104 };
            r.engineLabels[(size_t) i] = { 556 + 90 * i, 258, 90, 14 };
            r.engineKnobs[(size_t) i] = { 560 + 90 * i, 279, 82, 104 };
        }

        r.gestureInfoLabel = { 34, 130, 170, 28 };
        r.padKeyLegend = { 265, 130, 250, 28 };
        r.grid = { 29, 163, 498, 498 };

        r.divButton = { 566, 398, 56, 18 };
        r.gestureNameDisplay = { 626, 386, 275, 42 };
        r.visualizer = { 556, 438, 360, 192 };
        r.triggerButton = { 556, 640, 360, 34 };

        // Both panels end at y 675. When the motion panel shows, the module panel ends at 433 and
        // the motion panel fills 469..675. When it is hidden, the module panel takes 129..675 and
        // the motion panel has no height.
        r.modulePanel = motionShown ? R { 946, 129, 422, 304 } : R { 946, 129, 422, 546 };
        r.motionPanel = motionShown ? R { 946, 469, 422, 206 } : R { 946, 675, 422, 0 };
        r.motionButton = { 1278, 112, 90, 18 };

        r.dryWetCaption = { 31, 703, 64, 34 };
        r.dryWetFader = { 95, 703, 375, 34 };
        r.outputCaption = { 486, 703, 56, 34 };
        r.outputFader = { 542, 703, 350, 34 };
        r.limitButton = { 908, 703, 84, 34 };

        r.presetBrowser = { 170, 90, 1056, 576 };
        return r;
    }

    LayoutRects liteLayoutRects (bool spectrumShown)
    {
        LayoutRects r;
        // The spectrum strip at y 346..436 plus a 10-pixel gap pushes everything below it down by
        // 100.
        const int b = spectrumShown ? 446 : 346; // top of the bank buttons

        r.titleLabel = { 19, 14, 220, 30 };
        r.darkButton = { 249, 14, 70, 30 };
        r.accentButton = { 327, 14, 70, 30 };
        r.liteButton = { 405, 14, 70, 30 };
        r.spectrumButton = { 19, 318, 150, 18 };

        for (int i = 0; i < 4; ++i)
        {
            r.bankButtons[(size_t) i] = { 19 + 126 * i, b, 120, 56 };
            r.macroLabels[(size_t) i] = { 19 + 124 * i, 54, 124, 14 };
            r.macroKnobs[(size_t) i] = { 40 + 124 * i, 75, 82, 104 };
            r.engineLabels[(size_t) i] = { 19 + 124 * i, 183, 124, 14 };
            r.engineKnobs[(size_t) i] = { 40 + 124 * i, 204, 82, 104 };
        }

        // The grid sits 10 below the 56-high bank buttons; the dry/wet row sits 14 below the
        // grid's bottom at b + 564.
        r.grid = { 19, b + 66, 498, 498 };

        if (spectrumShown)
            r.visualizer = { 19, 346, 498, 90 };

        r.dryWetCaption = { 19, b + 578, 64, 34 };
        r.dryWetFader = { 83, b + 578, 434, 34 };
        return r;
    }

    //==============================================================================
    ResizeLimits liteResizeLimits (bool spectrumShown)
    {
        // Widths run from 350 to 700 and the minimum height is 60; the maximum height follows from
        // the maximum width through the view's aspect ratio.
        return { 350, 60, 700, juce::roundToInt (700.0 / liteAspectRatio (spectrumShown)) };
    }

    WindowSize fullSizeForWidth (int width)
    {
        // lo is the narrowest width whose height, at the aspect ratio, reaches the minimum height,
        // or the minimum width if that is larger.
        const int lo =
            juce::jmax (fullResizeLimits.minWidth, (int) std::ceil (fullResizeLimits.minHeight * fullAspectRatio));
        // hi is the widest width that both the maximum width and the maximum height allow. It is
        // never below lo, so limits that cannot all be met still give one width.
        const int hi = juce::jmax (lo, juce::jmin (fullResizeLimits.maxWidth,
                                                   (int) std::floor (fullResizeLimits.maxHeight * fullAspectRatio)));
        // A requested width below lo becomes lo, and one above hi becomes hi. The height is then
        // derived from the kept width and rounded.
        const int w = width < lo ? lo : juce::jmin (width, hi);
        return { w, juce::roundToInt (w / fullAspectRatio) };
    }

    WindowSize liteSizeForWidth (int width, bool spectrumShown)
    {
        const auto limits = liteResizeLimits (spectrumShown);
        // Only the width is clamped to 350..700: a request of 900 gives 700 and one of 200 gives
        // 350. The height then follows from the aspect ratio with or without the spectrum.
        const int w = width < limits.minWidth ? limits.minWidth : juce::jmin (width, limits.maxWidth);
        return { w, juce::roundToInt (w / liteAspectRatio (spectrumShown)) };
    }
}
