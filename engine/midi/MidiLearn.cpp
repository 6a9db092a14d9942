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
    midi_mappings_file::setDefaults (macroMappings, padNotes);
}

void MidiLearnTables::storeMapping (int target, int mapping, bool userChoice) noexcept
{
    if (macroMappings[(size_t) target].exchange (mapping) != mapping || userChoice)
        changedMappings.fetch_or (uint32_t (1) << target);
}

void MidiLearnTables::storePadNote (int pad, int note, bool userChoice) noexcept
{
    if (padNotes[(size_t) pad].exchange (note) != note || userChoice)
        changedPadNotes.fetch_or (uint32_t (1) << pad);
}

void MidiLearnTables::learnMappedTarget (int target, const LearnMessage& message) noexcept
{
    if (message.kind == LearnMessage::controller)
    {
        if (! isLearnableController (message.number))
            return;

        storeMapping (target, message.number, true);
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

        storeMapping (target, noteMapping (message.number), true);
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
            storePadNote (j, defaultNoteUnlessTaken (j, pad, note), false);

    // ... and any target it was mapped to.
    for (int k = 0; k < numMappedTargets; ++k)
        if (macroMappings[(size_t) k].load() == noteMapping (note))
            storeMapping (k, noMapping, false);

    storePadNote (pad, note, true);
    completeLearn();
}

void MidiLearnTables::completeLearn() noexcept
{
    learnTarget.store (learnNone);
    midiMappingsDirty.store (true);
}

void MidiLearnTables::resetPadNote (int pad) noexcept
{
    storePadNote (pad, defaultNoteUnlessTaken (pad, -1, -1), true);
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

bool MidiLearnTables::saveTo (const juce::File& file)
{
    // Taken before the entries are read: a change made meanwhile marks its entry again, and
    // the save it asks for writes it.
    const auto mappingsToWrite = changedMappings.exchange (0);
    const auto padNotesToWrite = changedPadNotes.exchange (0);

    // The file as it stands now, as another instance may have written it, with this instance's
    // changes over it.
    midi_mappings_file::Mappings fileMappings;
    midi_mappings_file::PadNotes filePadNotes;
    midi_mappings_file::setDefaults (fileMappings, filePadNotes);
    midi_mappings_file::read (file, fileMappings, filePadNotes);

    for (int k = 0; k < numMappedTargets; ++k)
        if ((mappingsToWrite >> k) & 1)
            fileMappings[(size_t) k].store (macroMappings[(size_t) k].load());

    for (int pad = 0; pad < numPads; ++pad)
        if ((padNotesToWrite >> pad) & 1)
            filePadNotes[(size_t) pad].store (padNotes[(size_t) pad].load());

    if (midi_mappings_file::write (file, fileMappings, filePadNotes))
        return true;

    changedMappings.fetch_or (mappingsToWrite);
    changedPadNotes.fetch_or (padNotesToWrite);
    return false;
}
