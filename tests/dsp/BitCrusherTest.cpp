/*
 * Tests the bit crusher's two effects: amplitude rounding to a grid of 2^(bits - 1) levels and a
 * sample-and-hold that keeps each captured value for a whole number of samples. Most tests build a
 * crusher, call prepare with a channel count, set bits, rate and mix (or a single destroy amount),
 * then process a buffer in place. Outputs are checked against the grid, the hold period, the
 * clamped settings and the dry input. The ramp, grid-distance and run-length helpers turn those
 * properties into plain assertions.
 */
#include "TestHelpers.h"
#include <set>

#include "dsp/BitCrusher.h"

using namespace testing_support;

namespace
{
    /** A slow ramp from -0.9 to 0.9 on channel 0 and its mirror on channel 1, so that
        every held value differs from the samples it replaces. */
    juce::AudioBuffer<float> makeRamp (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            // Spans exactly -0.9 to 0.9 from the first sample to the last. Channel 1 is scaled by
            // -0.7, so the two channels never hold equal values.
            const float x = -0.9f + 1.8f * (float) i / (float) (numSamples - 1);
            buffer.setSample (0, i, x);
            if (numChannels > 1)
                buffer.setSample (1, i, -0.7f * x);
        }
        return buffer;
    }

    /** Distance of a value from the nearest multiple of 1 / levels, in grid steps. */
    float offGrid (float value, float levels)
    {
        // For example, 0.5 at 128 levels gives 64.0, which is 0 off the grid; 0.504 gives 64.512,
        // which is 0.488 steps off.
        return std::abs (value * levels - std::round (value * levels));
    }

    /** Lengths of the runs of equal consecutive samples. */
    std::vector<int> runLengths (const float* data, int numSamples)
    {
        // For {1, 1, 2} this gives {2, 1}. The last run is pushed after the loop because it never
        // meets a differing sample.
        std::vector<int> runs;
        int length = 1;
        for (int i = 1; i < numSamples; ++i)
        {
            if (data[i] == data[i - 1])
                ++length;
            else
            {
                runs.push_back (length);
                length = 1;
            }
        }
        runs.push_back (length);
        return runs;
    }
}

TEST (BitCrusher, EightBitsSitOnTheGridAndHoldForTheRate)
{
    BitCrusher crusher;
    crusher.prepare (2);
    // Eight bits gives 2^7 = 128 levels, and a rate of 4 holds each captured value for 4 samples.
    crusher.setParameters (8.0f, 4.0f, 1.0f);

    const int numSamples = 4000;
    auto input = makeRamp (2, numSamples);
    auto output = input;
    crusher.process (output.getArrayOfWritePointers(), 2, 0, numSamples);

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* out = output.getReadPointer (ch);
        const float* in = input.getReadPointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            ASSERT_LT (offGrid (out[i], 128.0f), 1.0e-4f) << "channel " << ch << " sample " << i;
            // Each held value is the nearest grid point to the sample that was captured.
            const int captured = i - i % 4;
            // Half a grid step is the most that rounding to the nearest level can move a value.
            ASSERT_LE (std::abs (out[i] - in[captured]), 0.5f / 128.0f + 1.0e-6f);
        }

        // A value lasts a whole number of hold periods, and the ramp moves one step at a time.
        for (int run : runLengths (out, numSamples - numSamples % 4))
        {
            // A run may span several hold periods when consecutive captures round to the same
            // level.
            EXPECT_EQ (run % 4, 0);
        }

        for (int i = 1; i < numSamples; ++i)
        {
            // The ramp rises 1.8 / 3999 × 4 ≈ 0.0018 per hold, well under one step of 1/128 ≈
            // 0.0078, so output can change by at most one level at a time.
            ASSERT_LE (std::abs (out[i] - out[i - 1]), 1.0f / 128.0f + 1.0e-6f) << i;
        }
    }
}

TEST (BitCrusher, DestroyAtFullIsThreeBitsHeldForTwentyOneSamples)
{
    BitCrusher destroy;
    destroy.prepare (2);
    destroy.setDestroyAmount (1.0f);

    // A whole number of 21-sample holds, so no hold is cut short at the end.
    const int numSamples = 21 * 100;
    juce::AudioBuffer<float> buffer (2, numSamples);
    fillSine (buffer, 110.0, 48000.0, 0.8f);
    destroy.process (buffer.getArrayOfWritePointers(), 2, 0, numSamples);

    std::set<float> values;
    for (int i = 0; i < numSamples; ++i)
    {
        const float y = buffer.getSample (0, i);
        ASSERT_LT (offGrid (y, 4.0f), 1.0e-5f) << i;
        // Each sample must equal the first sample of its 21-sample hold.
        ASSERT_EQ (y, buffer.getSample (0, i - i % 21)) << i;
        values.insert (y);
    }

    // A 0.8 sine on a grid of quarters: -0.75 .. 0.75 in seven steps.
    EXPECT_EQ (values.size(), 7u);
}

TEST (BitCrusher, DestroyJustAboveTheThresholdIsNearlyTransparent)
{
    BitCrusher destroy;
    destroy.prepare (1);
    destroy.setDestroyAmount (BitCrusher::destroyThreshold + 0.001f);

    juce::AudioBuffer<float> buffer (1, 4800);
    fillNoise (buffer, 0.8f);
    const auto input = buffer;
    destroy.process (buffer.getArrayOfWritePointers(), 1, 0, buffer.getNumSamples());

    float worst = 0.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (buffer.getSample (0, i) - input.getSample (0, i)));

    // Just above the threshold the crusher must alter some sample, but only by a rounding-sized
    // amount.
    EXPECT_GT (worst, 0.0f);
    EXPECT_LT (worst, 1.0e-6f);
}

