/*
 * Tests a ring modulator that multiplies each channel in place by a sine carrier and blends the
 * product with the input by a mix amount. The second channel's carrier runs a quarter period ahead
 * of the first. makeRing calls prepare, setFrequency and setMix in that order, and
 * processInStretches feeds uneven stretch sizes so the carrier phase has to carry across calls.
 * Checks cover the sideband levels, the mix blend, exact pass-through at zero mix, and the phase
 * over ten seconds. They also cover the prepared channel count, the clamps on frequency and mix,
 * and a phase that survives a frequency change until reset.
 */
#include "TestHelpers.h"
#include "dsp/RingModulator.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;

    RingModulator makeRing (float hz, float mix, int channels = 2)
    {
        RingModulator ring;
        ring.prepare (rate, channels);
        ring.setFrequency (hz);
        ring.setMix (mix);
        return ring;
    }

    void processInStretches (RingModulator& ring, juce::AudioBuffer<float>& buffer, int stretch)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += stretch)
            ring.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                          std::min (stretch, buffer.getNumSamples() - start));
    }
}

TEST (RingModulator, CarrierOnASineGivesSumAndDifference)
{
    // 220 Hz on 1 kHz: 780 Hz and 1220 Hz, each at half the amplitude, and no 1 kHz left.
    auto ring = makeRing (220.0f, 1.0f);
    // One second at 48 kHz, so 220, 780, 1000 and 1220 Hz all complete whole cycles over the
    // analysis length.
    juce::AudioBuffer<float> buffer (2, 48000);
    fillSine (buffer, 1000.0, rate, 0.8f);
    processInStretches (ring, buffer, 512);

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* data = buffer.getReadPointer (ch);
        const int n = buffer.getNumSamples();
        EXPECT_NEAR (magnitudeAt (data, n, 780.0, rate), 0.4, 0.01) << "channel " << ch;
        EXPECT_NEAR (magnitudeAt (data, n, 1220.0, rate), 0.4, 0.01) << "channel " << ch;
        // An 0.8 sine times a unit carrier leaves 0.4 at each sideband and nothing at either
        // source frequency.
        EXPECT_LT (magnitudeAt (data, n, 1000.0, rate), 0.002) << "channel " << ch;
        EXPECT_LT (magnitudeAt (data, n, 220.0, rate), 0.002) << "channel " << ch;

        // The two strongest components are the sidebands.
        EXPECT_NEAR (dominantFrequency (data, 8192, rate, 700.0, 900.0, 2.0), 780.0, 2.0);
        EXPECT_NEAR (dominantFrequency (data, 8192, rate, 1100.0, 1300.0, 2.0), 1220.0, 2.0);
    }
}

TEST (RingModulator, MixBlendsTheInputWithTheSidebands)
{
    struct Case
    {
        float mix;
        double sideband;
        double carrierInput;
    };
    // Expected values follow (1 - mix) * input + mix * input * carrier on an 0.8 sine. At mix 0.6
    // each sideband is 0.6 * 0.4 = 0.24 and the input keeps 0.4 * 0.8 = 0.32. At mix 0.25 they are
    // 0.1 and 0.6, and mix 1.5 acts as 1, giving 0.4 and 0.
    for (const auto& c : { Case { 0.6f, 0.24, 0.32 }, Case { 0.25f, 0.1, 0.6 }, Case { 1.5f, 0.4, 0.0 } })
    {
        auto ring = makeRing (220.0f, c.mix);
        juce::AudioBuffer<float> buffer (2, 48000);
        fillSine (buffer, 1000.0, rate, 0.8f);
        processInStretches (ring, buffer, 300);
        const float* data = buffer.getReadPointer (0);
        EXPECT_NEAR (magnitudeAt (data, 48000, 780.0, rate), c.sideband, 0.01) << "mix " << c.mix;
        EXPECT_NEAR (magnitudeAt (data, 48000, 1220.0, rate), c.sideband, 0.01) << "mix " << c.mix;
        EXPECT_NEAR (magnitudeAt (data, 48000, 1000.0, rate), c.carrierInput, 0.01) << "mix " << c.mix;
    }
}

