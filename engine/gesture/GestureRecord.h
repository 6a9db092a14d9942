#pragma once

#include "gesture/GestureChoices.h"

#include <algorithm>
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

/** What a host sees of a per-gesture value besides its ID, name and default: the kind of
    parameter and its plain range. */
struct GestureValueRange
{
    enum Kind
    {
        onOffSwitch, // 0 or 1
        choice,      // the index of one of `choices`
        wholeNumber, // start .. end in steps of 1
        continuous   // start .. end in steps of `interval`, skewed by `skew`
    };

    Kind kind;
    float start;
    float end;
    float interval;
    float skew;
    const char* label;          // the unit a host shows after the value ("ms"); "" for none
    const char* const* choices; // for a choice: its texts, end - start + 1 of them
};

namespace gesture_ranges
{
    constexpr GestureValueRange onOff() noexcept
    {
        return { GestureValueRange::onOffSwitch, 0.0f, 1.0f, 1.0f, 1.0f, "", nullptr };
    }

    template <size_t numChoices>
    constexpr GestureValueRange choiceOf (const std::array<const char*, numChoices>& texts) noexcept
    {
        return { GestureValueRange::choice, 0.0f, (float) (numChoices - 1), 1.0f, 1.0f, "", texts.data() };
    }

    constexpr GestureValueRange wholeNumbers (int start, int end) noexcept
    {
        return { GestureValueRange::wholeNumber, (float) start, (float) end, 1.0f, 1.0f, "", nullptr };
    }

    constexpr GestureValueRange continuous (float start, float end, float interval, float skew,
                                            const char* label) noexcept
    {
        return { GestureValueRange::continuous, start, end, interval, skew, label, nullptr };
    }

    /** 0 .. 100 % in steps of 0.1. */
    constexpr GestureValueRange percent() noexcept
    {
        return continuous (0.0f, 100.0f, 0.1f, 1.0f, "%");
    }

    /** A time in milliseconds, in steps of 0.1. */
    constexpr GestureValueRange milliseconds (float start, float end) noexcept
    {
        return continuous (start, end, 0.1f, 1.0f, "ms");
    }
}

// clang-format off
/** The 60 per-gesture values, the one place that describes them: for each, in record order,
    its index name, its parameter ID, its display name, its module, its range (see
    gesture_ranges; the texts of a choice are in GestureChoices.h) and its default (plain
    value: switches 0 or 1, choices as their index). The parameter layout is made from it. The order is also the attribute order of a newly made GESTURE
    element (after "name" and "colour"); the attribute name is the ID with "." replaced by "_".
    Each module's values form one run that starts with its on switch. */