TEST (BitCrusher, SettingsOutsideTheirRangesAreClamped)
{
    struct Case
    {
        float bits, rate, mix;
        float levels;
        int hold;
        float wet;
    };
    const Case cases[] = {
        { 0.5f, 1.0f, 1.0f, 1.0f, 1, 1.0f },      // below 1 bit works as 1 bit
        { 24.0f, 1.0f, 1.0f, 32768.0f, 1, 1.0f }, // above 16 bits as 16
        { 8.0f, 1.9f, 1.0f, 128.0f, 1, 1.0f },    // a rate below 2 holds for 1 sample
        { 8.0f, 0.0f, -0.5f, 128.0f, 1, 0.0f },   { 3.5f, 21.7f, 2.0f, 5.656854f, 21, 1.0f },
    };

    for (const auto& c : cases)
    {
        BitCrusher crusher;
        crusher.setParameters (c.bits, c.rate, c.mix);
        EXPECT_NEAR (crusher.getLevels(), c.levels, 1.0e-4f) << c.bits;
        EXPECT_EQ (crusher.getHoldSamples(), c.hold) << c.rate;
        EXPECT_EQ (crusher.getMix(), c.wet) << c.mix;
    }
}

TEST (BitCrusher, OneBitRoundsToWholeNumbers)
{
    BitCrusher crusher;
    crusher.prepare (1);
    // Bits of 0 clamp to 1 bit, a single level, so values round to the nearest whole number.
    crusher.setParameters (0.0f, 1.0f, 1.0f);

    float samples[] = { -0.7f, -0.4f, 0.3f, 0.6f, 1.4f };
    float* channels[] = { samples };
    crusher.process (channels, 1, 0, 5);

    EXPECT_EQ (samples[0], -1.0f);
    // round(-0.4) is -0.0, which compares equal to 0.0.
    EXPECT_EQ (samples[1], 0.0f);
    EXPECT_EQ (samples[2], 0.0f);
    EXPECT_EQ (samples[3], 1.0f);
    EXPECT_EQ (samples[4], 1.0f);
}

TEST (BitCrusher, MixBlendsCrushedAndDry)
{
    BitCrusher crusher;
    crusher.prepare (1);
    crusher.setParameters (1.0f, 1.0f, 0.25f);

    float samples[] = { 0.8f, -0.3f };
    float* channels[] = { samples };
    crusher.process (channels, 1, 0, 2);

    // At 1 bit, 0.8 crushes to 1 and -0.3 to 0. Each output is 0.25 × crushed + 0.75 × dry.
    EXPECT_FLOAT_EQ (samples[0], 0.25f * 1.0f + 0.75f * 0.8f);
    EXPECT_FLOAT_EQ (samples[1], 0.25f * 0.0f + 0.75f * -0.3f);
}

TEST (BitCrusher, HoldIsSharedByChannelsAndCarriesAcrossBlocks)
{
    const int numSamples = 997;
    const auto input = makeRamp (2, numSamples);

    BitCrusher whole;
    whole.prepare (2);
    whole.setParameters (6.0f, 5.0f, 1.0f);
    auto reference = input;
    whole.process (reference.getArrayOfWritePointers(), 2, 0, numSamples);

    // Both channels change value only on the same samples, every five samples.
    for (int i = 1; i < numSamples; ++i)
    {
        const bool changed0 = reference.getSample (0, i) != reference.getSample (0, i - 1);
        const bool changed1 = reference.getSample (1, i) != reference.getSample (1, i - 1);
        if (changed0 || changed1)
        {
            EXPECT_EQ (i % 5, 0) << i;
        }
    }

    BitCrusher pieces;
    pieces.prepare (2);
    pieces.setParameters (6.0f, 5.0f, 1.0f);
    auto split = input;
    for (int start = 0; start < numSamples; start += 7)
        pieces.process (split.getArrayOfWritePointers(), 2, start, std::min (7, numSamples - start));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ (split.getSample (ch, i), reference.getSample (ch, i)) << ch << " " << i;
}

TEST (BitCrusher, OneChannelLeavesTheSecondAlone)
{
    BitCrusher crusher;
    crusher.prepare (1);
    crusher.setParameters (2.0f, 3.0f, 1.0f);

    auto buffer = makeRamp (2, 300);
    const auto input = buffer;
    crusher.process (buffer.getArrayOfWritePointers(), 2, 0, 300);

    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i));
    // At 2 bits and a rate of 3, sample 1 repeats sample 0's rounded value, so it must differ from
    // the input.
    EXPECT_GT (std::abs (buffer.getSample (0, 1) - input.getSample (0, 1)), 0.0f);
}

TEST (BitCrusher, ResetCapturesAFreshValueAtOnce)
{
    BitCrusher crusher;
    crusher.prepare (1);
    // A 50-sample hold would still be replaying the 0.5 captured earlier if reset did not restart
    // it.
    crusher.setParameters (16.0f, 50.0f, 1.0f);

    float first[] = { 0.5f, 0.5f, 0.5f };
    float* a[] = { first };
    crusher.process (a, 1, 0, 3);

    crusher.reset();
    float second[] = { -0.25f };
    float* b[] = { second };
    crusher.process (b, 1, 0, 1);
    // -0.25 × 32768 is a whole number, so 16-bit rounding returns it exactly.
    EXPECT_EQ (second[0], -0.25f);
}
