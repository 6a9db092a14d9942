#include "TestHelpers.h"
#include "VoiceRig.h"

// The crusher, tape stop, destroy stage, delay and reverb as the voice drives them.

using namespace testing_support;

namespace
{
    constexpr double rate = voice_rig::rate;
    constexpr int fadeIn = 384; // the default 8 ms wet fade at 48 kHz

    enum : int
    {
        delayOnValue = 19,
        delayDivision,
        delayFeedback,
        delayFilterFreq,
        delayMix,
        delayPingPong,
        crushOnValue,
        crushBits,
        crushRate,
        crushMix,
        tapeOnValue,
        tapeCurve,
        reverbOnValue,
        reverbSize,
        reverbDamp,
        reverbMix,
        motionTarget = 52,
        motionShape,
        motionDirection,
        motionAmount,
        macroMovement = 57,
        macroSpace,
        macroDestroy
    };

    float offGrid (float value, float levels)
    {
        return std::abs (value * levels - std::round (value * levels));
    }

    /** A stereo input that is silent apart from a click of 1 at `at` on the left channel. */
    juce::AudioBuffer<float> leftClick (int numSamples, int at)
    {
        juce::AudioBuffer<float> input (2, numSamples);
        input.clear();
        input.setSample (0, at, 1.0f);
        return input;
    }

    double sumOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
    {
        double sum = 0.0;
        for (int i = start; i < std::min (start + length, buffer.getNumSamples()); ++i)
            sum += buffer.getSample (channel, i);
        return sum;
    }

    int lastNonZero (const juce::AudioBuffer<float>& buffer)
    {
        for (int i = buffer.getNumSamples(); --i >= 0;)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                if (buffer.getSample (c, i) != 0.0f)
                    return i;
        return -1;
    }
}

TEST (GestureVoiceEffects, CrushModuleHoldsEightBitValuesForItsRate)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[crushOnValue] = 1.0f;
    rig.values[crushBits] = 8.0f;
    rig.values[crushRate] = 4.0f;
    rig.values[crushMix] = 100.0f;
    rig.start();

    const auto out = rig.renderSine (9600, 110.0, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 512; i < 9600; ++i)
        {
            ASSERT_LT (offGrid (out.getSample (c, i), 128.0f), 1.0e-3f) << i;
            ASSERT_EQ (out.getSample (c, i), out.getSample (c, i - i % 4)) << i;
        }
}

TEST (GestureVoiceEffects, CrushMixFollowsTheMotionWithinEachBlock)
{
    // One bit rounds the steady 0.3 input to 0, so the output is the dry share (1 - mix) x 0.3.
    // Motion Crush Mix, Line up, full depth: the mix is the progress itself, sample by sample,
    // at the start, the middle and the end of each block alike.
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[crushOnValue] = 1.0f;
    rig.values[crushBits] = 1.0f;
    rig.values[crushRate] = 1.0f;
    rig.values[crushMix] = 100.0f;
    rig.values[motionTarget] = 4.0f;
    rig.values[motionShape] = 0.0f;
    rig.values[motionDirection] = 0.0f;
    rig.values[motionAmount] = 100.0f;
    rig.values[macroMovement] = 50.0f;
    const int length = 48000;
    rig.start (length);

    const auto out = rig.render (length, 0.3f, 0.0f);
    for (int blockStart = 512; blockStart < length; blockStart += 512 * 7)
        for (int i : { blockStart, blockStart + 255, blockStart + 511 })
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR (out.getSample (c, i), 0.3f * (1.0f - (float) (i + 1) / (float) length), 1.0e-5f) << i;
}

