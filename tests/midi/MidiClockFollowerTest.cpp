#include "TestHelpers.h"

#include "midi/MidiClockFollower.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int tickInterval = 1000; // 120 BPM at 48 kHz
    constexpr double tickBeats = 1.0 / 24.0;

    enum class Message
    {
        start,
        continueAfterStop,
        songPositionAndContinue,
        songPositionWhileRunning,
        startWhileRunning
    };

    struct LateTick
    {
        const char* name;
        Message message;
        int firstTickAfter;    // samples from the message to the first tick after it
        double firstTickPlays; // position of that tick, in beats
    };
}

TEST (MidiClockFollower, APositionMessageWaitsForItsFirstTickWithoutStepsBack)
{
    // Ticks 0 .. 40 since a start (the last plays 40 / 24 beats); 300 samples after it the
    // message, possibly after a stop; then the first tick comes late (more than a tick
    // interval after the message) or early, and three more follow at the tempo.
    constexpr double lastTick = 40.0 * tickBeats;
    const LateTick cases[] = {
        { "start, tick 1500 later", Message::start, 1500, 0.0 },
        { "start, tick 500 later", Message::start, 500, 0.0 },
        { "continue, tick 1500 later", Message::continueAfterStop, 1500, lastTick + tickBeats },
        { "continue, tick 500 later", Message::continueAfterStop, 500, lastTick + tickBeats },
        { "song position and continue, tick 1500 later", Message::songPositionAndContinue, 1500, 4.0 },
        { "song position while running, tick 700 later", Message::songPositionWhileRunning, 700, 4.0 },
        { "start while running, tick 1000 later", Message::startWhileRunning, 1000, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiClockFollower follower;
        follower.prepare (rate);
        follower.handleStart();
        for (int i = 0; i <= 40; ++i)
        {
            follower.advance (i == 0 ? 0 : tickInterval);
            follower.handleClock();
        }
        ASSERT_DOUBLE_EQ (follower.getPosition(), lastTick);
        ASSERT_TRUE (follower.locked);
        follower.advance (300);

        switch (c.message)
        {
            case Message::start:
                follower.handleStop();
                follower.advance (5000);
                follower.handleStart();
                break;
            case Message::continueAfterStop:
                follower.handleStop();
                follower.advance (5000);
                follower.handleContinue();
                break;
            case Message::songPositionAndContinue:
                follower.handleStop();
                follower.advance (5000);
                follower.handleSongPosition (16);
                follower.handleContinue();
                break;
            case Message::songPositionWhileRunning: follower.handleSongPosition (16); break;
            case Message::startWhileRunning: follower.handleStart(); break;
        }

        // Until its first tick the master has not moved on from where the message put it.
        double last = follower.getPosition();
        for (int t = 100; t < c.firstTickAfter; t += 100)
        {
            follower.advance (100);
            EXPECT_FALSE (follower.isPlaying()) << t << " samples after the message";
            ASSERT_GE (follower.getPosition(), last) << t << " samples after the message";
            last = follower.getPosition();
        }

        follower.advance (c.firstTickAfter % 100 == 0 ? 100 : c.firstTickAfter % 100);
        follower.handleClock();
        EXPECT_TRUE (follower.isPlaying());
        EXPECT_GE (follower.getPosition(), last) << "at the first tick";
        EXPECT_DOUBLE_EQ (follower.getPosition(), c.firstTickPlays);
        EXPECT_NEAR (follower.bpm, 120.0, 1e-9); // the wait was no tick interval

        // From its first tick on the position runs with the ticks, and never back.
        for (int t = 100; t <= 3 * tickInterval; t += 100)
        {
            follower.advance (100);
            if (t % tickInterval == 0)
                follower.handleClock();
            ASSERT_GE (follower.getPosition(), last) << t << " samples after the first tick";
            last = follower.getPosition();
        }
        EXPECT_NEAR (follower.getPosition(), c.firstTickPlays + 3 * tickBeats, 1e-12);
        EXPECT_TRUE (follower.isPlaying());
    }
}
