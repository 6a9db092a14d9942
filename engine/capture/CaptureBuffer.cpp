#include "capture/CaptureBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

CaptureBuffer::ReadPin::ReadPin (const CaptureBuffer& ownerToPin) noexcept : owner (ownerToPin)
{
    // Announce the read on the current set, then make sure it is still current: a prepare
    // that switched sets in between either sees this reader (and waits for it) or has
    // already switched, in which case the pin is withdrawn before touching any row.
    for (;;)
    {
        const int candidate = owner.currentSet.load();
        owner.readersOf[candidate].fetch_add (1);

        if (owner.currentSet.load() == candidate)
        {
            index = candidate;
            return;
        }

        owner.readersOf[candidate].fetch_sub (1);
    }
}

CaptureBuffer::ReadPin::~ReadPin() noexcept
{
    owner.readersOf[index].fetch_sub (1);
}

void CaptureBuffer::waitUntilUnread (const std::atomic<int>& readerCount) noexcept
{
    // Reads are short (at most one display pass over a few seconds of samples).
    while (readerCount.load() != 0)
        std::this_thread::yield();
}

namespace
{
    /** Copies samples, with silence for any that are not finite: a NaN or an infinity from
        upstream must not be replayed by a stutter or a divide seconds later. */
    void copyFinite (float* dest, const float* src, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            dest[i] = std::isfinite (src[i]) ? src[i] : 0.0f;
    }
}

//==============================================================================
void CaptureBuffer::prepare (int numRows, int newCapacity)
{
    numRows = std::max (0, numRows);
    newCapacity = numRows > 0 ? std::max (0, newCapacity) : 0;

    const int oldSet = currentSet.load();
    const int newSet = 1 - oldSet;

    // A reader that pinned the spare set before the last switch may still hold it.
    waitUntilUnread (readersOf[newSet]);

    auto& fresh = rowSets[newSet];
    fresh.channels.assign ((size_t) numRows, std::vector<float> ((size_t) newCapacity, 0.0f));
    fresh.capacity = newCapacity;
    fresh.writePosition = 0;
    fresh.totalWritten.store (0);

    currentSet.store (newSet);
    capacity.store (newCapacity);
    totalWritten.store (0);

    // Nobody can pin the old set any more; free its rows once the last reader has left.
    waitUntilUnread (readersOf[oldSet]);
    auto& retired = rowSets[oldSet];
    std::vector<std::vector<float>>().swap (retired.channels);
    retired.capacity = 0;
    retired.writePosition = 0;
    retired.totalWritten.store (0);
}

void CaptureBuffer::write (const float* const* source, int numSourceChannels, int numSamples) noexcept
{
    // prepare and write both run on the audio side, never at the same time: no pin needed.
    auto& set = rowSets[currentSet.load (std::memory_order_relaxed)];
    const int cap = set.capacity;

    if (cap <= 0 || numSamples <= 0 || source == nullptr || numSourceChannels <= 0)
        return;

    // Only the last `cap` samples of a longer block survive; they end where the block ends.
    const int kept = std::min (numSamples, cap);
    const int skipped = numSamples - kept;
    const int firstSlot = (int) (((std::int64_t) set.writePosition + skipped) % cap);
    const int firstRun = std::min (kept, cap - firstSlot);

    for (size_t row = 0; row < set.channels.size(); ++row)
    {
        const float* src = source[std::min ((int) row, numSourceChannels - 1)];
        float* dest = set.channels[row].data();

        if (src == nullptr)
            continue;

        src += skipped;
        copyFinite (dest + firstSlot, src, firstRun);
        if (kept > firstRun)
            copyFinite (dest, src + firstRun, kept - firstRun);
    }

    set.writePosition = (int) (((std::int64_t) set.writePosition + numSamples) % cap);

    const auto total = set.totalWritten.load (std::memory_order_relaxed) + (std::uint64_t) numSamples;
    set.totalWritten.store (total, std::memory_order_release);
    totalWritten.store (total, std::memory_order_release);
}

float CaptureBuffer::getSample (int channel, std::uint64_t position) const noexcept
{
    const ReadPin pin (*this);
    const auto& set = pin.rows();
    const int cap = set.capacity;

    if (cap <= 0 || set.channels.empty())
        return 0.0f;

    const auto total = set.totalWritten.load (std::memory_order_acquire);
    if (position >= total || total - position > (std::uint64_t) cap)
        return 0.0f;

    const int row = std::clamp (channel, 0, (int) set.channels.size() - 1);
    return set.channels[(size_t) row][(size_t) (position % (std::uint64_t) cap)];
}

void CaptureBuffer::readSamples (int channel, std::uint64_t firstPosition, float* dest, int count) const noexcept
{
    if (dest == nullptr || count <= 0)
        return;

    const ReadPin pin (*this);
    const auto& set = pin.rows();
    const int cap = set.capacity;

    if (cap <= 0 || set.channels.empty())
    {
        std::fill (dest, dest + count, 0.0f);
        return;
    }

    const auto total = set.totalWritten.load (std::memory_order_acquire);
    const auto oldestHeld = total > (std::uint64_t) cap ? total - (std::uint64_t) cap : 0;
    const auto lastWanted = firstPosition + (std::uint64_t) count; // one past the end

    const auto from = std::max (firstPosition, oldestHeld);
    const auto to = lastWanted < firstPosition ? total : std::min (lastWanted, total);
    if (from >= to || from - firstPosition >= (std::uint64_t) count)
    {
        std::fill (dest, dest + count, 0.0f);
        return;
    }

    // Zeros only where nothing is held: a gesture start copies seconds of audio through here.
    const int leading = (int) (from - firstPosition);
    const int length = (int) std::min<std::uint64_t> (to - from, (std::uint64_t) (count - leading));
    std::fill (dest, dest + leading, 0.0f);
    std::fill (dest + leading + length, dest + count, 0.0f);

    const int row = std::clamp (channel, 0, (int) set.channels.size() - 1);
    const float* src = set.channels[(size_t) row].data();
    float* out = dest + leading;
    const int firstSlot = (int) (from % (std::uint64_t) cap);
    const int firstRun = std::min (length, cap - firstSlot);

    std::memcpy (out, src + firstSlot, sizeof (float) * (size_t) firstRun);
    if (length > firstRun)
        std::memcpy (out + firstRun, src, sizeof (float) * (size_t) (length - firstRun));
}

int CaptureBuffer::getNumRows() const noexcept
{
    const ReadPin pin (*this);
    return (int) pin.rows().channels.size();
}
