#include "TestHelpers.h"

#include "dsp/TapeStop.h"

#include <cstring>

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;

    /** Runs a whole gesture of `lengthSamples` through a fresh tape stop in blocks. */
    juce::AudioBuffer<float> runGesture (const juce::AudioBuffer<float>& input, double exponent, int64_t lengthSamples,
                                         int blockSize = 256)
    {
        TapeStop tape;
        tape.prepare (rate, input.getNumChannels());
        tape.setExponent (exponent);
        tape.restart();

        auto output = input;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int count = std::min (blockSize, output.getNumSamples() - start);
            const double progress = juce::jlimit (0.0, 1.0, (double) start / (double) lengthSamples);
            tape.process (output.getArrayOfWritePointers(), output.getNumChannels(), start, count, progress,
                          1.0 / (double) lengthSamples);
        }
        return output;
    }
}

TEST (TapeStop, AtProgressZeroItPassesTheInputUnchanged)
{
    TapeStop tape;
    tape.prepare (rate, 2);
    tape.restart();

    juce::AudioBuffer<float> buffer (2, 2000);
    fillNoise (buffer, 0.9f);
    const auto input = buffer;
    tape.process (buffer.getArrayOfWritePointers(), 2, 0, 2000, 0.0, 0.0);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << ch << " " << i;
}

TEST (TapeStop, PitchAndLevelFallAlongTheCurve)
{
    // A 1 kHz tone over a one-second gesture: the read speed, and so the pitch, follows
    // 1 - p^exponent, and the level follows speed^0.4.
    const int64_t length = 48000;
    juce::AudioBuffer<float> input (1, (int) length);
    fillSine (input, 1000.0, rate, 0.5f);

    struct Case
    {
        double exponent;
        double progress;
    };
    const Case cases[] = { { 1.0, 0.25 }, { 1.0, 0.5 }, { 1.0, 0.75 }, { 2.5, 0.5 }, { 2.5, 0.8 }, { 4.0, 0.5 } };

    for (double exponent : { 1.0, 2.5, 4.0 })
    {
        const auto output = runGesture (input, exponent, length);

        for (const auto& c : cases)
        {
            if (c.exponent != exponent)
                continue;

            const int window = 2048;
            const int centre = (int) (c.progress * (double) length);
            const float* data = output.getReadPointer (0) + centre - window / 2;
            const double speed = 1.0 - std::pow (c.progress, exponent);

            const double frequency = dominantFrequency (data, window, rate, 200.0, 1200.0, 2.0);
            EXPECT_NEAR (frequency, 1000.0 * speed, 1000.0 * speed * 0.02)
                << "exponent " << exponent << " progress " << c.progress;

            const double level = std::sqrt (2.0) * rmsLevel (data, window);
            EXPECT_NEAR (level, 0.5 * std::pow (speed, 0.4), 0.5 * 0.03)
                << "exponent " << exponent << " progress " << c.progress;
        }
    }
}

TEST (TapeStop, AHigherCurveKeepsTheSpeedUpLonger)
{
    const int64_t length = 24000;
    juce::AudioBuffer<float> input (1, (int) length);
    fillSine (input, 2000.0, rate, 0.5f);

    const auto gentle = runGesture (input, 1.0, length);
    const auto abrupt = runGesture (input, 4.0, length);

    const int window = 1024;
    const int at = (int) (0.6 * (double) length) - window / 2;
    const double gentleFrequency = dominantFrequency (gentle.getReadPointer (0) + at, window, rate, 200.0, 2400.0, 4.0);
    const double abruptFrequency = dominantFrequency (abrupt.getReadPointer (0) + at, window, rate, 200.0, 2400.0, 4.0);
    EXPECT_LT (gentleFrequency, 0.5 * 2000.0);
    EXPECT_GT (abruptFrequency, 0.8 * 2000.0);
}

TEST (TapeStop, EndOfTheGestureIsSilence)
{
    const int64_t length = 9600;
    juce::AudioBuffer<float> input (2, (int) length + 4800);
    fillNoise (input, 0.9f);
    const auto output = runGesture (input, 2.5, length, 128);

    // Just before the end the tape crawls and is nearly silent; from the end on it stands still.
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_GT (peakLevel (output.getReadPointer (ch), 1000), 0.5f);
        EXPECT_EQ (peakLevel (output.getReadPointer (ch) + length, 4800), 0.0f);
    }
}

TEST (TapeStop, FallingAWholeTapeBehindGivesSilence)
{
    // At 8 kHz the tape holds 64000 samples. Held at speed 0.25 the read head falls behind
    // by 0.75 samples per sample and passes the end of the tape after about 85330 samples.
    const double lowRate = 8000.0;
    TapeStop tape;
    tape.prepare (lowRate, 1);
    ASSERT_EQ (tape.getBufferSamples(), 64000);
    tape.setExponent (1.0);
    tape.restart();

    juce::AudioBuffer<float> buffer (1, 90000);
    fillSine (buffer, 100.0, lowRate, 0.5f);
    tape.process (buffer.getArrayOfWritePointers(), 1, 0, buffer.getNumSamples(), 0.75, 0.0);

    const int lastAudible = (int) std::ceil ((64000.0 - 2.0) / 0.75) - 1;
    EXPECT_GT (peakLevel (buffer.getReadPointer (0) + lastAudible - 400, 400), 0.2f);
    EXPECT_EQ (peakLevel (buffer.getReadPointer (0) + lastAudible + 2, 90000 - lastAudible - 2), 0.0f);
}

