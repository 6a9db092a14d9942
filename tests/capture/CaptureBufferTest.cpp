#include "TestHelpers.h"

#include "capture/CaptureBuffer.h"

using namespace testing_support;

namespace
{
    // The sample written at an absolute position on a channel: unique, so a misplaced read shows.
    float valueAt (int channel, std::uint64_t position)
    {
        return (float) (position % 10000) * 0.0001f + (float) channel;
    }

    /** Writes `count` samples in blocks of `blockSize`, continuing from what is written. */
    void writeRamp (CaptureBuffer& capture, int numChannels, std::uint64_t count, int blockSize)
    {
        std::vector<std::vector<float>> data ((size_t) numChannels, std::vector<float> ((size_t) blockSize));
        std::vector<const float*> pointers;
        for (auto& d : data)
            pointers.push_back (d.data());

        for (std::uint64_t done = 0; done < count;)
        {
            const int n = (int) std::min<std::uint64_t> ((std::uint64_t) blockSize, count - done);
            const auto start = capture.totalWritten.load();
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    data[(size_t) ch][(size_t) i] = valueAt (ch, start + (std::uint64_t) i);
            capture.write (pointers.data(), numChannels, n);
            done += (std::uint64_t) n;
        }
    }
}

TEST (CaptureBuffer, NothingBeforeTheFirstPrepare)
{
    CaptureBuffer capture;
    const float data[] = { 1.0f, 2.0f };
    const float* channels[] = { data };
    capture.write (channels, 1, 2);

    EXPECT_EQ (capture.capacity.load(), 0);
    EXPECT_EQ (capture.totalWritten.load(), 0u);
    EXPECT_EQ (capture.getNumRows(), 0);
    for (std::uint64_t p : { 0u, 1u, 2u, 1000u })
        EXPECT_EQ (capture.getSample (0, p), 0.0f);
}

TEST (CaptureBuffer, HeldRangeAndWrapAround)
{
    constexpr int capacity = 100;

    struct Case
    {
        std::uint64_t written;
        int blockSize;
    };
    const Case cases[] = {
        { 1, 1 },     // a single sample
        { 37, 16 },   // partly filled
        { 100, 64 },  // exactly full
        { 101, 64 },  // one past full: the first sample is gone
        { 250, 33 },  // wrapped twice, with blocks that straddle the seam
        { 1000, 7 },  // many wraps
        { 350, 350 }, // one block longer than the capacity
        { 399, 199 }, // blocks longer than half the capacity
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "written " << c.written << " in blocks of " << c.blockSize);
        CaptureBuffer capture;
        capture.prepare (2, capacity);
        writeRamp (capture, 2, c.written, c.blockSize);

        const auto total = capture.totalWritten.load();
        ASSERT_EQ (total, c.written);
        const std::uint64_t oldest = total > (std::uint64_t) capacity ? total - capacity : 0;

        EXPECT_EQ (capture.getSample (0, total), 0.0f);                       // not written yet
        EXPECT_EQ (capture.getSample (1, total - 1), valueAt (1, total - 1)); // the last sample
        EXPECT_EQ (capture.getSample (0, oldest), valueAt (0, oldest));       // the oldest held
        if (oldest > 0)
        {
            EXPECT_EQ (capture.getSample (0, oldest - 1), 0.0f); // already overwritten
        }

        for (std::uint64_t p = oldest; p < total; ++p)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (capture.getSample (ch, p), valueAt (ch, p)) << "position " << p;

        // A bulk read of any window gives the same as sample-by-sample reads, zeros outside.
        for (std::uint64_t first :
             { (std::uint64_t) 0, oldest > 3 ? oldest - 3 : 0, oldest + 5, total > 10 ? total - 10 : 0, total - 1 })
        {
            std::vector<float> window (40, -1.0f);
            capture.readSamples (1, first, window.data(), (int) window.size());
            for (size_t i = 0; i < window.size(); ++i)
                ASSERT_EQ (window[i], capture.getSample (1, first + i)) << "from " << first << " + " << i;
        }
    }
}

