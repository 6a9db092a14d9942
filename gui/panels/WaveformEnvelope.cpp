/*
 * Keeps a min/max envelope of the capture buffer's first channel as columns in a ring indexed by
 * absolute column number; getLow and getHigh map a display column to firstColumn plus that column.
 * update derives the window, the samples per column and the column range from the capture's
 * written count. It then either continues from the last complete column or clears and reads the
 * whole range. readColumns reads in scratch-sized chunks and writes each finished column into its
 * ring slot.
 */
#include "WaveformEnvelope.h"

#include "capture/CaptureBuffer.h"

#include <algorithm>

namespace
{
    // Samples per bulk read: each read pins the capture rows once.
    constexpr int scratchSize = 4096;
}

WaveformEnvelope::WaveformEnvelope() : scratch ((std::size_t) scratchSize, 0.0f)
{
}

float WaveformEnvelope::getLow (int column) const noexcept
{
    // Columns at or past endColumn have no complete run yet and read as 0. This happens when fewer
    // samples than the width have been written.
    if (column < 0 || column >= numColumns || firstColumn + (std::uint64_t) column >= endColumn)
        return 0.0f;

    return lows[slotOf (firstColumn + (std::uint64_t) column)];
}

float WaveformEnvelope::getHigh (int column) const noexcept
{
    if (column < 0 || column >= numColumns || firstColumn + (std::uint64_t) column >= endColumn)
        return 0.0f;

    return highs[slotOf (firstColumn + (std::uint64_t) column)];
}

void WaveformEnvelope::clearColumns() noexcept
{
    std::fill (lows.begin(), lows.end(), 0.0f);
    std::fill (highs.begin(), highs.end(), 0.0f);
    firstColumn = endColumn = 0;
}

void WaveformEnvelope::update (const CaptureBuffer& capture, int width)
{
    samplesReadLastUpdate = 0;

    if (width <= 0)
        return;

    // The count first (acquire): every position below it is in place.
    const auto total = capture.totalWritten.load (std::memory_order_acquire);
    const int newCapacity = capture.capacity.load();

    // For example, a capacity of 576000 and a width of 400 give a window of 115200 and 288 samples
    // per column. With 1,000,000 samples written, newEnd is 3472 and newFirst is 3072.
    const auto window = std::min ((std::uint64_t) std::max (0, newCapacity) / 5, total);
    const auto newPerColumn = std::max<std::uint64_t> (1, window / (std::uint64_t) width);
    const auto newEnd = total / newPerColumn;
    const auto newFirst = newEnd > (std::uint64_t) width ? newEnd - (std::uint64_t) width : 0;

    // A write count that went back means the buffer was prepared again. That, or any change of
    // width, capacity or run length, forces a full read.
    const bool continues = width == numColumns && newCapacity == capacity && newPerColumn == perColumn
                           && total >= totalWritten && newEnd >= endColumn;

    if (width != numColumns)
    {
        lows.assign ((std::size_t) width, 0.0f);
        highs.assign ((std::size_t) width, 0.0f);
        numColumns = width;
    }

    auto from = newFirst;
    if (continues)
        from = std::max (endColumn, newFirst);
    else
        clearColumns();

    capacity = newCapacity;
    totalWritten = total;
    perColumn = newPerColumn;

    // The columns kept are those of the old window that are still in the new one; the new
    // ones overwrite the slots of the columns that left it.
    readColumns (capture, from, newEnd);
    firstColumn = newFirst;
    endColumn = newEnd;
}

void WaveformEnvelope::readColumns (const CaptureBuffer& capture, std::uint64_t fromColumn,
                                    std::uint64_t toColumn) noexcept
{
    if (fromColumn >= toColumn)
        return;

    auto position = fromColumn * perColumn;
    const auto end = toColumn * perColumn;
    auto column = fromColumn;
    std::uint64_t inColumn = 0;
    // Low and high start at 0 so every column includes 0. They and inColumn carry across chunks,
    // so one column can span two reads.
    float low = 0.0f, high = 0.0f;

    while (position < end)
    {
        const int count = (int) std::min<std::uint64_t> ((std::uint64_t) scratchSize, end - position);
        capture.readSamples (0, position, scratch.data(), count);

        for (int i = 0; i < count; ++i)
        {
            low = std::min (low, scratch[(std::size_t) i]);
            high = std::max (high, scratch[(std::size_t) i]);

            if (++inColumn == perColumn)
            {
                lows[slotOf (column)] = low;
                highs[slotOf (column)] = high;
                ++column;
                inColumn = 0;
                low = high = 0.0f;
            }
        }

        position += (std::uint64_t) count;
    }

    // Because end is a multiple of perColumn, the loop stops on a column boundary and leaves no
    // partial run.
    samplesReadLastUpdate += end - fromColumn * perColumn;
}
