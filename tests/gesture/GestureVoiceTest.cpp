#include "TestHelpers.h"
#include "VoiceRig.h"
#include "capture/CaptureBuffer.h"
#include "gesture/GestureRecord.h"
#include "gesture/GestureVoice.h"
#include "dsp/MotionCurve.h"
#include "capture/StutterLooper.h"
#include "gesture/TransportClock.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int barAt120 = 96000;

    juce::AudioBuffer<float> noise (int channels, int numSamples, int seed = 5)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        fillNoise (buffer, 0.5f, seed);
        return buffer;
    }

    /** A gesture with only the delay on, at its longest feedback, fed for a whole delay period
        (1/8 = 12000 samples), then released: its echoes ring on. */
    void releaseDelayFedAtFullFeedback (VoiceRig& rig)
    {
        rig.switchOffEveryModule();
        rig.values[19] = 1.0f;   // delay on
        rig.values[20] = 3.0f;   // 1/8 = 12000 samples
        rig.values[21] = 100.0f; // feedback 0.95
        rig.values[23] = 100.0f;
        rig.start();
        rig.render (12000, 0.5f, 0.0f);
        rig.voice.release();
    }
}

//==============================================================================
namespace
{
    struct LoopCase
    {
        const char* name;
        float division, type, repeatFactor;
        int expectedLength;
    };
}

class VoiceLoopLength : public ::testing::TestWithParam<LoopCase>
{
};

TEST_P (VoiceLoopLength, LoopRepeatsTheLastNoteValueOfInput)
{
    const auto& c = GetParam();
    VoiceRig rig;
    const auto input = noise (2, 4 * barAt120 / 2);
    rig.captureInput (input);
    const int T = input.getNumSamples();

    rig.switchOffEveryModule();
    rig.values[0] = 1.0f;
    rig.values[1] = c.division;
    rig.values[2] = c.type;
    rig.values[3] = 8.0f;
    rig.start (4 * barAt120, c.repeatFactor);

    const int L = c.expectedLength;
    const int X = std::min (L / 4, 384);
    const auto out = rig.render (L + 2 * (L - X) + 16);

    // After the 8 ms fade-in the first pass is the input's last L samples, in order...
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 400; i < L - X; i += 7)
            ASSERT_NEAR (out.getSample (ch, i), input.getSample (ch, T - L + i), 1.0e-6f) << c.name << " " << i;

    // ...and every later pass lasts L - X samples (the seam's crossfade is played once).
    for (int i = L; i < L + (L - X); i += 5)
        ASSERT_NEAR (out.getSample (0, i + L - X), out.getSample (0, i), 1.0e-6f) << c.name << " " << i;
    int mismatches = 0;
    for (int i = L; i < L + 200; ++i)
        mismatches += std::abs (out.getSample (0, i + L - X - 1) - out.getSample (0, i)) > 1.0e-3f;
    EXPECT_GT (mismatches, 150) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Divisions, VoiceLoopLength, ::testing::Values (
    LoopCase { "half",              1.0f, 0.0f, 1.0f,  48000 },
    LoopCase { "quarter",           2.0f, 0.0f, 1.0f,  24000 },
    LoopCase { "eighth",            3.0f, 0.0f, 1.0f,  12000 },
    LoopCase { "eighth_dotted",     3.0f, 1.0f, 1.0f,  18000 },
    LoopCase { "eighth_triplet",    3.0f, 2.0f, 1.0f,  8000 },
    LoopCase { "sixteenth",         4.0f, 0.0f, 1.0f,  6000 },
    LoopCase { "thirtysecond",      5.0f, 0.0f, 1.0f,  3000 },
    LoopCase { "sixtyfourth_trip",  6.0f, 2.0f, 1.0f,  1000 },
    LoopCase { "eighth_repeat_x4",  3.0f, 0.0f, 0.25f, 3000 },
    LoopCase { "eighth_repeat_x05", 3.0f, 0.0f, 2.0f,  24000 },
    LoopCase { "eighth_repeat_odd", 3.0f, 0.0f, 0.574349177f, 6892 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (GestureVoice, SixteenthRepeatsAfterTheDocumentedLength)
{
    // 1/16 at 120 BPM with 8 ms smoothing: the loop is 6000 samples with a 384-sample seam,
    // so the first pass lasts 6000 samples and every further pass 5616.
    VoiceRig rig;
    const auto input = noise (2, barAt120);
    rig.captureInput (input);
    rig.switchOffEveryModule();
    rig.values[0] = 1.0f;
    rig.values[1] = 4.0f;
    rig.start();
    EXPECT_EQ (rig.voice.getLooper().getLoopLength(), 6000);
    EXPECT_EQ (rig.voice.getLooper().getCrossfadeSamples(), 384);

    const auto out = rig.render (24000);
    // The second pass starts at 6000 with the loop's sample 384; the third at 11616.
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_NEAR (out.getSample (0, 6000 + i), input.getSample (0, barAt120 - 6000 + 384 + i), 1.0e-6f);
        ASSERT_NEAR (out.getSample (0, 11616 + i), out.getSample (0, 6000 + i), 1.0e-6f);
    }
}

TEST (GestureVoice, ReverseReadsTheLoopBackwards)
{
    VoiceRig rig;
    const auto input = noise (2, barAt120);
    rig.captureInput (input);
    rig.switchOffEveryModule();
    rig.values[0] = 1.0f;
    rig.values[1] = 4.0f; // 6000 samples
    rig.values[4] = 1.0f;
    rig.start();

    const auto out = rig.render (6000);
    for (int i = 400; i < 6000 - 384; ++i)
        ASSERT_NEAR (out.getSample (1, i), input.getSample (1, barAt120 - 1 - i), 1.0e-6f) << i;
}

TEST (GestureVoice, WithoutStutterTheLiveInputRunsThroughTheChain)
{
    VoiceRig rig;
    rig.captureInput (noise (2, 4800));
    rig.switchOffEveryModule();
    rig.start();
    const auto out = rig.render (2048, 0.3f, 0.0f);
    EXPECT_NEAR (out.getSample (0, 2000), 0.3f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 2000), 0.3f, 1.0e-6f);
}

