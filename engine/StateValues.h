#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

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
                child.setProperty (valueProperty, juce::jlimit ((double) range.start, (double) range.end, value), nullptr);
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
