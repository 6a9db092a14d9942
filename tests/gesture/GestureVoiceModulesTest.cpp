#include "TestHelpers.h"
#include "VoiceRig.h"

using namespace testing_support;

// The gate, ring modulator, drive and divide replay in a voice's chain: switched by the
// gesture's values at its start, set from them at every stretch, fed from the capture buffer.
namespace
{
    constexpr double rate = voice_rig::rate;
    constexpr int bar = voice_rig::barAt120;
    constexpr int sixteenth = bar / 16;

    /** A rig whose gesture has every module off and a 1 ms wet fade (48 samples). */
    struct ModuleRig : VoiceRig
    {
        ModuleRig()
        {
            switchOffEveryModule();
            set ("stutter.smoothing", 1.0f);
        }
    };

    constexpr int fadeDone = 64; // samples after which the 1 ms fade-in has completed

    juce::AudioBuffer<float> sine (double hz, int numSamples, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        fillSine (buffer, hz, rate, amplitude);
        return buffer;
    }

    juce::AudioBuffer<float> ramp (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample (0, i, (float) i);
            buffer.setSample (1, i, -(float) i);
        }
        return buffer;
    }
}

TEST (VoiceModules, DivideReplaysTheLastBarsAtTheFactorsSpeed)
{
    // Four bars of a ramp captured: the replay starts at the first sample of the last 1, 2
    // or 4 bars and moves through them at the factor's speed, in place of the live input.
    struct Case
    {
        float factor, bars;
        double speed;
        int barsBack;
    };
    for (const auto& c :
         { Case { 0.0f, 0.0f, 0.5, 1 }, Case { 1.0f, 1.0f, 1.0 / 3.0, 2 }, Case { 2.0f, 2.0f, 2.0, 4 } })
    {
        ModuleRig rig;
        rig.captureInput (ramp (4 * bar));
        rig.set ("divide.on", 1.0f);
        rig.set ("divide.factor", c.factor);
        rig.set ("divide.bars", c.bars);
        rig.start (4 * bar);

        const int n = 20000;
        const auto out = rig.render (n, 0.25f);
        const double first = 4.0 * bar - (double) c.barsBack * bar;
        for (int ch = 0; ch < 2; ++ch)
            for (int s = fadeDone; s < n; s += 97)
                ASSERT_NEAR (out.getSample (ch, s), (ch == 0 ? 1.0 : -1.0) * (first + s * c.speed), 0.1)
                    << "factor " << c.factor << " sample " << s;
    }
}

TEST (VoiceModules, DivideReplacesTheStutterLoop)
{
    auto run = [] (bool stutter)
    {
        ModuleRig rig;
        rig.captureInput (ramp (2 * bar));
        rig.set ("divide.on", 1.0f);
        rig.set ("stutter.on", stutter ? 1.0f : 0.0f);
        rig.start();
        return rig.render (12000, 0.25f);
    };

    const auto both = run (true), divideOnly = run (false);
    for (int s = fadeDone; s < 12000; ++s)
        ASSERT_EQ (both.getSample (0, s), divideOnly.getSample (0, s)) << s;
    EXPECT_EQ (both.getSample (0, 12000 - 1), (float) (bar + (12000 - 1) * 0.5));
}

TEST (VoiceModules, DivideFollowsTheLiveSpeedAndNeedsCapturedInput)
{
    ModuleRig rig;
    rig.captureInput (ramp (bar));
    rig.set ("divide.on", 1.0f);
    rig.start();
    rig.render (1000, 0.25f); // 1000 samples at half speed: position 500
    rig.voice.setDivideSpeed (2.0f);
    const auto out = rig.render (1000, 0.25f);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 500.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 999), 500.0f + 2.0f * 999.0f);

    // With nothing captured since the prepare the chain takes the live input.
    ModuleRig empty;
    empty.set ("divide.on", 1.0f);
    empty.start();
    const auto live = empty.render (1000, 0.25f);
    EXPECT_NEAR (live.getSample (0, 999), 0.25f, 1.0e-6f);
}