//==============================================================================
TEST (GestureVoice, EqualPowerFadeInAndOut)
{
    // 1 ms smoothing at 48 kHz: the fade takes 48 samples each way. With the dry signal 1
    // and the outputs 0 the output is the wet gain sin (g pi / 2); with dry 0 and outputs 1
    // it is what the voice leaves of the output, cos (g pi / 2).
    for (const bool measureWet : { true, false })
    {
        VoiceRig rig;
        rig.captureInput (noise (2, 4800));
        rig.switchOffEveryModule();
        rig.values[3] = 1.0f;
        rig.start();

        const float dry = measureWet ? 1.0f : 0.0f, before = measureWet ? 0.0f : 1.0f;
        const auto in = rig.render (64, dry, before, 16);
        rig.voice.release();
        const auto out = rig.render (64, dry, before, 16);

        for (int i = 0; i < 64; ++i)
        {
            const float gainIn = std::min (1.0f, (float) (i + 1) / 48.0f);
            const float gainOut = std::max (0.0f, 1.0f - (float) (i + 1) / 48.0f);
            const double expectedIn = measureWet ? std::sin (gainIn * juce::MathConstants<double>::halfPi)
                                                 : std::cos (gainIn * juce::MathConstants<double>::halfPi);
            const double expectedOut =
                measureWet ? std::sin (gainOut * juce::MathConstants<double>::halfPi)
                           : (gainOut > 0.0f ? std::cos (gainOut * juce::MathConstants<double>::halfPi) : 1.0);
            ASSERT_NEAR (in.getSample (0, i), expectedIn, 2.0e-4) << measureWet << " in " << i;
            ASSERT_NEAR (out.getSample (0, i), expectedOut, 2.0e-4) << measureWet << " out " << i;
        }
        EXPECT_NEAR (in.getSample (1, 23), 0.70710678, 1.0e-4); // half way: -3 dB either way
        EXPECT_FALSE (rig.voice.isActive());
    }
}

TEST (GestureVoice, SmoothingOutsideItsRangeIsClamped)
{
    for (auto [smoothing, fadeSamples] : { std::pair { 0.2f, 48 }, std::pair { 200.0f, 2400 } })
    {
        VoiceRig rig;
        rig.switchOffEveryModule();
        rig.values[3] = smoothing;
        rig.start();
        const auto out = rig.render (fadeSamples + 16, 1.0f, 0.0f, 8);
        EXPECT_NEAR (out.getSample (0, fadeSamples / 2 - 1), 0.70710678f, 1.0e-3f) << smoothing;
        EXPECT_NEAR (out.getSample (0, fadeSamples - 1), 1.0f, 1.0e-6f) << smoothing;
    }
}

