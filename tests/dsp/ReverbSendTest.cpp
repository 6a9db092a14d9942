/*
 * Tests a reverb send that adds a fully wet, clamped reverb of a source into a destination buffer.
 * The tests check that it stays exactly silent at first after each prepare, rings on and decays
 * once the input stops, and keeps listening at send level zero. With one channel it must leave the
 * second alone; processing a stretch in one call or in pieces must give the same result; reset
 * must silence it; and process and reset must not allocate. Most tests build a SendRig, which
 * calls prepare before any setRoom, setSendLevel or process. process takes start offsets into
 * whole buffers plus two caller-owned scratch arrays.
 */
#include "TestHelpers.h"

#include "dsp/ReverbSend.h"

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int scratchSize = 512;

    /** A reverb send with its scratch buffers, as a voice would hold them. */
    struct SendRig
    {
        // The scratch vectors get the same count that prepare receives. The stretch test below
        // still passes a 6000-sample block through 512-sample scratch.
        explicit SendRig (double sampleRate = rate, int scratch = scratchSize)
            : scratchLeft ((size_t) scratch), scratchRight ((size_t) scratch)
        {
            send.prepare (sampleRate, scratch);
        }

        /** Adds the send of `source` into `destination` in blocks of the scratch size or less. */
        void run (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                  int blockSize = scratchSize)
        {
            // The last block is cut to what remains: 9600 samples at 512 gives 18 full blocks and
            // one of 384. start is passed as an offset, so the same base pointers are handed over
            // on every call.
            for (int start = 0; start < source.getNumSamples(); start += blockSize)
                send.process (source.getArrayOfReadPointers(), destination.getArrayOfWritePointers(),
                              source.getNumChannels(), start, std::min (blockSize, source.getNumSamples() - start),
                              scratchLeft.data(), scratchRight.data());
        }

        ReverbSend send;
        std::vector<float> scratchLeft, scratchRight;
    };

    // An AudioBuffer's samples are undefined after construction, and the send adds into its
    // destination, so the clear is needed.
    juce::AudioBuffer<float> silence (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        return buffer;
    }

    // Channel RMS values are combined as the root of their mean square: channels at 0.3 and 0.4
    // give sqrt ((0.09 + 0.16) / 2), about 0.354.
    double rmsOf (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        double sum = 0.0;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const double rms = rmsLevel (buffer.getReadPointer (ch) + start, length);
            sum += rms * rms;
        }
        return std::sqrt (sum / buffer.getNumChannels());
    }
}

TEST (ReverbSend, FirstGestureAfterPrepareLeaksNoDrySignal)
{
    // The reverb answers only after its shortest comb delay (about 25 ms), so the first
    // milliseconds of the send must be silent: a dry share gliding out would show up here.
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        // A new rig per rate, so prepare sees each sample rate from a fresh send.
        SendRig rig (sampleRate);
        rig.send.setRoom (0.8f, 0.3f);
        rig.send.setSendLevel (1.0f);

        juce::AudioBuffer<float> source (2, 1024);
        fillSine (source, 440.0, sampleRate, 0.8f);
        auto out = silence (2, 1024);
        rig.run (source, out);

        // The test wants exact zero, not a low level. 1024 samples is 23 ms at 44.1 kHz and 10.7
        // ms at 96 kHz, all of which must carry nothing.
        EXPECT_EQ (peakLevel (out.getReadPointer (0), 1024), 0.0f) << sampleRate;
        EXPECT_EQ (peakLevel (out.getReadPointer (1), 1024), 0.0f) << sampleRate;
    }
}

TEST (ReverbSend, PrepareAgainStillLeaksNothing)
{
    SendRig rig;
    rig.send.setRoom (0.5f, 0.5f);
    rig.send.setSendLevel (1.0f);

    juce::AudioBuffer<float> source (2, 4096);
    fillNoise (source, 0.5f);
    auto out = silence (2, 4096);
    rig.run (source, out);
    // ASSERT rather than EXPECT: if the first pass made no sound, the silence checked after the
    // second prepare would prove nothing.
    ASSERT_GT (rmsOf (out, 2048, 2048), 0.01);

    // A second prepare on a send with a live tail must drop that tail, since the next 1024 samples
    // have to be exactly zero.
    rig.send.prepare (rate, scratchSize);
    out.clear();
    rig.run (source, out);
    EXPECT_EQ (peakLevel (out.getReadPointer (0), 1024), 0.0f);
    EXPECT_EQ (peakLevel (out.getReadPointer (1), 1024), 0.0f);
}

