#pragma once

#include <cmath>

/** Safety limiter at the end of the chain: one gain for all channels that follows
    the per-sample peak down with a fast attack and back up with a slow release,
    plus a tanh knee that bends whatever is left above the ceiling. Audio thread only. */
struct OutputLimiter
{
    static constexpr float ceiling = 0.977f;
    static constexpr float kneeWidth = 0.9886f - 0.977f; // = 0.0116000175f in single precision

    float gain = 1.0f;                 // current gain reduction factor, 1 = none
    float attackCoefficient = 1.0f;    // per-sample smoothing while the gain falls
    float releaseCoefficient = 0.001f; // per-sample smoothing while the gain rises

    /** Sets a 1 ms attack and an 80 ms release for the sample rate and clears the gain reduction. */
    void prepare (double sampleRate) noexcept
    {
        attackCoefficient = coefficientFor (sampleRate * 0.001);
        releaseCoefficient = coefficientFor (sampleRate * 0.08);
        gain = 1.0f;
    }

    /** Limits the channels in place. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        // Nothing to do while the gain is at rest and no sample reaches the ceiling: the
        // per-sample path would leave every sample exactly as it is.
        if (gain == 1.0f && allWithinCeiling (channels, numChannels, numSamples))
            return;

        for (int i = 0; i < numSamples; ++i)
        {
            float peak = 0.0f;
            for (int c = 0; c < numChannels; ++c)
                peak = std::fmax (peak, std::abs (channels[c][i]));

            // fmax skips a NaN sample and ceiling / inf is 0, so the gain stays finite.
            const float target = peak > ceiling ? ceiling / peak : 1.0f;
            const float coefficient = gain > target ? attackCoefficient : releaseCoefficient;
            gain += (target - gain) * coefficient;

            for (int c = 0; c < numChannels; ++c)
            {
                float y = channels[c][i] * gain;
                const float magnitude = std::abs (y);
                if (magnitude > ceiling)
                    y = std::copysign (ceiling + kneeWidth * std::tanh ((magnitude - ceiling) / kneeWidth), y);
                channels[c][i] = y;
            }
        }
    }

private:
    /** True when every sample is finite and no louder than the ceiling. */
    static bool allWithinCeiling (const float* const* channels, int numChannels, int numSamples) noexcept
    {
        bool within = true;
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                within &= std::abs (channels[c][i]) <= ceiling; // false for NaN too
        return within;
    }

    static float coefficientFor (double timeConstantSamples) noexcept
    {
        return timeConstantSamples <= 1.0 ? 1.0f : (float) (1.0 - std::exp (-1.0 / timeConstantSamples));
    }
};