TEST (GestureVoice, ReleaseDuringFadeInFadesOutFromTheGainReached)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[3] = 1.0f; // 48 samples
    rig.start();
    rig.render (12, 1.0f, 0.0f);
    EXPECT_NEAR (rig.voice.getFadeGain(), 0.25f, 1.0e-6f);
    rig.voice.release();
    const auto out = rig.render (16, 1.0f, 0.0f);
    EXPECT_NEAR (out.getSample (0, 0), std::sin ((11.0 / 48.0) * juce::MathConstants<double>::halfPi), 1.0e-4);
    EXPECT_NEAR (out.getSample (0, 11), 0.0f, 1.0e-6f);
    rig.start(); // and a new start fades in from where it stands
    EXPECT_NEAR (rig.voice.getFadeGain(), 0.0f, 1.0e-6f);
}

//==============================================================================
TEST (GestureVoice, VolumeMotionFollowsTheCurveOverTheGesture)
{
    // Target Volume with amount 100 and movement 50 (M = 1): the wet gain is the curve itself,
    // taken every 32 samples from the start of the gesture and reached in a straight line
    // between, whatever the stretches rendered (here 64 samples, after the fade-in).
    for (int shape : { 0, 4, 5 })
    {
        VoiceRig rig;
        rig.switchOffEveryModule();
        rig.values[52] = 6.0f;
        rig.values[53] = (float) shape;
        rig.values[55] = 100.0f;
        const int length = 8192;
        rig.start (length);
        const auto seed = rig.voice.getRandomSeed();
        const auto curveAt = [&] (int position)
        { return motion_curve::value (shape, 0, (double) position / length, seed); };

        const auto out = rig.render (length, 1.0f, 0.0f, 64);
        for (int point = 512; point < length; point += 32)
        {
            // Sample j takes the line's value at j + 1: the last sample before a point takes the
            // curve's value there.
            ASSERT_NEAR (out.getSample (0, point + 5),
                         curveAt (point) + (curveAt (point + 32) - curveAt (point)) * 6.0f / 32.0f, 1.0e-5)
                << shape << " " << point;
            ASSERT_NEAR (out.getSample (0, point - 1), curveAt (point), 1.0e-5) << shape << " " << point;
        }
    }
}

TEST (GestureVoice, RandomMotionDiffersBetweenStarts)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[52] = 6.0f;
    rig.values[53] = 5.0f;
    rig.values[55] = 100.0f;
    rig.start (4096);
    const auto first = rig.render (4096, 1.0f, 0.0f, 64);
    const auto firstSeed = rig.voice.getRandomSeed();
    rig.start (4096);
    const auto second = rig.render (4096, 1.0f, 0.0f, 64);
    EXPECT_NE (firstSeed, rig.voice.getRandomSeed());
    EXPECT_EQ (firstSeed, 0x489E78B4u);

    double difference = 0.0;
    for (int i = 512; i < 4096; i += 64)
        difference += std::abs (first.getSample (0, i) - second.getSample (0, i));
    EXPECT_GT (difference, 1.0);
}

TEST (GestureVoice, MotionDepthZeroLeavesTheWetGainAlone)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[52] = 6.0f;
    rig.values[53] = 4.0f;
    rig.values[55] = 100.0f;
    rig.values[57] = 0.0f; // movement 0: depth 0
    rig.start (4096);
    const auto out = rig.render (4096, 1.0f, 0.0f, 64);
    EXPECT_NEAR (out.getSample (0, 1000), 1.0f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (0, 4000), 1.0f, 1.0e-6f);
}

TEST (GestureVoice, HoldProgressRunsOverOneBarAndStays)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.start (-1);
    EXPECT_EQ (rig.voice.getLengthSamples(), barAt120);
    rig.render (barAt120 / 2);
    rig.render (1);
    EXPECT_NEAR (rig.voice.progress.load(), 0.5f, 1.0e-4f);
    rig.render (barAt120);
    rig.render (1);
    EXPECT_FLOAT_EQ (rig.voice.progress.load(), 1.0f);
    rig.voice.release();
    rig.render (2048);
    EXPECT_FLOAT_EQ (rig.voice.progress.load(), 0.0f);
}

// The engine names a voice as the playing one as soon as it starts it, and the displays read
// that voice's position at any moment: a voice started again (two presses at one offset give
// the voice that just played the next gesture, before it renders) must not show the position
// of the gesture it played before, from its start on.
TEST (GestureVoice, AStartPublishesTheNewGesturesPositionAtOnce)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.start (-1);
    rig.render (barAt120 + 1);
    rig.render (1);
    ASSERT_FLOAT_EQ (rig.voice.progress.load(), 1.0f);

    rig.voice.release();
    rig.start (-1);
    EXPECT_FLOAT_EQ (rig.voice.progress.load(), 0.0f);
}

