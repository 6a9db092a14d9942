/*
 * Tests a delay line with feedback, a low-pass filter in the feedback path and optional ping-pong
 * between two channels. Each test prepares a delay at 48 kHz and sets delay time, feedback, filter
 * frequency and wet level. It then calls process over whole buffers, block by block, passing each
 * block's start offset into the same read and write pointers. Echoes are measured by position,
 * peak, sum or energy. The tests cover clamping of delay and feedback, results that do not depend
 * on block size, a reset that hides every older sample from any later delay time, and no
 * allocation in the setters, process and reset.
 */
#include "TestHelpers.h"

#include "dsp/TempoDelay.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;
    // At 120 BPM a quarter note lasts 0.5 s, which is 24000 samples at 48 kHz, so an eighth is
    // 12000.
    constexpr int eighthAt120 = 12000; // one 1/8 note at 120 BPM, 48 kHz

    /** Runs an impulse on the left source channel through the delay and returns what it adds. */
    juce::AudioBuffer<float> impulseResponse (TempoDelay& delay, int numChannels, int numSamples, int blockSize = 512)
    {
        juce::AudioBuffer<float> source (numChannels, numSamples);
        juce::AudioBuffer<float> output (numChannels, numSamples);
        source.clear();
        output.clear();
        source.setSample (0, 0, 1.0f);

        // Each call gets the block's start offset, and the last block may be short: 48100 samples
        // in blocks of 512 are 93 full blocks (47616 samples) and then one of 484.
        for (int start = 0; start < numSamples; start += blockSize)
            delay.process (source.getArrayOfReadPointers(), output.getArrayOfWritePointers(), numChannels, start,
                           std::min (blockSize, numSamples - start));
        return output;
    }

    /** Sum of the samples of one echo: the feedback filter spreads an echo but keeps its sum. */
    double echoSum (const juce::AudioBuffer<float>& buffer, int channel, int start, int length = 2000)
    {
        double sum = 0.0;
        // The window stops at the end of the buffer, so an echo that starts near the end is summed
        // only over the samples that were rendered.
        for (int i = start; i < std::min (start + length, buffer.getNumSamples()); ++i)
            sum += buffer.getSample (channel, i);
        return sum;
    }

    double energy (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
    {
        const double rms = rmsLevel (buffer.getReadPointer (channel) + start, length);
        // The RMS squared times the length gives back the sum of squares, the energy of the
        // stretch.
        return rms * rms * length;
    }
}

TEST (TempoDelay, PingPongEchoesAlternateAndDecay)
{
    TempoDelay delay;
    delay.prepare (rate, 2);
    delay.setDelaySamples (eighthAt120);
    delay.setFeedback (0.5f);
    delay.setFilterFrequency (18000.0f);
    delay.setWetLevel (0.35f);
    delay.setPingPong (true);

    // 4 × 12000 + 100 = 48100 samples, so the fourth echo at 48000 has only 100 samples. With the
    // filter at 18 kHz that is enough for its sum.
    const auto out = impulseResponse (delay, 2, 4 * eighthAt120 + 100);

    // Nothing before the first echo; the first echo is the impulse itself, one division later.
    EXPECT_EQ (peakLevel (out.getReadPointer (0), eighthAt120), 0.0f);
    EXPECT_EQ (peakLevel (out.getReadPointer (1), eighthAt120), 0.0f);
    // The first echo has not yet passed through the feedback filter, so it is exactly the wet
    // level.
    EXPECT_FLOAT_EQ (out.getSample (0, eighthAt120), 0.35f);

    // One division left, two right, three left, each echo the feedback times the last.
    struct Echo
    {
        int divisions;
        int channel;
        double level;
    };
    // Each level is wet 0.35 times feedback 0.5 raised to (divisions − 1); for example the third
    // echo is 0.35 × 0.25 = 0.0875.
    const Echo echoes[] = { { 1, 0, 0.35 }, { 2, 1, 0.35 * 0.5 }, { 3, 0, 0.35 * 0.25 }, { 4, 1, 0.35 * 0.125 } };

    for (const auto& e : echoes)
    {
        // The energy window runs from at − 9000 to at − 1000. For the first echo that is samples
        // 3000 to 11000, which lies between the echoes and clear of their spread.
        const int at = e.divisions * eighthAt120;
        EXPECT_NEAR (echoSum (out, e.channel, at), e.level, 1.0e-4) << e.divisions;
        EXPECT_NEAR (echoSum (out, 1 - e.channel, at), 0.0, 1.0e-6) << e.divisions;
        // Nothing rings between the echoes.
        EXPECT_LT (energy (out, e.channel, at - 9000, 8000), 1.0e-12) << e.divisions;
    }
}

