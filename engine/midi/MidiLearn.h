#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "gesture/GestureRecord.h" // numPads, numBanks

/** What a MIDI learn is waiting for: one of the twelve mapped targets (eight
    parameters and four banks) or one of the sixteen pads. -1 = no learn armed. */
enum LearnTarget : int
{
    learnNone = -1,
    learnRepeat = 0,
    learnMovement = 1,
    learnSpace = 2,
    learnDestroy = 3,
    learnRingFreq = 4,
    learnPitch = 5,
    learnDelayMix = 6,
    learnFilterCutoff = 7,
    learnBank1 = 8,
    learnBank2 = 9,
    learnBank3 = 10,
    learnBank4 = 11,
    learnPad0 = 12,
    learnPad15 = 27
};

namespace midi_learn
{
    constexpr int numLearnableParameters = 8;   // targets 0..7
    constexpr int numMappedTargets = 12;        // targets 0..11, stored in macroMappings
    constexpr int firstBankTarget = learnBank1; // banks 0..3
    constexpr int firstPadTarget = learnPad0;   // pads 0..15, stored in padNotes
    constexpr int numLearnTargets = firstPadTarget + numPads;

    /** A mapping is -1 (none), a controller number 0..119, or noteMappingOffset + a note number. */
    constexpr int noMapping = -1;
    constexpr int noteMappingOffset = 128;
    constexpr int sustainController = 64;           // never learned
    constexpr int firstChannelModeController = 120; // 120..127 are never learned

    /** The parameter IDs of targets 0..7, in target order. */
    extern const char* const learnableParameterIds[numLearnableParameters];

    /** The target names written into the mappings file, index = target 0..11. */
    extern const char* const learnTargetNames[numMappedTargets];

    /** The note a pad plays until another note is learned for it: 36..51. */
    constexpr int defaultPadNote (int pad) noexcept
    {
        return 36 + pad;
    }

    constexpr int noteMapping (int note) noexcept
    {
        return noteMappingOffset + note;
    }

    constexpr bool isLearnableController (int controller) noexcept
    {
        return controller != sustainController && controller < firstChannelModeController;
    }

    /** One MIDI message as the learn pass sees it; anything else is `other`. */
    struct LearnMessage
    {
        enum Kind
        {
            other,
            controller,
            noteOn,
            noteOff
        };

        Kind kind = other;
        int number = 0; // controller or note number
        int value = 0;  // controller value or note-on velocity

        /** Reads a raw message without building a juce::MidiMessage (which may allocate for long ones). */
        static LearnMessage fromRaw (const juce::uint8* data, int numBytes) noexcept
        {
            LearnMessage m;
            if (data == nullptr || numBytes < 3)
                return m;

            const int status = data[0] & 0xf0;
            m.number = data[1] & 0x7f;
            m.value = data[2] & 0x7f;

            if (status == 0xb0)
                m.kind = controller;
            else if (status == 0x90)
                m.kind = m.value > 0 ? noteOn : noteOff;
            else if (status == 0x80)
                m.kind = noteOff;

            return m;
        }
    };
}

/** The MIDI-learn tables the editor and the audio thread share: the armed learn target, the
    mapping of each mapped target, the note of each pad, a refused note, a bank pressed through
    MIDI and the mappings-changed flag. Every member is an atomic, so that the learn pass on the
    audio thread neither locks nor allocates.

    The editor arms and cancels learns, clears mappings, resets pad notes and takes the refused
    note; the learn pass completes learns, publishes refused notes and bank presses; the message
    thread takes the changed flag (to save the mappings file) and the bank press. */
class MidiLearnTables
{
public:
    /** No learn armed, no mappings, every pad on its default note. */
    MidiLearnTables() noexcept;

    /** The armed LearnTarget, learnNone when no learn waits. */
    int getLearnTarget() const noexcept { return learnTarget.load(); }
    /** Arms a learn for a target, or cancels the armed one with learnNone. */
    void setLearnTarget (int target) noexcept { learnTarget.store (target); }

    /** A mapped target's mapping (see the mapping encoding), noMapping when none. */
    int getMacroMapping (int target) const noexcept { return macroMappings[(size_t) target].load(); }
    /** Sets a mapping as it is (the editor clears one with noMapping); no other entry changes. */
    void setMacroMapping (int target, int mapping) noexcept;

