#pragma once

#include <cstdint>
#include <vector>

#include <juce_core/juce_core.h>

#include "capture/CaptureWindow.h"

class CaptureBuffer;

/** Divide replay of a gesture voice: when a gesture starts it takes a copy of the last bar
    or bars of input and then plays that copy in a loop, slower or faster than it was
    recorded, in place of the voice's source. Each pass ends by blending its last samples
    into its first at equal power, so the loop has no click at the seam. The input taken
    is frozen at the start; it is copied as the replay reaches it (see CaptureWindow).

    prepare allocates the copy (one row per channel); everything else is audio thread and
    allocation-free. */
class DivideBuffer
{
public:
    DivideBuffer() = default;

    /** Allocates `channels` (1..2) rows of max (256, requestedCapacity) samples and stops
        any replay. A rate of 0 or less counts as 44.1 kHz. maxWriteSamples is the most the
        capture buffer receives between two calls of process (one block); below 0 the whole
        copy is taken at the start. */
    void prepare (double newSampleRate, int numChannels, int requestedCapacity, int maxWriteSamples = -1);

    /** Stops the replay and forgets its length and position. */
    void reset() noexcept;

    /** Copies the last `wantedSamples` samples of input (or what there is, and at least 64
        when there are that many) and starts replaying them from the beginning at `speed`
        (clamped to 0.2..4). `smoothingMs` (1..80) sets the seam crossfade. With nothing
        captured the replay stays off and the voice keeps its live input. */
    void start (const CaptureBuffer& capture, std::int64_t wantedSamples, double speed, float smoothingMs) noexcept;

    /** Ends the replay (the voice's fade-out is complete); the copy is kept. */
    void stop() noexcept { active = false; }

    /** Replay speed, clamped to 0.2..4 (0.5 plays an octave lower, 2 an octave higher). */
    void setSpeed (double newSpeed) noexcept;

    /** Seam crossfade in milliseconds, clamped to 1..80, at most a quarter of the replay. */
    void setSmoothing (float smoothingMs) noexcept;

    /** Replaces samples [startSample, startSample + numSamples) of channels
        [0, numChannels) with the replay; does nothing while no replay runs. A channel
        beyond the copy's rows plays the last row. */
    void process (float* const* channels, int numChannels, int startSample, int numSamples) noexcept;

    /** Samples [index, index + count) of the replayed input as recorded (0 <= index,
        index + count <= getLoopLength()), for a channel (beyond the last, the last). */
    void readReplayed (int channel, int index, float* dest, int count) const noexcept
    {
        window.read (channel, index, dest, count);
    }

    /** A replay is running and has something to play. */
    bool isPlaying() const noexcept { return active && loopLength > 0; }

    int getCapacity() const noexcept { return capacity; }
    int getNumChannels() const noexcept { return channels; }
    int getLoopLength() const noexcept { return loopLength; }
    int getCrossfadeSamples() const noexcept { return crossfadeSamples; }
    double getPosition() const noexcept { return position; }
    double getSpeed() const noexcept { return speed; }

private:
    int crossfadeFor (float smoothingMs) const noexcept;

    CaptureWindow window; // the replayed input, one row per channel
    double sampleRate = 48000.0;
    int capacity = 0;         // samples per row
    int channels = 1;         // rows, 1..2
    bool active = false;      // a replay is set up
    int loopLength = 0;       // samples of the replayed stretch
    int crossfadeSamples = 0; // length of the seam crossfade
    double position = 0.0;    // read position in the copy, 0..loopLength
    double speed = 0.5;       // samples of the copy per output sample

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DivideBuffer)
};
