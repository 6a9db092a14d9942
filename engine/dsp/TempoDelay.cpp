#include "dsp/TempoDelay.h"

#include <algorithm>
#include <cmath>

void TempoDelay::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    channels = juce::jlimit (1, 2, numChannels);
    lineSamples = juce::jmax (2, (int) (4.0 * sampleRate));

    for (auto& line : lines)
        line.assign ((size_t) lineSamples, 0.0f);

    delaySamples = juce::jlimit (1, lineSamples - 1, delaySamples);
    writeIndex = 0;
    samplesWritten = 0;
    dampState[0] = dampState[1] = 0.0f;
}

void TempoDelay::reset() noexcept
{
    // The lines keep their old samples (clearing four seconds of them would cost a good part
    // of the block that starts a gesture); process reads none written before the reset.
    writeIndex = 0;
    samplesWritten = 0;
    dampState[0] = dampState[1] = 0.0f;
}

void TempoDelay::setDelaySamples (int samples) noexcept
{
    // A whole note at a slow tempo can be longer than the line.
    delaySamples = juce::jlimit (1, juce::jmax (1, lineSamples - 1), samples);
}

void TempoDelay::setFilterFrequency (float hz) noexcept
{
    dampCoefficient = 1.0f - std::exp ((float) (hz * -6.2831853 / sampleRate));
}

void TempoDelay::process (const float* const* source, float* const* destination, int numChannels, int startSample,
                          int numSamples) noexcept
{
    const int numToProcess = juce::jmin (channels, numChannels);

    if (lineSamples <= 1 || numToProcess <= 0 || numSamples <= 0)
        return;

    const bool stereo = numToProcess == 2;
    const bool cross = stereo && pingPong;
    float* const left = lines[0].data();
    float* const right = lines[1].data();

    // Until delaySamples samples have gone in since the last reset, the read position holds
    // nothing written since then: the echo is silence.
    const int silentUntil =
        startSample + (int) juce::jlimit ((int64_t) 0, (int64_t) numSamples, (int64_t) delaySamples - samplesWritten);

    // The read index trails the write index by the delay and wraps with it.
    int readIndex = writeIndex - delaySamples < 0 ? writeIndex - delaySamples + lineSamples : writeIndex - delaySamples;

    // State and amounts in locals: the stores to the lines and the destination would otherwise
    // make the compiler reload and store them on every sample.
    const auto wet = wetLevel.next (numSamples);
    const float fb = feedback, damp = dampCoefficient;
    const float* const inLeftChannel = source[0];
    const float* const inRightChannel = stereo ? source[1] : nullptr;
    float* const outLeft = destination[0];
    float* const outRight = stereo ? destination[1] : nullptr;
    const int length = lineSamples;
    float dampLeft = dampState[0], dampRight = dampState[1];
    int write = writeIndex;

    for (int n = startSample; n < startSample + numSamples;
         ++n, readIndex = readIndex + 1 == length ? 0 : readIndex + 1)
    {
        const bool held = n >= silentUntil;
        const float echoLeft = held ? left[readIndex] : 0.0f;
        const float echoRight = stereo ? (held ? right[readIndex] : 0.0f) : echoLeft;

        const float level = wet.at (n - startSample);
        outLeft[n] += echoLeft * level;
        if (stereo)
            outRight[n] += echoRight * level;

        const float inLeft = cross ? echoRight : echoLeft;
        const float inRight = cross ? echoLeft : echoRight;

        dampLeft += (inLeft - dampLeft) * damp;
        dampRight += (inRight - dampRight) * damp;

        // A non-finite input sample would otherwise circulate in the feedback loop for good.
        const float toLeft = dampLeft * fb + inLeftChannel[n];
        left[write] = std::isfinite (toLeft) ? toLeft : 0.0f;
        if (stereo)
        {
            const float toRight = dampRight * fb + inRightChannel[n];
            right[write] = std::isfinite (toRight) ? toRight : 0.0f;
        }

        if (++write == length)
            write = 0;
    }

    dampState[0] = dampLeft;
    dampState[1] = dampRight;
    writeIndex = write;

    samplesWritten = std::min ((int64_t) lineSamples, samplesWritten + numSamples);
}