TEST (TempoDelay, WithoutPingPongEchoesStayOnTheirChannel)
{
    TempoDelay delay;
    delay.prepare (rate, 2);
    delay.setDelaySamples (6000);
    delay.setFeedback (0.6f);
    delay.setFilterFrequency (18000.0f);
    delay.setWetLevel (1.0f);
    delay.setPingPong (false);

    // 3 × 6000 + 2100 = 20100 samples, so the third echo at 18000 still has the full 2000-sample
    // window of echoSum.
    const auto out = impulseResponse (delay, 2, 3 * 6000 + 2100);

    // The impulse is only on the left channel, and without ping-pong nothing crosses over, so the
    // right channel stays exactly zero.
    EXPECT_EQ (peakLevel (out.getReadPointer (1), out.getNumSamples()), 0.0f);
    // With wet 1 the echo sums are 1, 0.6 and 0.6² = 0.36.
    EXPECT_NEAR (echoSum (out, 0, 6000), 1.0, 1.0e-5);
    EXPECT_NEAR (echoSum (out, 0, 12000), 0.6, 1.0e-4);
    EXPECT_NEAR (echoSum (out, 0, 18000), 0.36, 1.0e-4);
}

TEST (TempoDelay, OneChannelUsesTheFirstLineEvenWithPingPong)
{
    TempoDelay delay;
    delay.prepare (rate, 2);
    delay.setDelaySamples (3000);
    delay.setFeedback (0.5f);
    delay.setFilterFrequency (18000.0f);
    delay.setWetLevel (1.0f);
    delay.setPingPong (true);

    // With only one channel processed, echoes stay on channel 0 and decay by the feedback, as they
    // would without ping-pong.
    const auto out = impulseResponse (delay, 1, 3 * 3000 + 2100);

    EXPECT_NEAR (echoSum (out, 0, 3000), 1.0, 1.0e-5);
    EXPECT_NEAR (echoSum (out, 0, 6000), 0.5, 1.0e-4);
    EXPECT_NEAR (echoSum (out, 0, 9000), 0.25, 1.0e-4);
}

TEST (TempoDelay, FeedbackFilterSmoothsEachRepeat)
{
    // At 200 Hz the feedback low-pass spreads a repeated click: its peak drops to the
    // filter coefficient times the feedback while its sum stays the feedback.
    TempoDelay delay;
    delay.prepare (rate, 2);
    delay.setDelaySamples (6000);
    delay.setFeedback (0.8f);
    delay.setFilterFrequency (200.0f);
    delay.setWetLevel (1.0f);
    delay.setPingPong (false);

    // The coefficient is 1 − exp(−2π·200/48000), about 0.0258. The second echo should therefore
    // peak near 0.8 × 0.0258 ≈ 0.0207, and its spread of a few dozen samples fits well inside the
    // 4000-sample window.
    const float coefficient = 1.0f - std::exp (-6.2831853f * 200.0f / 48000.0f);
    EXPECT_NEAR (delay.getDampCoefficient(), coefficient, 1.0e-6f);

    const auto out = impulseResponse (delay, 2, 12000 + 4000);
    // The first echo has not been filtered, so its peak is still the full impulse.
    EXPECT_FLOAT_EQ (peakLevel (out.getReadPointer (0) + 6000, 1000), 1.0f);
    EXPECT_NEAR (peakLevel (out.getReadPointer (0) + 12000, 4000), 0.8f * coefficient, 1.0e-5f);
    EXPECT_NEAR (echoSum (out, 0, 12000, 4000), 0.8, 0.01);
}

