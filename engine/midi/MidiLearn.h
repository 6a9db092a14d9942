#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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
