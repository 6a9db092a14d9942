#include "TestHelpers.h"
#include "gesture/GestureRecord.h"

using namespace testing_support;

namespace
{
    /** Runs blocks of silence with MIDI clock ticks every `tickInterval` samples of the
        running sample count (the first at absolute sample `firstTick`); returns the
        absolute sample count afterwards. */
    std::int64_t runWithClock (PreparedProcessor& p, std::int64_t startSample, int numBlocks, int tickInterval,
                               std::int64_t firstTick)
    {
        juce::AudioBuffer<float> buffer (2, p.blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;
            const auto blockStart = startSample + (std::int64_t) b * p.blockSize;
            for (int i = 0; i < p.blockSize; ++i)
            {
                const auto t = blockStart + i;
                if (tickInterval > 0 && t >= firstTick && (t - firstTick) % tickInterval == 0)
                    midi.addEvent (juce::MidiMessage::midiClock(), i);
            }
            buffer.clear();
            p.process (buffer, midi);
        }
        return startSample + (std::int64_t) numBlocks * p.blockSize;
    }

    void runBlock (PreparedProcessor& p, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, p.blockSize);
        buffer.clear();
        p.process (buffer, midi);
    }
}

TEST (TempoSource, HostTempoWinsAndItsPositionIsTheBlockStart)
{
    PreparedProcessor p (48000.0, 512);
    TestPlayHead playHead;
    playHead.bpm = 97.0;
    playHead.ppq = 13.5;
    playHead.playing = true;
    playHead.timeSignature = juce::AudioPlayHead::TimeSignature { 7, 8 };
    p->setPlayHead (&playHead);

    // A locked MIDI clock does not override the host.
    runWithClock (p, 0, 10, 1000, 0);
    EXPECT_EQ (p->tempoSource.load(), (int) tempoFromHost);
    EXPECT_DOUBLE_EQ (p->currentBpm.load(), 97.0);
    EXPECT_TRUE (p->getMidiClock().locked);
    const auto& transport = p->getTransport();
    EXPECT_DOUBLE_EQ (transport.ppqPosition, 13.5);
    EXPECT_TRUE (transport.isPlaying);
    EXPECT_DOUBLE_EQ (transport.beatsPerBar(), 3.5);

    // Without a position or a time signature the transport keeps its own.
    playHead.ppq.reset();
    playHead.timeSignature.reset();
    playHead.bpm = 140.0;
    playHead.playing = false;
    runBlock (p);
    EXPECT_DOUBLE_EQ (transport.ppqPosition, 13.5);
    EXPECT_DOUBLE_EQ (transport.beatsPerBar(), 3.5);
    EXPECT_FALSE (transport.isPlaying);
    EXPECT_DOUBLE_EQ (p->currentBpm.load(), 140.0);

    // A tempo of 0 keeps the last tempo, but the host is still the source.
    playHead.bpm = 0.0;
    runBlock (p);
    EXPECT_EQ (p->tempoSource.load(), (int) tempoFromHost);
    EXPECT_DOUBLE_EQ (p->currentBpm.load(), 140.0);
    p->setPlayHead (nullptr);
}

TEST (TempoSource, FallsBackWhenTheHostGivesNoTempo)
{
    PreparedProcessor p (48000.0, 512);
    p.set (global_parameters::clockBpm, 133.0f);
    TestPlayHead playHead;
    p->setPlayHead (&playHead);

    struct Case
    {
        bool hasPosition;
        std::optional<double> bpm;
        int source;
    };
    const Case cases[] = {
        { true, 100.0, tempoFromHost },
        { true, std::nullopt, tempoFromInternalClock }, // a position without a tempo
        { false, 100.0, tempoFromInternalClock },       // no position at all
    };
    for (const auto& c : cases)
    {
        playHead.hasPosition = c.hasPosition;
        playHead.bpm = c.bpm;
        runBlock (p);
        EXPECT_EQ (p->tempoSource.load(), c.source);
        EXPECT_DOUBLE_EQ (p->currentBpm.load(), c.source == tempoFromHost ? 100.0 : 133.0);
    }

    p->setPlayHead (nullptr);
    runBlock (p);
    EXPECT_EQ (p->tempoSource.load(), (int) tempoFromInternalClock);
    EXPECT_TRUE (p->getTransport().isPlaying); // the internal clock always runs
}

