/*
 * Reads and writes the shared MIDI mappings as XML. The root holds one TARGET element per mapped
 * target, with its index, name and mapping, and one PADNOTE element for each pad whose note
 * differs from its default. read overlays the file's entries onto whatever the tables already
 * hold, so callers fill them with setDefaults first. write rebuilds the whole document from the
 * tables.
 */
#include "midi/MidiMappingsFile.h"
#include "state/SafeXml.h"

#include <juce_data_structures/juce_data_structures.h>

using namespace midi_learn;

namespace
{
    const juce::Identifier rootTag ("QUORVANE_MIDIMAPPINGS");
    const juce::Identifier targetTag ("TARGET");
    const juce::Identifier padNoteTag ("PADNOTE");
    const juce::Identifier indexAttribute ("index");
    const juce::Identifier nameAttribute ("name");
    const juce::Identifier mappingAttribute ("mapping");
    const juce::Identifier noteAttribute ("note");

    /** The entry's index, or -1 when it is missing or not a whole number (such entries are skipped). */
    int entryIndex (const juce::ValueTree& entry)
    {
        if (! entry.hasProperty (indexAttribute))
            return -1;

        const auto text = entry[indexAttribute].toString().trim();
        // A sign is stripped before the digit check, so " +3 " gives 3 and "-2" gives -2 (which
        // the callers' range checks reject), while "1.5", "abc" or a lone "-" give -1.
        const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;

        // More than a few digits is out of range anyway, and would overflow the conversion.
        if (digits.isEmpty() || digits.length() > 6 || ! digits.containsOnly ("0123456789"))
            return -1;

        return text.startsWithChar ('-') ? -digits.getIntValue() : digits.getIntValue();
    }
}

void midi_mappings_file::setDefaults (Mappings& macroMappings, PadNotes& padNotes) noexcept
{
    for (auto& mapping : macroMappings)
        mapping.store (noMapping);

    for (int pad = 0; pad < numPads; ++pad)
        padNotes[(size_t) pad].store (defaultPadNote (pad));
}

void midi_mappings_file::read (const juce::File& file, Mappings& macroMappings, PadNotes& padNotes)
{
    if (! file.existsAsFile())
        return;

    const auto xml = parseXmlFileSafely (file);
    // The root tag is compared ignoring case; any other root, or a file that does not parse,
    // leaves both tables untouched.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootTag.toString()))
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    for (const auto& entry : tree)
    {
        const int index = entryIndex (entry);

        // Only PADNOTE is matched by type; any other child with an index from 0 to 11 is read as a
        // target mapping, and index 12 or above is skipped.
        if (entry.getType() == padNoteTag)
        {
            // A PADNOTE without a note attribute puts the pad back on its default note.
            if (juce::isPositiveAndBelow (index, numPads))
                padNotes[(size_t) index].store ((int) entry.getProperty (noteAttribute, defaultPadNote (index)));
        }
        else if (juce::isPositiveAndBelow (index, numMappedTargets))
        {
            // A target element without a mapping attribute is stored as unmapped.
            macroMappings[(size_t) index].store ((int) entry.getProperty (mappingAttribute, noMapping));
        }
    }
}

bool midi_mappings_file::write (const juce::File& file, const Mappings& macroMappings, const PadNotes& padNotes)
{
    juce::XmlElement root (rootTag);

    // Every target is written, unmapped ones as -1, so the file always lists all twelve.
    for (int k = 0; k < numMappedTargets; ++k)
    {
        auto* target = root.createNewChildElement (targetTag);
        target->setAttribute (indexAttribute, k);
        target->setAttribute (nameAttribute, learnTargetNames[k]);
        target->setAttribute (mappingAttribute, macroMappings[(size_t) k].load());
    }

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int note = padNotes[(size_t) pad].load();
        // For example, pad 3 on note 39 writes nothing. read then leaves that pad on the default
        // its table was given.
        if (note == defaultPadNote (pad))
            continue;

        auto* padNote = root.createNewChildElement (padNoteTag);
        padNote->setAttribute (indexAttribute, pad);
        padNote->setAttribute (noteAttribute, note);
    }

    file.getParentDirectory().createDirectory();
    return root.writeTo (file);
}
