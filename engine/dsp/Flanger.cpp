#include "dsp/Flanger.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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

void Flanger::restartWith (const float* const* history, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0 || lineSamples <= 0)
        return;

    // The history is written so that the next write, at index 0, follows its latest sample.
    const int N = lineSamples;
    const int n = juce::jlimit (0, N, numSamples);
    const int first = N - n;
    const int ahead = quadrature && std::min (channels, numChannels) >= 2 ? 1 : 0;
    writeIndex = 0;

    for (int c = 0; c < channels; ++c)
    {
        const float* source = history[std::min (c, numChannels - 1)] + (numSamples - n);
        float* line = lines[c].data();
        std::fill (line, line + first, 0.0f);
        for (int k = 0; k < n; ++k)
            line[first + k] = std::isfinite (source[k]) ? source[k] : 0.0f;

        const double lfo = c == 1 && ahead == 1 ? std::cos (lfoPhase) : std::sin (lfoPhase);
        const float delay = std::max (1.0f, (float) lfo * depthSamples + centreDelay);
        const int whole = (int) delay;
        const float frac = delay - (float) whole;

        // Each sample adds the feedback of the line `delay` samples back. Before the history
        // the line is silent (a read that would wrap round the line finds silence too): over
        // the history's first `whole` samples nothing is fed back yet, and the next one finds
        // only the history's first sample.
        int index = first + whole;
        if (index < N)
            line[index] += feedback * (1.0f - frac) * line[first];
        ++index;

        // Further on, the samples of a run shorter than the delay depend only on samples
        // before the run: a run at a time, the reads and the sums vectorise.
        constexpr int runLength = 64;
        float delayed[runLength];

        while (index < N)
        {
            const int count = std::min ({ whole, runLength, N - index });
            const float* newer = line + index - whole;
            const float* older = newer - 1;

            for (int k = 0; k < count; ++k)
                delayed[k] = (1.0f - frac) * newer[k] + frac * older[k];
            for (int k = 0; k < count; ++k)
                line[index + k] += feedback * delayed[k];

            index += count;
        }
    }
}

int Flanger::getRestartSamples() const noexcept
{
    // While the LFO moves the delay by less than a sample per sample, no read from the restart
    // on reaches further back than the delay the LFO stands at now (on either channel).
    auto delayAt = [this] (double phase) { return (float) std::sin (phase) * depthSamples + centreDelay; };
    const bool slow = (double) depthSamples * lfoIncrement < 1.0;
    const float now = std::max (delayAt (lfoPhase),
                                quadrature && channels >= 2 ? delayAt (lfoPhase + 0.5 * 3.141592653589793) : 0.0f);
    const int reach = (int) std::ceil (slow ? now : centreDelay + depthSamples) + 2;
    int rounds = 1;
    for (float gain = feedback; gain > 0.1f && rounds < 64; gain *= feedback)
        ++rounds;
    return std::min (lineSamples, reach * rounds);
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

    // Runs of samples in three passes: the LFO (a recursion), the read positions (vectorised),
    // then the delay lines with their feedback (a recursion).
    constexpr int runLength = 64;
    float lfoValues[2][runLength], fractions[2][runLength];
    int firstIndices[2][runLength], secondIndices[2][runLength];

    for (int first = 0; first < numSamples;)
    {
        // A run never wraps the write index more than once.
        const int count = std::min ({ runLength, N, numSamples - first });

        for (int k = 0; k < count; ++k)
        {
            lfoValues[0][k] = (float) sinPhase;
            lfoValues[1][k] = ahead ? (float) cosPhase : (float) sinPhase;

            lfoPhase += lfoIncrement;
            if (lfoPhase > twoPi)
                lfoPhase -= twoPi;

            const double nextSin = sinPhase * cosStep + cosPhase * sinStep;
            cosPhase = cosPhase * cosStep - sinPhase * sinStep;
            sinPhase = nextSin;
        }

        for (int c = 0; c < numToProcess; ++c)
        {
            for (int k = 0; k < count; ++k)
            {
                const int index = writeIndex + k < N ? writeIndex + k : writeIndex + k - N;
                float position = (float) index - (lfoValues[c][k] * depthSamples + centreDelay);
                position = position < 0.0f ? position + (float) N : position;

                // The delay is at least 2 samples, so the position lies in [0, N]: one wrap suffices.
                const int whole = (int) position;
                const int i0 = whole < N ? whole : whole - N;
                firstIndices[c][k] = i0;
                secondIndices[c][k] = i0 + 1 < N ? i0 + 1 : 0;
                fractions[c][k] = position - (float) whole;
            }
        }

        // The amounts in locals: the stores to the line would otherwise make the compiler
        // reload them from the members on every sample.
        const float fb = feedback, wetMix = mix, dryMix = 1.0f - mix;

        auto runLines = [&] (auto numLines)
        {
            float* line[2] = { lines[0].data(), lines[1].data() };
            float* samples[2] = { channelData[0] + startSample + first,
                                  channelData[numLines - 1] + startSample + first };
            int index = writeIndex;

            for (int k = 0; k < count; ++k)
            {
                for (int c = 0; c < numLines; ++c)
                {
                    const float frac = fractions[c][k];
                    const float delayed =
                        (1.0f - frac) * line[c][firstIndices[c][k]] + frac * line[c][secondIndices[c][k]];

                    const float input = samples[c][k];
                    // A non-finite input sample would otherwise circulate in the feedback loop for good.
                    const float fedBack = delayed * fb + input;
                    line[c][index] = std::isfinite (fedBack) ? fedBack : 0.0f;
                    samples[c][k] = dryMix * input + wetMix * delayed;
                }

                index = index + 1 < N ? index + 1 : 0;
            }
        };

        // Both channels in one loop when there are two: one index and one loop for both.
        if (numToProcess == 2)
            runLines (std::integral_constant<int, 2>());
        else
            runLines (std::integral_constant<int, 1>());

        writeIndex = writeIndex + count < N ? writeIndex + count : writeIndex + count - N;
        first += count;
    }
}
