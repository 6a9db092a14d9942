/*
 * Exercises the processor through gtest cases: which bus layouts it accepts, what identity it
 * reports, and how processing treats mono input, the off switch, oversized, empty and unprepared
 * blocks, the 20 ms gain and dry/wet ramps, and the output limiter. Most cases use
 * PreparedProcessor from the test helpers: set changes one parameter by its ID, and process then
 * runs a block in place. The last case drives OutputLimiter alone to trace its attack and release
 * through its public gain field. Exact equality is used where a block must pass bit-exact, and
 * tolerances where a ramp or the limiter shapes the signal.
 */
#include "TestHelpers.h"

using namespace testing_support;

namespace
{
    // Builds a layout with exactly one input and one output bus, so each check below tests a
    // single main-bus pairing.
    juce::AudioProcessor::BusesLayout makeLayout (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }
}

TEST (Processor, BusLayoutsAcceptedAndRefused)
{
    QuorvaneProcessor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto disabled = juce::AudioChannelSet::disabled();

    // Accepted pairings are stereo to stereo, mono to mono and mono to stereo.
    EXPECT_TRUE (processor.isBusesLayoutSupported (makeLayout (stereo, stereo)));
    EXPECT_TRUE (processor.isBusesLayoutSupported (makeLayout (mono, mono)));
    EXPECT_TRUE (processor.isBusesLayoutSupported (makeLayout (mono, stereo)));
    // Refused are stereo narrowed to mono, a disabled input, and surround or quadraphonic sets.
    EXPECT_FALSE (processor.isBusesLayoutSupported (makeLayout (stereo, mono)));
    EXPECT_FALSE (processor.isBusesLayoutSupported (makeLayout (disabled, stereo)));
    EXPECT_FALSE (processor.isBusesLayoutSupported (makeLayout (disabled, mono)));
    EXPECT_FALSE (processor.isBusesLayoutSupported (
        makeLayout (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (makeLayout (stereo, juce::AudioChannelSet::quadraphonic())));
}

TEST (Processor, IdentityAndProgram)
{
    QuorvaneProcessor processor;
    EXPECT_EQ (processor.getName(), "Quorvane");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 4.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_FALSE (processor.getProgramName (0).isEmpty());
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    // A new processor starts on the internal clock at 120 BPM; both values are atomics, read with
    // load.
    EXPECT_EQ (processor.tempoSource.load(), (int) tempoFromInternalClock);
    EXPECT_DOUBLE_EQ (processor.currentBpm.load(), 120.0);
}

TEST (Processor, MonoInputIsCopiedToBothOutputs)
{
    PreparedProcessor p (48000.0, 256, 1, 2);
    // With the limiter off, the only change expected is input channel 0 duplicated into channel 1,
    // sample for sample.
    p.set (global_parameters::limiter, 0.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
    // The copy is taken before processing because process overwrites buffer in place.
    const juce::AudioBuffer<float> input (buffer);

    p.process (buffer);

    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), input.getSample (0, i));
        EXPECT_EQ (buffer.getSample (1, i), input.getSample (0, i));
    }
}

TEST (Processor, SwitchedOffIsBitExactPassThrough)
{
    PreparedProcessor p (48000.0, 512);
    // While switched off, the -12 dB gain and 30 % dry/wet set here must have no effect, even over
    // four blocks in which their ramps would otherwise advance.
    p.set (global_parameters::enabled, 0.0f);
    p.set (global_parameters::outputGain, -12.0f);
    p.set (global_parameters::dryWet, 30.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer, 1.5f); // louder than the limiter's ceiling
    const juce::AudioBuffer<float> input (buffer);
    for (int block = 0; block < 4; ++block)
    {
        p.process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
    }
}

TEST (Processor, OversizedBlockPassesUntouchedThenNextBlockIsProcessed)
{
    PreparedProcessor p (48000.0, 256);
    p.set (global_parameters::outputGain, -6.0f);
    // Let the gain ramp settle.
    juce::AudioBuffer<float> settle (2, 256);
    // Ten silent blocks of 256 samples make 2560 samples, well past the 960-sample ramp at 48 kHz,
    // so the gain is constant afterwards.
    for (int i = 0; i < 10; ++i)
    {
        settle.clear();
        p.process (settle);
    }

    // 257 samples is one more than the prepared 256, so this block must come back untouched, with
    // the gain not applied.
    juce::AudioBuffer<float> big (2, 257);
    fillSine (big, 440.0, 48000.0, 0.5f);
    const juce::AudioBuffer<float> bigInput (big);
    p.process (big);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 257; ++i)
            ASSERT_EQ (big.getSample (ch, i), bigInput.getSample (ch, i));

    juce::AudioBuffer<float> normal (2, 256);
    fillSine (normal, 440.0, 48000.0, 0.5f);
    const juce::AudioBuffer<float> normalInput (normal);
    p.process (normal);
    // -6 dB gives 10^(-0.3), about 0.501. The next normal block must get this gain at once, which
    // shows the oversized block left the settled ramp alone.
    const float expectedGain = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR (normal.getSample (0, i), normalInput.getSample (0, i) * expectedGain, 1e-6f);
}

TEST (Processor, BlockBeforePrepareAndEmptyBlockAreHarmless)
{
    QuorvaneProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    fillNoise (buffer, 0.3f);
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    // Processing on a processor that was never prepared must leave the input as it was; only
    // channel 1 is checked.
    processor.processBlock (buffer, midi);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (buffer.getSample (1, i), input.getSample (1, i));

    PreparedProcessor p;
    // A zero-sample block only has to return without crashing; SUCCEED records that.
    juce::AudioBuffer<float> empty (2, 0);
    p.process (empty);
    SUCCEED();
}