TEST (GestureVoiceEffects, DestroyMacroFollowsTheMacroLive)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[macroDestroy] = 100.0f;
    rig.start();

    // D = 1: three bits (a grid of quarters) held for 21 samples, whatever modules are on.
    const auto full = rig.renderSine (21 * 400, 110.0, 0.8f);
    for (int i = 512; i < full.getNumSamples(); ++i)
    {
        ASSERT_LT (offGrid (full.getSample (0, i), 4.0f), 1.0e-4f) << i;
        ASSERT_EQ (full.getSample (0, i), full.getSample (0, i - i % 21)) << i;
    }

    // At or below 0.005 the destroy stage stands aside: the input comes through untouched.
    rig.voice.setMacros (1.0f, 1.0f, 0.004f);
    const auto off = rig.renderSine (4800, 110.0, 0.8f);
    juce::AudioBuffer<float> sine (2, 4800);
    fillSine (sine, 110.0, rate, 0.8f);
    for (int i = 0; i < 4800; ++i)
        ASSERT_NEAR (off.getSample (0, i), sine.getSample (0, i), 1.0e-6f) << i;

    // Halfway: 9.5 bits held for 11 samples, mixed half and half with the input.
    rig.voice.setMacros (1.0f, 1.0f, 0.5f);
    const int n = 11 * 400;
    const auto half = rig.renderSine (n, 110.0, 0.8f);
    juce::AudioBuffer<float> input (2, n);
    fillSine (input, 110.0, rate, 0.8f);
    std::vector<float> held ((size_t) n);
    for (int i = 0; i < n; ++i)
        held[(size_t) i] = 2.0f * (half.getSample (0, i) - 0.5f * input.getSample (0, i));

    const float levels = std::exp2 (8.5f);
    for (int i = 0; i < n; ++i)
        ASSERT_LT (offGrid (held[(size_t) i], levels), 2.0e-3f) << i;
    int changes = 0;
    for (int i = 1; i < n; ++i)
        if (std::abs (held[(size_t) i] - held[(size_t) i - 1]) > 0.5f / levels)
            ++changes;
    // About one new value per 11 samples; never more often.
    EXPECT_GT (changes, n / 11 - 40);
    EXPECT_LE (changes, n / 11);
    for (int i = 1; i < n; ++i)
    {
        if (std::abs (held[(size_t) i] - held[(size_t) i - 1]) <= 0.5f / levels)
            continue;
        for (int j = i + 1; j < std::min (n, i + 11); ++j)
        {
            ASSERT_LT (std::abs (held[(size_t) j] - held[(size_t) i]), 0.5f / levels) << i << " " << j;
        }
    }
}

TEST (GestureVoiceEffects, TapeStopSlowsAlongTheGestureAndStops)
{
    // A 1 kHz tone: halfway through the gesture the tape runs at 1 - 0.5^exponent of its speed.
    struct Case
    {
        float curve;
        double speedAtHalf;
    };
    for (const auto& c : { Case { 0.0f, 0.5 }, Case { 50.0f, 1.0 - std::pow (0.5, 2.5) }, Case { 100.0f, 0.9375 } })
    {
        VoiceRig rig;
        rig.switchOffEveryModule();
        rig.values[tapeOnValue] = 1.0f;
        rig.values[tapeCurve] = c.curve;
        const int length = 48000;
        rig.start (length);

        const auto out = rig.renderSine (length + 4800, 1000.0, 0.5f);
        const double frequency =
            dominantFrequency (out.getReadPointer (0, length / 2 - 1024), 2048, rate, 200.0, 1200.0, 2.0);
        EXPECT_NEAR (frequency, 1000.0 * c.speedAtHalf, 1000.0 * c.speedAtHalf * 0.02) << c.curve;

        // Standstill and silence from the first stretch that starts at the end of the gesture.
        EXPECT_EQ (out.getMagnitude (0, length + 512, 4800 - 512), 0.0f) << c.curve;
        EXPECT_EQ (out.getMagnitude (1, length + 512, 4800 - 512), 0.0f) << c.curve;
    }
}

