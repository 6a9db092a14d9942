#include "TestHelpers.h"

#include "dsp/TapeStop.h"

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
