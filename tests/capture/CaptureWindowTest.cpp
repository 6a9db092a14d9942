#include "TestHelpers.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureWindow.h"

using namespace testing_support;

namespace
{
    /** The sample every test writes at an absolute position of a channel: distinct for every
        position and channel, so that a sample from the wrong place cannot pass. */
    float inputAt (int channel, std::uint64_t position)
    {
        return (float) (position % 1000003) * 1.0e-6f + (float) channel;
    }

    /** Appends `count` samples of inputAt to a two-row capture buffer. */
    void writeInput (CaptureBuffer& capture, int count)
    {
        std::vector<float> left ((size_t) count), right ((size_t) count);
        const auto first = capture.totalWritten.load();
        for (int i = 0; i < count; ++i)
        {
            left[(size_t) i] = inputAt (0, first + (std::uint64_t) i);
            right[(size_t) i] = inputAt (1, first + (std::uint64_t) i);
        }
        const float* channels[] = { left.data(), right.data() };
        capture.write (channels, 2, count);
    }

    /** Samples the window gets wrong against the input of its positions, read in pieces of `piece`. */
    int wrongSamples (const CaptureWindow& window, std::uint64_t firstPosition, int piece)
    {
        int wrong = 0;
        std::vector<float> read ((size_t) piece);
        for (int c = 0; c < 3; ++c) // channel 2 reads the last row
            for (int start = 0; start < window.getLength(); start += piece)
            {
                const int n = std::min (piece, window.getLength() - start);
                window.read (c, start, read.data(), n);
                for (int i = 0; i < n; ++i)
                    wrong += read[(size_t) i] != inputAt (std::min (c, 1), firstPosition + (std::uint64_t) (start + i))
                                 ? 1
                                 : 0;
            }
        return wrong;
    }
}

TEST (CaptureWindow, InputWrittenAfterTheFreezeNeverReachesIt)
{
    // A window of any length up to the whole capture buffer, kept once per block while block
    // after block of new input overwrites the capture buffer three times over: every sample
    // read, at any time, is the input of its position at the freeze.
    constexpr int capacity = 24000;
    struct Case
    {
        int length;
        int block;
    };
    for (const auto& c : { Case { capacity, 512 }, Case { capacity - 700, 512 }, Case { capacity / 2, 64 },
                           Case { 100, 512 }, Case { capacity, 1 }, Case { capacity, -1 } })
    {
        CaptureBuffer capture;
        capture.prepare (2, capacity);
        writeInput (capture, capacity + 5000);

        CaptureWindow window;
        window.prepare (2, capacity + 1, c.block);
        const auto firstPosition = capture.totalWritten.load() - (std::uint64_t) c.length;

        int guarded = 0;
        {
            realtime_guard::Scope guard;
            window.freeze (capture, c.length);
            guarded += guard.finish().total();
        }
        ASSERT_EQ (window.getLength(), c.length);

        // Without a bound on the writes the whole window is copied at once, so any write goes.
        const int write = c.block > 0 ? c.block : 5000;
        const int blocks = 3 * capacity / write;
        for (int b = 0; b < blocks; ++b)
        {
            writeInput (capture, write);
            realtime_guard::Scope guard;
            window.keep();
            guarded += guard.finish().total();
            if (b % std::max (1, blocks / 16) == 0)
                ASSERT_EQ (wrongSamples (window, firstPosition, 997), 0) << c.length << " block " << b;
        }
        EXPECT_EQ (guarded, 0) << "the window allocated, freed or locked";

        EXPECT_EQ (wrongSamples (window, firstPosition, 997), 0) << c.length;
        EXPECT_EQ (window.getCopiedLength(), c.length) << "everything was overwritten, so everything was copied";
    }
}

TEST (CaptureWindow, CopiesOnlyWhatIsAboutToBeOverwrittenOrAskedFor)
{
    constexpr int capacity = 48000;
    CaptureBuffer capture;
    capture.prepare (2, capacity);
    writeInput (capture, 100000);

    CaptureWindow window;
    window.prepare (2, capacity + 1, 512);

    // Eight tenths of the buffer: the next 9600 samples of input leave it alone.
    window.freeze (capture, 38400);
    EXPECT_EQ (window.getCopiedLength(), 0);

    // The whole buffer: the next block overwrites its first 512 samples.
    window.freeze (capture, capacity);
    EXPECT_EQ (window.getCopiedLength(), 512);
    writeInput (capture, 512);
    window.keep();
    EXPECT_EQ (window.getCopiedLength(), 1024);

    // A prefix asked for is in the rows.
    window.copyUpTo (5000);
    ASSERT_EQ (window.getCopiedLength(), 5000);
    const auto first = capture.totalWritten.load() - 512 - (std::uint64_t) capacity;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5000; i += 7)
            ASSERT_EQ (window.copiedRow (c)[i], inputAt (c, first + (std::uint64_t) i)) << c << " " << i;

    // Asking beyond the window copies the window; nothing after a clear.
    window.copyUpTo (capacity * 2);
    EXPECT_EQ (window.getCopiedLength(), capacity);
    window.clear();
    EXPECT_EQ (window.getLength(), 0);
    EXPECT_EQ (window.getCopiedLength(), 0);

    // Longer than held: only what there is; longer than the rows: the rows' capacity.
    CaptureBuffer small;
    small.prepare (2, capacity);
    writeInput (small, 300);
    window.freeze (small, 1000);
    EXPECT_EQ (window.getLength(), 300);
    CaptureWindow shortRows;
    shortRows.prepare (1, 1000, 512);
    shortRows.freeze (capture, 5000);
    EXPECT_EQ (shortRows.getLength(), 1000);
}
