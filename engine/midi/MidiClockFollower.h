#pragma once

#include <cstdint>

/** Follows an incoming MIDI clock (24 ticks per quarter note): estimates its tempo from
    the last 24 tick intervals, tracks start, continue, stop and song position, and tells
    whether it is locked. Audio thread only; the processor feeds it every clock event of
    a block at its sample position. */
struct MidiClockFollower
{
    double sampleRate = 44100.0;
    double bpm = 120.0;                 // estimated tempo
    bool locked = false;                // a tempo was measured and the clock has not been lost since
    bool running = false;               // start, continue or a measured tick while not stopped
    bool stoppedByMaster = false;       // a stop came and no start or continue since: the
                                        // ticks measure the tempo but move nothing
    std::int64_t tickCount = 0;         // ticks since start (or derived from a song position)
    double positionBeats = 0.0;         // quarter notes at the last tick, start or song position
    double samplesSinceTick = 0.0;      // samples since the last tick, start, continue or song position
    bool hasPreviousTick = false;       // a tick came since the last start, continue, song position
                                        // or loss: the next one measures an interval
    bool nextTickMarksPosition = false; // the next tick is the first one after start or a song
                                        // position: it plays at the position, not one tick on
    double intervals[24] {};            // accepted tick intervals, in samples
    int intervalCount = 0;
    int intervalIndex = 0;

    /** Stores the sample rate (when above 0) and resets. */
    void prepare (double rate) noexcept;

    /** Back to 120 BPM, unlocked, stopped, at position 0. */
    void reset() noexcept;

    /** Lets numSamples pass; more than one second without a tick loses the clock. */
    void advance (int numSamples) noexcept;

    void handleClock() noexcept;
    void handleStart() noexcept;
    void handleContinue() noexcept;
    void handleStop() noexcept;

    /** Song position pointer, in sixteenth notes. */
    void handleSongPosition (int sixteenths) noexcept;

    /** Position in quarter notes now, interpolated since the last tick while locked. */
    double getPosition() const noexcept;

    /** Position in quarter notes numSamples ago (at the start of a block of that length
        when the follower has been advanced over the whole block), at the measured tempo. */
    double getPositionBefore (int numSamples) const noexcept;

    /** Whether the master's transport plays: it runs, and the first tick after a start,
        continue or song position has come. A master plays from that tick on, however long
        after the message it comes; until then the position stands where the message put it. */
    bool isPlaying() const noexcept { return running && hasPreviousTick; }

    /** Samples per quarter note at the measured tempo. */
    double samplesPerBeat() const noexcept { return 60.0 / bpm * sampleRate; }

private:
    /** Whether the position moves on between ticks: only while locked and playing. */
    bool interpolates() const noexcept;
};
