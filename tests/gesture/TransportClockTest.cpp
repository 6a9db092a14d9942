#include "TestHelpers.h"

#include "midi/MidiClockFollower.h"
#include "gesture/TransportClock.h"

namespace
{
    TransportClock clockAt (double bpm, double sampleRate, double ppq = 0.0, bool playing = true)
    {
        TransportClock clock;
        clock.setSampleRate (sampleRate);
        clock.setFromHost (bpm, ppq, playing, 4, 4);
        return clock;
    }

    /** Feeds ticks `interval` samples apart, the first one `interval` samples from now. */
    void feedTicks (MidiClockFollower& follower, int count, int interval)
    {
        for (int i = 0; i < count; ++i)
        {
            follower.advance (interval);
            follower.handleClock();
        }
    }
}

TEST (TransportClock, NoteValuesInSamples)
{
    const auto clock = clockAt (120.0, 48000.0);
    EXPECT_DOUBLE_EQ (clock.samplesPerBeat(), 24000.0);

    struct Case
    {
        int denominator;
        int type;
        int samples;
    };
    const Case cases[] = {
        { 4, 0, 24000 }, { 4, 1, 36000 }, { 4, 2, 16000 }, { 16, 0, 6000 }, { 64, 2, 1000 }, { 1, 0, 96000 },
        { 2, 1, 72000 }, { 8, 0, 12000 }, { 32, 0, 3000 }, { 8, 7, 12000 }, // an unknown type is straight
    };
    for (const auto& c : cases)
        EXPECT_EQ (clock.samplesPerDivision (c.denominator, c.type), c.samples)
            << "1/" << c.denominator << " type " << c.type;

    // Rounded to the nearest sample: a sixteenth triplet at 44.1 kHz and 133 BPM is 3315.789... samples.
    const auto odd = clockAt (133.0, 44100.0);
    EXPECT_EQ (odd.samplesPerDivision (16, 2), 3316);
    EXPECT_EQ (odd.samplesPerDivision (8, 1), 14921); // 14921.05
}

TEST (TransportClock, BeatsPerBarFollowTheTimeSignature)
{
    struct Case
    {
        int numerator;
        int denominator;
        double beats;
    };
    for (auto c :
         { Case { 4, 4, 4.0 }, Case { 6, 8, 3.0 }, Case { 7, 8, 3.5 }, Case { 3, 4, 3.0 }, Case { 5, 2, 10.0 } })
    {
        TransportClock clock;
        clock.setFromHost (120.0, 0.0, true, c.numerator, c.denominator);
        EXPECT_DOUBLE_EQ (clock.beatsPerBar(), c.beats);
    }
}

TEST (TransportClock, DistanceToTheNextGridLine)
{
    struct Case
    {
        double ppq;
        double grid;
        bool playing;
        int samples;
    };
    const Case cases[] = {
        { 3.0, 1.0, true, 0 },          // on a line: now
        { 3.0000000001, 1.0, true, 0 }, // a hair past a line still counts as on it
        { 3.25, 1.0, true, 18000 },     { 3.25, 0.25, true, 0 },
        { 3.3, 0.25, true, 4800 },      { 3.25, 4.0, true, 18000 }, // to the bar line at beat 4
        { 5.0, 4.0, true, 72000 },      { 3.25, 1.0, false, 0 },    // stopped: never deferred
        { 3.25, 0.0, true, 0 },                                     // no grid
        { -0.5, 1.0, true, 12000 },                                 // before beat 0 the next line is beat 0
    };
    for (const auto& c : cases)
    {
        const auto clock = clockAt (120.0, 48000.0, c.ppq, c.playing);
        EXPECT_EQ (clock.samplesToNextGrid (c.grid), c.samples) << "ppq " << c.ppq << " grid " << c.grid;
    }
}

