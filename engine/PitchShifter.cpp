#include "PitchShifter.h"

#include <algorithm>
#include <cmath>

void PitchShifter::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    channels = juce::jlimit (1, 2, numChannels);
    windowSamples = std::max (256, (int) (0.035 * sampleRate));
    bufferSamples = 2 * windowSamples + 64;

    for (auto& b : buffers)
        b.assign ((size_t) bufferSamples, 0.0f);

    reset();
}

void PitchShifter::reset() noexcept
{
    for (auto& b : buffers)
        std::fill (b.begin(), b.end(), 0.0f);

    writeIndex = 0;
    tapDelay = 0.0;
    currentRatio = 1.0;
}

void PitchShifter::setTargetRatio (double ratio) noexcept
{
    if (std::isfinite (ratio))
        targetRatio = juce::jlimit (minRatio, maxRatio, ratio);
}

void PitchShifter::setGlideCoefficient (double coefficient) noexcept
{
    if (std::isfinite (coefficient))
        glideCoefficient = juce::jlimit (0.0, 1.0, coefficient);
}

void PitchShifter::setCurrentRatio (double ratio) noexcept
{
    if (std::isfinite (ratio))
        currentRatio = juce::jlimit (minRatio, maxRatio, ratio);
}

void PitchShifter::process (float* const* channelData, int numChannels, int startSample, int numSamples) noexcept
{
    const int numToProcess = std::min (channels, numChannels);
    if (numSamples <= 0 || numToProcess <= 0 || buffers[0].empty())
        return;

    const double W = (double) windowSamples;
    const double halfWindow = W / 2.0;
    const double piOverWindow = 3.14159265358979 / W;
    const int L = bufferSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        currentRatio += (targetRatio - currentRatio) * glideCoefficient;

        // A non-finite input sample would otherwise be read back for a whole window.
        for (int c = 0; c < numToProcess; ++c)
        {
            const float x = channelData[c][startSample + i];
            buffers[c][(size_t) writeIndex] = std::isfinite (x) ? x : 0.0f;
        }

        // The ratio is bounded, so one step moves the tap by far less than a window;
        // the wrap is nevertheless done in constant time whatever the step.
        tapDelay += 1.0 - currentRatio;
        if (tapDelay < 0.0 || tapDelay >= W)
        {
            tapDelay = std::fmod (tapDelay, W);
            if (tapDelay < 0.0)
                tapDelay += W;
            if (! (tapDelay >= 0.0 && tapDelay < W))
                tapDelay = 0.0;
        }

        double secondDelay = tapDelay + halfWindow;
        if (secondDelay >= W)
            secondDelay -= W;

        // The second tap sits half a window on, so its sine window is |cos| of the first's
        // angle: one single-precision sine and cosine per sample.
        const auto angle = (float) (piOverWindow * tapDelay);
        const float w1 = std::sin (angle);
        const float w2 = std::abs (std::cos (angle));
        const float norm = 1.0f / (w1 + w2 + 0.000001f);

        // Both tap distances lie in [0, W] and the buffer is 2W + 64 long: one wrap suffices.
        double position1 = (double) writeIndex - tapDelay;
        if (position1 < 0.0)
            position1 += (double) L;
        double position2 = (double) writeIndex - secondDelay;
        if (position2 < 0.0)
            position2 += (double) L;

        const double floor1 = std::floor (position1);
        const double floor2 = std::floor (position2);
        const int i1 = ((int) position1) % L;
        const int i2 = ((int) position2) % L;
        const int j1 = i1 + 1 < L ? i1 + 1 : 0;
        const int j2 = i2 + 1 < L ? i2 + 1 : 0;
        const float frac1 = (float) (position1 - floor1);
        const float frac2 = (float) (position2 - floor2);

        for (int c = 0; c < numToProcess; ++c)
        {
            const float* b = buffers[c].data();
            const float tap1 = frac1 * b[j1] + (1.0f - frac1) * b[i1];
            const float tap2 = frac2 * b[j2] + (1.0f - frac2) * b[i2];
            channelData[c][startSample + i] = (tap1 * w1 + tap2 * w2) * norm;
        }

        writeIndex = writeIndex + 1 < L ? writeIndex + 1 : 0;
    }
}