TEST (GestureVoiceEffects, PingPongEchoesAlternateChannels)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[delayOnValue] = 1.0f;
    rig.values[delayDivision] = 3.0f; // 1/8 at 120 BPM: 12000 samples
    rig.values[delayFeedback] = 50.0f;
    rig.values[delayFilterFreq] = 18000.0f;
    rig.values[delayMix] = 100.0f;
    rig.values[delayPingPong] = 1.0f;
    rig.values[macroSpace] = 50.0f;
    rig.start (8 * voice_rig::barAt120);

    const int click = 1000;
    const auto first = rig.renderInput (leftClick (click + 12000 + 1024, click));
    EXPECT_NEAR (first.getSample (0, click), 1.0f, 1.0e-6f);
    EXPECT_NEAR (sumOf (first, 0, click + 12000, 1000), 1.0, 1.0e-4); // one division: left
    EXPECT_NEAR (sumOf (first, 1, click + 1, 12000 + 1000), 0.0, 1.0e-6);

    // The tempo or the division changes: the engine hands the voice a new delay time live.
    rig.voice.setDelayStepSamples (6000);
    const int offset = first.getNumSamples();
    const auto later = rig.renderInput (leftClick (2 * 12000, 0)); // the click again at 0 of this stretch...
    // ...echoes 12000 after it was written on the left; the crossed echo of the first click
    // follows 6000 samples after the first echo, on the right, at half the level.
    const int secondEcho = click + 12000 + 6000 - offset;
    EXPECT_NEAR (sumOf (later, 1, secondEcho, 1000), 0.5, 1.0e-3);
    EXPECT_NEAR (sumOf (later, 0, secondEcho + 6000, 1000), 0.25, 1.0e-3); // three: left again
}

TEST (GestureVoiceEffects, ALongDivisionIsClampedToTheDelayLine)
{
    VoiceRig rig;
    rig.transport.setTempo (40.0); // a whole note lasts 6 s, the line 4 s
    rig.switchOffEveryModule();
    rig.values[delayOnValue] = 1.0f;
    rig.values[delayDivision] = 0.0f;
    rig.values[delayFeedback] = 0.0f;
    rig.values[delayFilterFreq] = 18000.0f;
    rig.values[delayMix] = 100.0f;
    rig.values[delayPingPong] = 0.0f;
    rig.start (16 * voice_rig::barAt120);

    const int click = 1000;
    const int line = (int) (4.0 * rate);
    const auto out = rig.renderInput (leftClick (click + line + 1000, click));
    EXPECT_EQ (out.getMagnitude (0, click + 1, line - 2), 0.0f);
    EXPECT_NEAR (out.getSample (0, click + line - 1), 1.0f, 1.0e-6f);
    EXPECT_TRUE (allFinite (out));
}

TEST (GestureVoiceEffects, ReverbLeaksNoDrySignalOnTheFirstGesture)
{
    // The reverb answers only after its shortest comb (about 25 ms): until then a voice with
    // the reverb on sounds exactly like one without it.
    VoiceRig plain, withReverb;
    plain.switchOffEveryModule();
    withReverb.switchOffEveryModule();
    withReverb.values[reverbOnValue] = 1.0f;
    withReverb.values[reverbSize] = 80.0f;
    withReverb.values[reverbDamp] = 30.0f;
    withReverb.values[reverbMix] = 100.0f;
    withReverb.values[macroSpace] = 100.0f; // send 1 after the space factor's clamp
    plain.start();
    withReverb.start();

    const auto a = plain.renderSine (9600, 440.0, 0.5f);
    const auto b = withReverb.renderSine (9600, 440.0, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1200; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;

    juce::AudioBuffer<float> difference (b);
    for (int c = 0; c < 2; ++c)
        difference.addFrom (c, 0, a, c, 0, 9600, -1.0f);
    EXPECT_GT (difference.getRMSLevel (0, 4800, 4800), 0.05f);
}

TEST (GestureVoiceEffects, ReverbTailRingsAfterReleaseAndEndsWithinTheTailTime)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[reverbOnValue] = 1.0f;
    rig.values[reverbSize] = 50.0f;
    rig.values[reverbDamp] = 50.0f;
    rig.values[reverbMix] = 30.0f;
    rig.values[macroSpace] = 50.0f;
    rig.start (4 * voice_rig::barAt120);

    juce::AudioBuffer<float> burst (2, 24000);
    fillNoise (burst, 0.5f);
    rig.renderInput (burst);
    rig.voice.release();

    const int tail = (int) (4.0 * rate);
    juce::AudioBuffer<float> silence (2, tail + 4800);
    silence.clear();
    const auto after = rig.renderInput (silence);

    const int window = 4800;
    const float ringing = after.getRMSLevel (0, fadeIn + 512, window);
    EXPECT_GT (ringing, 0.005f);

    // It ends 4 s after the fade-out (to the block), quietly, and the voice goes idle.
    const int end = lastNonZero (after);
    EXPECT_LE (end, fadeIn + tail + 512);
    EXPECT_GT (end, tail - 512);
    EXPECT_LT (after.getRMSLevel (0, end - window, window), ringing * 0.001f);
    EXPECT_FALSE (rig.voice.isActive());
}

