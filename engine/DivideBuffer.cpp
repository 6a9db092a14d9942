#include "DivideBuffer.h"

#include "CaptureBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
    float lerp (float a, float b, float f) noexcept
    {
        return (1.0f - f) * a + f * b;
    }
}

void DivideBuffer::prepare (double newSampleRate, int numChannels, int requestedCapacity, int maxWriteSamples)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    capacity = std::max (256, requestedCapacity);
    channels = std::clamp (numChannels, 1, 2);
    window.prepare (channels, capacity, maxWriteSamples);
    reset();
}

void DivideBuffer::reset() noexcept
{
    active = false;
    loopLength = 0;
    position = 0.0;
    window.clear();
}

void DivideBuffer::setSpeed (double newSpeed) noexcept
{
    speed = newSpeed > 0.2 ? std::min (newSpeed, 4.0) : 0.2;
}

int DivideBuffer::crossfadeFor (float smoothingMs) const noexcept
{
    const float ms = smoothingMs > 1.0f ? std::min (smoothingMs, 80.0f) : 1.0f;
    return std::min ((int) (ms * 0.001f * (float) sampleRate), loopLength / 4);
}

void DivideBuffer::setSmoothing (float smoothingMs) noexcept
{
    if (loopLength > 0)
        crossfadeSamples = crossfadeFor (smoothingMs);
}

void DivideBuffer::start (const CaptureBuffer& capture, std::int64_t wantedSamples, double newSpeed,
                          float smoothingMs) noexcept
{
    const auto written = capture.totalWritten.load (std::memory_order_acquire);
    const auto held = std::min<std::uint64_t> ({ written, (std::uint64_t) std::max (0, capture.capacity.load()),
                                                 (std::uint64_t) std::max (0, capacity) });
    const int available = (int) held;

    if (available <= 0 || window.getNumChannels() == 0)
    {
        // Nothing captured since the last prepare: the chain keeps its live input.
        active = false;
        return;
    }

    const auto wanted = std::clamp<std::int64_t> (wantedSamples, std::min (available, 64), available);
    loopLength = (int) wanted;
    crossfadeSamples = crossfadeFor (smoothingMs);

    window.freeze (capture, loopLength);

    position = 0.0;
    active = true;
    setSpeed (newSpeed);
}

void DivideBuffer::process (float* const* data, int numChannels, int startSample, int numSamples) noexcept
{
    if (! isPlaying() || numSamples <= 0 || numChannels <= 0)
        return;

    const int length = loopLength;
    const int fade = crossfadeSamples;
    const int seamStart = length - fade;
    const int lastIndex = length - 1;
    const int numOut = std::min (numChannels, 2);

    // The capture buffer's next block must not overwrite input that the replay still needs,
    // and the rows must hold everything this stretch reads (at most the samples up to one
    // past its last read position; the whole stretch once the read wraps).
    window.keep();
    const double reach = position + speed * numSamples + 2.0;
    window.copyUpTo (reach < (double) length ? (int) reach : length);
    const float* const rowOf[2] = { window.copiedRow (0), window.copiedRow (1) };

    // The seam's equal-power gains follow a quarter circle whose angle grows by the same
    // step every sample; they are rotated rather than recomputed, starting from the exact
    // angle whenever the read enters the seam or a stretch begins.
    const double angleStep = fade > 0 ? speed / fade * 1.5707963267948966 : 0.0;
    const double stepCos = std::cos (angleStep), stepSin = std::sin (angleStep);
    double fadeOut = 1.0, fadeIn = 0.0;
    bool inSeam = false;

    for (int s = startSample; s < startSample + numSamples; ++s)
    {
        const double p = position;
        const int i1 = std::clamp ((int) p, 0, lastIndex);
        const int i1Next = std::min (i1 + 1, lastIndex);
        const float f1 = (float) (p - i1);

        if (fade > 0 && p >= seamStart)
        {
            const double m = p - seamStart;
            const int i2 = std::clamp ((int) m, 0, lastIndex);
            const int i2Next = std::min (i2 + 1, lastIndex);
            const float f2 = (float) (m - i2);

            if (! inSeam)
            {
                const float theta = (float) (m / fade) * 3.1415927f * 0.5f;
                fadeOut = std::cos (theta);
                fadeIn = std::sin (theta);
                inSeam = true;
            }

            for (int j = 0; j < numOut; ++j)
            {
                const float* row = rowOf[j];
                const float a = lerp (row[i1], row[i1Next], f1);
                const float b = lerp (row[i2], row[i2Next], f2);
                data[j][s] = (float) fadeOut * a + (float) fadeIn * b;
            }

            const double nextIn = fadeIn * stepCos + fadeOut * stepSin;
            fadeOut = fadeOut * stepCos - fadeIn * stepSin;
            fadeIn = nextIn;
        }
        else
        {
            inSeam = false;
            for (int j = 0; j < numOut; ++j)
            {
                const float* row = rowOf[j];
                data[j][s] = lerp (row[i1], row[i1Next], f1);
            }
        }

        position += speed;
        if (position >= length)
        {
            // One subtraction is enough for any real replay; the loop keeps a replay of a
            // few samples played at high speed inside the copy as well.
            do
                position -= seamStart;
            while (position >= length);
            inSeam = false;
        }
    }
}
