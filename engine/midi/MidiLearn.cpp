#include "midi/MidiLearn.h"
#include "midi/MidiMappingsFile.h"

namespace midi_learn
{
    const char* const learnableParameterIds[numLearnableParameters] = { "macro.repeat", "macro.movement",
                                                                        "macro.space",  "macro.destroy",
                                                                        "ringmod.freq", "pitch.semitones",
                                                                        "delay.mix",    "filter.cutoff" };

    const char* const learnTargetNames[numMappedTargets] = { "REPEAT",    "MOVEMENT", "SPACE",     "DESTROY",
                                                             "RING FREQ", "PITCH",    "DELAY D-W", "FILTER CUT",
                                                             "BANK 1",    "BANK 2",   "BANK 3",    "BANK 4" };
}

using namespace midi_learn;

//==============================================================================
MidiLearnTables::MidiLearnTables() noexcept
{
    for (auto& mapping : macroMappings)
        mapping.store (noMapping);

    for (int pad = 0; pad < numPads; ++pad)
        padNotes[(size_t) pad].store (defaultPadNote (pad));
}

void MidiLearnTables::learnMappedTarget (int target, const LearnMessage& message) noexcept
{
    if (message.kind == LearnMessage::controller)
    {
        if (! isLearnableController (message.number))
            return;

        macroMappings[(size_t) target].store (message.number);
        completeLearn();
    }
    else if (message.kind == LearnMessage::noteOn)
    {
        // A note that plays a pad is refused: the editor shows which pad holds it, and the learn stays armed.
        for (const auto& padNote : padNotes)
        {
            if (padNote.load() == message.number)
            {
                learnConflictNote.store (message.number);
                return;
            }
        }

        macroMappings[(size_t) target].store (noteMapping (message.number));
        completeLearn();
    }
}

void MidiLearnTables::learnPadNote (int pad, const LearnMessage& message) noexcept
{
    if (message.kind != LearnMessage::noteOn)
        return;

    const int note = message.number;

    // The note leaves any other pad, which goes back to its default note, or to none when
    // that note is taken: by this pad now, or by any other pad.
    for (int j = 0; j < numPads; ++j)
        if (j != pad && padNotes[(size_t) j].load() == note)
            padNotes[(size_t) j].store (defaultNoteUnlessTaken (j, pad, note));

    // ... and any target it was mapped to.
    for (auto& mapping : macroMappings)
        if (mapping.load() == noteMapping (note))
            mapping.store (noMapping);

    padNotes[(size_t) pad].store (note);
    completeLearn();
}

void MidiLearnTables::completeLearn() noexcept
{
    learnTarget.store (learnNone);
    midiMappingsDirty.store (true);
}

void MidiLearnTables::resetPadNote (int pad) noexcept
{
    padNotes[(size_t) pad].store (defaultNoteUnlessTaken (pad, -1, -1));
}

int MidiLearnTables::defaultNoteUnlessTaken (int pad, int learningPad, int learnedNote) const noexcept
{
    // No two pads ever share a note: a pad whose default another pad holds gets none.
    const int note = defaultPadNote (pad);
    if (note == learnedNote)
        return -1;

    for (int j = 0; j < numPads; ++j)
        if (j != pad && j != learningPad && padNotes[(size_t) j].load() == note)
            return -1;

    return note;
}

//==============================================================================
void MidiLearnTables::loadFrom (const juce::File& file)
{
    midi_mappings_file::read (file, macroMappings, padNotes);
}

void MidiLearnTables::saveTo (const juce::File& file) const
{
    midi_mappings_file::write (file, macroMappings, padNotes);
}
