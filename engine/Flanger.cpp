#include "Flanger.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double twoPi = 6.283185307179586;
}

void Flanger::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    channels = juce::jlimit (1, 2, numChannels);

    // The longest delay is 2 * depth + 2 samples; the line holds it plus the interpolation
    // neighbour and a margin, so no read ever wraps onto the samples just written.
    maxDepthSamples = (float) (maxDepthMs * 0.001 * sampleRate);
    lineSamples = 8 + (int) std::ceil (2.0 * (double) maxDepthSamples);

    for (auto& line : lines)
        line.assign ((size_t) lineSamples, 0.0f);

    setDelay (depthSamples, centreDelay);
    reset();
}

void Flanger::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    writeIndex = 0;
    lfoPhase = 0.0;
}

void Flanger::setLfoIncrement (double radiansPerSample) noexcept
{
    if (std::isfinite (radiansPerSample))
        lfoIncrement = juce::jlimit (0.0, twoPi, radiansPerSample);
}

void Flanger::setDelay (float newDepthSamples, float newCentreDelay) noexcept
{
    depthSamples = juce::jlimit (0.0f, maxDepthSamples, newDepthSamples);
    centreDelay = juce::jlimit (depthSamples, maxDepthSamples + 2.0f, newCentreDelay);
}

void Flanger::process (float* const* channelData, int numChannels, int startSample, int numSamples) noexcept
{
    const int numToProcess = std::min (channels, numChannels);
    if (numSamples <= 0 || numToProcess <= 0 || lineSamples <= 0)
        return;

    const int N = lineSamples;
    const bool ahead = quadrature && numToProcess >= 2;

    // The LFO as a rotating phasor: sin and cos of the phase advance by one complex
    // multiply per sample; it is re-anchored on the exact phase at every call.
    double sinPhase = std::sin (lfoPhase);
    double cosPhase = std::cos (lfoPhase);
    const double sinStep = std::sin (lfoIncrement);
    const double cosStep = std::cos (lfoIncrement);

    for (int i = 0; i < numSamples; ++i)
    {
        const float s0 = (float) sinPhase;
        const float s1 = ahead ? (float) cosPhase : s0;

        for (int c = 0; c < numToProcess; ++c)
        {
            const float lfo = c == 0 ? s0 : s1;
            float position = (float) writeIndex - (lfo * depthSamples + centreDelay);
            if (position < 0.0f)
                position += (float) N;

            // The delay is at least 2 samples, so the position lies in [0, N]: one wrap suffices.
            const int whole = (int) position;
            const int i0 = whole < N ? whole : whole - N;
            const int i1 = i0 + 1 < N ? i0 + 1 : 0;
            const float frac = position - (float) whole;

            auto& line = lines[c];
            const float delayed = (1.0f - frac) * line[(size_t) i0] + frac * line[(size_t) i1];

            float& sample = channelData[c][startSample + i];
            const float input = sample;
            // A non-finite input sample would otherwise circulate in the feedback loop for good.
            const float fedBack = delayed * feedback + input;
            line[(size_t) writeIndex] = std::isfinite (fedBack) ? fedBack : 0.0f;
            sample = (1.0f - mix) * input + mix * delayed;
        }

        writeIndex = writeIndex + 1 < N ? writeIndex + 1 : 0;

        lfoPhase += lfoIncrement;
        if (lfoPhase > twoPi)
            lfoPhase -= twoPi;

        const double nextSin = sinPhase * cosStep + cosPhase * sinStep;
        cosPhase = cosPhase * cosStep - sinPhase * sinStep;
        sinPhase = nextSin;
    }
}
