/*
 * Loops a stretch of recent input: start copies the newest captured samples into per-channel rows,
 * and render plays the last loopLength samples of that copy over and over, forwards or backwards.
 * At each wrap a sine/cosine crossfade blends the loop's end into its beginning. prepare must run
 * before start, as it sizes the rows; setLoopLength and setSmoothing adjust a running loop and
 * recompute the crossfade length.
 */
#include "StutterLooper.h"
#include "CaptureBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Smoothing is clamped to 1..50 ms; e.g. 10 ms at 48 kHz gives 480 samples.
    int smoothingToSamples (float ms, double sampleRate) noexcept
    {
        return (int) (juce::jlimit (1.0f, 50.0f, ms) * 0.001f * (float) sampleRate);
    }
}

void StutterLooper::prepare (double newSampleRate, int numChannels, int requestedCapacity)
{
    // A rate that is not positive falls back to 44100, so sample counts derived from it stay
    // positive.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    capacity = std::max (256, requestedCapacity);
    // Output channels beyond the rows kept here are rendered from the last row.
    channels = juce::jlimit (1, 2, numChannels);

    rows.assign ((size_t) channels, std::vector<float> ((size_t) capacity, 0.0f));
    reset();
}

void StutterLooper::reset() noexcept
{
    active = false;
    phase = 0.0;
    grabbedLength = 0;
    loopLength = 0;
}

void StutterLooper::start (const CaptureBuffer& capture, int grabLength, int newLoopLength, float smoothingMs,
                           bool shouldReverse) noexcept
{
    const auto written = capture.totalWritten.load (std::memory_order_acquire);
    // Nothing can be grabbed before the capture buffer has written anything.
    if (written == 0 || capacity == 0)
        return;

    smoothingSamples = smoothingToSamples (smoothingMs, sampleRate);

    // The smallest of what was written, what the capture holds and what the rows hold.
    const auto available = (int) std::min<std::uint64_t> ({ written,
                                                             (std::uint64_t) std::max (0, capture.capacity.load()),
                                                             (std::uint64_t) capacity });
    const int wanted = std::max (grabLength, newLoopLength);
    // The grab is the longer of the two requests, at least 32 samples (or all that is available
    // when fewer) and at most what is available; e.g. 5000 available, wanted 10 gives 32.
    const int G = juce::jlimit (std::min (available, 32), available, wanted);
    grabbedLength = G;

    for (int k = 0; k < channels; ++k)
        capture.readSamples (k, written - (std::uint64_t) G, rows[(size_t) k].data(), G);

    reverse = shouldReverse;
    phase = 0.0;
    active = true;
    loopLength = 0;

    if (G > 0)
    {
        loopLength = juce::jlimit (std::min (G, 32), G, newLoopLength);
        updateCrossfade();
    }
}

void StutterLooper::setLoopLength (int samples) noexcept
{
    if (! active || grabbedLength < 1)
        return;

    const int L = juce::jlimit (std::min (grabbedLength, 32), grabbedLength, samples);
    if (L == loopLength)
        return;

    loopLength = L;
    updateCrossfade();
    // A shorter loop folds the current position back into it rather than letting it run past the
    // end.
    if (phase >= (double) L)
        phase = std::fmod (phase, (double) L);
}

void StutterLooper::setSmoothing (float ms) noexcept
{
    smoothingSamples = smoothingToSamples (ms, sampleRate);
    if (loopLength > 0)
        updateCrossfade();
}

void StutterLooper::updateCrossfade() noexcept
{
    // The crossfade never takes more than a quarter of the loop; e.g. loop 400 and smoothing 480
    // give 100.
    crossfadeSamples = std::min (loopLength / 4, smoothingSamples);
}

float StutterLooper::sampleAt (const float* row, double position) const noexcept
{
    // The loop is the last L samples of the copy; backwards, position y reads L - 1 - y.
    const int L = loopLength;
    const double y = reverse ? (double) (L - 1) - position : position;
    // The loop is indices grabbedLength - L up to grabbedLength - 1; the clamp keeps any position
    // inside the copy.
    const int index = juce::jlimit (0, grabbedLength - 1, grabbedLength - L + (int) std::max (y, 0.0));
    return row[index];
}

void StutterLooper::render (float* const* out, int numChannels, int startSample, int numSamples) noexcept
{
    if (! active || loopLength <= 0 || numSamples <= 0)
        return;

    const int L = loopLength;
    const int X = crossfadeSamples;
    const double seamStart = (double) (L - X);

    const int end = startSample + numSamples;
    int s = startSample;

    while (s < end)
    {
        // The seam is the last X samples of each pass.
        if (X > 0 && phase >= seamStart)
        {
            // Across the seam the loop's end fades out while its beginning fades in.
            const double h = phase - seamStart;
            // theta runs from 0 to pi/2 across the seam, an equal-power fade; h doubles as the
            // position at the loop's start, so the fade-in reads its first X samples.
            const float theta = (float) (h / X) * 3.1415927f * 0.5f;
            const float fadeIn = std::sin (theta);
            const float fadeOut = std::cos (theta);

            for (int c = 0; c < numChannels; ++c)
            {
                const float* row = rows[(size_t) std::min (channels - 1, c)].data();
                out[c][s] = fadeIn * sampleAt (row, h) + fadeOut * sampleAt (row, phase);
            }

            ++s;
            phase += 1.0;
        }
        else
        {
            // Up to the seam (or the loop's end) the loop is a straight run of the copy.
            const int first = (int) phase;
            // The run ends at the seam (or at the loop's end when there is no crossfade), or at
            // the block's end, whichever comes first.
            const int run = std::min (end - s, (X > 0 ? L - X : L) - first);

            for (int c = 0; c < numChannels; ++c)
            {
                const float* row = rows[(size_t) std::min (channels - 1, c)].data();
                float* dest = out[c] + s;

                if (reverse)
                {
                    // Backwards, position first reads index grabbedLength - 1 - first and each
                    // later sample steps one index down.
                    const float* source = row + (grabbedLength - 1 - first);
                    for (int i = 0; i < run; ++i)
                        dest[i] = source[-i];
                }
                else
                {
                    std::copy (row + (grabbedLength - L + first), row + (grabbedLength - L + first + run), dest);
                }
            }

            s += run;
            phase += (double) run;
        }

        // A new pass starts at X, not 0, because the seam has already played the loop's first X
        // samples as its fade-in.
        if (phase >= (double) L)
            phase = (double) X;
    }
}
