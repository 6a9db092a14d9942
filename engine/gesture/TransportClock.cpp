/*
 * Turns tempo, sample rate and position into beat and sample lengths, and moves the internal
 * clock's position on; setters keep the previous value for a tempo, rate or meter of 0 or less, so
 * samplesPerBeat always divides by a positive tempo.
 */
#include "gesture/TransportClock.h"

#include <climits>
#include <cmath>

namespace
{
    // Rounds a sample count to the nearest int; a tempo reported absurdly low by a host
    // must not turn into an out-of-range conversion.
    int roundedSampleCount (double samples) noexcept
    {
        // A NaN also fails this test and gives 0.
        if (! (samples > 0.0))
            return 0;

        if (samples >= (double) INT_MAX)
            return INT_MAX;

        return (int) (samples + 0.5);
    }
}

void TransportClock::setSampleRate (double rate) noexcept
{
    if (rate > 0.0)
        sampleRate = rate;
}

void TransportClock::setTempo (double newBpm) noexcept
{
    if (newBpm > 0.0)
        bpm = newBpm;
}

void TransportClock::setFromHost (double newBpm, double newPpq, bool playing, int numerator, int denominator) noexcept
{
    if (newBpm > 0.0)
        bpm = newBpm;

    ppqPosition = newPpq;
    isPlaying = playing;

    if (numerator > 0)
        timeSigNumerator = numerator;

    if (denominator > 0)
        timeSigDenominator = denominator;
}

void TransportClock::advanceInternal (int numSamples) noexcept
{
    // Advancing the internal clock always makes it count as playing, even for 0 samples.
    isPlaying = true;

    const double spb = samplesPerBeat();
    if (numSamples > 0 && spb > 0.0)
        ppqPosition += (double) numSamples / spb;
}

double TransportClock::beatsPerBar() const noexcept
{
    return (double) timeSigNumerator * 4.0 / (double) timeSigDenominator;
}

double TransportClock::divisionBeats (int denominator, int type) noexcept
{
    const double beats = 4.0 / (double) denominator;

    // A dotted eighth: 0.5 beats times 1.5 gives 0.75.
    if (type == 1)
        return beats * 1.5;

    if (type == 2)
        return beats * 0.6666666666666666;

    return beats;
}

int TransportClock::samplesPerDivision (int denominator, int type) const noexcept
{
    return roundedSampleCount (samplesPerBeat() * divisionBeats (denominator, type));
}

int TransportClock::samplesToNextGrid (double gridBeats) const noexcept
{
    if (! isPlaying || gridBeats <= 0.0)
        return 0;

    // The tolerance keeps a position just past a line from counting it: ppq 4.0000001 on a grid of
    // 1 gives ceil 4, distance below 0, hence 0, rather than a whole beat.
    const double k = std::ceil (ppqPosition / gridBeats - 1.0e-6);
    const double distance = k * gridBeats - ppqPosition;

    if (distance <= 0.0)
        return 0;

    return roundedSampleCount (samplesPerBeat() * distance);
}