TEST (TempoSource, MidiClockLocksAndTimesOut)
{
    PreparedProcessor p (48000.0, 512);
    p.set (global_parameters::clockBpm, 90.0f);

    // 125 BPM at 48 kHz: a tick every 960 samples. The first tick is at sample 0, the
    // second (which locks) at sample 960, in block 1.
    auto now = runWithClock (p, 0, 1, 960, 0);
    EXPECT_EQ (p->tempoSource.load(), (int) tempoFromInternalClock);
    EXPECT_DOUBLE_EQ (p->currentBpm.load(), 90.0);

    now = runWithClock (p, now, 1, 960, 0);
    EXPECT_EQ (p->tempoSource.load(), (int) tempoFromMidiClock);
    EXPECT_NEAR (p->currentBpm.load(), 125.0, 1e-9);

    now = runWithClock (p, now, 40, 960, 0);
    EXPECT_EQ (p->tempoSource.load(), (int) tempoFromMidiClock);
    EXPECT_NEAR (p->currentBpm.load(), 125.0, 1e-9);

    // The lock survives the effect being switched off: the clock pass always runs.
    p.set (global_parameters::enabled, 0.0f);
    now = runWithClock (p, now, 4, 960, 0);
    EXPECT_EQ (p->tempoSource.load(), (int) tempoFromMidiClock);
    p.set (global_parameters::enabled, 1.0f);

    // The clock stops: still locked for one second, then back to the internal clock.
    now = runWithClock (p, now, 90, 0, 0); // 46080 samples without a tick
    EXPECT_EQ (p->tempoSource.load(), (int) tempoFromMidiClock);
    now = runWithClock (p, now, 5, 0, 0);
    EXPECT_EQ (p->tempoSource.load(), (int) tempoFromInternalClock);
    EXPECT_DOUBLE_EQ (p->currentBpm.load(), 90.0);
}

//==============================================================================
// The engine measures grid distances from the first sample of the block, so the transport
// must stand at the block's start whatever the source.

TEST (TempoSource, InternalClockStandsAtTheBlockStart)
{
    PreparedProcessor p (48000.0, 480);
    p.set (global_parameters::clockBpm, 120.0f);
    const auto& transport = p->getTransport();
    const double start = transport.ppqPosition;
    ASSERT_EQ (start, 0.0);

    runBlock (p);
    EXPECT_DOUBLE_EQ (transport.ppqPosition, start); // the first block starts where the clock stood
    for (int b = 1; b < 50; ++b)
    {
        runBlock (p);
        ASSERT_NEAR (transport.ppqPosition, start + b * 0.02, 1e-9) << "block " << b;
    }

    // A tempo change applies from the block that sees it; earlier blocks keep their own tempo.
    p.set (global_parameters::clockBpm, 60.0f);
    runBlock (p);
    EXPECT_NEAR (transport.ppqPosition, start + 1.0, 1e-9);
    runBlock (p);
    EXPECT_NEAR (transport.ppqPosition, start + 1.01, 1e-9);
    EXPECT_EQ (transport.samplesToNextGrid (0.25), 11520); // 0.24 beats to beat 1.25 at 60 BPM
}

TEST (TempoSource, MidiClockPositionIsTheBlockStart)
{
    constexpr int block = 500;
    PreparedProcessor p (48000.0, block);
    const auto& transport = p->getTransport();

    // Start at absolute sample 1200 (block 2, offset 200), ticks every 1000 samples from then on:
    // 120 BPM, and the first tick after the start is beat 0.
    std::int64_t now = 0;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < 40; ++b)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < block; ++i)
        {
            const auto t = now + i;
            if (t == 1200)
                midi.addEvent (juce::MidiMessage::midiStart(), i);
            if (t >= 1200 && (t - 1200) % 1000 == 0)
                midi.addEvent (juce::MidiMessage::midiClock(), i);
        }
        buffer.clear();
        p.process (buffer, midi);

        if (p->getMidiClock().locked)
        {
            ASSERT_EQ (p->tempoSource.load(), (int) tempoFromMidiClock);
            ASSERT_NEAR (transport.ppqPosition, (double) (now - 1200) / 24000.0, 1e-9) << "block " << b;
            ASSERT_TRUE (transport.isPlaying);
        }
        now += block;
    }
    EXPECT_EQ (p->tempoSource.load(), (int) tempoFromMidiClock);
}

