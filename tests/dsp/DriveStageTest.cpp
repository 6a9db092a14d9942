#include "TestHelpers.h"
#include "dsp/DriveStage.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;

    DriveStage makeDrive (float amount, float tone, float mix, int channels = 2)
    {
        DriveStage drive;
        drive.prepare (rate, channels);
        drive.setAmount (amount);
        drive.setTone (tone);
        drive.setMix (mix);
        return drive;
    }

    /** Level of a sine of the given frequency and amplitude after the drive, measured at that frequency. */
    double gainAt (DriveStage& drive, double hz, float amplitude)
    {
        juce::AudioBuffer<float> buffer (1, 24000);
        fillSine (buffer, hz, rate, amplitude);
        drive.process (buffer.getArrayOfWritePointers(), 1, 0, buffer.getNumSamples());
        // Skip the filter's settling.
        return magnitudeAt (buffer.getReadPointer (0) + 4800, 19200, hz, rate) / amplitude;
    }
}

TEST (DriveStage, SteadyLevelsFollowTheCurve)
{
    // A constant input passes the tone filter unchanged once it has settled, so the output is
    // the curve itself: tanh (x (1 + 39 d^2)) x make-up (d).
    struct Case
    {
        float amount;
        float input;
        float expected;
    };
    for (const auto& c :
         { Case { 0.0f, 0.5f, std::tanh (0.5f) }, Case { 0.0f, -1.0f, std::tanh (-1.0f) },
           Case { 0.5f, 0.1f, std::tanh (0.1f * 10.75f) * 0.3033f }, Case { 0.5f, 1.0f, std::tanh (10.75f) * 0.3033f },
           Case { 1.0f, 0.05f, std::tanh (2.0f) * 0.25782f }, Case { 1.0f, -2.0f, -0.25782f } })
    {
        auto drive = makeDrive (c.amount, 0.0f, 1.0f);
        std::vector<float> samples (4800, c.input);
        float* channels[] = { samples.data() };
        drive.process (channels, 1, 0, (int) samples.size());
        EXPECT_NEAR (samples.back(), c.expected, 1.0e-5f) << "amount " << c.amount << " input " << c.input;
    }
}

TEST (DriveStage, DriveAndMakeupGains)
{
    struct Case
    {
        float amount;
        float driveGain;
        float makeup;
    };
    for (const auto& c : { Case { 0.0f, 1.0f, 1.0f }, Case { 0.05f, 1.0975f, 0.92324f },
                           Case { 0.35f, 5.7775f, 0.35325f }, Case { 0.65f, 17.4775f, 0.5f * (0.28622f + 0.27499f) },
                           Case { 0.7f, 20.11f, 0.27499f }, Case { 0.95f, 36.1975f, 0.5f * (0.26178f + 0.25782f) },
                           Case { 1.0f, 40.0f, 0.25782f }, Case { 2.0f, 40.0f, 0.25782f }, Case { -1.0f, 1.0f, 1.0f } })
    {
        DriveStage drive;
        drive.prepare (rate, 2);
        drive.setAmount (c.amount);
        EXPECT_NEAR (drive.getDriveGain(), c.driveGain, 1.0e-4f) << c.amount;
        EXPECT_NEAR (drive.getMakeupGain(), c.makeup, 1.0e-5f) << c.amount;
    }

    // More drive never makes the make-up gain rise.
    float previous = 2.0f;
    for (int i = 0; i <= 1000; ++i)
    {
        const float gain = DriveStage::makeupGainFor ((float) i / 1000.0f);
        EXPECT_LE (gain, previous) << i;
        previous = gain;
    }
}

