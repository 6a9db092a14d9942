#pragma once

#include <cstdint>
#include <vector>

class CaptureBuffer;

/** The stretch of captured input that a replay plays: the last `length` samples written into
    the capture buffer when `freeze` is called, per channel, exactly as they were then.

    Copying seconds of audio when a gesture starts would take a good part of that block, so
    the window copies into rows of its own only what is needed, when it is needed: `keep`
    copies the samples that the capture buffer's next write could overwrite, `copyUpTo`
    copies a prefix that a reader wants to read from `copiedRow`, and `read` takes the copied
    samples from the rows and the others straight from the capture buffer, which still holds
    them. Input written after the freeze therefore never reaches the window.

    Contract: between two calls of `keep`, the capture buffer receives at most
    `maxWriteSamples` samples (the processor writes one block of at most the prepared block
    size before each block's rendering), and it is not prepared again while the window is in
    use. With `maxWriteSamples` below 0 the whole window is copied at the freeze.

    Audio thread only; allocates in prepare only. */
class CaptureWindow
{
public:
    CaptureWindow() = default;

    /** Allocates `numChannels` rows of `capacity` samples (both at least 0) and forgets the window. */
    void prepare (int numChannels, int capacity, int maxWriteSamples);

    /** Forgets the window without allocating. */
    void clear() noexcept;

    /** Takes the last `length` samples written into `capture` (clamped to 0..capacity; the
        caller asks for no more than the capture buffer holds). */
    void freeze (const CaptureBuffer& capture, int length) noexcept;

    /** Copies what the capture buffer's next write could overwrite. Call it once per block
        while the window is read, after that block's write. */
    void keep() noexcept;

    /** Copies samples [0, end) of the window into the rows (end clamped to the length). */
    void copyUpTo (int end) noexcept;

    /** Samples [index, index + count) of a channel of the window (a channel beyond the last
        reads the last), from the rows where copied and from the capture buffer otherwise.
        The range must lie within the window. */
    void read (int channel, int index, float* dest, int count) const noexcept;

    /** The row of a channel: its samples [0, getCopiedLength()) hold the window. */
    const float* copiedRow (int channel) const noexcept;

    int getLength() const noexcept { return length; }
    int getCopiedLength() const noexcept { return copied; }
    int getCapacity() const noexcept { return capacity; }
    int getNumChannels() const noexcept { return (int) rows.size(); }

private:
    int rowFor (int channel) const noexcept;

    std::vector<std::vector<float>> rows;
    const CaptureBuffer* source = nullptr;
    std::uint64_t firstPosition = 0; // absolute capture position of the window's first sample
    int length = 0;                  // samples in the window
    int copied = 0;                  // samples [0, copied) are in the rows
    int capacity = 0;
    int maxWrite = -1;

    CaptureWindow (const CaptureWindow&) = delete;
    CaptureWindow& operator= (const CaptureWindow&) = delete;
};
