#include "TestHelpers.h"
#include "dsp/GateStage.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int sixteenthAt120 = 6000; // 60 / 120 x 48000 x 4 / 16

    /** Runs the gate over a constant 1 so that the output is the gate's gain, in stretches
        of `blockSize` samples as a voice would. */
    std::vector<float> gainCurve (GateStage& gate, int numSamples, int blockSize = 512, std::int64_t elapsed = 0)
    {
        std::vector<float> left ((size_t) numSamples, 1.0f), right ((size_t) numSamples, 1.0f);
        float* channels[] = { left.data(), right.data() };
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int count = std::min (blockSize, numSamples - start);
            gate.process (channels, 2, start, count, elapsed + start);
        }
        EXPECT_EQ (left, right);
        return left;
    }

    GateStage makeGate (float depth, float attackMs = 2.0f, float releaseMs = 30.0f, int pattern = 85)
    {
        GateStage gate;
        gate.prepare (rate);
        gate.setStepSamples (sixteenthAt120);
        gate.setDepth (depth);
        gate.setTimes (attackMs, releaseMs);
        gate.setPattern (pattern);
        return gate;
    }
}

TEST (GateStage, DefaultPatternOpensAndClosesEverySixteenth)
{
    auto gate = makeGate (1.0f);
    const auto gain = gainCurve (gate, 16 * sixteenthAt120);

    // Pattern 85 = 01010101: even steps open, odd steps closed, for two full bars.
    for (int step = 0; step < 16; ++step)
    {
        const int end = (step + 1) * sixteenthAt120 - 1;
        const bool open = step % 2 == 0;
        if (open)
            EXPECT_NEAR (gain[(size_t) end], 1.0f, 1.0e-3f) << "step " << step;
        else
            EXPECT_LT (gain[(size_t) end], 0.02f) << "step " << step;

        // The level through the second half of a step is clearly open or clearly closed.
        const double level = rmsLevel (gain.data() + end - sixteenthAt120 / 2, sixteenthAt120 / 2);
        if (open)
            EXPECT_GT (level, 0.99) << "step " << step;
        else
            EXPECT_LT (level, 0.1) << "step " << step;
    }
}

TEST (GateStage, DepthSetsTheClosedLevel)
{
    struct Case
    {
        float depth;
        float closedLevel;
    };
    for (const auto& c : { Case { 1.0f, 0.0f }, Case { 0.75f, 0.25f }, Case { 0.5f, 0.5f }, Case { 0.0f, 1.0f },
                           Case { -0.3f, 1.0f }, Case { 1.7f, 0.0f } })
    {
        // Fast times so that each step settles well inside its length.
        auto gate = makeGate (c.depth, 0.1f, 1.0f);
        const auto gain = gainCurve (gate, 4 * sixteenthAt120);
        EXPECT_NEAR (gain[2 * sixteenthAt120 - 1], c.closedLevel, 1.0e-4f) << "depth " << c.depth;
        EXPECT_NEAR (gain[3 * sixteenthAt120 - 1], 1.0f, 1.0e-4f) << "depth " << c.depth;
    }
}

