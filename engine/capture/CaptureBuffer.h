#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

/** The last seconds of the effect's input, one ring per channel, addressed by absolute
    sample position (the k-th sample ever written after a prepare has position k).

    The audio thread prepares and writes it; the gesture voices (audio thread) and the
    waveform display (message thread) read it. The rows live in one of two row sets: a
    prepare builds the new rows in the set nobody reads, switches readers over to it and
    frees the old rows only once no reader still holds them. Every read pins the set it
    uses for its duration, so a reader never touches rows that are being replaced, and
    write and reads stay lock-free and allocation-free.

    Deliberately free of JUCE so that the thread-safety check builds it on its own. */
class CaptureBuffer
{
public:
    CaptureBuffer() = default;

    /** Replaces the rows by numRows rows of `capacity` zeros and clears the history.
        Allocates; may wait (briefly) for readers of the old rows to finish. */
    void prepare (int numRows, int capacity);

    /** Appends a block: row r receives source channel min (r, numSourceChannels - 1).
        A block longer than the capacity keeps only its last `capacity` samples. */
    void write (const float* const* source, int numSourceChannels, int numSamples) noexcept;

    /** The sample at an absolute position, 0 when it is not written yet or already
        overwritten. A channel beyond the last row reads the last row. Any thread. */
    float getSample (int channel, std::uint64_t position) const noexcept;

    /** Copies `count` samples starting at absolute position `firstPosition` into dest,
        with 0 for every position that is not held. Any thread; use it for bulk reads. */
    void readSamples (int channel, std::uint64_t firstPosition, float* dest, int count) const noexcept;

    /** Number of rows of the current row set (0 before the first prepare). */
    int getNumRows() const noexcept;

    // Published by the audio thread (prepare, write), read by anyone: samples per row
    // and samples written into each row since the last prepare. The writer stores
    // totalWritten with release order after the samples are in place; load it with
    // acquire order before reading the positions below it.
    std::atomic<int> capacity { 0 };
    std::atomic<std::uint64_t> totalWritten { 0 };

private:
    struct RowSet
    {
        std::vector<std::vector<float>> channels;
        int capacity = 0;
        int writePosition = 0; // audio thread only
        std::atomic<std::uint64_t> totalWritten { 0 };
    };

    /** Pins the current row set for one read; releases it when destroyed. */
    class ReadPin
    {
    public:
        explicit ReadPin (const CaptureBuffer& owner) noexcept;
        ~ReadPin() noexcept;
        const RowSet& rows() const noexcept { return owner.rowSets[index]; }

    private:
        const CaptureBuffer& owner;
        int index = 0;
    };

    static void waitUntilUnread (const std::atomic<int>& readerCount) noexcept;

    RowSet rowSets[2];

    // Written by prepare (audio side), read by every reader: which row set is current.
    std::atomic<int> currentSet { 0 };

    // Raised and lowered by readers (any thread), awaited by prepare: readers per row set.
    mutable std::atomic<int> readersOf[2] { { 0 }, { 0 } };

    CaptureBuffer (const CaptureBuffer&) = delete;
    CaptureBuffer& operator= (const CaptureBuffer&) = delete;
};
