#include "midi/MidiLearn.h"
#include "midi/MidiMappingsFile.h"

#include <algorithm>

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
using midi_mappings_file::Mappings;
using midi_mappings_file::PadNotes;

// The one-note rules, on the live tables (the learn pass) and on the file's (a save): no two
// pads share a note, and a note plays a pad or drives targets, not both.
namespace
{
    bool isNoteMapping (int mapping) noexcept
    {
        return mapping >= noteMapping (0) && mapping <= noteMapping (127);
    }

    /** A pad's default note, or -1 when another pad holds it; while `learningPad` learns
        `learnedNote`, that pad counts as holding the learned note. */
    int defaultNoteUnlessTaken (const PadNotes& padNotes, int pad, int learningPad, int learnedNote) noexcept
    {
        const int note = defaultPadNote (pad);
        if (note == learnedNote)
            return -1;

        for (int j = 0; j < numPads; ++j)
            if (j != pad && j != learningPad && padNotes[(size_t) j].load() == note)
                return -1;

        return note;
    }

    /** A pad learns a note: the note leaves any other pad, which goes back to its default
        note, or to none when that note is taken (by this pad now, or by any other pad), and
        any target it was mapped to. */
    void learnNoteForPad (Mappings& macroMappings, PadNotes& padNotes, int pad, int note) noexcept
    {
        for (int j = 0; j < numPads; ++j)
            if (j != pad && padNotes[(size_t) j].load() == note)
                padNotes[(size_t) j].store (defaultNoteUnlessTaken (padNotes, j, pad, note));

        for (auto& mapping : macroMappings)
            if (mapping.load() == noteMapping (note))
                mapping.store (noMapping);

        padNotes[(size_t) pad].store (note);
    }
}

//==============================================================================
MidiLearnTables::MidiLearnTables() noexcept
{
    midi_mappings_file::setDefaults (macroMappings, padNotes);

    for (auto& choice : pendingChoices)
        choice.store (0);
}

void MidiLearnTables::recordChoice (int entry, Choice choice, int value) noexcept
{
    const uint64_t order = (choicesMade.fetch_add (1) + 1) & ((uint32_t (1) << 30) - 1);
    pendingChoices[(size_t) entry].store ((order << 34) | ((uint64_t) choice << 32) | (uint32_t) value);
}

void MidiLearnTables::setMacroMapping (int target, int mapping) noexcept
{
    if (macroMappings[(size_t) target].exchange (mapping) != mapping)
        recordChoice (target, Choice::set, mapping);
}

void MidiLearnTables::setPadNote (int pad, int note) noexcept
{
    if (padNotes[(size_t) pad].exchange (note) != note)
        recordChoice (padEntry (pad), Choice::set, note);
}

void MidiLearnTables::learnMappedTarget (int target, const LearnMessage& message) noexcept
{
    int mapping = noMapping;

    if (message.kind == LearnMessage::controller)
    {
        if (! isLearnableController (message.number))
            return;

        mapping = message.number;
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

        mapping = noteMapping (message.number);
    }
    else
    {
        return;
    }

    macroMappings[(size_t) target].store (mapping);
    recordChoice (target, Choice::learn, mapping);
    completeLearn();
}

void MidiLearnTables::learnPadNote (int pad, const LearnMessage& message) noexcept
{
    if (message.kind != LearnMessage::noteOn)
        return;

    learnNoteForPad (macroMappings, padNotes, pad, message.number);
    recordChoice (padEntry (pad), Choice::learn, message.number);
    completeLearn();
}

void MidiLearnTables::completeLearn() noexcept
{
    learnTarget.store (learnNone);
    midiMappingsDirty.store (true);
}

void MidiLearnTables::resetPadNote (int pad) noexcept
{
    padNotes[(size_t) pad].store (defaultNoteUnlessTaken (padNotes, pad, -1, -1));
    recordChoice (padEntry (pad), Choice::reset, 0);
}

//==============================================================================
void MidiLearnTables::loadFrom (const juce::File& file)
{
    midi_mappings_file::read (file, macroMappings, padNotes);
}

bool MidiLearnTables::saveTo (const juce::File& file)
{
    // Taken before the file is read: a choice made meanwhile waits for the save it asks for.
    std::array<uint64_t, numEntries> taken {};
    for (size_t entry = 0; entry < taken.size(); ++entry)
        taken[entry] = pendingChoices[entry].exchange (0);

    std::array<int, numEntries> inOrder {};
    int numChoices = 0;
    for (int entry = 0; entry < numEntries; ++entry)
        if (taken[(size_t) entry] != 0)
            inOrder[(size_t) numChoices++] = entry;

    std::sort (inOrder.begin(), inOrder.begin() + numChoices,
               [&taken] (int a, int b) { return (taken[(size_t) a] >> 34) < (taken[(size_t) b] >> 34); });

    // The file as it stands now, as another instance may have written it.
    Mappings fileMappings;
    PadNotes filePadNotes;
    midi_mappings_file::setDefaults (fileMappings, filePadNotes);
    midi_mappings_file::read (file, fileMappings, filePadNotes);

    // This instance's choices on it, the later over the earlier, as the learn pass makes them.
    for (int i = 0; i < numChoices; ++i)
    {
        const int entry = inOrder[(size_t) i];
        const auto choice = (Choice) ((taken[(size_t) entry] >> 32) & 3);
        const auto value = (int) (uint32_t) taken[(size_t) entry];

        if (entry < numMappedTargets)
        {
            // A note learned for a target here may play a pad in the file: the later learn holds it.
            if (choice == Choice::learn && isNoteMapping (value))
            {
                const int note = value - noteMappingOffset;
                for (int j = 0; j < numPads; ++j)
                    if (filePadNotes[(size_t) j].load() == note)
                        filePadNotes[(size_t) j].store (defaultNoteUnlessTaken (filePadNotes, j, -1, note));
            }

            fileMappings[(size_t) entry].store (value);
            continue;
        }

        const int pad = entry - numMappedTargets;
        if (choice == Choice::learn)
            learnNoteForPad (fileMappings, filePadNotes, pad, value);
        else if (choice == Choice::reset)
            filePadNotes[(size_t) pad].store (defaultNoteUnlessTaken (filePadNotes, pad, -1, -1));
        else
            filePadNotes[(size_t) pad].store (value);
    }

    if (midi_mappings_file::write (file, fileMappings, filePadNotes))
        return true;

    // Back for the next save, unless a later choice replaced them meanwhile.
    for (size_t entry = 0; entry < taken.size(); ++entry)
    {
        auto none = uint64_t (0);
        if (taken[entry] != 0)
            pendingChoices[entry].compare_exchange_strong (none, taken[entry]);
    }

    return false;
}