TEST (TempoSource, AStartInsideABlockPutsBeatZeroAtItsFirstTick)
{
    constexpr int block = 512;
    PreparedProcessor p (48000.0, block);
    auto now = runWithClock (p, 0, 20, 1000, 0); // locked at 120 BPM
    ASSERT_EQ (p->tempoSource.load(), (int) tempoFromMidiClock);

    // Stop, then a start at offset 100 of the next block: the master plays from its first tick
    // after the start, at offset 300 of the same block or of a later one. A grid of any size
    // lines up with that tick; until it comes the transport stands at beat 0.
    for (const bool tickInTheStartsBlock : { true, false })
    {
        SCOPED_TRACE (tickInTheStartsBlock ? "tick in the start's block" : "tick in the next block");
        juce::MidiBuffer stop;
        stop.addEvent (juce::MidiMessage::midiStop(), 0);
        runBlock (p, stop);
        EXPECT_FALSE (p->getTransport().isPlaying);

        juce::MidiBuffer start, tick;
        start.addEvent (juce::MidiMessage::midiStart(), 100);
        (tickInTheStartsBlock ? start : tick).addEvent (juce::MidiMessage::midiClock(), 300);
        runBlock (p, start);
        const auto& transport = p->getTransport();
        if (! tickInTheStartsBlock)
        {
            EXPECT_FALSE (transport.isPlaying);
            EXPECT_DOUBLE_EQ (transport.ppqPosition, 0.0);
            runBlock (p, tick);
        }
        EXPECT_TRUE (transport.isPlaying);
        EXPECT_NEAR (transport.ppqPosition, -300.0 / 24000.0, 1e-12);
        EXPECT_EQ (transport.samplesToNextGrid (1.0), 300);
        EXPECT_EQ (transport.samplesToNextGrid (4.0), 300);
    }
    juce::ignoreUnused (now);
}

TEST (TempoSource, AMasterStoppedWithItsClockTickingStandsStill)
{
    // The master starts at sample 0, ticks every 1000 samples (120 BPM) all the time, stops
    // just after beat 8 and continues 144 ticks later, from beat 8.
    constexpr int block = 500;
    constexpr std::int64_t stopAt = 192300, continueAt = stopAt + 144000, firstTickAfter = continueAt + 700;
    PreparedProcessor p (48000.0, block);
    const auto& transport = p->getTransport();

    juce::AudioBuffer<float> buffer (2, block);
    for (std::int64_t now = 0; now < continueAt + 48000; now += block)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < block; ++i)
        {
            const auto t = now + i;
            if (t == 0)
                midi.addEvent (juce::MidiMessage::midiStart(), i);
            if (t == stopAt)
                midi.addEvent (juce::MidiMessage::midiStop(), i);
            if (t == continueAt)
                midi.addEvent (juce::MidiMessage::midiContinue(), i);
            if (t % 1000 == 0)
                midi.addEvent (juce::MidiMessage::midiClock(), i);
        }
        buffer.clear();
        p.process (buffer, midi);

        ASSERT_EQ (p->tempoSource.load(), now >= 1000 ? (int) tempoFromMidiClock : (int) tempoFromInternalClock);
        if (now > stopAt && now + block <= continueAt)
        {
            ASSERT_FALSE (transport.isPlaying) << "sample " << now;
            ASSERT_DOUBLE_EQ (transport.ppqPosition, 8.0) << "sample " << now;
        }
        else if (now >= firstTickAfter)
        {
            ASSERT_TRUE (transport.isPlaying) << "sample " << now;
            ASSERT_NEAR (transport.ppqPosition, 8.0 + 1.0 / 24.0 + (double) (now - firstTickAfter) / 24000.0, 1e-9)
                << "sample " << now;
        }
    }
}

//==============================================================================
namespace
{
    /** What a MIDI clock master sends besides its ticks, at an absolute sample time. */
    struct MasterMessage
    {
        std::int64_t time;
        juce::MidiMessage message;
    };

