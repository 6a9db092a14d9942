#pragma once

#include <array>
#include <atomic>

/** One press or release of a pad. */
struct PadEvent
{
    int pad = 0;         // 0..15
    bool noteOn = false; // true press, false release
};

/** Pad presses and releases from the message thread (one producer) to the audio thread
    (one consumer): a ring of 64 slots that holds at most 63 events. */
class PadEventQueue
{
public:
    static constexpr int numSlots = 64;

    /** Producer side. Returns false (and drops the event) when the ring is full. */
    bool push (PadEvent event) noexcept
    {
        const int write = writeIndex.load (std::memory_order_relaxed);
        const int next = (write + 1) % numSlots;

        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        slots[(size_t) write] = event;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer side. Returns false when the ring is empty. */
    bool pop (PadEvent& event) noexcept
    {
        const int read = readIndex.load (std::memory_order_relaxed);

        if (read == writeIndex.load (std::memory_order_acquire))
            return false;

        event = slots[(size_t) read];
        readIndex.store ((read + 1) % numSlots, std::memory_order_release);
        return true;
    }

private:
    std::array<PadEvent, numSlots> slots {};

    // writeIndex: stored by the producer, loaded by the consumer; readIndex the other way round.
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> readIndex { 0 };
};