    /** A pad's note, -1 when it has none. */
    int getPadNote (int pad) const noexcept { return padNotes[(size_t) pad].load(); }
    /** Sets a pad's note as it is; no other entry changes. */
    void setPadNote (int pad, int note) noexcept;

    /** Gives a pad its default note back, or none when another pad holds that note. */
    void resetPadNote (int pad) noexcept;

    /** The note that a learn refused because a pad plays it, -1 when none waits. */
    int getLearnConflictNote() const noexcept { return learnConflictNote.load(); }
    /** Takes the refused note, leaving none; the editor shows which pad holds it. */
    int takeLearnConflictNote() noexcept { return learnConflictNote.exchange (-1); }
    void publishLearnConflict (int note) noexcept { learnConflictNote.store (note); }

    /** The bank (0..3) last pressed through MIDI and not yet switched to, -1 when none. */
    int getPendingBank() const noexcept { return pendingBank.load(); }
    /** Takes the pressed bank, leaving none. */
    int takePendingBank() noexcept { return pendingBank.exchange (-1); }
    void requestBank (int bank) noexcept { pendingBank.store (bank); }

    /** Marks the tables as changed since they were last saved. */
    void markMappingsChanged() noexcept { midiMappingsDirty.store (true); }
    /** True from a change until the tables are saved. */
    bool haveMappingsChanged() const noexcept { return midiMappingsDirty.load(); }
    /** True once after each change, for the one who saves them. */
    bool takeMappingsChanged() noexcept { return midiMappingsDirty.exchange (false); }

    /** Completes a learn armed for a mapped target (0..11) with a learnable controller or a
        note-on. A note that plays a pad is refused and published; the learn stays armed. */
    void learnMappedTarget (int target, const midi_learn::LearnMessage& message) noexcept;

    /** Completes a learn armed for a pad with a note-on; the note leaves any other pad and any
        target mapped to it. */
    void learnPadNote (int pad, const midi_learn::LearnMessage& message) noexcept;

    /** Reads the mappings file into the tables; a missing or damaged file changes nothing. */
    void loadFrom (const juce::File& file);

    /** Applies what these tables learned, set or reset since they last wrote the mappings file
        to the file as it stands, in the order it happened, and writes the result. Every instance
        of the plug-in shares the file and may have changed it since these tables read it: what a
        learn takes from other pads and targets is taken from the file's, not from these stale
        tables, and what this instance did not choose stays as the file has it. These tables stay
        as they are. False when the file could not be written: the changes then wait for the next
        save. Message thread. */
    bool saveTo (const juce::File& file);

private:
    void completeLearn() noexcept;

    /** What this instance chose for one entry (a target's mapping or a pad's note), to be
        applied to the file by the next save. */
    enum class Choice : uint32_t
    {
        none,
        set,   // the value as it is
        learn, // the value, with what a learn of it takes from the other entries
        reset  // a pad's default note, unless another pad holds it
    };

    /** Notes a choice for an entry (targets 0..11, then pads) after the tables took it; the
        latest choice for an entry replaces an earlier one. Lock-free, for the audio thread. */
    void recordChoice (int entry, Choice choice, int value) noexcept;

    static constexpr int numEntries = midi_learn::numMappedTargets + numPads;
    static constexpr int padEntry (int pad) noexcept { return midi_learn::numMappedTargets + pad; }

    std::atomic<bool> midiMappingsDirty { false };
    std::atomic<int> learnTarget { learnNone };
    std::array<std::atomic<int>, midi_learn::numMappedTargets> macroMappings; // see the mapping encoding
    std::array<std::atomic<int>, numPads> padNotes;                           // -1 = no note
    std::atomic<int> learnConflictNote { -1 };
    std::atomic<int> pendingBank { -1 };

    // Written by whoever chooses an entry (after the table), taken by saveTo: per entry 0 or the
    // latest choice not yet saved, packed as (order << 34) | (Choice << 32) | value, where the
    // order counts the choices of this instance from 1 (it wraps after 2^30 of them, far more
    // than anyone learns).
    std::array<std::atomic<uint64_t>, numEntries> pendingChoices;
    std::atomic<uint32_t> choicesMade { 0 };
    static_assert (std::atomic<uint64_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (MidiLearnTables)
};
