#include "capture/StutterLooper.h"
#include "capture/CaptureBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
    int smoothingToSamples (float ms, double sampleRate) noexcept
    {
        return (int) (juce::jlimit (1.0f, 50.0f, ms) * 0.001f * (float) sampleRate);
    }

    // A change of loop length moves the reading to another place in the copy. Crossfading the
    // two readings over this time makes the change inaudible as a click whatever the seam's
    // smoothing, and still lets the loop follow the repeat macro swept block by block.
    constexpr double lengthFadeSeconds = 0.01;

    // Samples handled at a time where gains are found once for all channels.
    constexpr int chunk = 256;
}

void StutterLooper::prepare (double newSampleRate, int numChannels, int requestedCapacity, int maxWriteSamples)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    capacity = std::max (256, requestedCapacity);
    channels = juce::jlimit (1, 2, numChannels);

    lengthFadeSamples = std::max (1, (int) (lengthFadeSeconds * sampleRate));
    window.prepare (channels, capacity, maxWriteSamples);
    reset();
}

void StutterLooper::reset() noexcept
{
    active = false;
    phase = 0.0;
    grabbedLength = 0;
    loopLength = 0;
    requestedLength = 0;
    lengthFadeDone = lengthFadeLeft = 0;
    window.clear();
}

void StutterLooper::start (const CaptureBuffer& capture, int grabLength, int newLoopLength, float smoothingMs,
                           bool shouldReverse) noexcept
{
    const auto written = capture.totalWritten.load (std::memory_order_acquire);
    if (written == 0 || capacity == 0)
        return;

    smoothingSamples = smoothingToSamples (smoothingMs, sampleRate);

    const auto available = (int) std::min<std::uint64_t> (
        { written, (std::uint64_t) std::max (0, capture.capacity.load()), (std::uint64_t) capacity });
    const int wanted = std::max (grabLength, newLoopLength);
    const int G = juce::jlimit (std::min (available, 32), available, wanted);
    grabbedLength = G;

    window.freeze (capture, G);

    reverse = shouldReverse;
    phase = 0.0;
    active = true;
    loopLength = 0;
    lengthFadeDone = lengthFadeLeft = 0;

    if (G > 0)
    {
        loopLength = juce::jlimit (std::min (G, 32), G, newLoopLength);
        updateCrossfade();
    }
    requestedLength = loopLength;
}

void StutterLooper::setLoopLength (int samples) noexcept
{
    if (! active || grabbedLength < 1)
        return;

    const int L = juce::jlimit (std::min (grabbedLength, 32), grabbedLength, samples);
    requestedLength = L;

    if (lengthFadeLeft > 0)
    {
        // Until the crossfade has rendered a sample, the reading it fades to can still be
        // changed; afterwards the new length waits for its end (see render).
        if (lengthFadeDone == 0)
            applyLength (L, phase);
        return;
    }

    if (L != loopLength)
        beginLengthChange (L);
}

void StutterLooper::beginLengthChange (int newLength) noexcept
{
    fadingLength = loopLength;
    fadingCrossfade = crossfadeSamples;
    fadingPhase = phase;
    lengthFadeDone = 0;
    lengthFadeLeft = lengthFadeSamples;
    applyLength (newLength, phase);
}

void StutterLooper::applyLength (int newLength, double fromPhase) noexcept
{
    loopLength = newLength;
    updateCrossfade();
    phase = fromPhase >= (double) newLength ? std::fmod (fromPhase, (double) newLength) : fromPhase;
}

void StutterLooper::setSmoothing (float ms) noexcept
{
    smoothingSamples = smoothingToSamples (ms, sampleRate);
    if (loopLength > 0)
        updateCrossfade();
}

void StutterLooper::updateCrossfade() noexcept
{
    crossfadeSamples = std::min (loopLength / 4, smoothingSamples);
}