TEST (GestureVoice, ModuleSwitchesStayAsTheyWereAtTheStart)
{
    // Switching the stutter on during a gesture that started without it changes nothing
    // until the next start.
    VoiceRig rig;
    rig.captureInput (noise (2, barAt120));
    rig.switchOffEveryModule();
    rig.start();
    float live[numGestureValues];
    std::copy (rig.values, rig.values + numGestureValues, live);
    live[0] = 1.0f;
    rig.voice.refresh (live);
    const auto out = rig.render (2048, 0.3f, 0.0f);
    EXPECT_NEAR (out.getSample (0, 2000), 0.3f, 1.0e-6f);
}

//==============================================================================
TEST (GestureVoice, TailsRingAfterReleaseAndEndWithAFade)
{
    // Delay on with feedback at its maximum, fed for a whole delay period: after the release
    // the echoes ring for 4 s, still loud, and the last 100 ms fade out instead of stopping dead.
    VoiceRig rig;
    releaseDelayFedAtFullFeedback (rig);

    const int tail = (int) (4.0 * rate);
    const auto after = rig.render (tail + 4096, 0.0f, 0.0f);
    EXPECT_FALSE (rig.voice.isActive());

    int end = after.getNumSamples();
    while (end > 0 && after.getSample (0, end - 1) == 0.0f && after.getSample (1, end - 1) == 0.0f)
        --end;
    EXPECT_NEAR (end, tail, 1024); // 4 s after the fade-out completed

    const int fade = (int) rig.voice.getTailFadeSamples();
    const float beforeFade = after.getMagnitude (0, end - fade - 4800, 4800);
    EXPECT_GT (beforeFade, 0.1f);
    EXPECT_LT (after.getMagnitude (0, end - 240, 240), 0.06f * beforeFade);

    float largestStep = 0.0f;
    for (int i = end - fade; i <= end; ++i)
        largestStep = std::max (largestStep, std::abs (after.getSample (0, i) - after.getSample (0, i - 1)));
    EXPECT_LT (largestStep, 0.01f * beforeFade + 1.0e-4f);

    const auto next = rig.render (2048, 0.0f, 0.0f);
    EXPECT_EQ (next.getMagnitude (0, 0, 2048), 0.0f);
}

TEST (GestureVoice, StartingFromIdleForgetsTheOldEchoes)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    for (int index : { 16, 19, 31, 39 }) // pitch, delay, reverb, flanger
        rig.values[index] = 1.0f;
    rig.values[21] = 100.0f;
    rig.values[17] = 0.0f;
    rig.start();
    rig.render (4096, 0.5f, 0.0f);
    rig.voice.release();
    rig.render ((int) (4.2 * rate), 0.0f, 0.0f);
    ASSERT_FALSE (rig.voice.isActive());

    // A new gesture on silent input: nothing of the old gesture may come back.
    rig.start();
    const auto out = rig.render (24000, 0.0f, 0.0f);
    EXPECT_LT (out.getMagnitude (0, 0, 24000), 1.0e-6f);
    EXPECT_LT (out.getMagnitude (1, 0, 24000), 1.0e-6f);
}

TEST (GestureVoice, RestartDuringTheTailsKeepsThem)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[19] = 1.0f;
    rig.values[20] = 4.0f; // 1/16 = 6000 samples
    rig.values[21] = 80.0f;
    rig.start();
    rig.render (2048, 0.5f, 0.0f);
    rig.voice.release();
    rig.render (2048, 0.0f, 0.0f);
    ASSERT_TRUE (rig.voice.isActive());

    rig.start();
    const auto out = rig.render (24000, 0.0f, 0.0f);
    EXPECT_GT (out.getMagnitude (0, 0, 24000), 0.05f);
}