TEST (RingModulator, ZeroMixPassesTheInputUnchanged)
{
    auto ring = makeRing (440.0f, 0.0f);
    juce::AudioBuffer<float> buffer (2, 4096);
    fillNoise (buffer, 0.9f);
    const juce::AudioBuffer<float> input (buffer);
    processInStretches (ring, buffer, 1000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
}

TEST (RingModulator, SecondChannelCarrierRunsAQuarterPeriodAhead)
{
    // A constant input shows the carriers themselves; they must follow sin (phase) and
    // sin (phase + pi / 2) with phase accumulated and wrapped per sample, over a long run.
    constexpr double hz = 3001.7;
    auto ring = makeRing ((float) hz, 1.0f);
    juce::AudioBuffer<float> buffer (2, 10 * 48000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, buffer.getNumSamples());
    // Stretches of 511 put the block edges at changing points of the carrier cycle.
    processInStretches (ring, buffer, 511);

    // The frequency goes through float because setFrequency takes one; 3001.7 Hz gives about 0.393
    // radians per sample.
    const double increment = (double) (float) hz * twoPi / rate;
    double phase = 0.0;
    float worst = 0.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        worst = std::max (worst, std::abs (buffer.getSample (0, i) - (float) std::sin (phase)));
        worst = std::max (worst, std::abs (buffer.getSample (1, i) - (float) std::sin (phase + 1.5707963267948966)));
        phase += increment;
        // The closing getPhase check within 1e-9, after 480000 samples, holds only if the
        // modulator accumulates and wraps the phase this same way.
        if (phase > twoPi)
            phase -= twoPi;
    }
    EXPECT_LT (worst, 1.0e-5f);
    EXPECT_NEAR (ring.getPhase(), phase, 1.0e-9);
}

TEST (RingModulator, OneChannelModulatesOnlyTheFirst)
{
    auto ring = makeRing (220.0f, 1.0f, 1);
    juce::AudioBuffer<float> buffer (2, 48000);
    fillSine (buffer, 1000.0, rate, 0.8f);
    const juce::AudioBuffer<float> input (buffer);
    // process is given two channels while the modulator was prepared for one, and only channel 0
    // changes.
    processInStretches (ring, buffer, 512);
    EXPECT_NEAR (magnitudeAt (buffer.getReadPointer (0), 48000, 1220.0, rate), 0.4, 0.01);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i));
}

TEST (RingModulator, FrequencyIsClampedAndThePhaseCarriesOver)
{
    // Above 4 kHz plays 4 kHz; below 1 Hz plays 1 Hz.
    auto high = makeRing (12000.0f, 1.0f, 1);
    juce::AudioBuffer<float> buffer (1, 8192);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, 8192);
    // A constant 1.0 input makes the output the carrier itself, so its strongest component between
    // 3 and 6 kHz shows the clamped 4 kHz.
    high.process (buffer.getArrayOfWritePointers(), 1, 0, 8192);
    EXPECT_NEAR (dominantFrequency (buffer.getReadPointer (0), 8192, rate, 3000.0, 6000.0, 5.0), 4000.0, 2.0);

    auto low = makeRing (0.0f, 1.0f, 1);
    // A frequency of 0 is raised to 1 Hz, an increment of twoPi / 48000. A NaN frequency also
    // plays 1 Hz, and a NaN mix becomes 0.
    EXPECT_NEAR (low.getPhaseIncrement(), twoPi / rate, 1.0e-15);
    auto broken = makeRing (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 1);
    EXPECT_NEAR (broken.getPhaseIncrement(), twoPi / rate, 1.0e-15);
    EXPECT_EQ (broken.getMix(), 0.0f);

    // A quarter period at 1 kHz is 12 samples; the phase is kept until a reset.
    auto ring = makeRing (1000.0f, 1.0f, 1);
    // At 1 kHz the increment is twoPi / 48, so 12 samples reach twoPi / 4. Only the phase is
    // checked here, so the buffer's leftover contents do not matter.
    ring.process (buffer.getArrayOfWritePointers(), 1, 0, 12);
    EXPECT_NEAR (ring.getPhase(), twoPi / 4.0, 1.0e-9);
    ring.setFrequency (500.0f);
    EXPECT_NEAR (ring.getPhase(), twoPi / 4.0, 1.0e-9);
    ring.reset();
    EXPECT_EQ (ring.getPhase(), 0.0);
}
