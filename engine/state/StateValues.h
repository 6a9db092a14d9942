#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <unordered_set>
#include <vector>

#include "gesture/GestureRecord.h" // numGestureSlots

/** Reading numbers out of a state tree that came from outside (a host's project, a
    preset file): the text may hold anything, including "nan", "inf" or huge values. */
namespace state_values
{
    /** The value as an index: truncated, clamped to lo..hi; a value that is not a
        finite number gives the default. */
    inline int readIndex (const juce::var& value, int defaultValue, int lo, int hi) noexcept
    {
        if (value.isVoid())
            return defaultValue;

        const double d = static_cast<double> (value);
        if (! std::isfinite (d))
            return defaultValue;

        return (int) juce::jlimit ((double) lo, (double) hi, d);
    }

    /** Keeps of a tree about to replace the state what a state defines: one PARAM element
        per parameter and the first GESTURES child, with its first 64 GESTURE children.
        Anything else (elements of unknown IDs, repeats, gestures past the 64, elements of
        other types among the gestures) is dropped, so that a padded state does not travel on
        in every save and undo step, and the gestures are read slot by slot from the children
        in order. Of several PARAM elements for one parameter the parameter store applies the
        last, so the last one is kept. */
    inline void keepWhatAStateDefines (const juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& incoming)
    {
        static const juce::Identifier paramType ("PARAM"), idProperty ("id"), gesturesType ("GESTURES"),
            gestureType ("GESTURE");

        const int numChildren = incoming.getNumChildren();
        std::vector<bool> keep ((size_t) numChildren, false);
        std::unordered_set<const void*> parametersSeen;
        bool gesturesSeen = false;
        bool anyDropped = false;

        for (int i = 0; i < numChildren; ++i)
        {
            const auto child = incoming.getChild (i);
            if (child.hasType (gesturesType) && ! gesturesSeen)
            {
                gesturesSeen = true;
                keep[(size_t) i] = true;

                // A newer version's element among the gestures, or a hand edit's, would shift
                // every gesture after it by a slot.
                auto gestures = child;
                std::vector<juce::ValueTree> keptGestures;
                for (const auto& gesture : gestures)
                    if (gesture.hasType (gestureType) && (int) keptGestures.size() < numGestureSlots)
                        keptGestures.push_back (gesture);

                if ((int) keptGestures.size() != gestures.getNumChildren())
                {
                    gestures.removeAllChildren (nullptr);
                    for (auto& gesture : keptGestures)
                        gestures.appendChild (gesture, nullptr);
                }
            }
        }

        for (int i = numChildren; --i >= 0;)
        {
            const auto child = incoming.getChild (i);
            if (child.hasType (paramType))
                if (auto* parameter = apvts.getParameter (child.getProperty (idProperty).toString()))
                    keep[(size_t) i] = parametersSeen.insert (parameter).second;

            anyDropped = anyDropped || ! keep[(size_t) i];
        }

        if (! anyDropped)
            return;

        std::vector<juce::ValueTree> kept;
        for (int i = 0; i < numChildren; ++i)
            if (keep[(size_t) i])
                kept.push_back (incoming.getChild (i));

        incoming.removeAllChildren (nullptr);
        for (auto& child : kept)
            incoming.appendChild (child, nullptr);
    }

    /** Makes the PARAM values of a tree about to replace the state safe for the parameters:
        a value that is not a finite number keeps the parameter's current value, one outside
        the parameter's range is clamped into it. Valid values are left exactly as they are. */
    inline void sanitiseParameterValues (const juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& incoming)
    {
        static const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");

        for (auto child : incoming)
        {
            if (! child.hasType (paramType))
                continue;

            auto* parameter = apvts.getParameter (child.getProperty (idProperty).toString());
            const auto* stored = child.getPropertyPointer (valueProperty);
            if (parameter == nullptr || stored == nullptr)
                continue;

            const double value = static_cast<double> (*stored);
            const auto& range = parameter->getNormalisableRange();

            if (! std::isfinite (value))
                child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getValue()), nullptr);
            else if (value < range.start || value > range.end)
                child.setProperty (valueProperty, juce::jlimit ((double) range.start, (double) range.end, value),
                                   nullptr);
        }
    }

    /** Gives a tree about to replace the state a PARAM element, holding the parameter's
        current value, for every parameter it lacks: the parameter store would otherwise
        reset such a parameter to its default, where a missing element means "unchanged". */
    inline void addMissingParameterValues (const juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& incoming)
    {
        static const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");

        for (auto* parameter : apvts.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;

            const auto& id = ranged->getParameterID();
            if (incoming.getChildWithProperty (idProperty, id).isValid())
                continue;

            juce::ValueTree element (paramType);
            element.setProperty (idProperty, id, nullptr);
            element.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
            incoming.appendChild (element, nullptr);
        }
    }
}
