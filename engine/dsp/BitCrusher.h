#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

#include "dsp/GainRamp.h"

/** Sample-and-hold bit reduction with a dry/wet mix. A voice owns two: the "Crush"
    module and the destroy stage that the "DESTROY" macro drives. Holds no buffers. */
class BitCrusher
{
public:
    /** The destroy stage neither updates nor processes at or below this amount. */
    static constexpr float destroyThreshold = 0.005f;

    /** Sets the channel count (clamped to 1..2) and clears the held values. */
    void prepare (int numChannels) noexcept
    {
        channels = juce::jlimit (1, 2, numChannels);
        reset();
    }

    /** Clears the held values; the next sample captures a fresh value. */
    void reset() noexcept
    {
        holdCounter = 0;
        held[0] = held[1] = 0.0f;
    }

    /** bits: resolution, 1..16 (fractional bits allowed); rate: samples each captured
        value is held, at least 1; mix: wet share, 0..1, taken at once. */
    void setParameters (float bits, float rate, float mix) noexcept
    {
        setResolution (bits, rate);
        wetMix.jumpTo (juce::jlimit (0.0f, 1.0f, mix));
    }

    /** As setParameters, but the mix moves to its new value in a straight line over the
        next stretch processed (a mix that follows the motion curve). */
    void setParametersRampingMix (float bits, float rate, float mix) noexcept
    {
        setResolution (bits, rate);
        wetMix.rampTo (juce::jlimit (0.0f, 1.0f, mix));
    }

    /** Moves the mix to a new value in a straight line over the next stretch processed,
        leaving the resolution as it is. */
    void rampMixTo (float mix) noexcept { wetMix.rampTo (juce::jlimit (0.0f, 1.0f, mix)); }

    /** Settings of the destroy stage for a destroy amount of 0..1: from nearly 16 bits
        without hold just above the threshold to 3 bits held for 21 samples at 1. */
    void setDestroyAmount (float destroyAmount) noexcept
    {
        setParameters (16.0f - 13.0f * destroyAmount, 1.0f + 20.0f * destroyAmount, destroyAmount);
    }

    /** Crushes samples [startSample, startSample + numSamples) of each channel in place. */
    void process (float* const* data, int numChannels, int startSample, int numSamples) noexcept
    {
        const int numToProcess = juce::jmin (channels, numChannels);
        const auto mix = wetMix.next (numSamples);
        const int end = startSample + numSamples;

        for (int i = startSample; i < end;)
        {
            // One counter for all channels, so both channels capture on the same samples.
            if (holdCounter <= 0)
            {
                holdCounter = holdSamples;
                // A non-finite sample is not held: it would last the whole hold time.
                for (int ch = 0; ch < numToProcess; ++ch)
                {
                    const float x = data[ch][i];
                    held[ch] = std::isfinite (x) ? std::round (levels * x) / levels : 0.0f;
                }
            }

            // Until the next capture every sample mixes the same held value.
            const int run = juce::jmin (holdCounter, end - i);
            const int first = i - startSample;
            for (int ch = 0; ch < numToProcess; ++ch)
            {
                float* samples = data[ch] + i;
                for (int k = 0; k < run; ++k)
                {
                    const float m = mix.at (first + k);
                    samples[k] = m * held[ch] + (1.0f - m) * samples[k];
                }
            }

            holdCounter -= run;
            i += run;
        }
    }

    /** Quantisation levels per unit of amplitude, 2^(bits - 1). */
    float getLevels() const noexcept { return levels; }
    /** Samples each captured value lasts. */
    int getHoldSamples() const noexcept { return holdSamples; }
    /** Wet share, 0..1. */
    float getMix() const noexcept { return wetMix.getTarget(); }

private:
    void setResolution (float bits, float rate) noexcept
    {
        levels = std::exp2 (juce::jlimit (1.0f, 16.0f, bits) - 1.0f);
        holdSamples = juce::jmax (1, (int) rate);
    }

    int channels = 2;
    int holdSamples = 1;
    int holdCounter = 0;
    float levels = 128.0f;
    GainRamp wetMix; // wet share, 0..1
    float held[2] = { 0.0f, 0.0f };
};
