#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Which characters some key of the current keyboard layout produces, for the keys the editor
    polls. JUCE asks the window system whether a key is down by the key's character; on Linux
    a character that no key of the layout produces is looked up as key code 0, and JUCE 7 then
    reads a byte of its key state that the X keymap events never set (it holds a byte of an
    earlier event), so such a character can read as held at any time. The editor polls only
    characters that have a key. Message thread only. */
class KeyboardLayout
{
public:
    /** Whether each character has a key: one answer per key code given, or none at all when
        the system cannot tell (then every character counts as having a key). */
    using Lookup = std::vector<bool> (*) (const std::vector<int>& keyCodes);

    /** Looks the characters up (one call to the system) and keeps the answers. */
    void update (const std::vector<int>& keyCodes);

    /** False only when the last update found no key for the character. */
    bool hasKey (int keyCode) const noexcept { return ! withoutKey.contains (keyCode); }

    /** The system's answer: on Linux, whether the X keyboard mapping has a key for the
        character as JUCE looks it up, through JUCE's own connection when it has one (cheap
        enough for every key event); elsewhere no answer. */
    static std::vector<bool> systemLookup (const std::vector<int>& keyCodes);

    /** The lookup `update` uses; the tests put their own here. */
    Lookup lookup = &systemLookup;

private:
    juce::SortedSet<int> withoutKey;
};