TEST (TempoDelay, SettingsAreClamped)
{
    TempoDelay delay;
    delay.prepare (rate, 2);
    const int line = delay.getLineSamples();
    // 192000 samples is four seconds at 48 kHz.
    ASSERT_EQ (line, 192000);

    // A whole note at 40 BPM lasts six seconds, longer than the four-second line.
    const int wholeNoteAt40 = (int) std::round (60.0 / 40.0 * rate * 4.0);
    struct Case
    {
        int requested;
        int expected;
    };
    // Requests are clamped to [1, line − 1]: 288000 and 192000 both give 191999, while 0 and −50
    // give 1.
    const Case cases[] = { { wholeNoteAt40, line - 1 }, { line, line - 1 }, { 0, 1 }, { -50, 1 }, { 12000, 12000 } };
    for (const auto& c : cases)
    {
        delay.setDelaySamples (c.requested);
        EXPECT_EQ (delay.getDelaySamples(), c.expected) << c.requested;
    }
}

TEST (TempoDelay, TheLongestDelayEchoesAtTheEndOfTheLine)
{
    TempoDelay delay;
    delay.prepare (rate, 2);
    delay.setDelaySamples ((int) std::round (60.0 / 40.0 * rate * 4.0));
    delay.setFeedback (0.5f);
    delay.setWetLevel (1.0f);
    delay.setPingPong (false);
    delay.setFilterFrequency (18000.0f);

    const int line = delay.getLineSamples();
    // 192100 samples in blocks of 4096, so the echo at 191999 falls inside a block rather than on
    // a block boundary.
    const auto out = impulseResponse (delay, 2, line + 100, 4096);

    EXPECT_EQ (peakLevel (out.getReadPointer (0), line - 1), 0.0f);
    EXPECT_EQ (out.getSample (0, line - 1), 1.0f);
    EXPECT_TRUE (allFinite (out));
}

TEST (TempoDelay, FeedbackAboveTheLimitStillDies)
{
    TempoDelay delay;
    delay.prepare (rate, 1);
    delay.setDelaySamples (100);
    delay.setFeedback (3.0f);
    delay.setFilterFrequency (18000.0f);
    delay.setWetLevel (1.0f);

    // 100 × 200 + 50 = 20050 samples, so the 200th echo at sample 20000 has a 50-sample window.
    // 0.95^199 is about 3.7e-5, and the tolerance is 1 % of it.
    const auto out = impulseResponse (delay, 1, 100 * 200 + 50);
    // Clamped to 0.95: the 200th echo is 0.95^199 of the first.
    EXPECT_NEAR (echoSum (out, 0, 100 * 200, 50), std::pow (0.95, 199), 0.01 * std::pow (0.95, 199));
}

