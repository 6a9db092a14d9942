#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/** The shape of one gesture: its 60 per-gesture values, the twelve modules they
    belong to, and the fixed tables that name and colour the pads. */

constexpr int numPads = 16;
constexpr int numBanks = 4;
constexpr int numGestureSlots = numPads * numBanks;
constexpr int numModules = 12;

/** The twelve effect modules in lock-bit, panel-page and summary order. */
enum ModuleId : int
{
    noModule = -1, // motion and macros: never locked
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

// clang-format off
/** The 60 per-gesture values, the one place that describes them: for each, in record order,
    its index name, its parameter ID, its module and its default (plain value: switches 0 or 1,
    choices as their index). The order is also the attribute order of a newly made GESTURE
    element (after "name" and "colour"); the attribute name is the ID with "." replaced by "_".
    Each module's values form one run that starts with its on switch. */
#define QUORVANE_GESTURE_VALUES(X) \
    X (stutterOn,           "stutter.on",           stutterModule,  1.0f)    \
    X (stutterDivision,     "stutter.division",     stutterModule,  3.0f)    \
    X (stutterDivisionType, "stutter.divisionType", stutterModule,  0.0f)    \
    X (stutterSmoothing,    "stutter.smoothing",    stutterModule,  8.0f)    \
    X (stutterReverse,      "stutter.reverse",      stutterModule,  0.0f)    \
    X (gateOn,              "gate.on",              gateModule,     0.0f)    \
    X (gateDivision,        "gate.division",        gateModule,     4.0f)    \
    X (gateDepth,           "gate.depth",           gateModule,     100.0f)  \
    X (gateAttack,          "gate.attack",          gateModule,     2.0f)    \
    X (gateRelease,         "gate.release",         gateModule,     30.0f)   \
    X (gatePattern,         "gate.pattern",         gateModule,     85.0f)   \
    X (filterOn,            "filter.on",            filterModule,   0.0f)    \
    X (filterType,          "filter.type",          filterModule,   0.0f)    \
    X (filterCutoff,        "filter.cutoff",        filterModule,   1200.0f) \
    X (filterResonance,     "filter.resonance",     filterModule,   30.0f)   \
    X (filterMod,           "filter.mod",           filterModule,   2.0f)    \
    X (pitchOn,             "pitch.on",             pitchModule,    0.0f)    \
    X (pitchSemitones,      "pitch.semitones",      pitchModule,    -12.0f)  \
    X (pitchGlide,          "pitch.glide",          pitchModule,    80.0f)   \
    X (delayOn,             "delay.on",             delayModule,    0.0f)    \
    X (delayDivision,       "delay.division",       delayModule,    3.0f)    \
    X (delayFeedback,       "delay.feedback",       delayModule,    40.0f)   \
    X (delayFilterFreq,     "delay.filterFreq",     delayModule,    4000.0f) \
    X (delayMix,            "delay.mix",            delayModule,    35.0f)   \
    X (delayPingPong,       "delay.pingpong",       delayModule,    1.0f)    \
    X (crushOn,             "crush.on",             crushModule,    0.0f)    \
    X (crushBits,           "crush.bits",           crushModule,    8.0f)    \
    X (crushRate,           "crush.rate",           crushModule,    4.0f)    \
    X (crushMix,            "crush.mix",            crushModule,    100.0f)  \
    X (tapeOn,              "tape.on",              tapeStopModule, 0.0f)    \
    X (tapeCurve,           "tape.curve",           tapeStopModule, 50.0f)   \
    X (reverbOn,            "reverb.on",            reverbModule,   0.0f)    \
    X (reverbSize,          "reverb.size",          reverbModule,   50.0f)   \
    X (reverbDamp,          "reverb.damp",          reverbModule,   50.0f)   \
    X (reverbMix,           "reverb.mix",           reverbModule,   30.0f)   \
    X (divideOn,            "divide.on",            divideModule,   0.0f)    \
    X (divideFactor,        "divide.factor",        divideModule,   0.0f)    \
    X (divideBars,          "divide.bars",          divideModule,   0.0f)    \
    X (divideSmoothing,     "divide.smoothing",     divideModule,   15.0f)   \
    X (flangerOn,           "flanger.on",           flangerModule,  0.0f)    \
    X (flangerRate,         "flanger.rate",         flangerModule,  0.25f)   \
    X (flangerDepth,        "flanger.depth",        flangerModule,  6.0f)    \
    X (flangerFeedback,     "flanger.feedback",     flangerModule,  30.0f)   \
    X (flangerMix,          "flanger.mix",          flangerModule,  50.0f)   \
    X (flangerStereo,       "flanger.stereo",       flangerModule,  1.0f)    \
    X (driveOn,             "drive.on",             driveModule,    0.0f)    \
    X (driveAmount,         "drive.amount",         driveModule,    35.0f)   \
    X (driveTone,           "drive.tone",           driveModule,    50.0f)   \
    X (driveMix,            "drive.mix",            driveModule,    100.0f)  \
    X (ringModOn,           "ringmod.on",           ringModModule,  0.0f)    \
    X (ringModFreq,         "ringmod.freq",         ringModModule,  220.0f)  \
    X (ringModMix,          "ringmod.mix",          ringModModule,  60.0f)   \
    X (motionTarget,        "motion.target",        noModule,       0.0f)    \
    X (motionShape,         "motion.shape",         noModule,       0.0f)    \
    X (motionDirection,     "motion.direction",     noModule,       0.0f)    \
    X (motionAmount,        "motion.amount",        noModule,       50.0f)   \
    X (macroRepeat,         "macro.repeat",         noModule,       50.0f)   \
    X (macroMovement,       "macro.movement",       noModule,       50.0f)   \
    X (macroSpace,          "macro.space",          noModule,       50.0f)   \
    X (macroDestroy,        "macro.destroy",        noModule,       0.0f)
// clang-format on

/** The record index of each per-gesture value, named after its parameter ID
    (gesture_value::filterCutoff is "filter.cutoff"). */
namespace gesture_value
{
    enum Index : int
    {
#define QUORVANE_GESTURE_VALUE_INDEX(name, id, module, defaultValue) name,
        QUORVANE_GESTURE_VALUES (QUORVANE_GESTURE_VALUE_INDEX)
#undef QUORVANE_GESTURE_VALUE_INDEX
        count
    };
}

constexpr int numGestureValues = gesture_value::count;
static_assert (numGestureValues == 60, "a gesture holds 60 values");

/** One per-gesture parameter: its ID in the parameter store, its module and its default (plain value). */
struct GestureParameter
{
    const char* id;
    ModuleId module;
    float defaultValue;
};

/** The 60 per-gesture parameters in record order (indexed by gesture_value::Index). */
inline constexpr std::array<GestureParameter, numGestureValues> gestureParameterTable {{
#define QUORVANE_GESTURE_PARAMETER_ROW(name, id, module, defaultValue) { id, module, defaultValue },
    QUORVANE_GESTURE_VALUES (QUORVANE_GESTURE_PARAMETER_ROW)
#undef QUORVANE_GESTURE_PARAMETER_ROW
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

    constexpr bool endsWith (const char* text, const char* end) noexcept
    {
        int textLength = 0, endLength = 0;
        while (text[textLength] != 0)
            ++textLength;
        while (end[endLength] != 0)
            ++endLength;
        return textLength >= endLength && sameId (text + textLength - endLength, end);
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

/** A module's run of value indices; `first` is its on switch. */
struct ModuleValueRange
{
    int first;
    int last;
};

namespace gesture_detail
{
    constexpr std::array<ModuleValueRange, numModules> findModuleValueRanges() noexcept
    {
        std::array<ModuleValueRange, numModules> ranges {};
        for (auto& range : ranges)
            range = { -1, -1 };

        for (int i = 0; i < numGestureValues; ++i)
        {
            const int module = gestureParameterTable[(size_t) i].module;
            if (module == noModule)
                continue;

            auto& range = ranges[(size_t) module];
            if (range.first < 0)
                range.first = i;
            range.last = i;
        }
        return ranges;
    }
}

/** Each module's run of value indices, indexed by ModuleId. */
inline constexpr std::array<ModuleValueRange, numModules> moduleValueRanges = gesture_detail::findModuleValueRanges();

namespace gesture_detail
{
    /** Every module has one unbroken run, starting with its on switch. */
    constexpr bool everyModuleIsOneRun() noexcept
    {
        for (int module = 0; module < numModules; ++module)
        {
            const auto range = moduleValueRanges[(size_t) module];
            if (range.first < 0 || ! endsWith (gestureParameterTable[(size_t) range.first].id, ".on"))
                return false;

            for (int i = range.first; i <= range.last; ++i)
                if (gestureParameterTable[(size_t) i].module != module)
                    return false;
        }
        return true;
    }
}

static_assert (gesture_detail::everyModuleIsOneRun(), "each module's values must form one run, on switch first");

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