TEST (GestureVoiceEffects, MotionMovesItsGainsWithoutStepsWithinABlock)
{
    // A 1/16 gesture (6000 samples) over a steady 0.5, rendered in blocks of 512, with the full
    // motion depth on a gain: whatever the curve, the gain moves sample by sample, so the
    // output never steps by more than 0.01 (steps once per block would buzz at the block rate).
    // The gate is closed throughout, so that its depth alone moves it.
    struct Target
    {
        const char* name;
        float target;
        std::vector<std::pair<const char*, float>> settings;
    };
    const Target targets[] = {
        { "volume", 6.0f, {} },
        { "crush_mix",
          4.0f,
          { { "crush.on", 1.0f }, { "crush.bits", 1.0f }, { "crush.rate", 1.0f }, { "crush.mix", 100.0f } } },
        { "delay_mix",
          5.0f,
          { { "delay.on", 1.0f },
            { "delay.division", 6.0f }, // 1/64: the echo of 0.5 comes in after 1500 samples
            { "delay.feedback", 0.0f },
            { "delay.mix", 100.0f },
            { "delay.pingpong", 0.0f },
            { "delay.filterFreq", 20000.0f } } },
        { "gate_depth",
          3.0f,
          { { "gate.on", 1.0f },
            { "gate.pattern", 0.0f },
            { "gate.depth", 100.0f },
            { "gate.attack", 0.1f },
            { "gate.release", 1.0f } } },
    };

    const int length = voice_rig::barAt120 / 16;
    for (const auto& t : targets)
        for (int shape = 0; shape <= 5; ++shape)
            for (int direction = 0; direction <= 2; ++direction)
            {
                VoiceRig rig;
                rig.switchOffEveryModule();
                for (auto& [id, value] : t.settings)
                    rig.set (id, value);
                rig.set ("motion.target", t.target);
                rig.set ("motion.shape", (float) shape);
                rig.set ("motion.direction", (float) direction);
                rig.set ("motion.amount", 100.0f);
                rig.start (length);

                const auto out = rig.render (length, 0.5f, 0.0f);
                for (int c = 0; c < 2; ++c)
                    EXPECT_LT (largestStep (out.getReadPointer (c), length), 0.01f)
                        << t.name << " shape " << shape << " direction " << direction;
            }
}

TEST (GestureVoiceEffects, ARestartTakesItsOwnMotionValueAtOnce)
{
    // Volume following Line down: 1 at the start, near 0 at the end. Restarted while it plays
    // (the fade stays up), the new gesture is heard at its own full volume from its first
    // sample, not gliding up from where the last one had got to, and goes on down its own line.
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.set ("motion.target", 6.0f);
    rig.set ("motion.direction", 1.0f);
    rig.set ("motion.amount", 100.0f);
    const int length = 6144;
    rig.start (length);
    const auto before = rig.render (length - 512, 0.5f, 0.0f);
    ASSERT_LT (before.getSample (0, length - 513), 0.1f);

    rig.start (length);
    const auto after = rig.render (512, 0.5f, 0.0f);
    EXPECT_NEAR (after.getSample (0, 0), 0.5f, 1.0e-3f);
    EXPECT_NEAR (after.getSample (0, 511), 0.5f * (1.0f - 512.0f / (float) length), 1.0e-3f);
}

