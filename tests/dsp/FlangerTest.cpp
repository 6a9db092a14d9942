#include "TestHelpers.h"
#include "dsp/Flanger.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;

    /** A flanger whose LFO stands still at phase 0 (sine 0, cosine 1). */
    void setStill (Flanger& flanger, float depthSamples, float feedback, float mix, bool quadrature = false)
    {
        flanger.setLfoIncrement (0.0);
        flanger.setDelay (depthSamples, depthSamples + 2.0f);
        flanger.setFeedback (feedback);
        flanger.setMix (mix);
        flanger.setQuadrature (quadrature);
    }

    struct NotchCase
    {
        double frequency;
        double minDb, maxDb;
    };
}

class FlangerComb : public ::testing::TestWithParam<NotchCase>
{
};

TEST_P (FlangerComb, NotchesSitWhereTheDelayPutsThem)
{
    // Depth 48 samples, LFO still at 0: delay 50 samples, so half-and-half mixing cancels
    // at odd multiples of 48000 / 100 = 480 Hz and adds up at multiples of 960 Hz.
    const auto c = GetParam();
    Flanger flanger;
    flanger.prepare (rate, 1);
    setStill (flanger, 48.0f, 0.0f, 0.5f);
    const double db =
        toDecibels (sineGain ([&] (float* const* ch, int n) { flanger.process (ch, 1, 0, n); }, c.frequency, rate));
    EXPECT_GE (db, c.minDb) << c.frequency;
    EXPECT_LE (db, c.maxDb) << c.frequency;
}

INSTANTIATE_TEST_SUITE_P (Frequencies, FlangerComb,
                          ::testing::Values (NotchCase { 480.0, -300.0, -40.0 }, NotchCase { 1440.0, -300.0, -40.0 },
                                             NotchCase { 2400.0, -300.0, -40.0 }, NotchCase { 960.0, -0.1, 0.1 },
                                             NotchCase { 1920.0, -0.1, 0.1 },
                                             NotchCase { 720.0, -3.3,
                                                         -2.7 }), // a quarter turn between: cos(pi / 4), -3 dB
                          [] (const auto& testInfo) { return std::to_string ((int) testInfo.param.frequency) + "Hz"; });

TEST (Flanger, FullWetWithoutFeedbackIsThePlainDelayUpToTheLargestDepth)
{
    // Channel 0 reads at depth + 2, channel 1 (quadrature, LFO +1) at 2 x depth + 2: at 15 ms
    // and at the 20 ms limit the longest delay lies beyond 25 ms and must not wrap.
    for (double depthMs : { 1.0, 6.0, 15.0, 20.0 })
    {
        const float depth = (float) (depthMs * 0.001 * rate);
        Flanger flanger;
        flanger.prepare (rate, 2);
        setStill (flanger, depth, 0.0f, 1.0f, true);

        juce::AudioBuffer<float> buffer (2, 4096);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        flanger.process (buffer.getArrayOfWritePointers(), 2, 0, 4096);

        const int expected0 = (int) std::lround (depth + 2.0f);
        const int expected1 = (int) std::lround (2.0f * depth + 2.0f);
        EXPECT_NEAR (buffer.getSample (0, expected0), 1.0f, 1.0e-6f) << depthMs;
        EXPECT_NEAR (buffer.getSample (1, expected1), 1.0f, 1.0e-6f) << depthMs;
        EXPECT_NEAR (buffer.getRMSLevel (0, 0, 4096) * std::sqrt (4096.0f), 1.0f, 1.0e-5f) << depthMs;
        EXPECT_NEAR (buffer.getRMSLevel (1, 0, 4096) * std::sqrt (4096.0f), 1.0f, 1.0e-5f) << depthMs;
    }
}

