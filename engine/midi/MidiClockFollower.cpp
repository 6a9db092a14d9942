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
                running = true;
                bpm = sampleRate * 60.0 / (mean * 24.0);
            }
        }
    }

    // The first tick after start or a song position plays at that position; every other
    // tick, also the first after a continue, moves it on by one.
    if (! nextTickMarksPosition)
        ++tickCount;

    nextTickMarksPosition = false;
    hasPreviousTick = true;
    samplesSinceTick = 0.0;
    positionBeats = (double) tickCount / 24.0;
}

void MidiClockFollower::handleStart() noexcept
{
    running = true;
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
}

void MidiClockFollower::handleStop() noexcept
{
    running = false;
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

double MidiClockFollower::getPosition() const noexcept
{
    const double spb = samplesPerBeat();

    if (locked && spb > 0.0)
        return positionBeats + samplesSinceTick / spb;

    return positionBeats;
}

double MidiClockFollower::getPositionBefore (int numSamples) const noexcept
{
    const double spb = samplesPerBeat();

    if (locked && spb > 0.0 && numSamples > 0)
        return getPosition() - numSamples / spb;

    return getPosition();
}
