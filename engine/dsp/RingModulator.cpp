#include "dsp/RingModulator.h"

#include <algorithm>
#include <cmath>

void RingModulator::prepare (double newSampleRate, int numChannels) noexcept
{
    sampleRate = newSampleRate;
    channels = std::clamp (numChannels, 1, 2);
    reset();
}

void RingModulator::reset() noexcept
{
    phase = 0.0;
}

void RingModulator::setFrequency (float hz) noexcept
{
    // Written so that a NaN setting lands on the lowest frequency instead of in the phase.
    const double frequency = hz > 1.0f ? std::min ((double) hz, 4000.0) : 1.0;
    phaseIncrement = frequency * twoPi / sampleRate;
}

void RingModulator::setMix (float newMix) noexcept
{
    mix = newMix > 0.0f ? std::min (newMix, 1.0f) : 0.0f;
}

void RingModulator::process (float* const* data, int numChannels, int startSample, int numSamples) noexcept
{
    if (numSamples <= 0 || numChannels <= 0)
        return;

    const bool stereo = std::min (channels, numChannels) == 2;
    const float dry = 1.0f - mix, wet = mix;

    // The carrier is a phasor rotated by the phase increment each sample (double precision,
    // re-anchored to the exact phase at every stretch), so sin and cos cost no library call.
    double sinValue = std::sin (phase), cosValue = std::cos (phase);
    const double stepSin = std::sin (phaseIncrement), stepCos = std::cos (phaseIncrement);

    // Runs of samples: the carrier (a recursion) first, then the channels (vectorised).
    constexpr int runLength = 64;
    float sines[runLength], cosines[runLength];

    for (int first = startSample; first < startSample + numSamples; first += runLength)
    {
        const int count = std::min (runLength, startSample + numSamples - first);

        for (int k = 0; k < count; ++k)
        {
            sines[k] = (float) sinValue;
            cosines[k] = (float) cosValue;

            const double nextSin = sinValue * stepCos + cosValue * stepSin;
            cosValue = cosValue * stepCos - sinValue * stepSin;
            sinValue = nextSin;

            phase += phaseIncrement;
            if (phase > twoPi)
                phase -= twoPi;
        }

        float* left = data[0] + first;
        for (int k = 0; k < count; ++k)
        {
            const float x0 = left[k];
            left[k] = x0 * sines[k] * wet + dry * x0;
        }

        if (stereo)
        {
            // sin (phase + pi / 2) = cos (phase)
            float* right = data[1] + first;
            for (int k = 0; k < count; ++k)
            {
                const float x1 = right[k];
                right[k] = dry * x1 + x1 * cosines[k] * wet;
            }
        }
    }
}