void StutterLooper::readLoop (int channel, int L, int firstPosition, int count, float* dest) const noexcept
{
    // The loop is the last L samples of the copy: loop position x is copy index G - L + x.
    // Backwards, position x reads L - 1 - x, so the run is the copy's stretch that ends at
    // G - firstPosition, reversed.
    if (reverse)
    {
        window.read (channel, grabbedLength - firstPosition - count, dest, count);
        std::reverse (dest, dest + count);
    }
    else
    {
        window.read (channel, grabbedLength - L + firstPosition, dest, count);
    }
}

void StutterLooper::render (float* const* out, int numChannels, int startSample, int numSamples) noexcept
{
    if (! active || loopLength <= 0 || numSamples <= 0)
        return;

    // The capture buffer's next block must not overwrite input that the loop still needs.
    window.keep();

    const int end = startSample + numSamples;
    int s = startSample;

    while (s < end && lengthFadeLeft > 0)
    {
        // The loop as it was read before the change, faded out under the loop as it is read
        // now; the raised-cosine gains sum to one, as the two readings are often alike.
        const int n = std::min ({ end - s, lengthFadeLeft, chunk });
        float before[2][chunk], gains[chunk];
        float* beforeRows[2] = { before[0], before[1] };
        renderLoop (fadingLength, fadingCrossfade, fadingPhase, beforeRows, channels, 0, n);
        renderLoop (loopLength, crossfadeSamples, phase, out, numChannels, s, n);

        for (int i = 0; i < n; ++i)
        {
            const double t = (double) (lengthFadeDone + i + 1) / (double) lengthFadeSamples;
            gains[i] = (float) (0.5 - 0.5 * std::cos (t * juce::MathConstants<double>::pi));
        }

        for (int c = 0; c < numChannels; ++c)
        {
            const float* old = before[std::min (channels - 1, c)];
            float* dest = out[c] + s;
            for (int i = 0; i < n; ++i)
                dest[i] = old[i] + gains[i] * (dest[i] - old[i]);
        }

        s += n;
        lengthFadeDone += n;
        lengthFadeLeft -= n;

        // A length asked for while the crossfade ran follows it at once.
        if (lengthFadeLeft == 0 && requestedLength != loopLength)
            beginLengthChange (requestedLength);
    }

    if (s < end)
        renderLoop (loopLength, crossfadeSamples, phase, out, numChannels, s, end - s);
}

void StutterLooper::renderLoop (int L, int X, double& readPhase, float* const* out, int numChannels, int startSample,
                                int numSamples) const noexcept
{
    const int seamStart = L - X;
    const int end = startSample + numSamples;
    int s = startSample;

    // The phase is a whole number of samples in 0..L - 1.
    while (s < end)
    {
        const int first = (int) readPhase;

        if (X > 0 && first >= seamStart)
        {
            // Across the seam the loop's end fades out while its beginning fades in; a chunk
            // at a time, with the gains of each sample computed once for all channels.
            const int n = std::min ({ end - s, L - first, chunk });
            float fadeIn[chunk], fadeOut[chunk], ending[chunk], beginning[chunk];

            for (int i = 0; i < n; ++i)
            {
                const double h = (double) (first + i - seamStart);
                const float theta = (float) (h / X) * 3.1415927f * 0.5f;
                fadeIn[i] = std::sin (theta);
                fadeOut[i] = std::cos (theta);
            }

            for (int c = 0; c < numChannels; ++c)
            {
                const int row = std::min (channels - 1, c);
                readLoop (row, L, first, n, ending);
                readLoop (row, L, first - seamStart, n, beginning);

                float* dest = out[c] + s;
                for (int i = 0; i < n; ++i)
                    dest[i] = fadeIn[i] * beginning[i] + fadeOut[i] * ending[i];
            }

            s += n;
            readPhase += (double) n;
        }
        else
        {
            // Up to the seam (or the loop's end) the loop is a straight run of the copy.
            const int run = std::min (end - s, (X > 0 ? seamStart : L) - first);

            for (int c = 0; c < numChannels; ++c)
                readLoop (std::min (channels - 1, c), L, first, run, out[c] + s);

            s += run;
            readPhase += (double) run;
        }

        if (readPhase >= (double) L)
            readPhase = (double) X;
    }
}
