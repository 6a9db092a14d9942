#include "midi/MidiClockFollower.h"

void MidiClockFollower::prepare (double rate) noexcept
{
    if (rate > 0.0)
        sampleRate = rate;

    reset();
}

void MidiClockFollower::reset() noexcept
{
    bpm = 120.0;
    locked = false;
    running = false;
    stoppedByMaster = false;
    tickCount = 0;
    positionBeats = 0.0;
    samplesSinceTick = 0.0;
    hasPreviousTick = false;
    nextTickMarksPosition = false;
    intervalCount = 0;
    intervalIndex = 0;
}

void MidiClockFollower::advance (int numSamples) noexcept
{
    if (numSamples > 0)
        samplesSinceTick += numSamples;

    if (samplesSinceTick > sampleRate)
    {
        locked = false;
        running = false;
        intervalCount = 0;
        intervalIndex = 0;
        hasPreviousTick = false;
    }
}

void MidiClockFollower::handleClock() noexcept
{
    if (hasPreviousTick)
    {
        const double interval = samplesSinceTick;

        if (interval >= sampleRate * 0.15 / 24.0 && interval <= sampleRate * 3.0 / 24.0)
        {
            intervals[intervalIndex] = interval;
            intervalIndex = (intervalIndex + 1) % 24;

            if (intervalCount < 24)
                ++intervalCount;

            double sum = 0.0;
            for (int i = 0; i < intervalCount; ++i)
                sum += intervals[i];

            const double mean = sum / intervalCount;
            if (mean > 0.0)
            {
                locked = true;
                running = ! stoppedByMaster;
                bpm = sampleRate * 60.0 / (mean * 24.0);
            }
        }
    }

    hasPreviousTick = true;
    samplesSinceTick = 0.0;

    // Most masters keep sending their clock while stopped: those ticks only measure the
    // tempo, and the transport stays where the stop left it (or a song position put it).
    if (stoppedByMaster)
        return;

    // The first tick after start or a song position plays at that position; every other
    // tick, also the first after a continue, moves it on by one.
    if (! nextTickMarksPosition)
        ++tickCount;

    nextTickMarksPosition = false;
    positionBeats = (double) tickCount / 24.0;
}

void MidiClockFollower::handleStart() noexcept
{
    running = true;
    stoppedByMaster = false;
    tickCount = 0;
    positionBeats = 0.0;
    samplesSinceTick = 0.0;
    hasPreviousTick = false;
    nextTickMarksPosition = true;
}

void MidiClockFollower::handleContinue() noexcept
{
    // The transport goes on from the last tick: the next one moves the position on, unless a
    // song position set it while stopped. The pause is not a tick interval.
    samplesSinceTick = 0.0;
    hasPreviousTick = false;
    running = true;
    stoppedByMaster = false;
}

void MidiClockFollower::handleStop() noexcept
{
    running = false;
    stoppedByMaster = true;
}

void MidiClockFollower::handleSongPosition (int sixteenths) noexcept
{
    if (sixteenths < 0)
        return;

    samplesSinceTick = 0.0;
    hasPreviousTick = false;
    nextTickMarksPosition = true;
    positionBeats = sixteenths * 0.25;
    tickCount = (std::int64_t) (sixteenths * 0.25 * 24.0 + 0.5);
}

bool MidiClockFollower::interpolates() const noexcept
{
    // Between a start, continue or song position and the first tick after it the master has
    // not moved yet: running on from the message and going back at that tick would cross a
    // bar line twice.
    return locked && isPlaying() && samplesPerBeat() > 0.0;
}

double MidiClockFollower::getPosition() const noexcept
{
    if (interpolates())
        return positionBeats + samplesSinceTick / samplesPerBeat();

    return positionBeats;
}

double MidiClockFollower::getPositionBefore (int numSamples) const noexcept
{
    if (interpolates() && numSamples > 0)
        return getPosition() - numSamples / samplesPerBeat();

    return getPosition();
}
