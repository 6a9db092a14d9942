#pragma once

/** The musical time of the current block, whichever source it came from (host play head,
    external MIDI clock or the internal clock), and the note-value arithmetic built on it.
    Audio thread only. `ppqPosition` is the position at the first sample of the block. */
struct TransportClock
{
    double bpm = 120.0;          // quarter notes per minute
    double sampleRate = 44100.0; // Hz
    double ppqPosition = 0.0;    // position in quarter notes at the block's first sample
    bool isPlaying = false;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;

    /** Stores the sample rate when it is above 0. */
    void setSampleRate (double rate) noexcept;

    /** Stores the tempo when it is above 0 (the internal clock). */
    void setTempo (double newBpm) noexcept;

    /** Takes a position from the host or the MIDI clock; a tempo or a time signature part
        of 0 or less keeps the previous value. */
    void setFromHost (double newBpm, double newPpq, bool playing, int numerator, int denominator) noexcept;

    /** Marks the transport as playing and moves the position on by numSamples. */
    void advanceInternal (int numSamples) noexcept;

    /** Samples per quarter note. */
    double samplesPerBeat() const noexcept { return 60.0 / bpm * sampleRate; }

    /** Quarter notes per bar of the time signature (4 in 4/4, 3 in 6/8, 3.5 in 7/8). */
    double beatsPerBar() const noexcept;

    /** Length in quarter notes of a note value 1/denominator; type 1 dotted, 2 triplet. */
    static double divisionBeats (int denominator, int type) noexcept;

    /** Length in samples of a note value, rounded to the nearest sample. */
    int samplesPerDivision (int denominator, int type) const noexcept;

    /** Samples from the block's first sample to the next grid line of gridBeats quarter
        notes (aligned to beat 0); 0 when stopped, without a grid, or at a line now. */
    int samplesToNextGrid (double gridBeats) const noexcept;
};
