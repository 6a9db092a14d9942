#include "TestHelpers.h"
#include "CaptureBuffer.h"
#include "DivideBuffer.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int barAt120 = 96000; // 4 beats of 0.5 s

    /** Capture buffer of 12 seconds holding `numSamples` of a signal given per channel and position. */
    template <typename Signal>
    void capture (CaptureBuffer& buffer, int numSamples, Signal signal, int capacity = (int) (12 * rate))
    {
        buffer.prepare (2, capacity);
        std::vector<float> left (4096), right (4096);
        for (int start = 0; start < numSamples; start += 4096)
        {
            const int count = std::min (4096, numSamples - start);
            for (int i = 0; i < count; ++i)
            {
                left[(size_t) i] = signal (0, start + i);
                right[(size_t) i] = signal (1, start + i);
            }
            const float* channels[] = { left.data(), right.data() };
            buffer.write (channels, 2, count);
        }
    }

    /** A divide buffer prepared as a voice prepares it: 12 seconds and one sample. */
    struct PreparedDivide : DivideBuffer
    {
        explicit PreparedDivide (int channels = 2) { prepare (rate, channels, 1 + (int) (12 * rate)); }
    };

    juce::AudioBuffer<float> render (DivideBuffer& divide, int numSamples, int stretch = 512)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        for (int start = 0; start < numSamples; start += stretch)
            divide.process (out.getArrayOfWritePointers(), 2, start, std::min (stretch, numSamples - start));
        return out;
    }
}

TEST (DivideBuffer, ReplaysTheCapturedBarAtTheFactorsSpeed)
{
    // Two bars of a 1 kHz sine (left) and a 1.5 kHz sine (right) captured at 120 BPM; the
    // replay of the last bar must be the same sine read at the factor's speed: /2 an octave
    // lower, /3 at a third of the frequency, x2 an octave higher, sample by sample.
    const int captured = 2 * barAt120;
    CaptureBuffer input;
    const double freq[] = { 1000.0, 1500.0 };
    auto sine = [&freq] (int ch, double position) { return 0.5 * std::sin (twoPi * freq[ch] * position / rate); };
    capture (input, captured, [&sine] (int ch, int i) { return (float) sine (ch, i); });

    for (const double speed : { 0.5, (double) (1.0f / 3.0f), 2.0 })
    {
        PreparedDivide divide;
        divide.start (input, (std::int64_t) barAt120, speed, 15.0f);
        ASSERT_TRUE (divide.isPlaying());
        EXPECT_EQ (divide.getLoopLength(), barAt120);
        EXPECT_EQ (divide.getCrossfadeSamples(), 720);

        // Until the seam the output is the captured bar read at `speed` from its first sample.
        const int beforeSeam = (int) ((barAt120 - 720) / speed) - 1;
        const int n = std::min (beforeSeam, 3 * barAt120);
        const auto out = render (divide, n);
        const int firstCaptured = captured - barAt120;
        double worst = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < n; ++s)
                worst = std::max (worst, std::abs (out.getSample (ch, s) - sine (ch, firstCaptured + s * speed)));
        EXPECT_LT (worst, 0.003) << "speed " << speed; // linear interpolation of a sampled sine

        for (int ch = 0; ch < 2; ++ch)
        {
            // A coarse search over the whole range, then a fine one around its peak.
            const float* data = out.getReadPointer (ch);
            const double coarse = dominantFrequency (data, 8192, rate, 100.0, 4000.0, 20.0);
            EXPECT_NEAR (dominantFrequency (data, 8192, rate, coarse - 30.0, coarse + 30.0, 0.5), freq[ch] * speed, 1.0)
                << "speed " << speed << " channel " << ch;
        }
    }
}

