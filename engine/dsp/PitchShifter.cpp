#include "dsp/PitchShifter.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

void PitchShifter::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    channels = juce::jlimit (1, 2, numChannels);
    windowSamples = std::max (256, (int) (0.035 * sampleRate));
    bufferSamples = 2 * windowSamples + 64;

    // One sample more than the ring: a copy of its first sample, so that the sample after the
    // last one is read without a wrap.
    for (auto& b : buffers)
        b.assign ((size_t) bufferSamples + 1, 0.0f);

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

void PitchShifter::restartWith (const float* const* history, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0 || buffers[0].empty())
        return;

    // The history fills the ring so that the next write, at index 0, follows its latest
    // sample; the rest of what a tap can reach is silent. Older samples are never read before
    // they are overwritten: they stay as they are.
    const int L = bufferSamples;
    const int reach = std::min (L, windowSamples + 2);
    const int n = juce::jlimit (0, reach, numSamples);

    for (int c = 0; c < channels; ++c)
    {
        const float* source = history[std::min (c, numChannels - 1)] + (numSamples - n);
        float* b = buffers[c].data();

        std::fill (b + (L - reach), b + (L - n), 0.0f);
        for (int k = 0; k < n; ++k)
            b[L - n + k] = std::isfinite (source[k]) ? source[k] : 0.0f;
        b[L] = b[0];
    }

    writeIndex = 0;
    tapDelay = 0.0;
}

int PitchShifter::getReachSamples() const noexcept
{
    // From a restart the taps start half a window back. While the ratio is 1 or below they
    // drift back more slowly than the writes advance, so they never reach past that; a
    // ratio above 1 wraps a tap to a whole window back at once.
    const bool upwards = currentRatio > 1.0 || targetRatio > 1.0;
    return (upwards ? windowSamples : windowSamples / 2) + 2;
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

    // Runs of samples in three passes: the glide, the tap movement and the writes; the window
    // weights (vectorised); then the reads. Writing a run ahead of its reads changes nothing:
    // a tap never reaches past the sample just written (a distance of 0 gives the next
    // sample the weight 0), nor back to the oldest samples that the run overwrites.
    constexpr int runLength = 128;
    double taps[runLength];
    float angles[runLength], weights1[runLength], weights2[runLength], norms[runLength];
    float fractions1[runLength], fractions2[runLength];
    int reads1[runLength], reads2[runLength];

    // The glide and the tap run in locals: the stores to the channels would otherwise make the
    // compiler write the members back on every sample.
    const double target = targetRatio, glide = glideCoefficient;
    double ratio = currentRatio, tap = tapDelay;

    for (int first = 0; first < numSamples; first += runLength)
    {
        const int count = std::min (runLength, numSamples - first);
        const int runStartIndex = writeIndex;

        for (int k = 0; k < count; ++k)
        {
            ratio += (target - ratio) * glide;

            // The ratio is bounded, so one step moves the tap by far less than a window;
            // the wrap is nevertheless done in constant time whatever the step.
            tap += 1.0 - ratio;
            if (tap < 0.0 || tap >= W)
            {
                tap = std::fmod (tap, W);
                if (tap < 0.0)
                    tap += W;
                if (! (tap >= 0.0 && tap < W))
                    tap = 0.0;
            }

            taps[k] = tap;
            angles[k] = (float) (piOverWindow * tap);
        }

        // The run's input into the buffers, in at most two pieces (a run is shorter than the
        // buffer). A non-finite input sample would otherwise be read back for a whole window.
        const int firstPiece = std::min (count, L - runStartIndex);
        for (int c = 0; c < numToProcess; ++c)
        {
            const float* source = channelData[c] + startSample + first;
            float* b = buffers[c].data();

            for (int k = 0; k < firstPiece; ++k)
                b[runStartIndex + k] = std::isfinite (source[k]) ? source[k] : 0.0f;
            for (int k = firstPiece; k < count; ++k)
                b[k - firstPiece] = std::isfinite (source[k]) ? source[k] : 0.0f;

            b[L] = b[0];
        }
        writeIndex = runStartIndex + count < L ? runStartIndex + count : runStartIndex + count - L;

        // The second tap sits half a window on, so its sine window is |cos| of the first's
        // angle: sin (angle) = cos (y) and |cos (angle)| = |sin (y)| for y = angle - pi / 2,
        // which lies in [-pi / 2, pi / 2).
        for (int k = 0; k < count; ++k)
        {
            float sinY, cosY;
            fast_math::sinCos (angles[k] - 1.57079633f, sinY, cosY);
            weights1[k] = cosY;
            weights2[k] = std::abs (sinY);
            norms[k] = 1.0f / (cosY + std::abs (sinY) + 0.000001f);
        }

        // Read positions of both taps (vectorised).
        for (int k = 0; k < count; ++k)
        {
            const int index = runStartIndex + k < L ? runStartIndex + k : runStartIndex + k - L;
            const double firstDelay = taps[k];
            const double secondDelay =
                firstDelay + halfWindow >= W ? firstDelay + halfWindow - W : firstDelay + halfWindow;

            // Both tap distances lie in [0, W] and the buffer is 2W + 64 long: one wrap suffices.
            double position1 = (double) index - firstDelay;
            position1 = position1 < 0.0 ? position1 + (double) L : position1;
            double position2 = (double) index - secondDelay;
            position2 = position2 < 0.0 ? position2 + (double) L : position2;

            // Both positions lie in [0, L]; L itself (a rounding of a tiny negative distance) is 0.
            const int whole1 = (int) position1, whole2 = (int) position2;
            reads1[k] = whole1 < L ? whole1 : whole1 - L;
            reads2[k] = whole2 < L ? whole2 : whole2 - L;
            fractions1[k] = (float) (position1 - (double) whole1);
            fractions2[k] = (float) (position2 - (double) whole2);
        }

        for (int c = 0; c < numToProcess; ++c)
        {
            const float* b = buffers[c].data();
            float* out = channelData[c] + startSample + first;

            for (int k = 0; k < count; ++k)
            {
                const int i1 = reads1[k], i2 = reads2[k];
                const float frac1 = fractions1[k], frac2 = fractions2[k];
                const float tap1 = frac1 * b[i1 + 1] + (1.0f - frac1) * b[i1];
                const float tap2 = frac2 * b[i2 + 1] + (1.0f - frac2) * b[i2];
                out[k] = (tap1 * weights1[k] + tap2 * weights2[k]) * norms[k];
            }
        }
    }

    currentRatio = ratio;
    tapDelay = tap;
}
