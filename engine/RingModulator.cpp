#include "RingModulator.h"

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
    const float dry = 1.0f - mix;

    // The carrier is a phasor rotated by the phase increment each sample (double precision,
    // re-anchored to the exact phase at every stretch), so sin and cos cost no library call.
    double sinValue = std::sin (phase), cosValue = std::cos (phase);
    const double stepSin = std::sin (phaseIncrement), stepCos = std::cos (phaseIncrement);

    float* left = data[0];
    float* right = stereo ? data[1] : nullptr;

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const float x0 = left[i];
        left[i] = x0 * (float) sinValue * mix + dry * x0;

        if (stereo)
        {
            // sin (phase + pi / 2) = cos (phase)
            const float x1 = right[i];
            right[i] = dry * x1 + x1 * (float) cosValue * mix;
        }

        const double nextSin = sinValue * stepCos + cosValue * stepSin;
        cosValue = cosValue * stepCos - sinValue * stepSin;
        sinValue = nextSin;

        phase += phaseIncrement;
        if (phase > twoPi)
            phase -= twoPi;
    }
}