TEST (GestureVoiceEffects, MotionGainsFollowTheCurveAtAnyBlockSize)
{
    // Each motion gain read back from the output over a steady input, with the Impulse shape at
    // full depth, rendered in blocks of 32 to 4096 samples. Up: the gain falls from 1 through
    // 0.5 (at 11.4 % of the gesture) towards 0; it crosses 0.5 within 2 ms of the curve. Up-Down:
    // it comes back to 1 at the end of the gesture; its last sample is within 10 % of that.
    // Whatever the buffer size, the gain glides along the curve instead of trailing it a block.
    struct Target
    {
        const char* name;
        float target;
        float input;
        int length; // of the gesture, in samples
        int readableFrom;
        std::vector<std::pair<const char*, float>> settings;
        float (*gainOf) (float output);
    };
    const Target targets[] = {
        // Volume: the output is the input times the gain (a 1/16 gesture).
        { "volume", 6.0f, 0.5f, voice_rig::barAt120 / 16, fadeIn, {}, [] (float out) { return out / 0.5f; } },
        // Crush Mix: one bit rounds 0.3 to 0, so the output is the dry share (1 - mix) x 0.3.
        { "crush_mix",
          4.0f,
          0.3f,
          voice_rig::barAt120 / 16,
          fadeIn,
          { { "crush.on", 1.0f }, { "crush.bits", 1.0f }, { "crush.rate", 1.0f }, { "crush.mix", 100.0f } },
          [] (float out) { return 1.0f - out / 0.3f; } },
        // Gate Depth: every step closed and no smoothing, so the gain is 1 - depth.
        { "gate_depth",
          3.0f,
          0.5f,
          voice_rig::barAt120 / 16,
          fadeIn,
          { { "gate.on", 1.0f },
            { "gate.pattern", 0.0f },
            { "gate.depth", 100.0f },
            { "gate.attack", 0.0f },
            { "gate.release", 0.0f } },
          [] (float out) { return 1.0f - out / 0.5f; } },
        // Delay Mix: the input plus its single echo at the wet level; the 1/64 echo (1500 samples)
        // has come in long before the crossing of a 1/4 gesture.
        { "delay_mix",
          5.0f,
          0.5f,
          voice_rig::barAt120 / 4,
          fadeIn + 1500 + 64,
          { { "delay.on", 1.0f },
            { "delay.division", 6.0f },
            { "delay.feedback", 0.0f },
            { "delay.mix", 100.0f },
            { "delay.pingpong", 0.0f },
            { "delay.filterFreq", 18000.0f } },
          [] (float out) { return (out - 0.5f) / 0.5f; } },
    };

    const auto impulse = [] (double t) { return std::exp (-5.0 * t) * (1.0 - t); };
    const auto maxMisplacement = (int) (0.002 * rate);

    for (const auto& t : targets)
    {
        int curveCrossing = 0;
        while (impulse ((double) curveCrossing / t.length) >= 0.5)
            ++curveCrossing;

        for (int block : { 32, 256, 512, 1024, 2048, 4096 })
            for (int direction : { 0, 2 })
            {
                VoiceRig rig (2, block);
                rig.switchOffEveryModule();
                for (auto& [id, value] : t.settings)
                    rig.set (id, value);
                rig.set ("motion.target", t.target);
                rig.set ("motion.shape", 4.0f); // Impulse
                rig.set ("motion.direction", (float) direction);
                rig.set ("motion.amount", 100.0f);
                rig.set ("macro.movement", 50.0f);
                rig.set ("macro.space", 50.0f);
                rig.start (t.length);

                const auto out = rig.render (t.length, t.input, 0.0f);
                const auto* left = out.getReadPointer (0);

                if (direction == 0)
                {
                    int crossing = t.readableFrom;
                    while (crossing < t.length && t.gainOf (left[crossing]) >= 0.5f)
                        ++crossing;
                    EXPECT_NEAR (crossing, curveCrossing, maxMisplacement)
                        << t.name << " at " << block << "-sample blocks crosses 0.5 at " << 1000.0 * crossing / rate
                        << " ms, the curve at " << 1000.0 * curveCrossing / rate << " ms";
                }
                else
                {
                    const float end = t.gainOf (left[t.length - 1]);
                    EXPECT_NEAR (end, 1.0f, 0.1f) << t.name << " at " << block << "-sample blocks ends at " << end;
                }
            }
    }
}
