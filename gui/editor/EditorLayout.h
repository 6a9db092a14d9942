#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where everything sits on the editor's design canvas, and the window sizes that the two
    views allow. All rectangles are in design-canvas pixels: the editor scales the whole
    canvas uniformly to the window, so these never change with the window size. */
namespace editorLayout
{
    /** The design rectangle of every component that a view places; a component that the
        view does not place keeps an empty rectangle. */
    struct LayoutRects
    {
        // Top strip
        juce::Rectangle<int> onButton, titleLabel, darkButton, accentButton, liteButton, spectrumButton;
        juce::Rectangle<int> prevPresetButton, nextPresetButton, presetBox, saveButton, starButton, browseButton;
        juce::Rectangle<int> latchButton, keysButton, tempoLabel;

        // Second strip
        juce::Rectangle<int> lengthCaption, lengthBox, quantizeCaption, quantizeBox;
        juce::Rectangle<int> intensityRow, undoButton, redoButton, randomButton, allButton;
        juce::Rectangle<int> clearButton, clearAllButton;
        std::array<juce::Rectangle<int>, 4> bankButtons;

        // GESTURES bay
        juce::Rectangle<int> gestureInfoLabel, padKeyLegend, grid;

        // ENGINE bay
        std::array<juce::Rectangle<int>, 4> macroLabels, macroKnobs, engineLabels, engineKnobs;
        juce::Rectangle<int> divButton, gestureNameDisplay, visualizer, triggerButton;

        // MODULES and MOTION bays
        juce::Rectangle<int> modulePanel, motionPanel, motionButton;

        // OUTPUT row
        juce::Rectangle<int> dryWetCaption, dryWetFader, outputCaption, outputFader, limitButton;

        // Overlay
        juce::Rectangle<int> presetBrowser;
    };

    /** The full view; the module panel runs down over the MOTION bay when motion is off. */
    LayoutRects fullLayoutRects (bool motionShown);

    /** The compact LITE view; everything below the knobs moves down by 100 when the spectrum is shown. */
    LayoutRects liteLayoutRects (bool spectrumShown);

    //==============================================================================
    struct WindowSize
    {
        int width = 0, height = 0;

        bool operator== (const WindowSize& other) const noexcept
        {
            return width == other.width && height == other.height;
        }
        bool operator!= (const WindowSize& other) const noexcept { return ! operator== (other); }
    };

    /** Design canvas of the full view. */
    constexpr WindowSize fullDesignSize { 1396, 756 };

    /** Design canvas of the LITE view, taller when the spectrum is shown. */
    constexpr WindowSize liteDesignSize (bool spectrumShown) noexcept
    {
        return { 536, spectrumShown ? 1072 : 972 };
    }

    /** Width / height of the full view's window. */
    constexpr double fullAspectRatio = 1.8465608465608465;

    /** Width / height of the LITE view's window. */
    constexpr double liteAspectRatio (bool spectrumShown) noexcept
    {
        return (double) liteDesignSize (spectrumShown).width / (double) liteDesignSize (spectrumShown).height;
    }

    /** Resize limits of a view's window. */
    struct ResizeLimits
    {
        int minWidth, minHeight, maxWidth, maxHeight;
    };

    constexpr ResizeLimits fullResizeLimits { 1108, 600, 1778, 963 };
    ResizeLimits liteResizeLimits (bool spectrumShown);

    /** Window widths used when the state holds none. */
    constexpr int defaultFullWidth = 1237;
    constexpr int defaultLiteWidth = 412;

    /** The full view's window for a requested width: the width kept within the limits,
        the height following from the aspect ratio. */
    WindowSize fullSizeForWidth (int width);

    /** The LITE view's window for a requested width, as fullSizeForWidth. */
    WindowSize liteSizeForWidth (int width, bool spectrumShown);
}