TEST (CaptureBuffer, ABlockLongerThanTheCapacityKeepsItsLastSamples)
{
    CaptureBuffer capture;
    capture.prepare (1, 1000);
    writeRamp (capture, 1, 300, 300); // the write position is no longer at the start
    writeRamp (capture, 1, 2500, 2500);

    EXPECT_EQ (capture.totalWritten.load(), 2800u);
    EXPECT_EQ (capture.getSample (0, 1799), 0.0f);
    for (std::uint64_t p = 1800; p < 2800; ++p)
        ASSERT_EQ (capture.getSample (0, p), valueAt (0, p));
}

TEST (CaptureBuffer, RowsBeyondTheSourceTakeTheLastSourceChannel)
{
    CaptureBuffer capture;
    capture.prepare (2, 64);
    writeRamp (capture, 1, 50, 50);

    EXPECT_EQ (capture.getNumRows(), 2);
    for (std::uint64_t p = 0; p < 50; ++p)
    {
        EXPECT_EQ (capture.getSample (1, p), valueAt (0, p));
        EXPECT_EQ (capture.getSample (7, p), valueAt (0, p)); // a channel beyond the rows reads the last row
    }
}

TEST (CaptureBuffer, EmptyBlocksChangeNothingAndPrepareClearsTheHistory)
{
    CaptureBuffer capture;
    capture.prepare (2, 64);
    writeRamp (capture, 2, 80, 16);
    const float* none[] = { nullptr, nullptr };
    capture.write (none, 2, 0);
    EXPECT_EQ (capture.totalWritten.load(), 80u);
    EXPECT_EQ (capture.getSample (0, 79), valueAt (0, 79));

    capture.prepare (2, 64); // the same size again still starts over
    EXPECT_EQ (capture.totalWritten.load(), 0u);
    EXPECT_EQ (capture.capacity.load(), 64);
    EXPECT_EQ (capture.getSample (0, 0), 0.0f);
    writeRamp (capture, 2, 3, 3);
    EXPECT_EQ (capture.getSample (0, 2), valueAt (0, 2));
    EXPECT_EQ (capture.getSample (0, 3), 0.0f);
}

//==============================================================================
TEST (CaptureBuffer, TheProcessorRecordsTwelveSecondsOfEnabledInput)
{
    PreparedProcessor p (48000.0, 256);
    EXPECT_EQ (p->captureBuffer.capacity.load(), 48000 * 12);
    EXPECT_EQ (p->captureBuffer.getNumRows(), 2);

    juce::AudioBuffer<float> buffer (2, 256);
    std::vector<float> recorded;
    for (int b = 0; b < 3; ++b)
    {
        fillNoise (buffer, 0.5f, b + 1);
        recorded.insert (recorded.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 256);
        p.process (buffer);
    }
    ASSERT_EQ (p->captureBuffer.totalWritten.load(), 768u);
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ (p->captureBuffer.getSample (1, (std::uint64_t) i), recorded[(size_t) i]);

    // Switched off: the buffer keeps what it had and records nothing.
    p.set (global_parameters::enabled, 0.0f);
    for (int b = 0; b < 3; ++b)
    {
        fillSine (buffer, 300.0, 48000.0, 0.9f);
        p.process (buffer);
    }
    EXPECT_EQ (p->captureBuffer.totalWritten.load(), 768u);
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ (p->captureBuffer.getSample (1, (std::uint64_t) i), recorded[(size_t) i]);

    // A block longer than prepared is not recorded either; the next normal one is.
    p.set (global_parameters::enabled, 1.0f);
    juce::AudioBuffer<float> big (2, 257);
    fillNoise (big, 0.5f, 9);
    p.process (big);
    EXPECT_EQ (p->captureBuffer.totalWritten.load(), 768u);
    p.process (buffer);
    EXPECT_EQ (p->captureBuffer.totalWritten.load(), 1024u);
}

TEST (CaptureBuffer, MonoInputFillsBothRowsAlike)
{
    PreparedProcessor p (44100.0, 128, 1, 2);
    EXPECT_EQ (p->captureBuffer.capacity.load(), 44100 * 12);

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    for (int i = 0; i < 128; ++i)
        buffer.setSample (0, i, 0.3f * std::sin (0.1f * (float) i));
    p.process (buffer);

    for (std::uint64_t i = 0; i < 128; ++i)
    {
        EXPECT_EQ (p->captureBuffer.getSample (0, i), 0.3f * std::sin (0.1f * (float) i));
        EXPECT_EQ (p->captureBuffer.getSample (1, i), p->captureBuffer.getSample (0, i));
    }
}