TEST (TapeStop, RestartPutsTheReadHeadOnTheWriteHead)
{
    TapeStop tape;
    tape.prepare (rate, 1);
    tape.setExponent (1.0);
    tape.restart();

    juce::AudioBuffer<float> buffer (1, 4800);
    fillNoise (buffer, 0.5f, 3);
    tape.process (buffer.getArrayOfWritePointers(), 1, 0, 4800, 0.9, 0.0);
    EXPECT_LT (tape.getReadPosition(), tape.getWriteCount() - 4000.0);

    tape.restart();
    fillNoise (buffer, 0.5f, 4);
    const auto input = buffer;
    tape.process (buffer.getArrayOfWritePointers(), 1, 0, 4800, 0.0, 0.0);
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;
}

TEST (TapeStop, ResetRewindsBothHeads)
{
    TapeStop tape;
    tape.prepare (rate, 2);
    tape.setExponent (2.0);
    tape.restart();

    juce::AudioBuffer<float> buffer (2, 1000);
    fillNoise (buffer, 0.5f);
    tape.process (buffer.getArrayOfWritePointers(), 2, 0, 1000, 0.5, 0.0);
    ASSERT_EQ (tape.getWriteCount(), 1000.0);

    tape.reset();
    EXPECT_EQ (tape.getWriteCount(), 0.0);
    EXPECT_EQ (tape.getReadPosition(), 0.0);

    fillNoise (buffer, 0.5f, 9);
    const auto input = buffer;
    tape.process (buffer.getArrayOfWritePointers(), 2, 0, 1000, 0.0, 0.0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i)) << i;
}

namespace
{
    bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples())
                != 0)
                return false;
        return true;
    }

    /** Plays a gesture of `lengthSamples` over `input` in blocks, from a restart. */
    juce::AudioBuffer<float> playGesture (TapeStop& tape, const juce::AudioBuffer<float>& input, double lengthSamples,
                                          int blockSize)
    {
        tape.setExponent (2.0);
        tape.restart();
        auto output = input;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int count = std::min (blockSize, output.getNumSamples() - start);
            tape.process (output.getArrayOfWritePointers(), output.getNumChannels(), start, count,
                          juce::jlimit (0.0, 1.0, (double) start / lengthSamples), 1.0 / lengthSamples);
        }
        return output;
    }
}

// A reset does not clear the tape: it plays as blank because the read head never reaches the
// old recording. The output after a reset is exactly that of a freshly prepared tape stop,
// down to the sign of a zero (the input carries negative zeros and the old recording is
// negative, so a head that read an old sample where a blank one belongs would show), whether
// the tape held nothing, part of a recording or one written round, at full speed on the write
// head and slowing down, and also once the tape has been written round after the reset.
TEST (TapeStop, AResetTapePlaysExactlyAsAFreshOne)
{
    struct Case
    {
        const char* name;
        int recordedBefore; // samples recorded before the reset
        int playedAfter;
        double lengthSamples; // of the gesture played after the reset
        int blockSize;
        double preparedAgainAt; // a new prepare after the recording (0: none)
    };
    const Case cases[] = {
        { "nothing recorded", 0, 9600, 4800.0, 64, 0.0 },
        { "part of the tape, at full speed on the write head", 100000, 20000, 1.0e12, 32, 0.0 },
        { "part of the tape, slowing down", 100000, 20000, 19200.0, 37, 0.0 },
        { "the tape written round", 400000, 20000, 9600.0, 512, 0.0 },
        { "written round again after the reset", 200000, 400000, 1.0e12, 512, 0.0 },
        { "prepared again for another rate", 200000, 20000, 1.0e12, 128, 96000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double playRate = c.preparedAgainAt > 0.0 ? c.preparedAgainAt : rate;
        TapeStop fresh, used;
        fresh.prepare (playRate, 2);
        used.prepare (rate, 2);

        if (c.recordedBefore > 0)
        {
            juce::AudioBuffer<float> loud (2, c.recordedBefore);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.recordedBefore; ++i)
                    loud.setSample (ch, i, -0.2f - 0.7f * (float) ((i * 7 + ch) % 11) / 11.0f);
            playGesture (used, loud, 0.75 * c.recordedBefore, 512);
        }

        if (c.preparedAgainAt > 0.0)
            used.prepare (c.preparedAgainAt, 2);
        used.reset();

        juce::AudioBuffer<float> input (2, c.playedAfter);
        fillNoise (input, 0.5f, 12);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = ch; i < c.playedAfter; i += 3)
                input.setSample (ch, i, -0.0f);

        EXPECT_TRUE (sameBits (playGesture (fresh, input, c.lengthSamples, c.blockSize),
                               playGesture (used, input, c.lengthSamples, c.blockSize)));
    }
}

TEST (TapeStop, ProcessAndResetAllocateNothing)
{
    if (! realtime_guard::isAvailable())
        GTEST_SKIP() << "sanitizer build: the sanitizer runtime owns malloc";

    TapeStop tape;
    tape.prepare (rate, 2);
    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer, 0.5f);

    realtime_guard::Scope guard;
    tape.setExponent (3.0);
    tape.restart();
    tape.process (buffer.getArrayOfWritePointers(), 2, 0, 512, 0.2, 1.0e-4);
    tape.reset();
    EXPECT_EQ (guard.finish().total(), 0);
}
