#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

#include "gesture/GestureRecord.h"
#include "midi/MidiLearn.h"

/** The global MIDI mappings file ("midi-mappings.xml" in the presets folder): the mapping of
    each of the twelve mapped targets, and the pads whose note differs from the default. */
namespace midi_mappings_file
{
    /** One mapping per mapped target (see the mapping encoding in MidiLearn.h). */
    using Mappings = std::array<std::atomic<int>, midi_learn::numMappedTargets>;
    /** One note per pad, -1 = no note. */
    using PadNotes = std::array<std::atomic<int>, numPads>;

    /** Fills both tables with the defaults: no target mapped, every pad on its default note. */
    void setDefaults (Mappings& macroMappings, PadNotes& padNotes) noexcept;

    /** Stores the file's entries into the tables. A missing or damaged file changes nothing;
        an entry whose index is out of range is skipped. */
    void read (const juce::File& file, Mappings& macroMappings, PadNotes& padNotes);

    /** Writes both tables to the file, replacing it (its folder is created when missing);
        false when it could not be written. */
    bool write (const juce::File& file, const Mappings& macroMappings, const PadNotes& padNotes);
}