TEST (Flanger, SweepAtFifteenMillisecondsHasNoClicks)
{
    // A click from a read wrapping round the line would jump far beyond the sine's slope.
    Flanger flanger;
    flanger.prepare (rate, 2);
    flanger.setLfoIncrement (2.0 * 6.283185307179586 / rate);
    const float depth = (float) (0.015 * rate);
    flanger.setDelay (depth, depth + 2.0f);
    flanger.setFeedback (0.0f);
    flanger.setMix (1.0f);
    flanger.setQuadrature (true);

    juce::AudioBuffer<float> buffer (2, 48000);
    fillSine (buffer, 200.0, rate, 0.5f);
    for (int start = 0; start < 48000; start += 512)
        flanger.process (buffer.getArrayOfWritePointers(), 2, start, std::min (512, 48000 - start));

    // Slope of the sine: 2 pi 200 / 48000 x 0.5 = 0.013; the Doppler of the sweep adds < 25 %.
    for (int ch = 0; ch < 2; ++ch)
    {
        float largestStep = 0.0f;
        for (int i = 2048; i < 48000; ++i)
            largestStep = std::max (largestStep, std::abs (buffer.getSample (ch, i) - buffer.getSample (ch, i - 1)));
        EXPECT_LT (largestStep, 0.02f) << ch;
        EXPECT_GT (largestStep, 0.01f) << ch;
    }
}

TEST (Flanger, FeedbackRepeatsTheEchoWithItsGain)
{
    Flanger flanger;
    flanger.prepare (rate, 1);
    setStill (flanger, 98.0f, 0.5f, 1.0f); // delay 100 samples
    std::vector<float> x (512, 0.0f);
    x[0] = 1.0f;
    float* ch[] = { x.data() };
    flanger.process (ch, 1, 0, 512);
    EXPECT_NEAR (x[100], 1.0f, 1.0e-6f);
    EXPECT_NEAR (x[200], 0.5f, 1.0e-6f);
    EXPECT_NEAR (x[300], 0.25f, 1.0e-6f);
    EXPECT_NEAR (x[150], 0.0f, 1.0e-6f);
}

TEST (Flanger, QuadratureNeedsTwoChannels)
{
    // With one channel the quadrature flag changes nothing.
    auto run = [] (bool quadrature)
    {
        Flanger flanger;
        flanger.prepare (rate, 2);
        flanger.setLfoIncrement (0.01);
        flanger.setDelay (100.0f, 102.0f);
        flanger.setFeedback (0.3f);
        flanger.setMix (0.5f);
        flanger.setQuadrature (quadrature);
        juce::AudioBuffer<float> buffer (1, 2048);
        fillNoise (buffer, 0.5f);
        flanger.process (buffer.getArrayOfWritePointers(), 1, 0, 2048);
        return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 2048);
    };
    EXPECT_EQ (run (true), run (false));
}

TEST (Flanger, LineCoversTwiceTheLargestDepth)
{
    for (double sr : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Flanger flanger;
        flanger.prepare (sr, 2);
        EXPECT_GE ((double) flanger.getLineSamples(), 2.0 * 0.020 * sr + 4.0) << sr;
        // Depth beyond the limit is held at the limit.
        flanger.setDelay (1.0e9f, 1.0e9f);
        EXPECT_FLOAT_EQ (flanger.getMaxDepthSamples(), (float) (0.020 * sr));
    }
}

TEST (Flanger, RestartWithTheInputBeforeSoundsAsIfItHadBeenRunning)
{
    // Two flangers on the same noise, with feedback and the LFO standing still: one runs over the
    // whole signal, the other starts halfway with its line filled from the first half. From the
    // restart on their outputs agree, on both channels (the second a quarter period ahead),
    // except for echoes older than the line, which the feedback has long damped.
    juce::AudioBuffer<float> noise (2, 8192);
    fillNoise (noise, 0.5f, 7);
    const int half = 4096;

    Flanger running, restarted;
    for (auto* f : { &running, &restarted })
    {
        f->prepare (rate, 2);
        setStill (*f, 60.0f, 0.5f, 0.5f, true);
    }

    juce::AudioBuffer<float> whole (noise), later (2, half);
    running.process (whole.getArrayOfWritePointers(), 2, 0, 8192);

    restarted.restartWith (noise.getArrayOfReadPointers(), 2, half);
    for (int ch = 0; ch < 2; ++ch)
        later.copyFrom (ch, 0, noise, ch, half, half);
    restarted.process (later.getArrayOfWritePointers(), 2, 0, half);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < half; ++i)
            ASSERT_NEAR (later.getSample (ch, i), whole.getSample (ch, half + i), 1.0e-4f) << ch << " " << i;
}
