#pragma once

#include <juce_data_structures/juce_data_structures.h>

class GestureBank;

/** Reads and writes root properties of the live state tree under the gesture bank's tree lock,
    so that a save or restore on the host's thread never meets an editor write half-way. Message thread. */
class RootProperties
{
public:
    explicit RootProperties (GestureBank& bank);

    /** The property of the live tree's root, or `fallback` when the root does not have it. */
    juce::var get (const juce::Identifier& name, const juce::var& fallback = {}) const;

    /** Sets a property of the live tree's root (no undo manager). */
    void set (const juce::Identifier& name, const juce::var& value);

private:
    GestureBank& gestureBank;

    JUCE_DECLARE_NON_COPYABLE (RootProperties)
};