TEST (TransportClock, ZeroValuesKeepThePreviousOnes)
{
    TransportClock clock;
    clock.setSampleRate (48000.0);
    clock.setSampleRate (0.0);
    EXPECT_DOUBLE_EQ (clock.sampleRate, 48000.0);

    clock.setTempo (90.0);
    clock.setTempo (0.0);
    clock.setTempo (-5.0);
    EXPECT_DOUBLE_EQ (clock.bpm, 90.0);

    clock.setFromHost (100.0, 2.0, true, 7, 8);
    clock.setFromHost (0.0, 3.5, false, 0, 0);
    EXPECT_DOUBLE_EQ (clock.bpm, 100.0);
    EXPECT_DOUBLE_EQ (clock.ppqPosition, 3.5);
    EXPECT_FALSE (clock.isPlaying);
    EXPECT_EQ (clock.timeSigNumerator, 7);
    EXPECT_EQ (clock.timeSigDenominator, 8);

    // The internal clock always plays; 0 samples mark it playing without moving it.
    clock.advanceInternal (0);
    EXPECT_TRUE (clock.isPlaying);
    EXPECT_DOUBLE_EQ (clock.ppqPosition, 3.5);
    clock.setTempo (120.0);
    clock.advanceInternal (12000);
    EXPECT_DOUBLE_EQ (clock.ppqPosition, 3.5 + 12000.0 / 24000.0);
}

TEST (TransportClock, AbsurdHostTemposGiveBoundedSampleCounts)
{
    const auto slow = clockAt (1.0e-9, 48000.0, 0.5);
    EXPECT_EQ (slow.samplesPerDivision (1, 0), std::numeric_limits<int>::max());
    EXPECT_EQ (slow.samplesToNextGrid (4.0), std::numeric_limits<int>::max());
}

//==============================================================================
TEST (MidiClockFollower, LocksAfterTheSecondTickAndInterpolates)
{
    MidiClockFollower follower;
    follower.prepare (48000.0);

    feedTicks (follower, 1, 1000);
    EXPECT_FALSE (follower.locked);
    feedTicks (follower, 1, 1000);
    EXPECT_TRUE (follower.locked);
    EXPECT_TRUE (follower.running);
    EXPECT_DOUBLE_EQ (follower.bpm, 120.0);
    EXPECT_DOUBLE_EQ (follower.getPosition(), 2.0 / 24.0);

    follower.advance (500); // half way to the next tick
    EXPECT_DOUBLE_EQ (follower.getPosition(), 2.5 / 24.0);
    EXPECT_DOUBLE_EQ (follower.getPositionBefore (500), 2.0 / 24.0);
    follower.handleClock();
    EXPECT_DOUBLE_EQ (follower.getPosition(), 3.0 / 24.0);

    // The tempo is the mean of the last 24 accepted intervals.
    feedTicks (follower, 24, 800);
    EXPECT_NEAR (follower.bpm, 150.0, 1e-9);
}

TEST (MidiClockFollower, LosesTheClockAfterMoreThanOneSecondWithoutTicks)
{
    MidiClockFollower follower;
    follower.prepare (48000.0);
    feedTicks (follower, 4, 1000);
    ASSERT_TRUE (follower.locked);

    // Exactly one second keeps the lock (that interval is rejected as too long) ...
    follower.advance (48000);
    EXPECT_TRUE (follower.locked);
    follower.handleClock();
    EXPECT_TRUE (follower.locked);
    EXPECT_DOUBLE_EQ (follower.bpm, 120.0);

    // ... one sample more loses it, and the next tick only restarts the measurement.
    follower.advance (48001);
    EXPECT_FALSE (follower.locked);
    EXPECT_FALSE (follower.running);
    EXPECT_DOUBLE_EQ (follower.bpm, 120.0);
    feedTicks (follower, 1, 1000);
    EXPECT_FALSE (follower.locked);
    feedTicks (follower, 1, 1000);
    EXPECT_TRUE (follower.locked);
}

