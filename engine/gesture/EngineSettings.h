#pragma once

/** Where the tempo of a block came from. */
enum TempoSource : int
{
    tempoFromHost = 0,
    tempoFromMidiClock = 1,
    tempoFromInternalClock = 2
};

/** The per-block settings that the processor hands to the gesture engine. */
struct EngineSettings
{
    int triggerMode = 0;               // 0 MIDI, 1 Auto
    const int* padNoteTable = nullptr; // 16 note numbers, one per pad
    int gestureLength = 7;             // index into the length choices, 7 = Hold
    int quantize = 2;                  // index into the quantize choices, 0 = Off
    int triggerEdge = 0;               // +1 trigger switched on, -1 switched off, 0 unchanged
    bool latch = false;
    bool repeatDiv = true;
};