TEST (DriveStage, DriveAddsOddHarmonics)
{
    // A clean, quiet sine stays clean at amount 0; at amount 0.5 the curve squares it off and
    // the third harmonic appears, while the even ones stay absent (the curve is symmetric).
    auto clean = makeDrive (0.0f, 1.0f, 1.0f, 1);
    auto driven = makeDrive (0.5f, 1.0f, 1.0f, 1);
    juce::AudioBuffer<float> a (1, 24000), b (1, 24000);
    fillSine (a, 500.0, rate, 0.1f);
    fillSine (b, 500.0, rate, 0.5f);
    clean.process (a.getArrayOfWritePointers(), 1, 0, 24000);
    driven.process (b.getArrayOfWritePointers(), 1, 0, 24000);

    const auto ratio = [] (const juce::AudioBuffer<float>& buffer, double harmonic)
    {
        const float* data = buffer.getReadPointer (0) + 4800;
        return magnitudeAt (data, 19200, 500.0 * harmonic, rate) / magnitudeAt (data, 19200, 500.0, rate);
    };
    EXPECT_LT (ratio (a, 3.0), 0.005);
    EXPECT_GT (ratio (b, 3.0), 0.15);
    EXPECT_LT (ratio (b, 2.0), 0.001);
}

TEST (DriveStage, ToneSetsTheLowPassAfterTheCurve)
{
    EXPECT_FLOAT_EQ (DriveStage::toneFrequencyFor (0.0f), 800.0f);
    EXPECT_FLOAT_EQ (DriveStage::toneFrequencyFor (1.0f), 18000.0f);
    EXPECT_NEAR (DriveStage::toneFrequencyFor (0.5f), 800.0f * std::pow (2.0f, 2.25f), 0.01f);

    // Quiet sines stay in the curve's linear range, so the filter shows: at tone 0 the corner
    // is 800 Hz (-3 dB there), 100 Hz passes, 8 kHz is cut by about 20 dB.
    struct Case
    {
        float tone;
        double hz;
        double lo;
        double hi;
    };
    for (const auto& c :
         { Case { 0.0f, 100.0, 0.98, 1.0 }, Case { 0.0f, 800.0, 0.66, 0.74 }, Case { 0.0f, 8000.0, 0.08, 0.14 },
           Case { 1.0f, 8000.0, 0.85, 1.0 }, Case { 0.5f, 3000.0, 0.65, 0.80 } })
    {
        auto drive = makeDrive (0.0f, c.tone, 1.0f, 1);
        const double gain = gainAt (drive, c.hz, 0.01f);
        EXPECT_GE (gain, c.lo) << "tone " << c.tone << " at " << c.hz << " Hz";
        EXPECT_LE (gain, c.hi) << "tone " << c.tone << " at " << c.hz << " Hz";
    }

    DriveStage drive;
    drive.prepare (rate, 1);
    drive.setTone (0.0f);
    EXPECT_NEAR (drive.getToneCoefficient(), 1.0f - std::exp (-6.2831853f * 800.0f / 48000.0f), 1.0e-6f);
}

TEST (DriveStage, MixBlendsDryAndDriven)
{
    juce::AudioBuffer<float> input (2, 2048);
    fillNoise (input, 0.7f);

    auto run = [&input] (float mix)
    {
        auto drive = makeDrive (0.6f, 0.4f, mix);
        juce::AudioBuffer<float> buffer (input);
        drive.process (buffer.getArrayOfWritePointers(), 2, 0, buffer.getNumSamples());
        return buffer;
    };

    const auto dry = run (0.0f), wet = run (1.0f), half = run (0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            ASSERT_EQ (dry.getSample (ch, i), input.getSample (ch, i));
            ASSERT_NEAR (half.getSample (ch, i), 0.5f * (input.getSample (ch, i) + wet.getSample (ch, i)), 1.0e-6f);
        }
}

TEST (DriveStage, OneChannelLeavesTheSecondAloneAndResetClears)
{
    auto drive = makeDrive (1.0f, 0.0f, 1.0f, 1);
    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer, 0.5f);
    const juce::AudioBuffer<float> input (buffer);
    drive.process (buffer.getArrayOfWritePointers(), 2, 0, 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i));

    // After a reset the tone filter starts from silence again: the first output sample is
    // the curve's output times the filter coefficient.
    drive.reset();
    float x = 1.0f;
    float* channels[] = { &x };
    drive.process (channels, 1, 0, 1);
    EXPECT_NEAR (x, std::tanh (40.0f) * 0.25782f * drive.getToneCoefficient(), 1.0e-6f);
}