TEST (TempoDelay, BlockSizeDoesNotChangeTheEchoes)
{
    const int numSamples = 20000;
    juce::AudioBuffer<float> source (2, numSamples);
    fillNoise (source, 0.5f);

    juce::AudioBuffer<float> results[2];
    // 37 does not divide 20000: 540 blocks cover 19980 samples and a last block of 20 follows.
    // Comparing against one whole block with ASSERT_EQ demands bit-identical output.
    const int blockSizes[] = { numSamples, 37 };

    for (int k = 0; k < 2; ++k)
    {
        TempoDelay delay;
        delay.prepare (rate, 2);
        delay.setDelaySamples (1500);
        delay.setFeedback (0.7f);
        delay.setFilterFrequency (3000.0f);
        delay.setWetLevel (0.5f);

        results[k].setSize (2, numSamples);
        results[k].clear();
        for (int start = 0; start < numSamples; start += blockSizes[k])
            delay.process (source.getArrayOfReadPointers(), results[k].getArrayOfWritePointers(), 2, start,
                           std::min (blockSizes[k], numSamples - start));
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ (results[0].getSample (ch, i), results[1].getSample (ch, i)) << ch << " " << i;
}

TEST (TempoDelay, ResetSilencesWhatIsRinging)
{
    // Once with less than a line written since the last reset and once with the line wrapped.
    for (int written : { 30000, 250000 })
    {
        // 30000 samples is less than the 192000-sample line, while 250000 goes past it, so the
        // write position has wrapped.
        TempoDelay delay;
        delay.prepare (rate, 2);
        delay.setDelaySamples (10000);
        delay.setFeedback (0.95f);
        delay.setFilterFrequency (18000.0f);
        delay.setWetLevel (1.0f);

        juce::AudioBuffer<float> source (2, written);
        juce::AudioBuffer<float> out (2, written);
        fillNoise (source, 0.5f);
        out.clear();
        delay.process (source.getArrayOfReadPointers(), out.getArrayOfWritePointers(), 2, 0, written);
        // Feedback 0.95 keeps the line loud, so the reset below has something real to silence.
        ASSERT_GT (peakLevel (out.getReadPointer (0) + written - 10000, 10000), 0.1f);

        delay.reset();
        // The longest delay reads back nearly a whole line, across positions that were written
        // before the reset.
        delay.setDelaySamples (delay.getLineSamples() - 1);

        // Whatever delay time is set next, the lines hold nothing but what comes after the reset.
        const int after = delay.getLineSamples();
        juce::AudioBuffer<float> silence (2, after);
        juce::AudioBuffer<float> tail (2, after);
        silence.clear();
        tail.clear();
        delay.process (silence.getArrayOfReadPointers(), tail.getArrayOfWritePointers(), 2, 0, after);
        EXPECT_EQ (peakLevel (tail.getReadPointer (0), after), 0.0f) << written;
        EXPECT_EQ (peakLevel (tail.getReadPointer (1), after), 0.0f) << written;
    }
}

TEST (TempoDelay, AfterAResetNoDelayTimeReachesOlderSamples)
{
    // A full line of loud noise, a reset, then silence in blocks while the delay time jumps
    // around the line (shorter and longer than what has gone in since the reset): silence out.
    // An impulse after that still echoes where it should.
    TempoDelay delay;
    delay.prepare (rate, 2);
    delay.setFeedback (0.95f);
    delay.setFilterFrequency (18000.0f);
    delay.setWetLevel (1.0f);
    delay.setDelaySamples (7000);

    const int line = delay.getLineSamples();
    juce::AudioBuffer<float> source (2, line + 1000), out (2, line + 1000);
    fillNoise (source, 0.5f);
    delay.process (source.getArrayOfReadPointers(), out.getArrayOfWritePointers(), 2, 0, line + 1000);
    delay.reset();

    juce::AudioBuffer<float> silence (2, 512), block (2, 512);
    silence.clear();
    // The delays include values around the 512-sample block edge, the longest delay, and values
    // longer than what has been written since the reset.
    const int delays[] = { 1, 511, 512, 513, 30000, line - 1, 100000, 2000 };
    float loudest = 0.0f;
    // 192000 / 512 = 375, so 385 blocks write more than a full line. The eight delays cycle as b %
    // 8.
    for (int b = 0; b < line / 512 + 10; ++b)
    {
        delay.setDelaySamples (delays[(size_t) b % std::size (delays)]);
        block.clear();
        delay.process (silence.getArrayOfReadPointers(), block.getArrayOfWritePointers(), 2, 0, 512);
        loudest = std::max (
            { loudest, peakLevel (block.getReadPointer (0), 512), peakLevel (block.getReadPointer (1), 512) });
    }
    EXPECT_EQ (loudest, 0.0f);

    delay.reset();
    delay.setDelaySamples (300);
    delay.setPingPong (false);
    juce::AudioBuffer<float> impulse (2, 512), echo (2, 512);
    impulse.clear();
    echo.clear();
    impulse.setSample (0, 10, 1.0f);
    delay.process (impulse.getArrayOfReadPointers(), echo.getArrayOfWritePointers(), 2, 0, 512);
    // Impulse at sample 10 plus a delay of 300 gives an echo of exactly 1 at sample 310 with wet
    // 1.
    EXPECT_EQ (echo.getSample (0, 310), 1.0f);
    EXPECT_EQ (peakLevel (echo.getReadPointer (0), 310), 0.0f);
    EXPECT_EQ (peakLevel (echo.getReadPointer (1), 512), 0.0f);
}

TEST (TempoDelay, ProcessAndResetAllocateNothing)
{
    if (! realtime_guard::isAvailable())
        GTEST_SKIP() << "sanitizer build: the sanitizer runtime owns malloc";

    TempoDelay delay;
    delay.prepare (rate, 2);
    juce::AudioBuffer<float> source (2, 512), out (2, 512);
    fillNoise (source, 0.5f);
    out.clear();

    // The guard starts after prepare and after the buffers are allocated, so it counts only the
    // setters, process and reset.
    realtime_guard::Scope guard;
    delay.setDelaySamples (300);
    delay.setFeedback (0.5f);
    delay.setFilterFrequency (5000.0f);
    delay.setWetLevel (0.4f);
    delay.setPingPong (true);
    delay.process (source.getArrayOfReadPointers(), out.getArrayOfWritePointers(), 2, 0, 512);
    delay.reset();
    EXPECT_EQ (guard.finish().total(), 0);
}
