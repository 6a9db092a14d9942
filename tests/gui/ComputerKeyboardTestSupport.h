#pragma once

// An editor whose computer keyboard reads a key state of the test's own in place of the window
// system's, with the pad events it sent.

#include "EditorTestAccess.h"

#include <set>
#include <utility>
#include <vector>

namespace keyboard_tests
{
    using namespace editor_tests;

    /** The keys down as the editor's key events leave them. */
    inline std::set<int> keysDown;

    /** The keys the window system holds down, also between the two halves of a repeat. */
    inline std::set<int> keysHeld;

    inline bool fakeKeyIsDown (int keyCode)
    {
        return keysDown.count (keyCode) > 0;
    }

    inline bool fakeKeyIsHeld (int keyCode)
    {
        return keysHeld.count (keyCode) > 0;
    }

    /** A layout with a key for every character (as a French layout has for the bank keys). */
    inline std::vector<bool> everyCharacterHasAKey (const std::vector<int>& keyCodes)
    {
        return std::vector<bool> (keyCodes.size(), true);
    }

    using Events = std::vector<std::pair<int, bool>>;

    struct KeyboardFixture : public EditorFixture
    {
        KeyboardFixture()
        {
            keysDown.clear();
            keysHeld.clear();
            juce::ModifierKeys::currentModifiers = {};
            Access::setKeyState (*editor, &fakeKeyIsDown);
            Access::setHeldKeyState (*editor, &fakeKeyIsHeld);
            Access::setKeyboardLayout (*editor, &everyCharacterHasAKey);
            takePadEvents();
        }

        ~KeyboardFixture() { juce::ModifierKeys::currentModifiers = {}; }

        /** Puts a key down or up, as the keyboard does, and runs the poll that follows. */
        bool setKey (int keyCode, bool down)
        {
            if (down)
            {
                keysDown.insert (keyCode);
                keysHeld.insert (keyCode);
            }
            else
            {
                keysDown.erase (keyCode);
                keysHeld.erase (keyCode);
            }

            return Access::keyStateChanged (*editor, down);
        }

        /** One repeat of a held key as an X server sends it when it is not asked to send presses
            alone: a release and a press, each polled, while the key stays held all along. */
        void repeatKey (int keyCode)
        {
            keysDown.erase (keyCode);
            Access::keyStateChanged (*editor, false);
            keysDown.insert (keyCode);
            Access::keyStateChanged (*editor, true);
        }

        Events takePadEvents()
        {
            Events events;
            PadEvent e;
            while (processor.engine.padEvents.pop (e))
                events.emplace_back (e.pad, e.noteOn);
            return events;
        }

        int bank() const { return processor.gestureBank.currentBank.load(); }
        float outputGain() const
        {
            return processor.apvts.getRawParameterValue (global_parameters::outputGain)->load();
        }
    };
}
