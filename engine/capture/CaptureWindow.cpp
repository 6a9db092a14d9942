/*
 * Holds a frozen stretch of a CaptureBuffer's input for replay and copies it into private rows
 * only as needed. freeze records the absolute start position and length, then calls keep. keep
 * copies the prefix that the next write could overwrite, copyUpTo extends the copied prefix on
 * demand, and read serves the copied part from the rows and the rest from the capture buffer. The
 * copied count only grows until the next freeze or clear.
 */
#include "capture/CaptureWindow.h"
#include "capture/CaptureBuffer.h"

#include <algorithm>
#include <cstring>

void CaptureWindow::prepare (int numChannels, int newCapacity, int maxWriteSamples)
{
    capacity = std::max (0, newCapacity);
    rows.assign ((size_t) std::max (0, numChannels), std::vector<float> ((size_t) capacity, 0.0f));
    maxWrite = maxWriteSamples;
    clear();
}

void CaptureWindow::clear() noexcept
{
    source = nullptr;
    firstPosition = 0;
    length = 0;
    copied = 0;
}

void CaptureWindow::freeze (const CaptureBuffer& capture, int newLength) noexcept
{
    const auto written = capture.totalWritten.load (std::memory_order_acquire);
    source = &capture;
    // The length is capped by the capacity and by what was written: capacity 1000, a request of
    // 1500 and 600 samples written give 600 samples starting at position 0.
    length = (int) std::min<std::uint64_t> ((std::uint64_t) std::clamp (newLength, 0, capacity), written);
    firstPosition = written - (std::uint64_t) length;
    copied = 0;
    keep();
}

void CaptureWindow::keep() noexcept
{
    if (source == nullptr || copied >= length)
        return;

    if (maxWrite < 0)
    {
        copyUpTo (length);
        return;
    }

    // After a write of maxWrite samples the capture buffer holds only the positions from
    // total + maxWrite - capacity on; everything of the window below that must be copied now.
    const auto total = source->totalWritten.load (std::memory_order_acquire);
    const auto held = (std::uint64_t) std::max (0, source->capacity.load());
    const auto after = total + (std::uint64_t) maxWrite;
    // E.g. total 10000, 4800 held and maxWrite 512: after that write, positions below 5712 are
    // gone, so a window starting at 5000 copies its first 712 samples now.
    const auto oldestKept = after > held ? after - held : 0;

    if (oldestKept > firstPosition)
        copyUpTo ((int) std::min<std::uint64_t> ((std::uint64_t) length, oldestKept - firstPosition));
}

void CaptureWindow::copyUpTo (int end) noexcept
{
    end = std::min (end, length);
    // Only [copied, end) is read, so repeated calls never copy a sample twice.
    if (source == nullptr || end <= copied)
        return;

    for (size_t k = 0; k < rows.size(); ++k)
        source->readSamples ((int) k, firstPosition + (std::uint64_t) copied, rows[k].data() + copied, end - copied);

    copied = end;
}

int CaptureWindow::rowFor (int channel) const noexcept
{
    return std::clamp (channel, 0, (int) rows.size() - 1);
}

void CaptureWindow::read (int channel, int index, float* dest, int count) const noexcept
{
    if (count <= 0 || rows.empty())
        return;

    const int row = rowFor (channel);
    // E.g. copied 100, index 80 and count 50: 20 samples come from the rows and 30 from the
    // capture buffer.
    const int fromRows = std::clamp (copied - index, 0, count);

    if (fromRows > 0)
        std::memcpy (dest, rows[(size_t) row].data() + index, sizeof (float) * (size_t) fromRows);

    if (fromRows < count)
    {
        // After clear there is no source, so the uncopied part reads as silence.
        if (source != nullptr)
            source->readSamples (row, firstPosition + (std::uint64_t) (index + fromRows), dest + fromRows,
                                 count - fromRows);
        else
            std::fill (dest + fromRows, dest + count, 0.0f);
    }
}

const float* CaptureWindow::copiedRow (int channel) const noexcept
{
    return rows.empty() ? nullptr : rows[(size_t) rowFor (channel)].data();
}