TEST (DivideBuffer, OnePassLastsTheBarOverTheSpeedAndTheSeamBlendsAtEqualPower)
{
    // A ramp makes the replay position readable from the output: row[i] = (1000 + i) / 2000.
    CaptureBuffer input;
    capture (input, 2000, [] (int ch, int i) { return (ch == 0 ? 1.0f : -1.0f) * (float) i / 2000.0f; });

    PreparedDivide divide;
    divide.start (input, 1000, 0.5, 2.0f); // 2 ms = 96 samples of crossfade
    ASSERT_EQ (divide.getLoopLength(), 1000);
    ASSERT_EQ (divide.getCrossfadeSamples(), 96);

    const int n = 6000;
    const auto out = render (divide, n, 97);

    // Reference: position p moves by 0.5 a sample; in the seam (p >= 904) the tail fades out
    // as cos and the head (at p - 904) fades in as sin; at 1000 the read continues at p - 904.
    double p = 0.0, worst = 0.0;
    int wraps = 0, firstWrap = -1;
    for (int s = 0; s < n; ++s)
    {
        double expected = (1000.0 + p) / 2000.0;
        if (p >= 904.0)
        {
            const double m = p - 904.0, theta = m / 96.0 * 1.5707963267948966;
            expected = std::cos (theta) * (1000.0 + p) / 2000.0 + std::sin (theta) * (1000.0 + m) / 2000.0;
        }
        worst = std::max (worst, std::abs (out.getSample (0, s) - expected));
        worst = std::max (worst, std::abs (out.getSample (1, s) + expected));

        p += 0.5;
        if (p >= 1000.0)
        {
            p -= 904.0;
            if (wraps++ == 0)
                firstWrap = s + 1;
        }
    }
    EXPECT_LT (worst, 1.0e-5);
    EXPECT_EQ (firstWrap, 2000);    // the first pass plays the whole bar: 1000 / 0.5
    EXPECT_EQ (wraps, 3);           // later passes last (1000 - 96) / 0.5 = 1808 samples
    EXPECT_NEAR (divide.getPosition(), p, 1.0e-9);

    // Equal power: with the same material on both sides of the seam the gain peaks at sqrt 2
    // half way through it.
    CaptureBuffer constant;
    capture (constant, 1000, [] (int, int) { return 0.5f; });
    PreparedDivide flat;
    flat.start (constant, 1000, 1.0, 2.0f);
    const auto seam = render (flat, 1000);
    EXPECT_NEAR (seam.getSample (0, 904 + 48), 0.5f * std::sqrt (2.0f), 1.0e-5f);
    EXPECT_NEAR (seam.getSample (0, 903), 0.5f, 1.0e-6f);
}

TEST (DivideBuffer, StretchesGiveTheSameReplayAsOneBlock)
{
    CaptureBuffer input;
    capture (input, 30000, [] (int ch, int i) { return std::sin (0.001f * (float) i * (float) i) * (ch == 0 ? 0.7f : 0.3f); });

    PreparedDivide whole, pieces;
    whole.start (input, 5000, 2.0, 20.0f);
    pieces.start (input, 5000, 2.0, 20.0f);
    const auto a = render (whole, 20000, 20000);
    const auto b = render (pieces, 20000, 61);
    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < 20000; ++s)
            ASSERT_NEAR (a.getSample (ch, s), b.getSample (ch, s), 1.0e-6f) << s;
}

TEST (DivideBuffer, LengthFollowsWhatWasCaptured)
{
    struct Case { int captured; std::int64_t wanted; int loopLength; int crossfade; };
    for (const auto& c : { Case { 3 * 48000, 4 * barAt120, 3 * 48000, 720 }, // 4 bars wanted, 3 s there
                           Case { 40, 96000, 40, 10 },                        // fewer than 64 samples: all of it
                           Case { 1000, 10, 64, 16 },                         // at least 64 when there are
                           Case { 1000, -5, 64, 16 },
                           Case { 3, 96000, 3, 0 } })                         // too short for a seam
    {
        CaptureBuffer input;
        capture (input, c.captured, [] (int, int i) { return (float) i; });
        PreparedDivide divide;
        divide.start (input, c.wanted, 0.5, 15.0f);
        ASSERT_TRUE (divide.isPlaying());
        EXPECT_EQ (divide.getLoopLength(), c.loopLength) << c.captured;
        EXPECT_EQ (divide.getCrossfadeSamples(), c.crossfade) << c.captured;

        // The replay starts at the oldest of the samples it took.
        const auto out = render (divide, 1);
        EXPECT_EQ (out.getSample (0, 0), (float) (c.captured - c.loopLength)) << c.captured;
    }
}

