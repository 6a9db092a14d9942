/*
 * Checks the pitch shifter by what it outputs and by its limits. A shifted 1 kHz sine is measured
 * by autocorrelation and by magnitudes at chosen frequencies. A unity ratio must reduce to a plain
 * half-window delay, and the window length must follow the sample rate. The ratio must glide as a
 * one-pole slew, or jump at once with glide 1. Absurd target ratios must be clamped and give
 * finite, bounded output. shiftedSine produces every measured signal.
 */
#include "TestHelpers.h"
#include "dsp/PitchShifter.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;

    // Builds a 0.5-amplitude sine and processes it in place in 480-sample blocks; the last block
    // is shorter when numSamples is not a multiple of 480.
    std::vector<float> shiftedSine (PitchShifter& shifter, double frequency, int numSamples)
    {
        std::vector<float> signal ((size_t) numSamples);
        for (int i = 0; i < numSamples; ++i)
            signal[(size_t) i] = 0.5f * (float) std::sin (twoPi * frequency * i / rate);

        for (int start = 0; start < numSamples; start += 480)
        {
            float* ch[] = { signal.data() };
            shifter.process (ch, 1, start, std::min (480, numSamples - start));
        }
        return signal;
    }

    struct ShiftCase
    {
        double semitones;
        double expectedHz;
    };
}

class PitchShifterShift : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P (PitchShifterShift, OneKilohertzSineComesOutAtTheShiftedPitch)
{
    const auto c = GetParam();
    PitchShifter shifter;
    shifter.prepare (rate, 1);
    shifter.setGlideCoefficient (1.0);
    // Glide 1 sets the ratio at once. For +7 semitones, 2^(7/12) ≈ 1.4983, so 1 kHz becomes
    // 1498.307 Hz.
    shifter.setTargetRatio (std::pow (2.0, c.semitones / 12.0));

    const int total = 48000;
    const auto out = shiftedSine (shifter, 1000.0, total);
    const int window = 8192;
    // The last 8192 samples lie far past the half-window delay and any start-up.
    const float* tail = out.data() + total - window;

    // The period of the output is that of the shifted tone.
    EXPECT_NEAR (pitchByAutocorrelation (tail, window, rate, c.expectedHz * 0.7, c.expectedHz * 1.4), c.expectedHz,
                 c.expectedHz * 0.002);

    // Its energy lies around the shifted frequency (the taps' windows modulate it by one
    // window sweep per period), and the original 1 kHz is gone.
    const double sweepHz = std::abs (1.0 - c.expectedHz / 1000.0) * rate / shifter.getWindowSamples();
    // The energy is searched at the shifted tone and one sweep rate either side. For an octave up
    // at 48 kHz with a 1680-sample window, the sweep rate is 48000/1680 ≈ 28.6 Hz.
    double nearShifted = 0.0;
    for (double f : { c.expectedHz - sweepHz, c.expectedHz, c.expectedHz + sweepHz })
        nearShifted = std::max (nearShifted, magnitudeAt (tail, window, f, rate));
    EXPECT_GT (nearShifted, 0.1);
    EXPECT_LT (magnitudeAt (tail, window, 1000.0, rate), 0.01 * nearShifted);
    // A 0.5 input may peak at no more than 0.75 after the normalised windows.
    EXPECT_LT (peakLevel (tail, window), 0.75f);
}

INSTANTIATE_TEST_SUITE_P (Semitones, PitchShifterShift,
                          ::testing::Values (ShiftCase { -12.0, 500.0 }, ShiftCase { 12.0, 2000.0 },
                                             ShiftCase { 7.0, 1498.307 }),
                          [] (const auto& testInfo)
                          {
                              // Produces the names minus12, plus12 and plus7.
                              return (testInfo.param.semitones < 0 ? "minus" : "plus")
                                     + std::to_string ((int) std::abs (testInfo.param.semitones));
                          });