#define QUORVANE_GESTURE_VALUES(X) \
    X (stutterOn,           "stutter.on",           "Stutter On",        stutterModule,  onOff(),                                         1.0f)    \
    X (stutterDivision,     "stutter.division",     "Stutter Division",  stutterModule,  choiceOf (divisionChoices),                      3.0f)    \
    X (stutterDivisionType, "stutter.divisionType", "Stutter Div Type",  stutterModule,  choiceOf (divisionTypeChoices),                  0.0f)    \
    X (stutterSmoothing,    "stutter.smoothing",    "Stutter Smoothing", stutterModule,  milliseconds (1.0f, 50.0f),                      8.0f)    \
    X (stutterReverse,      "stutter.reverse",      "Stutter Reverse",   stutterModule,  onOff(),                                         0.0f)    \
    X (gateOn,              "gate.on",              "Gate On",           gateModule,     onOff(),                                         0.0f)    \
    X (gateDivision,        "gate.division",        "Gate Division",     gateModule,     choiceOf (divisionChoices),                      4.0f)    \
    X (gateDepth,           "gate.depth",           "Gate Depth",        gateModule,     percent(),                                       100.0f)  \
    X (gateAttack,          "gate.attack",          "Gate Attack",       gateModule,     milliseconds (0.1f, 50.0f),                      2.0f)    \
    X (gateRelease,         "gate.release",         "Gate Release",      gateModule,     milliseconds (1.0f, 200.0f),                     30.0f)   \
    X (gatePattern,         "gate.pattern",         "Gate Pattern",      gateModule,     wholeNumbers (0, 255),                           85.0f)   \
    X (filterOn,            "filter.on",            "Filter On",         filterModule,   onOff(),                                         0.0f)    \
    X (filterType,          "filter.type",          "Filter Type",       filterModule,   choiceOf (filterTypeChoices),                    0.0f)    \
    X (filterCutoff,        "filter.cutoff",        "Filter Cutoff",     filterModule,   continuous (40.0f, 18000.0f, 1.0f, 0.3f, "Hz"),  1200.0f) \
    X (filterResonance,     "filter.resonance",     "Filter Resonance",  filterModule,   percent(),                                       30.0f)   \
    X (filterMod,           "filter.mod",           "Filter Mod",        filterModule,   continuous (-4.0f, 4.0f, 0.1f, 1.0f, "oct"),     2.0f)    \
    X (pitchOn,             "pitch.on",             "Pitch On",          pitchModule,    onOff(),                                         0.0f)    \
    X (pitchSemitones,      "pitch.semitones",      "Pitch",             pitchModule,    continuous (-24.0f, 24.0f, 0.01f, 1.0f, "st"),   -12.0f)  \
    X (pitchGlide,          "pitch.glide",          "Pitch Glide",       pitchModule,    milliseconds (0.0f, 500.0f),                     80.0f)   \
    X (delayOn,             "delay.on",             "Delay On",          delayModule,    onOff(),                                         0.0f)    \
    X (delayDivision,       "delay.division",       "Delay Division",    delayModule,    choiceOf (divisionChoices),                      3.0f)    \
    X (delayFeedback,       "delay.feedback",       "Delay Feedback",    delayModule,    percent(),                                       40.0f)   \
    X (delayFilterFreq,     "delay.filterFreq",     "Delay Filter",      delayModule,    continuous (200.0f, 18000.0f, 1.0f, 0.3f, "Hz"), 4000.0f) \
    X (delayMix,            "delay.mix",            "Delay Mix",         delayModule,    percent(),                                       35.0f)   \
    X (delayPingPong,       "delay.pingpong",       "Ping-Pong",         delayModule,    onOff(),                                         1.0f)    \
    X (crushOn,             "crush.on",             "Crush On",          crushModule,    onOff(),                                         0.0f)    \
    X (crushBits,           "crush.bits",           "Crush Bits",        crushModule,    continuous (2.0f, 16.0f, 0.1f, 1.0f, ""),        8.0f)    \
    X (crushRate,           "crush.rate",           "Crush Rate",        crushModule,    continuous (1.0f, 50.0f, 1.0f, 1.0f, "x"),       4.0f)    \
    X (crushMix,            "crush.mix",            "Crush Mix",         crushModule,    percent(),                                       100.0f)  \
    X (tapeOn,              "tape.on",              "Tape Stop On",      tapeStopModule, onOff(),                                         0.0f)    \
    X (tapeCurve,           "tape.curve",           "Tape Curve",        tapeStopModule, percent(),                                       50.0f)   \
    X (reverbOn,            "reverb.on",            "Reverb On",         reverbModule,   onOff(),                                         0.0f)    \
    X (reverbSize,          "reverb.size",          "Reverb Size",       reverbModule,   percent(),                                       50.0f)   \
    X (reverbDamp,          "reverb.damp",          "Reverb Damp",       reverbModule,   percent(),                                       50.0f)   \
    X (reverbMix,           "reverb.mix",           "Reverb Mix",        reverbModule,   percent(),                                       30.0f)   \
    X (divideOn,            "divide.on",            "Divide On",         divideModule,   onOff(),                                         0.0f)    \
    X (divideFactor,        "divide.factor",        "Divide Factor",     divideModule,   choiceOf (divideFactorChoices),                  0.0f)    \
    X (divideBars,          "divide.bars",          "Divide Bars",       divideModule,   choiceOf (divideBarsChoices),                    0.0f)    \
    X (divideSmoothing,     "divide.smoothing",     "Divide Smoothing",  divideModule,   milliseconds (1.0f, 80.0f),                      15.0f)   \
    X (flangerOn,           "flanger.on",           "Flanger On",        flangerModule,  onOff(),                                         0.0f)    \
    X (flangerRate,         "flanger.rate",         "Flanger Rate",      flangerModule,  continuous (0.02f, 10.0f, 0.01f, 0.4f, "Hz"),    0.25f)   \
    X (flangerDepth,        "flanger.depth",        "Flanger Depth",     flangerModule,  continuous (0.5f, 15.0f, 0.1f, 1.0f, "ms"),      6.0f)    \
    X (flangerFeedback,     "flanger.feedback",     "Flanger Feedback",  flangerModule,  percent(),                                       30.0f)   \
    X (flangerMix,          "flanger.mix",          "Flanger Mix",       flangerModule,  percent(),                                       50.0f)   \
    X (flangerStereo,       "flanger.stereo",       "Flanger Stereo",    flangerModule,  onOff(),                                         1.0f)    \
    X (driveOn,             "drive.on",             "Drive On",          driveModule,    onOff(),                                         0.0f)    \
    X (driveAmount,         "drive.amount",         "Drive Amount",      driveModule,    percent(),                                       35.0f)   \
    X (driveTone,           "drive.tone",           "Drive Tone",        driveModule,    percent(),                                       50.0f)   \
    X (driveMix,            "drive.mix",            "Drive Mix",         driveModule,    percent(),                                       100.0f)  \
    X (ringModOn,           "ringmod.on",           "Ring Mod On",       ringModModule,  onOff(),                                         0.0f)    \
    X (ringModFreq,         "ringmod.freq",         "Ring Mod Freq",     ringModModule,  continuous (1.0f, 4000.0f, 0.1f, 0.3f, "Hz"),    220.0f)  \
    X (ringModMix,          "ringmod.mix",          "Ring Mod Mix",      ringModModule,  percent(),                                       60.0f)   \
    X (motionTarget,        "motion.target",        "Motion Target",     noModule,       choiceOf (motionTargetChoices),                  0.0f)    \
    X (motionShape,         "motion.shape",         "Motion Shape",      noModule,       choiceOf (motionShapeChoices),                   0.0f)    \
    X (motionDirection,     "motion.direction",     "Motion Direction",  noModule,       choiceOf (motionDirectionChoices),               0.0f)    \
    X (motionAmount,        "motion.amount",        "Motion Amount",     noModule,       percent(),                                       50.0f)   \
    X (macroRepeat,         "macro.repeat",         "Repeat",            noModule,       percent(),                                       50.0f)   \
    X (macroMovement,       "macro.movement",       "Movement",          noModule,       percent(),                                       50.0f)   \
    X (macroSpace,          "macro.space",          "Space",             noModule,       percent(),                                       50.0f)   \
    X (macroDestroy,        "macro.destroy",        "Destroy",           noModule,       percent(),                                       0.0f)