TEST (GateStage, ZeroDepthLeavesTheSignalUntouched)
{
    auto gate = makeGate (0.0f);
    juce::AudioBuffer<float> buffer (2, 8 * sixteenthAt120);
    fillNoise (buffer, 0.8f);
    const juce::AudioBuffer<float> input (buffer);
    gate.process (buffer.getArrayOfWritePointers(), 2, 0, buffer.getNumSamples(), 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
}

TEST (GateStage, AttackAndReleaseFollowTheirTimeConstants)
{
    // 1 ms attack = 48 samples, 10 ms release = 480 samples at 48 kHz.
    auto gate = makeGate (1.0f, 1.0f, 10.0f);
    const auto gain = gainCurve (gate, 3 * sixteenthAt120);

    // Closing: the gain falls from 1 as exp (-n / 480).
    const int closeStart = sixteenthAt120;
    for (int n : { 1, 240, 480, 1440 })
        EXPECT_NEAR (gain[(size_t) (closeStart + n - 1)], std::exp (-n / 480.0), 2.0e-3) << "release at " << n;

    // Opening: the gain rises from (nearly) 0 as 1 - exp (-n / 48).
    const int openStart = 2 * sixteenthAt120;
    const float before = gain[(size_t) openStart - 1];
    for (int n : { 1, 24, 48, 144 })
        EXPECT_NEAR (gain[(size_t) (openStart + n - 1)], 1.0 - (1.0 - before) * std::exp (-n / 48.0), 2.0e-3)
            << "attack at " << n;

    // The attack is much quicker than the release: 63 % of the way is reached in the time constant.
    const auto crossing = [&gain] (int from, float level, bool rising)
    {
        for (int i = from; i < (int) gain.size(); ++i)
            if (rising ? gain[(size_t) i] >= level : gain[(size_t) i] <= level)
                return i - from + 1;
        return -1;
    };
    EXPECT_NEAR (crossing (openStart, 0.632f, true), 48, 2);
    EXPECT_NEAR (crossing (closeStart, 0.368f, false), 480, 2);
}

TEST (GateStage, SmoothingCoefficients)
{
    // 0.1 ms at 48 kHz is 4.8 samples.
    EXPECT_NEAR (GateStage::coefficientFor (0.1f, rate), 1.0 - std::exp (-1.0 / 4.8), 1.0e-6);
    EXPECT_NEAR (GateStage::coefficientFor (0.1f, rate), 0.188f, 1.0e-3f);
    // One sample or less: no smoothing.
    EXPECT_EQ (GateStage::coefficientFor (0.02f, rate), 1.0f);
    EXPECT_EQ (GateStage::coefficientFor (0.0f, rate), 1.0f);

    GateStage gate;
    gate.prepare (rate);
    gate.setTimes (0.1f, 0.0f);
    EXPECT_NEAR (gate.getAttackCoefficient(), 0.188f, 1.0e-3f);
    EXPECT_EQ (gate.getReleaseCoefficient(), 1.0f);

    // With no smoothing a closed step is silent from its first sample.
    gate.setStepSamples (100);
    gate.setDepth (1.0f);
    gate.setPattern (85);
    gate.setTimes (0.0f, 0.0f);
    const auto gain = gainCurve (gate, 300);
    EXPECT_EQ (gain[99], 1.0f);
    EXPECT_EQ (gain[100], 0.0f);
    EXPECT_EQ (gain[199], 0.0f);
    EXPECT_EQ (gain[200], 1.0f);
}

TEST (GateStage, StepsCountFromTheGestureStartAcrossStretches)
{
    // One pass in a single stretch and one in ragged stretches give the same gain curve.
    auto whole = makeGate (0.8f);
    auto pieces = makeGate (0.8f);
    const auto a = gainCurve (whole, 9 * sixteenthAt120, 9 * sixteenthAt120);
    const auto b = gainCurve (pieces, 9 * sixteenthAt120, 37);
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << i;

    // The pattern repeats every 8 steps and wraps at step 8.
    auto gate = makeGate (1.0f, 0.0f, 0.0f, 0b00000001);
    const auto gain = gainCurve (gate, 10 * sixteenthAt120);
    EXPECT_EQ (gain[0], 1.0f);
    EXPECT_EQ (gain[sixteenthAt120], 0.0f);
    EXPECT_EQ (gain[8 * sixteenthAt120 - 1], 0.0f);
    EXPECT_EQ (gain[8 * sixteenthAt120], 1.0f);
    EXPECT_EQ (gain[9 * sixteenthAt120], 0.0f);
}

TEST (GateStage, ChangingTheDivisionRedividesTheElapsedTime)
{
    // Only step 1 open, no smoothing. 12000 samples into the gesture:
    auto gate = makeGate (1.0f, 0.0f, 0.0f, 0b00000010);
    gate.setStepSamples (6000); // 1/16 at 120 BPM: step 2, closed
    EXPECT_EQ (gainCurve (gate, 64, 64, 12000)[0], 0.0f);
    gate.setStepSamples (12000); // 1/8 at 120 BPM: step 1, open
    EXPECT_EQ (gainCurve (gate, 64, 64, 12000)[0], 1.0f);
    gate.setStepSamples (0); // below one sample counts as one: step 12000 mod 8 = 0, closed
    EXPECT_EQ (gate.getStepSamples(), 1);
    const auto gain = gainCurve (gate, 8, 8, 12000);
    EXPECT_EQ (gain[0], 0.0f);
    EXPECT_EQ (gain[1], 1.0f);
    EXPECT_EQ (gain[2], 0.0f);
}

TEST (GateStage, PatternKeepsEightBitsAndResetOpens)
{
    GateStage gate;
    gate.prepare (rate);
    EXPECT_EQ (gate.getPattern(), 255);
    gate.setPattern (0x155);
    EXPECT_EQ (gate.getPattern(), 0x55);

    gate.setStepSamples (10);
    gate.setDepth (1.0f);
    gate.setTimes (0.0f, 0.0f);
    gate.setPattern (0);
    gainCurve (gate, 50);
    EXPECT_EQ (gate.getGain(), 0.0f);
    gate.reset();
    EXPECT_EQ (gate.getGain(), 1.0f);
}