TEST (VoiceModules, GateOpensAndClosesEverySixteenthFromTheGestureStart)
{
    ModuleRig rig;
    rig.set ("gate.on", 1.0f);
    rig.set ("gate.division", 4.0f); // 1/16
    rig.set ("gate.attack", 0.1f);
    rig.set ("gate.release", 1.0f);
    rig.start (bar);

    const auto out = rig.render (8 * sixteenth, 0.5f);
    for (int step = 0; step < 8; ++step)
    {
        const int end = (step + 1) * sixteenth - 1;
        EXPECT_NEAR (out.getSample (0, end), step % 2 == 0 ? 0.5f : 0.0f, 1.0e-4f) << "step " << step;
        EXPECT_EQ (out.getSample (0, end), out.getSample (1, end));
    }
}

TEST (VoiceModules, GateDepthFollowsTheMotion)
{
    // Motion on "Gate Depth", Line, Up, full amount: the depth rises with the progress, so a
    // closed step lets through 1 - progress of the signal.
    ModuleRig rig;
    rig.set ("gate.on", 1.0f);
    rig.set ("gate.release", 1.0f);
    rig.set ("motion.target", 3.0f);
    rig.set ("motion.shape", 0.0f);
    rig.set ("motion.amount", 100.0f); // with the movement macro at 50, the motion depth is 1
    rig.start (bar);

    const auto out = rig.render (bar, 1.0f);
    for (int step : { 1, 5, 9, 13 })
    {
        const int end = (step + 1) * sixteenth - 1;
        const double progress = (double) end / bar;
        EXPECT_NEAR (out.getSample (0, end), 1.0 - progress, 0.01) << "step " << step;
    }
}

TEST (VoiceModules, GateStepFollowsTheLiveDivision)
{
    // Only step 1 open. 12000 samples in, a 1/16 step is step 2 (closed); once the engine
    // passes the 1/8 step length, the same moment is step 1 (open).
    ModuleRig rig;
    rig.set ("gate.on", 1.0f);
    rig.set ("gate.pattern", 2.0f);
    rig.set ("gate.attack", 0.1f);
    rig.set ("gate.release", 0.1f);
    rig.start (bar);
    rig.render (12000, 1.0f);
    EXPECT_LT (rig.render (512, 1.0f).getSample (0, 511), 1.0e-3f);
    rig.voice.setGateStepSamples (2 * sixteenth);
    EXPECT_NEAR (rig.render (512, 1.0f).getSample (0, 511), 1.0f, 1.0e-3f);
}

TEST (VoiceModules, RingModulatorInTheChain)
{
    ModuleRig rig;
    rig.set ("ringmod.on", 1.0f);
    rig.set ("ringmod.freq", 220.0f);
    rig.set ("ringmod.mix", 100.0f);
    rig.start (bar);

    const auto out = rig.renderInput (sine (1000.0, 24000, 0.8f));
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* data = out.getReadPointer (ch, 4000);
        EXPECT_NEAR (magnitudeAt (data, 20000, 780.0, rate), 0.4, 0.01) << ch;
        EXPECT_NEAR (magnitudeAt (data, 20000, 1220.0, rate), 0.4, 0.01) << ch;
        EXPECT_LT (magnitudeAt (data, 20000, 1000.0, rate), 0.005) << ch;
    }
}

TEST (VoiceModules, DriveInTheChain)
{
    // Full drive squares a sine off at the make-up level, and the third harmonic appears.
    ModuleRig rig;
    rig.set ("drive.on", 1.0f);
    rig.set ("drive.amount", 100.0f);
    rig.set ("drive.tone", 100.0f);
    rig.set ("drive.mix", 100.0f);
    rig.start (bar);

    const auto out = rig.renderInput (sine (500.0, 24000, 0.5f));
    const float* data = out.getReadPointer (0, 4000);
    EXPECT_NEAR (peakLevel (data, 20000), 0.258f, 0.01f);
    EXPECT_GT (magnitudeAt (data, 20000, 1500.0, rate) / magnitudeAt (data, 20000, 500.0, rate), 0.2);

    // Switched off at the start: the same values leave the signal alone.
    ModuleRig off;
    off.set ("drive.amount", 100.0f);
    off.start (bar);
    const auto clean = off.renderInput (sine (500.0, 8000, 0.5f));
    EXPECT_NEAR (peakLevel (clean.getReadPointer (0, 4000), 4000), 0.5f, 1.0e-3f);
}