TEST (DivideBuffer, TakesOnlyWhatTheRingsStillHold)
{
    // A capture ring of 1000 samples after 2500 samples: the last 800 are 1700..2499.
    CaptureBuffer small;
    capture (small, 2500, [] (int, int i) { return (float) i; }, 1000);
    PreparedDivide divide;
    divide.start (small, 800, 1.0, 1.0f);
    EXPECT_EQ (divide.getLoopLength(), 800);
    auto out = render (divide, 700);
    for (int s = 0; s < 700; ++s)
        ASSERT_EQ (out.getSample (0, s), (float) (1700 + s));

    // The copy's own size limits the replay as well (at least 256 samples).
    DivideBuffer tiny;
    tiny.prepare (rate, 2, 100);
    EXPECT_EQ (tiny.getCapacity(), 256);
    tiny.start (small, 800, 1.0, 1.0f);
    EXPECT_EQ (tiny.getLoopLength(), 256);
    out = render (tiny, 1);
    EXPECT_EQ (out.getSample (0, 0), 2500.0f - 256.0f);
}

TEST (DivideBuffer, NothingCapturedKeepsTheLiveInput)
{
    CaptureBuffer empty;
    PreparedDivide divide;
    divide.start (empty, barAt120, 0.5, 15.0f);
    EXPECT_FALSE (divide.isPlaying());

    empty.prepare (2, 48000);
    divide.start (empty, barAt120, 0.5, 15.0f);
    EXPECT_FALSE (divide.isPlaying());

    juce::AudioBuffer<float> buffer (2, 256);
    fillNoise (buffer, 0.5f);
    const juce::AudioBuffer<float> live (buffer);
    divide.process (buffer.getArrayOfWritePointers(), 2, 0, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), live.getSample (ch, i));
}

TEST (DivideBuffer, VeryShortReplaysWrapByTheirLength)
{
    // Three samples, no seam: at speed 2 the read goes 0, 2, (4 - 3 =) 1, 0, 2, ...
    CaptureBuffer input;
    capture (input, 3, [] (int, int i) { return (float) (i + 1); });
    PreparedDivide divide;
    divide.start (input, 3, 2.0, 15.0f);
    auto out = render (divide, 6);
    const float expected[] = { 1.0f, 3.0f, 2.0f, 1.0f, 3.0f, 2.0f };
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ (out.getSample (0, s), expected[s]) << s;

    // Two samples at four times the speed: the read stays inside the copy.
    CaptureBuffer two;
    capture (two, 2, [] (int, int i) { return (float) (i + 1); });
    divide.start (two, 2, 4.0, 15.0f);
    out = render (divide, 64);
    for (int s = 0; s < 64; ++s)
        ASSERT_EQ (out.getSample (0, s), 1.0f) << s;
    EXPECT_LT (divide.getPosition(), 2.0);
}

TEST (DivideBuffer, MonoCopyFeedsBothChannels)
{
    CaptureBuffer input;
    capture (input, 2000, [] (int ch, int i) { return ch == 0 ? (float) i : -1.0f; });
    PreparedDivide divide (1);
    divide.start (input, 1000, 1.0, 5.0f);
    const auto out = render (divide, 500);
    for (int s = 0; s < 500; ++s)
    {
        ASSERT_EQ (out.getSample (0, s), (float) (1000 + s));
        ASSERT_EQ (out.getSample (1, s), (float) (1000 + s));
    }
}

