#include "TapeStop.h"

#include <algorithm>
#include <cmath>

void TapeStop::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    channels = juce::jlimit (1, 2, numChannels);
    bufferSamples = juce::jmax (0, (int) (8.0 * sampleRate));

    for (auto& buffer : buffers)
        buffer.assign ((size_t) bufferSamples, 0.0f);

    writeCount = 0.0;
    readPosition = 0.0;
}

void TapeStop::reset() noexcept
{
    // Only the part of the tape written since the last reset can hold anything.
    const auto written = (size_t) std::min ((double) bufferSamples, writeCount);

    for (auto& buffer : buffers)
        std::fill (buffer.begin(), buffer.begin() + (std::ptrdiff_t) std::min (written, buffer.size()), 0.0f);

    writeCount = 0.0;
    readPosition = 0.0;
}

void TapeStop::process (float* const* data, int numChannels, int startSample, int numSamples,
                        double progressStart, double progressStep) noexcept
{
    const int numToProcess = juce::jmin (channels, numChannels);

    if (bufferSamples <= 0 || numToProcess <= 0)
        return;

    const auto size = (int64_t) bufferSamples;
    const auto curveExponent = (float) exponent;

    for (int i = 0; i < numSamples; ++i)
    {
        const int n = startSample + i;
        const auto writeIndex = (size_t) ((int64_t) writeCount % size);

        // A non-finite input sample would be played back again as the tape slows.
        for (int ch = 0; ch < numToProcess; ++ch)
        {
            const float x = data[ch][n];
            buffers[(size_t) ch][writeIndex] = std::isfinite (x) ? x : 0.0f;
        }

        const double p = juce::jlimit (0.0, 1.0, progressStart + i * progressStep);
        // Single precision is ample for the curve (the read position still adds up in double).
        const float speedNow = std::max (1.0f - std::pow ((float) p, curveExponent), 0.0f);
        const double speed = speedNow;
        const float gain = std::pow (speedNow, 0.4f);

        if ((double) (bufferSamples - 2) > writeCount - readPosition)
        {
            const double whole = std::trunc (readPosition);
            const auto i0 = (size_t) ((int64_t) whole % size);
            const auto i1 = (size_t) (((int64_t) whole + 1) % size);
            const auto frac = (float) (readPosition - whole);

            for (int ch = 0; ch < numToProcess; ++ch)
            {
                const auto& buffer = buffers[(size_t) ch];
                data[ch][n] = ((1.0f - frac) * buffer[i0] + frac * buffer[i1]) * gain;
            }
        }
        else
        {
            // The read head has fallen a whole tape behind: what it would read is overwritten.
            for (int ch = 0; ch < numToProcess; ++ch)
                data[ch][n] = 0.0f;
        }

        writeCount += 1.0;
        readPosition += speed;
    }
}