TEST (ReverbSend, TailRingsAfterTheInputStopsAndFadesWithinFourSeconds)
{
    SendRig rig;
    rig.send.setRoom (0.5f, 0.5f);
    rig.send.setSendLevel (0.3f);

    // 24000 samples of noise followed by 192000 of silence, run in 512-sample blocks.
    const int burst = (int) (0.5 * rate);
    const int tail = (int) (4.0 * rate);
    juce::AudioBuffer<float> source (2, burst + tail);
    source.clear();
    juce::AudioBuffer<float> noise (2, burst);
    fillNoise (noise, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        source.copyFrom (ch, 0, noise, ch, 0, burst);

    auto out = silence (2, burst + tail);
    rig.run (source, out);

    // Each window is 4800 samples: the last 100 ms of the burst, the first 100 ms after it, and
    // the last 100 ms of the four-second tail.
    const int window = (int) (0.1 * rate);
    const double during = rmsOf (out, burst - window, window);
    const double justAfter = rmsOf (out, burst, window);
    const double atTheEnd = rmsOf (out, burst + tail - window, window);

    EXPECT_GT (during, 0.01);
    EXPECT_GT (justAfter, 0.3 * during);                          // still ringing once the input stops
    EXPECT_LT (atTheEnd, during * std::pow (10.0, -60.0 / 20.0)); // more than 60 dB down after four seconds
    EXPECT_TRUE (allFinite (out));

    // Both channels carry the tail, and they differ (the reverb is wide).
    EXPECT_GT (rmsLevel (out.getReadPointer (1) + burst, window), 0.0);
    // One sample 100 in after the burst must differ between the channels; equal values would mean
    // a mono tail.
    EXPECT_GT (std::abs (out.getSample (0, burst + 100) - out.getSample (1, burst + 100)), 0.0f);
}

TEST (ReverbSend, ABiggerRoomRingsLonger)
{
    double endLevels[2] = {};
    const float sizes[] = { 0.2f, 0.9f };

    for (int k = 0; k < 2; ++k)
    {
        SendRig rig;
        rig.send.setRoom (sizes[k], 0.5f);
        rig.send.setSendLevel (1.0f);

        juce::AudioBuffer<float> source (2, (int) rate);
        source.clear();
        juce::AudioBuffer<float> noise (2, 4800);
        fillNoise (noise, 0.5f);
        for (int ch = 0; ch < 2; ++ch)
            source.copyFrom (ch, 0, noise, ch, 0, 4800);

        auto out = silence (2, (int) rate);
        rig.run (source, out);
        endLevels[k] = rmsOf (out, (int) rate - 4800, 4800);
    }

    // Over the last 100 ms of one second, after a 100 ms burst, room 0.9 must be more than ten
    // times (20 dB) louder than room 0.2.
    EXPECT_GT (endLevels[1], 10.0 * endLevels[0]);
}

TEST (ReverbSend, SendLevelZeroAddsNothingButTheReverbStillListens)
{
    SendRig rig;
    rig.send.setRoom (0.7f, 0.5f);
    rig.send.setSendLevel (0.0f);

    juce::AudioBuffer<float> source (2, 9600);
    fillNoise (source, 0.5f);
    juce::AudioBuffer<float> out (2, 9600);
    fillSine (out, 300.0, rate, 0.25f);
    // A copy taken before processing, so exact equality shows that nothing at all was added, not
    // even a tiny value.
    const auto before = out;
    rig.run (source, out);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 9600; ++i)
            ASSERT_EQ (out.getSample (ch, i), before.getSample (ch, i)) << ch << " " << i;

    // Turned up afterwards, the send plays the tail of what it heard while silent.
    rig.send.setSendLevel (1.0f);
    // No reset or prepare comes between the runs and the input is silence, so any output comes
    // from what the send took in at level zero.
    const auto quiet = silence (2, 4800);
    auto tail = silence (2, 4800);
    rig.run (quiet, tail);
    EXPECT_GT (rmsOf (tail, 0, 4800), 0.01);
}