TEST (Processor, DryWetAndGainRampOverTwentyMilliseconds)
{
    constexpr double sr = 48000.0;
    constexpr int block = 480;
    PreparedProcessor p (sr, block);
    p.set (global_parameters::limiter, 0.0f);

    // Output gain: -24 dB is about 0.063, +12 dB about 3.98, each reached after a 20 ms ramp (960 samples).
    struct Case
    {
        float db;
        float expected;
    };
    for (auto c : { Case { -24.0f, 0.0631f }, Case { 12.0f, 3.981f } })
    {
        p.set (global_parameters::outputGain, c.db);
        juce::AudioBuffer<float> buffer (2, block);
        std::vector<float> out;
        for (int b = 0; b < 4; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, block);
            p.process (buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
        // Index 959 is the 960th sample, the ramp's last step. At 958 the tolerance is 2 % of the
        // step from out[0] plus 0.001: for the -24 dB case starting near 1.0, that is about 0.019.
        EXPECT_NEAR (out[958], c.expected, 0.02f * std::abs (c.expected - out[0]) + 0.001f);
        EXPECT_NEAR (out[959], c.expected, 1e-3f);
        EXPECT_NEAR (out.back(), c.expected, 1e-3f);
        // Half way through the ramp, the gain is half way between the old and the new value.
        EXPECT_NEAR (out[479], 0.5f * (out[0] + c.expected), 0.02f);
    }

    // Dry/wet: with a pass-through wet path the mix of dry and wet of the same signal equals the input.
    p.set (global_parameters::outputGain, 0.0f);
    // With blocks of 480, the fourth block starts at sample 1440, after the 960-sample ramp, so
    // only that block is compared.
    p.set (global_parameters::dryWet, 0.0f);
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < 4; ++b)
    {
        // The offset b * block continues the sine's phase from one block to the next.
        fillSine (buffer, 1000.0, sr, 0.5f, b * block);
        const juce::AudioBuffer<float> input (buffer);
        p.process (buffer);
        if (b == 3)
            for (int i = 0; i < block; ++i)
                EXPECT_NEAR (buffer.getSample (0, i), input.getSample (0, i), 1e-6f);
    }
}

TEST (Processor, LimiterPassesQuietSignalBitExactAndCapsLoudOnesFromTheFirstSample)
{
    PreparedProcessor p (48000.0, 512);

    juce::AudioBuffer<float> quiet (2, 512);
    // A sine peaking at 0.977 must pass with not a single sample changed.
    fillSine (quiet, 440.0, 48000.0, 0.977f);
    const juce::AudioBuffer<float> quietInput (quiet);
    p.process (quiet);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (quiet.getSample (ch, i), quietInput.getSample (ch, i));

    // A fresh processor means the loud run starts from the limiter's initial state. Each block's
    // peak must stay at or below 0.9886 even though its first sample is 8.0.
    PreparedProcessor loud (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < 20; ++b)
    {
        fillNoise (buffer, 4.0f, b + 1);
        buffer.setSample (0, 0, 8.0f); // the very first sample is the loudest
        loud.process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_LE (peakLevel (buffer.getReadPointer (ch), 512), 0.9886f);
    }

    // With the limiter off the loud signal passes at its own level.
    loud.set (global_parameters::limiter, 0.0f);
    fillNoise (buffer, 4.0f, 99);
    const juce::AudioBuffer<float> loudInput (buffer);
    loud.process (buffer);
    // With the limiter off, a noise sample at amplitude 4 comes back unchanged.
    EXPECT_EQ (buffer.getSample (0, 100), loudInput.getSample (0, 100));
}

TEST (Processor, LimiterGainRecoversWithTheReleaseTime)
{
    // Drives the limiter directly on one channel and reads its public gain field after each call.
    OutputLimiter limiter;
    limiter.prepare (48000.0);
    std::vector<float> loud (480, 2.0f), quiet (48000, 0.5f);
    float* ch[] = { loud.data() };
    // 480 samples at 2.0 is 10 ms at 48 kHz, enough for the attack to bring the gain to about
    // 0.977 / 2, roughly 0.489.
    limiter.process (ch, 1, (int) loud.size());
    EXPECT_NEAR (limiter.gain, 0.977f / 2.0f, 0.01f); // attack has settled within 10 ms
    const float reduced = limiter.gain;

    // One release time constant (80 ms) later, about 63 % of the way back to 1.
    float* q[] = { quiet.data() };
    // 3840 samples is 80 ms. From 0.489, one time constant gives about 1 - 0.511 × 0.368, roughly
    // 0.812.
    limiter.process (q, 1, 3840);
    EXPECT_NEAR (limiter.gain, 1.0f - (1.0f - reduced) * std::exp (-1.0f), 0.01f);
    limiter.process (q, 1, 48000 - 3840);
    EXPECT_NEAR (limiter.gain, 1.0f, 1e-3f);
    // Index 44159 is the last sample of the second call and was processed only once, so it shows
    // the output equals the input times the final gain.
    EXPECT_FLOAT_EQ (quiet[48000 - 3840 - 1], 0.5f * limiter.gain);

    // The gain follows the instantaneous peak: a single loud sample pulls it down at once (1 ms attack),
    // it is not held.
    float one[] = { 10.0f, 0.1f };
    float* o[] = { one };
    // The first sample of 10.0 must come out at or below 0.9886, so the gain drops on that very
    // sample.
    limiter.process (o, 1, 2);
    EXPECT_LE (std::abs (one[0]), 0.9886f);
}