/** The record index of each per-gesture value, named after its parameter ID
    (gesture_value::filterCutoff is "filter.cutoff"). */
namespace gesture_value
{
    enum Index : int
    {
#define QUORVANE_GESTURE_VALUE_INDEX(name, id, displayName, module, range, defaultValue) name,
        QUORVANE_GESTURE_VALUES (QUORVANE_GESTURE_VALUE_INDEX)
#undef QUORVANE_GESTURE_VALUE_INDEX
        count
    };
}

constexpr int numGestureValues = gesture_value::count;
static_assert (numGestureValues == 60, "a gesture holds 60 values");

/** One per-gesture parameter: its ID in the parameter store, its display name, its module,
    its range and its default (plain value). */
struct GestureParameter
{
    const char* id;
    const char* name;
    ModuleId module;
    GestureValueRange range;
    float defaultValue;
};

/** The 60 per-gesture parameters in record order (indexed by gesture_value::Index). */
inline constexpr std::array<GestureParameter, numGestureValues> gestureParameterTable {{
#define QUORVANE_GESTURE_PARAMETER_ROW(name, id, displayName, module, range, defaultValue) \
    { id, displayName, module, gesture_ranges::range, defaultValue },
    QUORVANE_GESTURE_VALUES (QUORVANE_GESTURE_PARAMETER_ROW)
#undef QUORVANE_GESTURE_PARAMETER_ROW
}};
// clang-format on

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

namespace gesture_detail
{
    constexpr bool everyDefaultIsInItsRange() noexcept
    {
        for (const auto& parameter : gestureParameterTable)
            if (! (parameter.defaultValue >= parameter.range.start && parameter.defaultValue <= parameter.range.end))
                return false;
        return true;
    }
}

static_assert (gesture_detail::everyDefaultIsInItsRange(), "each value's default must lie in its range");

/** The letter of each module in the gesture summary (stutter has none). */
inline constexpr std::array<char, numModules> moduleSummaryLetters { 0,   'G', 'P', 'F', 'C', 'T',
                                                                     'D', 'R', 'H', 'L', 'O', 'M' };

/** Default gesture names of pads 0..15. */
inline constexpr std::array<const char*, numPads> noteNames { "C1",  "C#1", "D1",  "D#1", "E1", "F1",  "F#1", "G1",
                                                              "G#1", "A1",  "A#1", "B1",  "C2", "C#2", "D2",  "D#2" };

/** Pad colours, ARGB, indexed by a gesture's "colour". */
inline constexpr std::array<uint32_t, numPads> padColours { 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b,
                                                            0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b,
                                                            0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b,
                                                            0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b, 0xff9d9e9b };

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

/** The gestures as the engine sees them on the audio thread: the 64 slots and the selection,
    read-only. The gesture bank owns what the view refers to, and outlives it. */
class GestureSlotsView
{
public:
    GestureSlotsView (const std::array<GestureRecord, numGestureSlots>& slotsToRead,
                      const std::atomic<int>& currentBankToRead, const std::atomic<int>& selectedPadToRead) noexcept
        : slots (slotsToRead), currentBank (currentBankToRead), selectedPad (selectedPadToRead)
    {
    }

    /** The selected pad of the current bank. */
    int getSelectedPad() const noexcept { return selectedPad.load(); }

    /** The gesture of a pad (clamped to 0..15) of the current bank (clamped to 0..3). */
    const GestureRecord& getPadGesture (int pad) const noexcept
    {
        const int bank = std::clamp (currentBank.load(), 0, numBanks - 1);
        return slots[(size_t) (bank * numPads + std::clamp (pad, 0, numPads - 1))];
    }

private:
    const std::array<GestureRecord, numGestureSlots>& slots;
    const std::atomic<int>& currentBank;
    const std::atomic<int>& selectedPad;
};