    /** A master that starts at sample 0 and ticks at 120 BPM (every 1000 samples at 48 kHz) all
        the time, also while stopped, up to its last message; its next tick comes at `firstTickAfter`
        and the following ones keep their spacing from it. Auto starts the selected 1-bar gesture,
        which passes its input through its chain: on a steady input each start shows as the first
        sample of its crossfade. Returns the samples where the output leaves the input, and checks
        that the transport never moves back while it plays from the block of the last message on. */
    std::vector<std::int64_t> autoStartsUnderClock (int block, const std::vector<MasterMessage>& messages,
                                                    std::int64_t firstTickAfter, std::int64_t end)
    {
        PreparedProcessor p (48000.0, block);
        p.set (global_parameters::limiter, 0.0f);
        p.set (global_parameters::quantize, 0.0f);
        p.set (global_parameters::triggerMode, 1.0f);   // Auto
        p.set (global_parameters::gestureLength, 4.0f); // 1 Bar
        for (auto& slot : p->gestureBank.slots)
        {
            slot.set (gesture_value::stutterOn, 0.0f);
            slot.set (gesture_value::stutterSmoothing, 1.0f);
        }

        const auto lastMessage = messages.back().time;
        auto isTick = [lastMessage, firstTickAfter] (std::int64_t t)
        { return t < lastMessage ? t % 1000 == 0 : t >= firstTickAfter && (t - firstTickAfter) % 1000 == 0; };

        std::vector<std::int64_t> starts;
        bool departed = false;
        double lastPlayed = -1.0e9;
        const auto& transport = p->getTransport();
        juce::AudioBuffer<float> buffer (2, block);

        for (std::int64_t now = 0; now < end; now += block)
        {
            juce::MidiBuffer midi;
            for (const auto& m : messages) // before a tick at the same sample
                if (m.time >= now && m.time < now + block)
                    midi.addEvent (m.message, (int) (m.time - now));
            for (int i = 0; i < block; ++i)
                if (isTick (now + i))
                    midi.addEvent (juce::MidiMessage::midiClock(), i);

            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, block);
            p.process (buffer, midi);

            for (int i = 0; i < block; ++i)
            {
                const bool departs = std::abs (buffer.getSample (0, i) - 0.5f) > 1.0e-5f;
                if (departs && ! departed)
                    starts.push_back (now + i);
                departed = departs;
            }

            if (now + block > lastMessage && transport.isPlaying)
            {
                EXPECT_GE (transport.ppqPosition, lastPlayed) << "block at " << now;
                lastPlayed = transport.ppqPosition;
            }
        }
        return starts;
    }

    std::vector<std::int64_t> within (const std::vector<std::int64_t>& times, std::int64_t from, std::int64_t to)
    {
        std::vector<std::int64_t> result;
        for (auto t : times)
            if (t >= from && t < to)
                result.push_back (t);
        return result;
    }
}

TEST (TempoSource, AutoStartsOncePerBarAfterStartContinueAndSongPosition)
{
    // A master plays from the first tick after a Start, Continue or Song Position: that tick
    // is the bar line, however long after the message it comes, and the only start there.
    using M = juce::MidiMessage;
    struct Case
    {
        const char* name;
        int block;
        std::vector<MasterMessage> messages;
        std::int64_t firstTickAfter; // the first tick after the last message
        std::int64_t expectedStart;
    };

    const Case cases[] = {
        { "stop, start, first tick 1000 later",
          512,
          { { 0, M::midiStart() }, { 80300, M::midiStop() }, { 100001, M::midiStart() } },
          101001,
          101001 },
        { "stop, start, first tick 500 later",
          1024,
          { { 0, M::midiStart() }, { 80300, M::midiStop() }, { 100001, M::midiStart() } },
          100501,
          100501 },
        { "stop, song position, continue",
          480,
          { { 0, M::midiStart() },
            { 250300, M::midiStop() },
            { 271000, M::songPositionPointer (32) }, // beat 8
            { 271601, M::midiContinue() } },
          272000,
          272000 },
        { "stop, start",
          512,
          { { 0, M::midiStart() }, { 150300, M::midiStop() }, { 173010, M::midiStart() } },
          174000,
          174000 },
        { "song position while running",
          512,
          { { 0, M::midiStart() }, { 65024, M::songPositionPointer (16) } }, // beat 4
          66000,
          66000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto lastMessage = c.messages.back().time;
        const auto starts =
            autoStartsUnderClock (c.block, c.messages, c.firstTickAfter, c.expectedStart + 96000 + 5000);

        // One start at the first tick, the next a bar later.
        EXPECT_EQ (within (starts, lastMessage - 1000, c.expectedStart + 96000 + 5000),
                   (std::vector<std::int64_t> { c.expectedStart, c.expectedStart + 96000 }));
    }
}
