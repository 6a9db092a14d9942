#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/** The shape of one gesture: its 60 per-gesture values, the twelve modules they
    belong to, and the fixed tables that name and colour the pads. */

constexpr int numGestureValues = 60;
constexpr int numPads = 16;
constexpr int numBanks = 4;
constexpr int numGestureSlots = numPads * numBanks;
constexpr int numModules = 12;

/** One per-gesture parameter: its ID in the parameter store and its default (plain value). */
struct GestureParameter
{
    const char* id;
    float defaultValue;
};

/** The 60 per-gesture parameters in record order. The order is also the attribute
    order of a newly made GESTURE element (after "name" and "colour"); the attribute
    name is the ID with "." replaced by "_". */
inline constexpr std::array<GestureParameter, numGestureValues> gestureParameterTable {{
    { "stutter.on", 1.0f },          { "stutter.division", 3.0f },   { "stutter.divisionType", 0.0f },
    { "stutter.smoothing", 8.0f },   { "stutter.reverse", 0.0f },
    { "gate.on", 0.0f },             { "gate.division", 4.0f },      { "gate.depth", 100.0f },
    { "gate.attack", 2.0f },         { "gate.release", 30.0f },      { "gate.pattern", 85.0f },
    { "filter.on", 0.0f },           { "filter.type", 0.0f },        { "filter.cutoff", 1200.0f },
    { "filter.resonance", 30.0f },   { "filter.mod", 2.0f },
    { "pitch.on", 0.0f },            { "pitch.semitones", -12.0f },  { "pitch.glide", 80.0f },
    { "delay.on", 0.0f },            { "delay.division", 3.0f },     { "delay.feedback", 40.0f },
    { "delay.filterFreq", 4000.0f }, { "delay.mix", 35.0f },         { "delay.pingpong", 1.0f },
    { "crush.on", 0.0f },            { "crush.bits", 8.0f },         { "crush.rate", 4.0f },
    { "crush.mix", 100.0f },
    { "tape.on", 0.0f },             { "tape.curve", 50.0f },
    { "reverb.on", 0.0f },           { "reverb.size", 50.0f },       { "reverb.damp", 50.0f },
    { "reverb.mix", 30.0f },
    { "divide.on", 0.0f },           { "divide.factor", 0.0f },      { "divide.bars", 0.0f },
    { "divide.smoothing", 15.0f },
    { "flanger.on", 0.0f },          { "flanger.rate", 0.25f },      { "flanger.depth", 6.0f },
    { "flanger.feedback", 30.0f },   { "flanger.mix", 50.0f },       { "flanger.stereo", 1.0f },
    { "drive.on", 0.0f },            { "drive.amount", 35.0f },      { "drive.tone", 50.0f },
    { "drive.mix", 100.0f },
    { "ringmod.on", 0.0f },          { "ringmod.freq", 220.0f },     { "ringmod.mix", 60.0f },
    { "motion.target", 0.0f },       { "motion.shape", 0.0f },       { "motion.direction", 0.0f },
    { "motion.amount", 50.0f },
    { "macro.repeat", 50.0f },       { "macro.movement", 50.0f },    { "macro.space", 50.0f },
    { "macro.destroy", 0.0f },
}};

namespace gesture_detail
{
    constexpr bool sameId (const char* a, const char* b) noexcept
    {
        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }
        return *a == *b;
    }
}

/** The record index of a per-gesture parameter ID, -1 when it is not one (usable at compile time). */
constexpr int gestureValueIndex (const char* id) noexcept
{
    for (int i = 0; i < numGestureValues; ++i)
        if (gesture_detail::sameId (gestureParameterTable[(size_t) i].id, id))
            return i;
    return -1;
}

/** Indices of the values that belong to no module (never locked). */
enum GestureValueIndex : int
{
    motionTargetIndex = 52,
    motionShapeIndex = 53,
    motionDirectionIndex = 54,
    motionAmountIndex = 55,
    macroRepeatIndex = 56,
    macroMovementIndex = 57,
    macroSpaceIndex = 58,
    macroDestroyIndex = 59
};

/** The twelve effect modules in lock-bit, panel-page and summary order. */
enum ModuleId : int
{
    stutterModule = 0,
    gateModule,
    pitchModule,
    filterModule,
    crushModule,
    tapeStopModule,
    delayModule,
    reverbModule,
    divideModule,
    flangerModule,
    driveModule,
    ringModModule
};

/** A module's run of value indices; `first` is its on switch. */
struct ModuleValueRange
{
    int first;
    int last;
};

/** Indexed by ModuleId. */
inline constexpr std::array<ModuleValueRange, numModules> moduleValueRanges {{
    { 0, 4 },   // stutter
    { 5, 10 },  // gate
    { 16, 18 }, // pitch
    { 11, 15 }, // filter
    { 25, 28 }, // crush
    { 29, 30 }, // tape stop
    { 19, 24 }, // delay
    { 31, 34 }, // reverb
    { 35, 38 }, // divide
    { 39, 44 }, // flanger
    { 45, 48 }, // drive
    { 49, 51 }, // ring mod
}};

/** The letter of each module in the gesture summary (stutter has none). */
inline constexpr std::array<char, numModules> moduleSummaryLetters { 0, 'G', 'P', 'F', 'C', 'T', 'D', 'R', 'H', 'L', 'O', 'M' };

/** Default gesture names of pads 0..15. */
inline constexpr std::array<const char*, numPads> noteNames {
    "C1", "C#1", "D1", "D#1", "E1", "F1", "F#1", "G1", "G#1", "A1", "A#1", "B1", "C2", "C#2", "D2", "D#2"
};

/** Pad colours, ARGB, indexed by a gesture's "colour". */
inline constexpr std::array<uint32_t, numPads> padColours {
    0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b,
    0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b
};

/** The computer-keyboard row that plays pads 0..15 by default. */
inline constexpr const char* defaultPadKeys = "QZSEDFTGYHUJKOLP";

/** The 60 values of one gesture slot. The audio thread reads them while the message
    thread (and parameter changes on any thread) write them, one value at a time. */
struct GestureRecord
{
    std::array<std::atomic<float>, numGestureValues> values {};

    float get (int index) const noexcept { return values[(size_t) index].load(); }
    void set (int index, float value) noexcept { values[(size_t) index].store (value); }
};