TEST (GestureVoice, ARestartInsideTheLastTailFadeLetsTheFadeRunOn)
{
    // Echoes at feedback 95 fed for a whole delay period, released, and the voice started
    // again halfway through the fade that ends its tails: the old echoes go on fading from
    // where they stand and end when that fade would have ended; the new gesture's delay
    // starts empty, so nothing follows on silent input.
    for (int restartStretch : { 512, 7 })
    {
        SCOPED_TRACE (restartStretch);
        VoiceRig rig;
        releaseDelayFedAtFullFeedback (rig);
        rig.render (512, 0.0f, 0.0f); // the fade-out (8 ms) completes

        const auto fade = rig.voice.getTailFadeSamples();
        const auto untilFade = rig.voice.getTailSamples() - fade;
        const auto before = rig.render ((int) (untilFade + fade / 2), 0.0f, 0.0f);
        ASSERT_TRUE (rig.voice.isActive());
        const float echo = before.getMagnitude (0, before.getNumSamples() - (int) fade - 12000, 12000);
        ASSERT_GT (echo, 0.1f);

        rig.start();
        const auto after = rig.render ((int) fade, 0.0f, 0.0f, restartStretch);

        float largestStep = std::abs (after.getSample (0, 0) - before.getSample (0, before.getNumSamples() - 1));
        for (int i = 1; i < after.getNumSamples(); ++i)
            largestStep = std::max (largestStep, std::abs (after.getSample (0, i) - after.getSample (0, i - 1)));
        EXPECT_LT (largestStep, 0.01f * echo);

        // The fade ends where it would have ended without the restart.
        EXPECT_LT (after.getMagnitude (0, (int) fade / 2, (int) fade / 2), 1.0e-6f);
        EXPECT_LT (rig.render (24000, 0.0f, 0.0f).getMagnitude (0, 0, 24000), 1.0e-6f);
    }
}

TEST (GestureVoice, IdleAfterFadeWithoutDelayOrReverb)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.start();
    rig.render (1024, 0.5f);
    rig.voice.release();
    rig.render (1024);
    EXPECT_FALSE (rig.voice.isActive());
}

//==============================================================================
// The control update drives the filter, pitch shifter and flanger as the macros and the motion say.

namespace
{
    // A tone whose period divides the pitch shifter's half window (840 samples at 48 kHz), so
    // that its two taps read it in phase and the shifted tone comes out clean.
    constexpr double inPhaseTone = 8.0 * 48000.0 / 840.0; // 457.14 Hz
}

TEST (GestureVoice, PitchSettingShiftsTheLiveInput)
{
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[16] = 1.0f; // pitch on
    rig.values[17] = 7.0f;
    rig.values[18] = 0.0f; // no glide
    rig.start (4 * barAt120);
    const auto out = rig.renderSine (24000, inPhaseTone);
    EXPECT_NEAR (pitchByAutocorrelation (out.getReadPointer (0, 24000 - 8192), 8192, rate, 400.0, 900.0),
                 inPhaseTone * std::pow (2.0, 7.0 / 12.0), 0.5);
}

TEST (GestureVoice, PitchMotionSweepsTwoOctavesAroundTheSetting)
{
    // Motion target Pitch, Line up, amount 100, movement 50 (a = 1): the offset runs from
    // -12 to +12 semitones over the gesture and stays at +12 after its end.
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.values[16] = 1.0f;
    rig.values[17] = 0.0f;
    rig.values[18] = 0.0f;
    rig.values[52] = 2.0f;
    rig.values[55] = 100.0f;
    const int length = 48000;
    rig.start (length);
    const auto out = rig.renderSine (length + 24000, inPhaseTone);

    // Over the first 2048 samples the offset rises by about one semitone from -12.
    const double early = pitchByAutocorrelation (out.getReadPointer (0, 1024), 2048, rate, 150.0, 400.0);
    EXPECT_GT (early, inPhaseTone * 0.5 * 0.995);
    EXPECT_LT (early, inPhaseTone * 0.5 * std::pow (2.0, 1.0 / 12.0));
    EXPECT_NEAR (pitchByAutocorrelation (out.getReadPointer (0, length + 8000), 8192, rate, 600.0, 1200.0),
                 2.0 * inPhaseTone, 0.5);
}

TEST (GestureVoice, MovementMacroScalesTheFilterSweep)
{
    // Low-pass at 500 Hz with "filter.mod" 1 octave: movement 100 (M = 2) doubles the sweep to
    // two octaves, so at the end of the gesture 2 kHz sits at the cutoff (-6 dB at resonance 0);
    // with movement 50 the cutoff ends at 1 kHz, an octave below 2 kHz (-14 dB).
    for (auto [movement, expectedDb] : { std::pair { 100.0f, -6.0 }, std::pair { 50.0f, -14.0 } })
    {
        VoiceRig rig;
        rig.switchOffEveryModule();
        rig.values[11] = 1.0f;
        rig.values[12] = 0.0f;
        rig.values[13] = 500.0f;
        rig.values[14] = 0.0f;
        rig.values[15] = 1.0f;
        rig.values[57] = movement;
        const int length = 24000;
        rig.start (length);
        const auto out = rig.renderSine (length + 12000, 2000.0, 0.25f);
        const double db = toDecibels (magnitudeAt (out.getReadPointer (0, length + 4000), 8000, 2000.0, rate) / 0.25);
        EXPECT_NEAR (db, expectedDb, 1.5) << movement;
    }
}

