#include "TestHelpers.h"
#include "capture/CaptureBuffer.h"
#include "capture/StutterLooper.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;

    juce::AudioBuffer<float> noise (int channels, int numSamples, int seed = 5)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        fillNoise (buffer, 0.5f, seed);
        return buffer;
    }
}

TEST (StutterLooper, FirstPassIsTheLastCapturedLoopLength)
{
    CaptureBuffer capture;
    capture.prepare (2, 48000);
    const auto input = noise (2, 30000);
    const float* channels[] = { input.getReadPointer (0), input.getReadPointer (1) };
    capture.write (channels, 2, 30000);

    StutterLooper looper;
    looper.prepare (rate, 2, 48000);
    looper.start (capture, 12000, 6000, 8.0f, false);
    ASSERT_TRUE (looper.isActive());
    EXPECT_EQ (looper.getGrabbedLength(), 12000);
    EXPECT_EQ (looper.getLoopLength(), 6000);
    EXPECT_EQ (looper.getCrossfadeSamples(), 384);

    juce::AudioBuffer<float> out (2, 6000 - 384);
    looper.render (out.getArrayOfWritePointers(), 2, 0, out.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (c, i), input.getSample (c, 30000 - 6000 + i), 1.0e-6f) << c << " " << i;
}

TEST (StutterLooper, NothingCapturedLeavesItStopped)
{
    CaptureBuffer capture;
    capture.prepare (2, 48000);
    StutterLooper looper;
    looper.prepare (rate, 2, 48000);
    looper.start (capture, 12000, 6000, 8.0f, false);
    EXPECT_FALSE (looper.isActive());

    juce::AudioBuffer<float> out (2, 64);
    out.clear();
    out.setSample (0, 3, 0.5f);
    looper.render (out.getArrayOfWritePointers(), 2, 0, 64);
    EXPECT_EQ (out.getSample (0, 3), 0.5f); // the live input stays
}

TEST (StutterLooper, LengthsAreHeldWithinTheCopy)
{
    CaptureBuffer capture;
    capture.prepare (1, 48000);
    std::vector<float> ramp (20);
    for (int i = 0; i < 20; ++i)
        ramp[(size_t) i] = (float) i;
    const float* channels[] = { ramp.data() };
    capture.write (channels, 1, 20);

    StutterLooper looper;
    looper.prepare (rate, 2, 48000);
    looper.start (capture, 6000, 6000, 8.0f, false); // only 20 samples exist
    EXPECT_EQ (looper.getGrabbedLength(), 20);
    EXPECT_EQ (looper.getLoopLength(), 20);

    // One row captured, two rendered: both read it.
    juce::AudioBuffer<float> out (2, 10);
    looper.render (out.getArrayOfWritePointers(), 2, 0, 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), (float) i);
        EXPECT_EQ (out.getSample (1, i), (float) i);
    }

    std::vector<float> longer (40000, 0.25f);
    const float* longChannels[] = { longer.data() };
    capture.write (longChannels, 1, 40000);
    looper.start (capture, 6000, 3000, 8.0f, false);
    EXPECT_EQ (looper.getGrabbedLength(), 6000);
    looper.setLoopLength (100000);
    EXPECT_EQ (looper.getLoopLength(), 6000); // cut to the copy
    looper.setLoopLength (5);
    EXPECT_EQ (looper.getLoopLength(), 32); // raised to 32
}

TEST (StutterLooper, ShorterLoopFoldsThePhase)
{
    CaptureBuffer capture;
    capture.prepare (1, 48000);
    const auto input = noise (1, 20000);
    const float* channels[] = { input.getReadPointer (0) };
    capture.write (channels, 1, 20000);

    StutterLooper looper;
    looper.prepare (rate, 1, 48000);
    looper.start (capture, 12000, 6000, 8.0f, false);
    juce::AudioBuffer<float> out (1, 5000);
    looper.render (out.getArrayOfWritePointers(), 1, 0, 5000);
    EXPECT_EQ (looper.getPhase(), 5000.0);

    looper.setLoopLength (6000); // unchanged: nothing moves
    EXPECT_EQ (looper.getPhase(), 5000.0);
    looper.setLoopLength (3000);
    EXPECT_EQ (looper.getPhase(), 2000.0);
    looper.setLoopLength (6000); // longer again: the phase stays
    EXPECT_EQ (looper.getPhase(), 2000.0);
    looper.setLoopLength (3000);
    EXPECT_EQ (looper.getCrossfadeSamples(), 384);
    looper.setSmoothing (50.0f);
    EXPECT_EQ (looper.getCrossfadeSamples(), 750); // a quarter of the loop at most
}

