#pragma once

#include <cstdint>
#include <vector>

class CaptureBuffer;

/** The min/max envelope of the newest stretch of a capture buffer's first channel, one
    column per pixel, for the waveform display.

    The window is the last capacity / 5 samples (2.4 s of the 12 s held), fewer while less
    has been recorded. Columns are runs of perColumn = max (1, window / width) samples at
    fixed absolute positions (column k holds positions k x perColumn up to the next run), and
    the display shows the newest `width` complete runs. Because the runs never move, an
    update reads only the samples written since the last one and keeps every older column:
    at 48 kHz and 30 frames a second that is some 1600 samples a frame instead of the whole
    window. Everything is read again when the window, the width or the capture buffer's
    size changes, or when the buffer was prepared again (its count went back).

    Every column includes 0, so silence gives a line along the centre. Reads go through the
    capture buffer's pinned bulk read, which never touches rows that a prepare replaces.
    One reader: the message thread. Nothing is allocated unless the width changes. */
class WaveformEnvelope
{
public:
    WaveformEnvelope();

    /** Brings the columns up to date with what the capture buffer holds now, for a display
        `width` columns wide (nothing for 0 or less). */
    void update (const CaptureBuffer& capture, int width);

    /** Number of columns, the width of the last update. */
    int getNumColumns() const noexcept { return numColumns; }

    /** Lowest (0 or below) and highest (0 or above) sample of a column, left to right;
        0 for a column that nothing has been recorded for yet. */
    float getLow (int column) const noexcept;
    float getHigh (int column) const noexcept;

    /** Samples per column in the last update. */
    std::uint64_t getSamplesPerColumn() const noexcept { return perColumn; }

    /** Samples the last update read from the capture buffer. */
    std::uint64_t getSamplesReadLastUpdate() const noexcept { return samplesReadLastUpdate; }

private:
    void clearColumns() noexcept;
    void readColumns (const CaptureBuffer& capture, std::uint64_t fromColumn, std::uint64_t toColumn) noexcept;
    std::size_t slotOf (std::uint64_t column) const noexcept
    {
        return (std::size_t) (column % (std::uint64_t) numColumns);
    }

    // Columns by absolute index k in a ring of numColumns slots (slot k mod numColumns).
    std::vector<float> lows, highs;
    std::vector<float> scratch;
    int numColumns = 0;

    // What the columns were computed from.
    int capacity = -1;
    std::uint64_t totalWritten = 0;
    std::uint64_t perColumn = 1;
    std::uint64_t firstColumn = 0; // absolute index of the leftmost column shown
    std::uint64_t endColumn = 0;   // one past the newest complete column

    std::uint64_t samplesReadLastUpdate = 0;
};