TEST (ReverbSend, OneChannelLeavesTheSecondAlone)
{
    SendRig rig;
    rig.send.setRoom (0.5f, 0.5f);
    rig.send.setSendLevel (1.0f);

    juce::AudioBuffer<float> source (1, 9600);
    fillNoise (source, 0.5f);
    juce::AudioBuffer<float> out (2, 9600);
    out.clear();

    // This loop is written out instead of using run so that only one channel is passed and the
    // right scratch is nullptr. With one channel, process must not need the second scratch.
    for (int start = 0; start < 9600; start += scratchSize)
        rig.send.process (source.getArrayOfReadPointers(), out.getArrayOfWritePointers(), 1, start,
                          std::min (scratchSize, 9600 - start), rig.scratchLeft.data(), nullptr);

    EXPECT_GT (rmsLevel (out.getReadPointer (0) + 4800, 4800), 0.01);
    // Channel 1 stays exactly zero over the whole run, so no copy of the tail is written there.
    EXPECT_EQ (peakLevel (out.getReadPointer (1), 9600), 0.0f);
}

TEST (ReverbSend, AStretchLongerThanTheScratchGoesInPieces)
{
    juce::AudioBuffer<float> source (2, 6000);
    fillNoise (source, 0.5f);

    SendRig whole;
    SendRig pieces;
    for (auto* rig : { &whole, &pieces })
    {
        rig->send.setRoom (0.6f, 0.4f);
        rig->send.setSendLevel (0.5f);
    }

    auto a = silence (2, 6000);
    auto b = silence (2, 6000);
    // The pieces of 100 never line up with the scratch size, so matching outputs show block
    // boundaries leave no trace.
    whole.run (source, a, 6000); // one call, more than ten times the scratch
    pieces.run (source, b, 100);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 6000; ++i)
            ASSERT_FLOAT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << " " << i;
    // Guards against both outputs matching only because both are silent.
    EXPECT_GT (rmsOf (a, 3000, 3000), 0.01);
}

TEST (ReverbSend, ResetSilencesTheTail)
{
    SendRig rig;
    rig.send.setRoom (0.9f, 0.2f);
    rig.send.setSendLevel (1.0f);

    juce::AudioBuffer<float> source (2, 9600);
    fillNoise (source, 0.5f);
    auto out = silence (2, 9600);
    rig.run (source, out);
    ASSERT_GT (rmsOf (out, 4800, 4800), 0.01);

    // Reset comes after a run that left a tail of more than 0.01 RMS; after it, silence in must
    // give exact zeros.
    rig.send.reset();
    const auto quiet = silence (2, 9600);
    auto tail = silence (2, 9600);
    rig.run (quiet, tail);
    EXPECT_EQ (peakLevel (tail.getReadPointer (0), 9600), 0.0f);
    EXPECT_EQ (peakLevel (tail.getReadPointer (1), 9600), 0.0f);
}

TEST (ReverbSend, StaysFullyWetWhateverTheRoom)
{
    ReverbSend send;
    // Both arguments are out of range. The room size is clamped to 1 and the damping to 0, and the
    // wet, dry, width and freeze values stay fixed whatever setRoom receives.
    send.setRoom (1.5f, -0.2f);
    const auto& p = send.getParameters();
    EXPECT_EQ (p.roomSize, 1.0f);
    EXPECT_EQ (p.damping, 0.0f);
    EXPECT_EQ (p.wetLevel, 1.0f);
    EXPECT_EQ (p.dryLevel, 0.0f);
    EXPECT_EQ (p.width, 1.0f);
    EXPECT_EQ (p.freezeMode, 0.0f);

    send.setSendLevel (3.0f);
    EXPECT_EQ (send.getSendLevel(), 1.0f);
}

TEST (ReverbSend, ProcessAndResetAllocateNothing)
{
    if (! realtime_guard::isAvailable())
        GTEST_SKIP() << "sanitizer build: the sanitizer runtime owns malloc";

    SendRig rig;
    juce::AudioBuffer<float> source (2, 2048);
    fillNoise (source, 0.5f);
    auto out = silence (2, 2048);

    // Everything from the Scope's creation to finish() must allocate nothing, including one
    // process call four times the scratch size.
    realtime_guard::Scope guard;
    rig.send.setRoom (0.7f, 0.3f);
    rig.send.setSendLevel (0.5f);
    rig.run (source, out, 2048);
    rig.send.reset();
    EXPECT_EQ (guard.finish().total(), 0);
}
