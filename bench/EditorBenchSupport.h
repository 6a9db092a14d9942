#pragma once

// Shared by the editor benchmarks: a processor whose state asks for a view, a scheme and a
// window size, and ways to find the editor's live displays.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "BenchSupport.h"
#include "state/StateProperties.h"

namespace bench_support
{
    /** How the editor opens: its view, its scheme and its window size. The full view shows
        the motion bay, so that both live displays are on screen. */
    struct EditorSetup
    {
        bool lite = false;
        bool dark = false;
        bool largest = false; // the largest window of the view, else its default size
    };

    /** A prepared processor whose state makes the next editor open as asked. */
    inline std::unique_ptr<QuorvaneProcessor> makeEditorProcessor (EditorSetup setup, int blockSize = 512)
    {
        namespace ids = state_properties;
        auto processor = makeProcessor (blockSize);
        auto& state = processor->apvts.state;
        state.setProperty (ids::uiLiteMode, setup.lite, nullptr);
        state.setProperty (ids::uiLiteSpectrum, true, nullptr);
        state.setProperty (ids::uiMotionEnabled, true, nullptr);
        state.setProperty (ids::uiDarkMode, setup.dark, nullptr);

        // No stored width opens the view at its default size; a huge one at the largest.
        if (setup.largest)
            state.setProperty (setup.lite ? ids::uiLiteWidth : ids::uiWidth, 100000, nullptr);

        // A motion worth drawing on the selected gesture (target filter, a triangle).
        setParam (*processor, "motion.target", 6.0f);
        setParam (*processor, "motion.shape", 3.0f);
        setParam (*processor, global_parameters::quantize, 0.0f); // a pressed pad starts at once
        return processor;
    }

    /** The first descendant of this type, depth first. */
    template <typename ComponentType>
    ComponentType* findDescendant (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<ComponentType*> (child))
                return found;

            if (auto* found = findDescendant<ComponentType> (*child))
                return found;
        }
        return nullptr;
    }

    /** Whether the component and every parent up to the top one are visible. */
    inline bool isVisibleInTree (const juce::Component& component)
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return true;
    }

    /** Audio for the processor's input: a tone that keeps moving, continued block after block. */
    struct MovingInput
    {
        void fill (juce::AudioBuffer<float>& buffer)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
            {
                const auto s = 0.6f * std::sin (0.013f * (float) (position % 48332))
                               * std::sin (0.00021f * (float) (position % 29920));
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, i, s);
            }
        }

        std::uint64_t position = 0;
    };
}
