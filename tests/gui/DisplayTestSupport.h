#pragma once

// Helpers of the display tests (waveform display and motion preview): what a paint drew
// over the bare screen, where the position marker is, and an engine whose published status
// a test sets directly.

#include "EditorTestSupport.h"

#include "gesture/GestureEngine.h"

#include <optional>

namespace display_testing
{
    /** True when the two pixels differ by more than the tolerance in some channel. */
    inline bool differs (juce::Colour a, juce::Colour b, int tolerance = 24)
    {
        return ! editor_testing::coloursClose (a, b, tolerance);
    }

    /** The first and last row of a column where the image differs from the background. */
    struct ColumnExtent
    {
        int top = -1, bottom = -1;
        bool empty() const { return top < 0; }
    };

    inline ColumnExtent drawnExtent (const juce::Image& image, const juce::Image& background, int x, int tolerance = 24)
    {
        ColumnExtent extent;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            if (differs (image.getPixelAt (x, y), background.getPixelAt (x, y), tolerance))
            {
                if (extent.top < 0)
                    extent.top = y;
                extent.bottom = y;
            }
        }
        return extent;
    }

    /** The centre of the light bar that crosses row y (the marker), or nothing. Light: all
        three channels above 150, which neither screen fill, nor accent, nor text reaches. */
    inline std::optional<float> markerCentre (const juce::Image& image, int y)
    {
        double weighted = 0.0, total = 0.0;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const int light = juce::jmin ((int) c.getRed(), (int) c.getGreen(), (int) c.getBlue()) - 100;
            if (light > 50)
            {
                weighted += (x + 0.5) * light;
                total += light;
            }
        }
        if (total <= 0.0)
            return std::nullopt;
        return (float) (weighted / total);
    }

    /** An engine that plays nothing; tests store the status values it publishes. */
    struct PublishedStatus
    {
        GestureEngine engine;

        /** A gesture on pad 3 at a position, held by the given voice. */
        void playing (float progress, int voice = 0)
        {
            engine.anyVoiceActive.store (true);
            engine.activePad.store (3);
            engine.activeVoice.store (voice);
            engine.voices[(size_t) voice].progress.store (progress);
            engine.voices[(size_t) (1 - voice)].progress.store (0.0f);
        }

        /** A released gesture fading out or ringing its tails: its voice reports 0. */
        void ringingOut()
        {
            engine.anyVoiceActive.store (true);
            engine.activePad.store (-1);
            engine.voices[0].progress.store (0.0f);
            engine.voices[1].progress.store (0.0f);
        }

        void silent()
        {
            engine.anyVoiceActive.store (false);
            engine.activePad.store (-1);
        }
    };
}