TEST (MidiClockFollower, SlowTicksCountForThePositionButNotTheTempo)
{
    MidiClockFollower follower;
    follower.prepare (48000.0);
    feedTicks (follower, 3, 1000);
    const auto ticks = follower.tickCount;

    feedTicks (follower, 1, 9600); // 200 ms: below 20 BPM
    EXPECT_DOUBLE_EQ (follower.bpm, 120.0);
    EXPECT_TRUE (follower.locked);
    EXPECT_EQ (follower.tickCount, ticks + 1);
}

TEST (MidiClockFollower, TheFirstTickAfterStartPlaysBeatZero)
{
    MidiClockFollower follower;
    follower.prepare (48000.0);
    feedTicks (follower, 30, 1000);

    follower.handleStart();
    EXPECT_DOUBLE_EQ (follower.getPosition(), 0.0);
    follower.advance (10);
    follower.handleClock();
    EXPECT_EQ (follower.tickCount, 0);
    EXPECT_DOUBLE_EQ (follower.getPosition(), 0.0);
    feedTicks (follower, 1, 1000);
    EXPECT_EQ (follower.tickCount, 1);
    EXPECT_DOUBLE_EQ (follower.getPosition(), 1.0 / 24.0);
    EXPECT_TRUE (follower.locked); // start keeps the lock and the interval ring
}

TEST (MidiClockFollower, SongPositionAndContinue)
{
    MidiClockFollower follower;
    follower.prepare (48000.0);
    feedTicks (follower, 5, 1000);

    follower.handleStop();
    EXPECT_FALSE (follower.running);
    EXPECT_TRUE (follower.locked); // stop keeps the lock

    follower.handleSongPosition (16);
    EXPECT_DOUBLE_EQ (follower.positionBeats, 4.0);
    EXPECT_EQ (follower.tickCount, 96);
    follower.handleContinue();
    EXPECT_TRUE (follower.running);

    // The next tick measures no interval (a long pause before it changes no tempo) and
    // plays at the song position.
    follower.advance (5000);
    follower.handleClock();
    EXPECT_DOUBLE_EQ (follower.bpm, 120.0);
    EXPECT_EQ (follower.tickCount, 96);
    EXPECT_DOUBLE_EQ (follower.getPosition(), 4.0);
    feedTicks (follower, 1, 1000);
    EXPECT_DOUBLE_EQ (follower.getPosition(), 4.0 + 1.0 / 24.0);

    follower.handleSongPosition (-1); // ignored
    EXPECT_EQ (follower.tickCount, 97);
}

TEST (MidiClockFollower, StopAndContinueLoseNoTick)
{
    // Start, 30 ticks (the first plays beat 0, so the last is tick 29), then Stop and
    // Continue without a song position: the next tick moves on to tick 30, and so on
    // for every further Stop and Continue.
    MidiClockFollower follower;
    follower.prepare (48000.0);
    follower.handleStart();
    feedTicks (follower, 30, 1000);
    ASSERT_EQ (follower.tickCount, 29);

    for (int pause = 1; pause <= 3; ++pause)
    {
        follower.advance (300);
        follower.handleStop();
        EXPECT_FALSE (follower.running);
        follower.advance (2000);
        follower.handleContinue();
        EXPECT_TRUE (follower.running);
        feedTicks (follower, 1, 700);
        EXPECT_EQ (follower.tickCount, 29 + pause);
        EXPECT_DOUBLE_EQ (follower.positionBeats, (29.0 + pause) / 24.0);
        EXPECT_DOUBLE_EQ (follower.getPosition(), (29.0 + pause) / 24.0);
    }

    // A song position before the Continue still places the next tick on it.
    follower.handleStop();
    follower.handleSongPosition (8);
    follower.handleContinue();
    feedTicks (follower, 1, 1000);
    EXPECT_EQ (follower.tickCount, 48);
    EXPECT_DOUBLE_EQ (follower.getPosition(), 2.0);
}