TEST (GestureVoice, FlangerCombFollowsItsDepthSetting)
{
    // Rate at its lowest and the LFO starting at 0: the delay stays near depth + 2 samples for
    // the first tens of milliseconds. Depth 1 ms (48 samples): delay 50, so half-and-half mixing
    // cancels 480 Hz and passes 960 Hz.
    auto levelThroughFlanger = [] (double frequency)
    {
        VoiceRig rig;
        rig.switchOffEveryModule();
        rig.values[39] = 1.0f;
        rig.values[40] = 0.02f;
        rig.values[41] = 1.0f;
        rig.values[42] = 0.0f;
        rig.values[43] = 50.0f;
        rig.start (4 * barAt120);
        const auto out = rig.renderSine (4096, frequency, 0.25f);
        return magnitudeAt (out.getReadPointer (0, 1024), 2048, frequency, rate);
    };
    EXPECT_LT (levelThroughFlanger (480.0), 0.01);
    EXPECT_NEAR (levelThroughFlanger (960.0), 0.25, 0.01);
}

TEST (GestureVoice, SpaceMacroScalesTheEchoes)
{
    // Delay mix 30 %, no feedback: the echo comes back at 0.3 x S of the wet signal.
    for (auto [space, expected] : { std::pair { 50.0f, 0.3f }, std::pair { 100.0f, 0.6f }, std::pair { 0.0f, 0.0f } })
    {
        VoiceRig rig;
        rig.switchOffEveryModule();
        rig.values[19] = 1.0f;
        rig.values[20] = 4.0f; // 1/16: 6000 samples
        rig.values[21] = 0.0f;
        rig.values[23] = 30.0f;
        rig.values[24] = 0.0f;
        rig.values[58] = space;
        rig.start (4 * barAt120);
        rig.render (1024, 0.5f, 0.0f);
        const auto out = rig.render (8000, 0.0f, 0.0f);
        EXPECT_NEAR (out.getSample (0, 6000 - 1024 + 500), 0.5f * expected, 1.0e-4f) << space;
    }
}

TEST (GestureVoice, TailsThatMakeWaySoundTheSameAtEveryBlockSize)
{
    // Three gestures with ringing echoes in a row: at the third start the first one's echoes
    // make way with a short fade, and a fourth start inside that fade makes the second one's
    // make way too. The fades are rendered as they play, block by block, so the output must
    // not depend on how the host cuts it into blocks.
    const auto play = [] (int stretch)
    {
        VoiceRig rig;
        rig.switchOffEveryModule();
        rig.values[19] = 1.0f;   // delay on
        rig.values[20] = 4.0f;   // 1/16 = 6000 samples
        rig.values[21] = 100.0f; // feedback 0.95
        rig.values[23] = 100.0f;

        juce::AudioBuffer<float> all (2, 3 * 3072 + 100 + 12000);
        int at = 0;
        const auto keep = [&] (const juce::AudioBuffer<float>& part)
        {
            for (int c = 0; c < 2; ++c)
                all.copyFrom (c, at, part, c, 0, part.getNumSamples());
            at += part.getNumSamples();
        };

        for (int gesture = 0; gesture < 3; ++gesture)
        {
            rig.start();
            keep (rig.render (2048, 0.25f * (float) (gesture + 1), 0.0f, stretch));
            rig.voice.release();
            keep (rig.render (1024, 0.0f, 0.0f, stretch));
        }
        rig.start();
        keep (rig.render (100, 0.0f, 0.0f, stretch)); // within the first make-way fade
        rig.start();
        keep (rig.render (12000, 0.0f, 0.0f, stretch));
        return all;
    };

    const auto reference = play (512);
    ASSERT_GT (reference.getMagnitude (0, 3 * 3072, 340), 0.1f);
    for (int stretch : { 64, 32, 7 })
    {
        SCOPED_TRACE (stretch);
        const auto out = play (stretch);
        float largestDifference = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                largestDifference =
                    std::max (largestDifference, std::abs (out.getSample (c, i) - reference.getSample (c, i)));
        EXPECT_LT (largestDifference, 1.0e-5f);
    }
}
