#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** Reading numbers out of a state tree that came from outside (a host's project, a
    preset file): the text may hold anything, including "nan", "inf" or huge values. */
namespace stateValues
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
}