TEST (MidiClockFollower, TicksWhileStoppedMeasureTheTempoOnly)
{
    // A master that keeps its clock running while stopped: Start, Stop on beat 8, ticks
    // during the pause (at another tempo), then Continue, Start or a song position.
    enum Resume
    {
        continueAfterPause,
        startAfterPause,
        songPositionThenContinue
    };

    struct Case
    {
        int ticksWhileStopped;
        Resume resume;
        double firstTickAfterResume; // position of the first tick after the resume, in beats
    };

    const Case cases[] = {
        { 36, continueAfterPause, 8.0 + 1.0 / 24.0 },
        { 144, continueAfterPause, 8.0 + 1.0 / 24.0 },
        { 36, startAfterPause, 0.0 },
        { 144, songPositionThenContinue, 4.0 },
        { 2000, continueAfterPause, 8.0 + 1.0 / 24.0 }, // far longer than the ring of intervals
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.ticksWhileStopped << " ticks, resume " << (int) c.resume);
        MidiClockFollower follower;
        follower.prepare (48000.0);
        follower.handleStart();
        feedTicks (follower, 8 * 24 + 1, 1000); // ticks 0 .. 192: the last one plays beat 8
        ASSERT_DOUBLE_EQ (follower.getPosition(), 8.0);

        follower.advance (300);
        follower.handleStop();

        for (int i = 0; i < c.ticksWhileStopped; ++i)
        {
            follower.advance (400); // half way to the next tick: no interpolation while stopped
            ASSERT_DOUBLE_EQ (follower.getPosition(), 8.0) << "tick " << i;
            ASSERT_DOUBLE_EQ (follower.getPositionBefore (400), 8.0) << "tick " << i;
            follower.advance (400);
            follower.handleClock();
            ASSERT_FALSE (follower.running) << "tick " << i;
            ASSERT_DOUBLE_EQ (follower.positionBeats, 8.0) << "tick " << i;
        }

        // The ticks kept measuring the tempo (800 samples a tick is 150 BPM) and the lock.
        EXPECT_TRUE (follower.locked);
        EXPECT_NEAR (follower.bpm, 150.0, 1e-9);

        follower.advance (200);
        if (c.resume == startAfterPause)
        {
            follower.handleStart();
        }
        else
        {
            if (c.resume == songPositionThenContinue)
                follower.handleSongPosition (16);
            follower.handleContinue();
        }

        EXPECT_TRUE (follower.running);
        feedTicks (follower, 1, 800);
        EXPECT_TRUE (follower.running);
        EXPECT_DOUBLE_EQ (follower.getPosition(), c.firstTickAfterResume);
        feedTicks (follower, 1, 800);
        EXPECT_DOUBLE_EQ (follower.getPosition(), c.firstTickAfterResume + 1.0 / 24.0);
    }
}

TEST (MidiClockFollower, AStoppedClockLostAndFoundAgainStaysStopped)
{
    MidiClockFollower follower;
    follower.prepare (48000.0);
    follower.handleStart();
    feedTicks (follower, 10, 1000);
    follower.handleStop();

    follower.advance (48001); // the clock is lost ...
    ASSERT_FALSE (follower.locked);
    feedTicks (follower, 5, 1000); // ... and comes back while the master is still stopped
    EXPECT_TRUE (follower.locked);
    EXPECT_FALSE (follower.running);
    EXPECT_DOUBLE_EQ (follower.getPosition(), 9.0 / 24.0);

    // A master that never sends Start or Stop runs on its ticks, also after a loss.
    MidiClockFollower ticksOnly;
    ticksOnly.prepare (48000.0);
    feedTicks (ticksOnly, 2, 1000);
    EXPECT_TRUE (ticksOnly.running);
    ticksOnly.advance (48001);
    EXPECT_FALSE (ticksOnly.running);
    feedTicks (ticksOnly, 2, 1000);
    EXPECT_TRUE (ticksOnly.running);
    EXPECT_DOUBLE_EQ (ticksOnly.getPosition(), 4.0 / 24.0);
}
