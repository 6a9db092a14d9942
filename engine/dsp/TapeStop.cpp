#include "dsp/TapeStop.h"
#include "dsp/FastMath.h"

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
    // The tape is not cleared (eight seconds of it would cost the block that switches the
    // effect off a good part of its time): it is blank from here on because the read head
    // never reaches behind the writes since the reset (it starts on the write head and never
    // moves faster), and the one sample it touches ahead of them reads as silence until the
    // tape has been written round once (see runHeads).
    writeCount = 0.0;
    readPosition = 0.0;
}

void TapeStop::curveRun (double* speeds, float* gains, double progressFirst, double progressStep,
                         int count) const noexcept
{
    // speed = max (1 - p^exponent, 0) in double precision: it adds up in the read position.
    // Within a piece of samples p^exponent is its binomial series around the piece's
    // middle, pm^exponent (1 + x)^exponent with x = (p - pm) / pm; eight terms hold it to
    // 1e-12 while |x| stays below 0.06.
    // Pieces of 64 where the series holds over them (from about 530 samples into the gesture
    // on), else pieces of 16 (from about 130), else of 4 (from about 30), else the plain curve.
    const double e = exponent;
    const double c1 = e, c2 = c1 * (e - 1.0) / 2.0, c3 = c2 * (e - 2.0) / 3.0;
    const double c4 = c3 * (e - 3.0) / 4.0, c5 = c4 * (e - 4.0) / 5.0;
    const double c6 = c5 * (e - 5.0) / 6.0, c7 = c6 * (e - 6.0) / 7.0;

    auto seriesPiece = [&] (double* pieceSpeeds, double firstProgress, int length)
    {
        const double last = firstProgress + (length - 1) * progressStep;
        const double middle = 0.5 * (firstProgress + last);

        if (! (firstProgress > 0.0 && last < 1.0 && last - firstProgress <= 0.12 * middle))
            return false;

        const double scale = fast_math::pow (middle, e);
        const double step = progressStep / middle;
        const double offset = -0.5 * (length - 1);

        for (int k = 0; k < length; ++k)
        {
            const double x = (offset + k) * step;
            const double series = 1.0 + x * (c1 + x * (c2 + x * (c3 + x * (c4 + x * (c5 + x * (c6 + x * c7))))));
            pieceSpeeds[k] = std::max (1.0 - scale * series, 0.0);
        }

        return true;
    };

    // Samples [start, start + length) in pieces of pieceLength, each either by the series or,
    // where it does not hold, in pieces of a quarter of that length; pieces of 4 that the
    // series does not fit take the plain curve.
    auto fill = [&] (auto& self, int start, int length, int pieceLength) -> void
    {
        for (int piece = start; piece < start + length; piece += pieceLength)
        {
            const int thisLength = std::min (pieceLength, start + length - piece);
            const double firstProgress = progressFirst + piece * progressStep;

            if (seriesPiece (speeds + piece, firstProgress, thisLength))
                continue;

            if (pieceLength > 4)
            {
                self (self, piece, thisLength, pieceLength / 4);
                continue;
            }

            for (int k = 0; k < thisLength; ++k)
            {
                const double p = std::min (1.0, std::max (0.0, firstProgress + k * progressStep));
                speeds[piece + k] = std::max (1.0 - fast_math::pow (p, exponent), 0.0);
            }
        }
    };

    fill (fill, 0, count, 64);

    // The gain only scales the output: single precision is ample.
    for (int k = 0; k < count; ++k)
        gains[k] = fast_math::powFloat ((float) speeds[k], 0.4f);
}

void TapeStop::process (float* const* data, int numChannels, int startSample, int numSamples, double progressStart,
                        double progressStep) noexcept
{
    const int numToProcess = juce::jmin (channels, numChannels);

    if (bufferSamples <= 0 || numToProcess <= 0 || numSamples <= 0)
        return;

    const auto size = (int64_t) bufferSamples;

    // Both heads only move forward: their buffer indices are found once and then counted on.
    int writeIndex = (int) ((int64_t) writeCount % size);
    int64_t readBase = ((int64_t) readPosition / size) * size;
    double written = writeCount, read = readPosition;

    constexpr int runLength = 64;
    double speeds[runLength];
    float gains[runLength];

    for (int first = 0; first < numSamples; first += runLength)
    {
        const int count = std::min (runLength, numSamples - first);
        curveRun (speeds, gains, progressStart + first * progressStep, progressStep, count);

        if (numToProcess == 2)
            runHeads<2> (data, startSample + first, count, speeds, gains, writeIndex, readBase, written, read);
        else
            runHeads<1> (data, startSample + first, count, speeds, gains, writeIndex, readBase, written, read);
    }

    writeCount = written;
    readPosition = read;
}

template <int numChannels>
void TapeStop::runHeads (float* const* data, int firstSample, int count, const double* speeds, const float* gains,
                         int& writeIndex, int64_t& readBase, double& written, double& read) noexcept
{
    // The heads run in locals: the stores to the channels would otherwise make the compiler
    // write them back to the members on every sample.
    const auto size = (int64_t) bufferSamples;
    const double limit = (double) (bufferSamples - 2);
    float* tape[2] = { buffers[0].data(), buffers[1].data() };
    float* samples[2] = { data[0] + firstSample, numChannels > 1 ? data[numChannels - 1] + firstSample : nullptr };

    for (int k = 0; k < count; ++k)
    {
        // A non-finite input sample would be played back again as the tape slows.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float x = samples[ch][k];
            tape[ch][writeIndex] = std::isfinite (x) ? x : 0.0f;
        }

        if (limit > written - read)
        {
            // The read position is never negative: truncating to an integer is trunc.
            const auto wholeSamples = (int64_t) read;
            const auto whole = (double) wholeSamples;
            auto i0 = wholeSamples - readBase;
            if (i0 >= size)
            {
                readBase += size;
                i0 -= size;
            }
            const auto i1 = i0 + 1 == size ? 0 : i0 + 1;
            const auto frac = (float) (read - whole);
            const float gain = gains[k];

            // On the write head (full speed) the neighbour is the sample after the one just
            // written: blank while the tape has not come round since the reset, an old one after.
            const bool blankNeighbour = whole == written && written + 2.0 <= (double) size;

            for (int ch = 0; ch < numChannels; ++ch)
            {
                const float next = blankNeighbour ? 0.0f : tape[ch][i1];
                samples[ch][k] = ((1.0f - frac) * tape[ch][i0] + frac * next) * gain;
            }
        }
        else
        {
            // The read head has fallen a whole tape behind: what it would read is overwritten.
            for (int ch = 0; ch < numChannels; ++ch)
                samples[ch][k] = 0.0f;
        }

        written += 1.0;
        read += speeds[k];
        writeIndex = writeIndex + 1 == bufferSamples ? 0 : writeIndex + 1;
    }
}