TEST (DivideBuffer, LiveSpeedAndSmoothingAndStopping)
{
    CaptureBuffer input;
    capture (input, barAt120, [] (int, int i) { return (float) i; });
    PreparedDivide divide;

    // Before any replay the seam setting waits for a length.
    divide.setSmoothing (40.0f);
    EXPECT_EQ (divide.getCrossfadeSamples(), 0);
    EXPECT_EQ (divide.getSpeed(), 0.5);

    divide.start (input, barAt120, 9.0, 15.0f);
    EXPECT_EQ (divide.getSpeed(), 4.0);
    divide.setSpeed (0.01);
    EXPECT_EQ (divide.getSpeed(), 0.2);
    divide.setSpeed (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (divide.getSpeed(), 0.2);
    divide.setSpeed (2.0);
    EXPECT_EQ (divide.getSpeed(), 2.0);

    struct Case { float ms; int samples; };
    for (const auto& c : { Case { 40.0f, 1920 }, Case { 0.0f, 48 }, Case { 500.0f, 3840 } })
    {
        divide.setSmoothing (c.ms);
        EXPECT_EQ (divide.getCrossfadeSamples(), c.samples) << c.ms;
    }

    // The replay renders at the new speed, the stop ends it and a reset forgets it.
    const auto out = render (divide, 100);
    EXPECT_EQ (out.getSample (0, 99), 198.0f);
    divide.stop();
    EXPECT_FALSE (divide.isPlaying());
    EXPECT_EQ (divide.getLoopLength(), barAt120);
    divide.reset();
    EXPECT_EQ (divide.getLoopLength(), 0);
    EXPECT_EQ (divide.getPosition(), 0.0);
}

TEST (DivideBuffer, StartAndReplayAreRealtimeSafe)
{
    CaptureBuffer input;
    capture (input, 4 * barAt120, [] (int, int i) { return (float) (i % 100) * 0.01f; });
    PreparedDivide divide;
    juce::AudioBuffer<float> out (2, 512);

    realtime_guard::Scope guard;
    divide.start (input, 4 * barAt120, 0.5, 15.0f);
    for (int block = 0; block < 100; ++block)
        divide.process (out.getArrayOfWritePointers(), 2, 0, 512);
    const auto counts = guard.finish();
    EXPECT_EQ (counts.total(), 0);
    EXPECT_TRUE (divide.isPlaying());
    EXPECT_TRUE (allFinite (out));
}

TEST (DivideBuffer, ReplayIsTheInputAtTheStartWhileNewInputArrives)
{
    // Four bars of a full capture buffer replayed for 20 seconds while block after block of
    // new input overwrites the buffer: a replay that copies as it goes (the voice's way)
    // plays exactly what a replay that copied everything at the start plays.
    struct Case { double speed; double laterSpeed; };
    for (const auto& c : { Case { 0.5, 0.5 }, Case { (double) (1.0f / 3.0f), 4.0 }, Case { 2.0, 0.2 } })
    {
        CaptureBuffer input;
        input.prepare (2, (int) (12 * rate));
        captureNoise (input, (int) (13 * rate), 3);

        PreparedDivide whole;
        DivideBuffer asItGoes;
        asItGoes.prepare (rate, 2, 1 + (int) (12 * rate), 512);
        whole.start (input, 4 * barAt120, c.speed, 15.0f);
        asItGoes.start (input, 4 * barAt120, c.speed, 15.0f);
        ASSERT_EQ (asItGoes.getLoopLength(), 4 * barAt120);

        juce::AudioBuffer<float> a (2, 512), b (2, 512);
        int differing = 0;
        for (int block = 0; block < (int) (20 * rate) / 512; ++block)
        {
            captureNoise (input, 512, 100 + block);
            if (block == 700)
            {
                whole.setSpeed (c.laterSpeed);
                asItGoes.setSpeed (c.laterSpeed);
            }

            // Stretches of uneven lengths, as the engine cuts them at events.
            a.clear();
            b.clear();
            for (auto [start, n] : { std::pair { 0, 300 }, std::pair { 300, 212 } })
            {
                whole.process (a.getArrayOfWritePointers(), 2, start, n);
                asItGoes.process (b.getArrayOfWritePointers(), 2, start, n);
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    differing += a.getSample (ch, i) != b.getSample (ch, i) ? 1 : 0;
        }
        EXPECT_EQ (differing, 0) << "speed " << c.speed;
        EXPECT_GT (peakLevel (b.getReadPointer (0), 512), 0.1f);
    }
}