TEST (StutterLooper, LoopIsTheInputAtTheStartWhileNewInputArrives)
{
    // A stutter over four bars of a full capture buffer, its length, direction and seam moved
    // all over the copy for 20 seconds while block after block of new input overwrites the
    // buffer: a looper that copies as it goes (the voice's way) plays exactly what a looper
    // that copied everything at the start plays.
    CaptureBuffer capture;
    capture.prepare (2, (int) (12 * rate));
    testing_support::captureNoise (capture, (int) (13 * rate), 4);

    const int fourBars = 4 * 96000;
    StutterLooper whole, asItGoes;
    whole.prepare (rate, 2, 1 + (int) (12 * rate));
    asItGoes.prepare (rate, 2, 1 + (int) (12 * rate), 512);
    whole.start (capture, fourBars, 6000, 8.0f, false);
    asItGoes.start (capture, fourBars, 6000, 8.0f, false);
    ASSERT_EQ (asItGoes.getGrabbedLength(), fourBars);

    struct Change
    {
        int length;
        bool reverse;
        float smoothing;
    };
    const Change changes[] = { { 6000, false, 8.0f },   { fourBars, false, 50.0f }, { 1000, true, 1.0f },
                               { 200000, true, 20.0f }, { 32, false, 50.0f },       { fourBars, true, 8.0f },
                               { 48000, false, 30.0f } };

    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    int differing = 0;
    for (int block = 0; block < (int) (20 * rate) / 512; ++block)
    {
        testing_support::captureNoise (capture, 512, 200 + block);
        if (block % 250 == 0)
        {
            const auto& change = changes[(size_t) (block / 250) % std::size (changes)];
            for (auto* looper : { &whole, &asItGoes })
            {
                looper->setLoopLength (change.length);
                looper->setReverse (change.reverse);
                looper->setSmoothing (change.smoothing);
            }
        }

        for (auto [start, n] : { std::pair { 0, 300 }, std::pair { 300, 212 } })
        {
            whole.render (a.getArrayOfWritePointers(), 2, start, n);
            asItGoes.render (b.getArrayOfWritePointers(), 2, start, n);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                differing += a.getSample (ch, i) != b.getSample (ch, i) ? 1 : 0;
    }
    EXPECT_EQ (differing, 0);
    EXPECT_GT (testing_support::peakLevel (b.getReadPointer (0), 512), 0.1f);
}

namespace
{
    /** A change of the loop length while the loop plays: from one length to another, at once
        (over one block) or swept block by block, as the repeat macro moves. */
    struct LengthChange
    {
        const char* name;
        int fromLength, toLength;
        int sweepBlocks; // blocks over which the length moves (1: at once)
        int block;       // samples rendered per block; the length is set once per block
        bool reverse;
        double frequency = 220.0; // of the looped sine, Hz
    };
}

class StutterLooperLengthChange : public ::testing::TestWithParam<LengthChange>
{
};

TEST_P (StutterLooperLengthChange, MovesWithoutAStepBeyondTheSignalsOwn)
{
    // A quarter note at 120 BPM (24000 samples) of a sine looped out of a bar of it.
    // However the length moves, the output never steps further than the sine itself does
    // (the seam's equal-power blend of two phases of it may lift its level by up to 1.41).
    const auto& c = GetParam();
    const double frequency = c.frequency;
    constexpr float amplitude = 0.5f;
    const int captured = 2 * 96000;

    CaptureBuffer capture;
    capture.prepare (1, (int) (12 * rate));
    juce::AudioBuffer<float> input (1, captured);
    fillSine (input, frequency, rate, amplitude);
    const float* channels[] = { input.getReadPointer (0) };
    capture.write (channels, 1, captured);
    const float ownStep = largestStep (input.getReadPointer (0), captured);

    StutterLooper looper;
    looper.prepare (rate, 1, 1 + (int) (12 * rate), c.block);
    looper.start (capture, 96000, c.fromLength, 8.0f, c.reverse);

    const int changeAt = 15000 / c.block; // within the first pass
    const int total = 2 * (int) rate;
    juce::AudioBuffer<float> out (1, total);
    for (int b = 0; b * c.block < total; ++b)
    {
        if (b >= changeAt && b < changeAt + c.sweepBlocks)
        {
            const double position = (double) (b - changeAt + 1) / c.sweepBlocks;
            looper.setLoopLength (
                (int) std::lround (c.fromLength * std::pow ((double) c.toLength / c.fromLength, position)));
        }
        const int n = std::min (c.block, total - b * c.block);
        float* dest[] = { out.getWritePointer (0, b * c.block) };
        realtime_guard::Scope guard;
        looper.render (dest, 1, 0, n);
        ASSERT_EQ (guard.finish().total(), 0) << "the looper allocated, freed or locked";
    }

    EXPECT_LT (largestStep (out.getReadPointer (0), total), 1.5f * ownStep) << c.name;

    // The new length is the loop now: outside the seam it is the copy's last L samples.
    const int L = c.toLength, X = looper.getCrossfadeSamples();
    ASSERT_EQ (looper.getLoopLength(), L) << c.name;
    juce::AudioBuffer<float> later (1, 64);
    float* dest[] = { later.getWritePointer (0) };
    while (looper.getPhase() < X || looper.getPhase() + 64 > L - X)
        looper.render (dest, 1, 0, 1);
    const auto phase = (int) looper.getPhase();
    looper.render (dest, 1, 0, 64);
    for (int i = 0; i < 64; ++i)
    {
        const int x = c.reverse ? L - 1 - (phase + i) : phase + i;
        ASSERT_NEAR (later.getSample (0, i), input.getSample (0, captured - L + x), 1.0e-6f) << c.name << " " << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Repeat, StutterLooperLengthChange, ::testing::Values (
    LengthChange { "quarter_to_sixteenth_at_once",  24000, 6000,  1,   512, false },
    LengthChange { "sixteenth_to_quarter_at_once",  6000,  24000, 1,   512, false },
    // Backwards, the shorter loop folds the reading back by whole new lengths (12000 samples
    // here): at 222 Hz that is 55.5 periods, a step of the sine's whole height without the
    // length crossfade (at 220 Hz it would be 55 whole periods, joining seamlessly).
    LengthChange { "backwards_at_once",             24000, 6000,  1,   512, true,  222.0 },
    LengthChange { "swept_shorter_over_a_second",   24000, 18189, 94,  512, false }, // repeat 50 to 60
    LengthChange { "swept_longer_backwards",        18189, 24000, 94,  512, true },
    LengthChange { "swept_in_small_blocks",         24000, 9000,  400, 64,  false },
    LengthChange { "swept_far_in_a_few_blocks",     24000, 1000,  8,   512, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on