TEST (PitchShifter, UnityRatioDelaysByHalfAWindow)
{
    PitchShifter shifter;
    shifter.prepare (rate, 1);
    ASSERT_EQ (shifter.getWindowSamples(), 1680);

    std::vector<float> x (4000, 0.0f);
    juce::Random random (3);
    for (auto& s : x)
        s = random.nextFloat() - 0.5f;
    const auto input = x;

    float* ch[] = { x.data() };
    shifter.process (ch, 1, 0, (int) x.size());

    // The first 840 samples (half of 1680) must be silent, and every later one must equal the
    // input 840 samples earlier.
    for (size_t i = 0; i < 840; ++i)
        ASSERT_NEAR (x[i], 0.0f, 1.0e-6f) << i;
    for (size_t i = 840; i < x.size(); ++i)
        ASSERT_NEAR (x[i], input[i - 840], 1.0e-5f) << i;
}

TEST (PitchShifter, WindowFollowsTheSampleRate)
{
    PitchShifter shifter;
    shifter.prepare (44100.0, 2);
    EXPECT_EQ (shifter.getWindowSamples(), 1543);
    shifter.prepare (4000.0, 2);
    EXPECT_EQ (shifter.getWindowSamples(), 256);
}

TEST (PitchShifter, GlideReachesTheNewPitchInItsTime)
{
    // Glide 80 ms at 48 kHz: a one-pole slew with a time constant of 3840 samples.
    const double glideSamples = 0.080 * rate;
    PitchShifter shifter;
    shifter.prepare (rate, 1);
    shifter.setCurrentRatio (1.0);
    shifter.setTargetRatio (2.0);
    shifter.setGlideCoefficient (1.0 - std::exp (-1.0 / glideSamples));

    const int total = 48000;
    const auto out = shiftedSine (shifter, 1000.0, total);

    // Around one glide time the pitch has covered about 63 % of the octave (output delay
    // of the taps is half a window, 840 samples, so measure a little later).
    const int window = 2048;
    // The centre is 3840 + 840 = 4680 samples.
    const int centre = (int) glideSamples + 840;
    const double early = pitchByAutocorrelation (out.data() + centre - window / 2, window, rate, 1100.0, 2400.0);
    // After one time constant the expected pitch is 1000·(2 − e⁻¹) ≈ 1632 Hz.
    EXPECT_NEAR (early, 1000.0 * (2.0 - std::exp (-1.0)), 120.0);

    // After five glide times it sits on the new pitch.
    const double late = pitchByAutocorrelation (out.data() + total - 8192, 8192, rate, 1400.0, 2800.0);
    EXPECT_NEAR (late, 2000.0, 4.0);
}

TEST (PitchShifter, ZeroGlideJumpsOnTheFirstSample)
{
    PitchShifter shifter;
    shifter.prepare (rate, 1);
    shifter.setGlideCoefficient (1.0);
    shifter.setTargetRatio (0.5);
    float x = 0.0f;
    float* ch[] = { &x };
    shifter.process (ch, 1, 0, 1);
    // One sample is enough for glide 1 to reach the target exactly.
    EXPECT_DOUBLE_EQ (shifter.getCurrentRatio(), 0.5);
}

TEST (PitchShifter, ExtremeRatiosStayBoundedAndFinite)
{
    PitchShifter shifter;
    shifter.prepare (rate, 2);
    shifter.setGlideCoefficient (1.0);
    // The targets are huge, negative, zero, NaN and exactly at the ends. Each must leave the
    // current ratio within minRatio..maxRatio and the output finite.
    for (double ratio : { 1.0e9, -5.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 16.0, 1.0 / 16.0 })
    {
        shifter.setTargetRatio (ratio);
        juce::AudioBuffer<float> buffer (2, 2048);
        fillNoise (buffer, 0.5f);
        shifter.process (buffer.getArrayOfWritePointers(), 2, 0, 2048);
        EXPECT_TRUE (allFinite (buffer)) << ratio;
        // Output from noise filled at 0.5 may peak at no more than 0.51.
        EXPECT_LE (buffer.getMagnitude (0, 2048), 0.51f) << ratio;
        EXPECT_GE (shifter.getCurrentRatio(), PitchShifter::minRatio);
        EXPECT_LE (shifter.getCurrentRatio(), PitchShifter::maxRatio);
    }
}
