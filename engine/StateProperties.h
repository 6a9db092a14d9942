#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Names of the root properties of the state tree. */
namespace state_properties
{
    /** The type of the state tree's root: every saved state and preset carries it. */
    inline const juce::Identifier stateType { "BrevatoneState" };

    inline const juce::Identifier uiActiveBank { "uiActiveBank" };
    inline const juce::Identifier generateLocks { "generateLocks" };
    inline const juce::Identifier generateIntensity { "generateIntensity" };
    inline const juce::Identifier currentPresetName { "currentPresetName" };
    inline const juce::Identifier presetCategory { "presetCategory" };

    // The UI settings the editor keeps in the state (read and written through RootProperties).
    inline const juce::Identifier uiLiteMode { "uiLiteMode" };
    inline const juce::Identifier uiLiteSpectrum { "uiLiteSpectrum" };
    inline const juce::Identifier uiWidth { "uiWidth" };
    inline const juce::Identifier uiHeight { "uiHeight" };
    inline const juce::Identifier uiLiteWidth { "uiLiteWidth" };
    inline const juce::Identifier uiLiteHeight { "uiLiteHeight" };
    inline const juce::Identifier uiKeysEnabled { "uiKeysEnabled" };
    inline const juce::Identifier uiDarkMode { "uiDarkMode" };
    inline const juce::Identifier uiGreenAccent { "uiGreenAccent" };
    inline const juce::Identifier uiMotionEnabled { "uiMotionEnabled" };

    /** "padKey" followed by the pad number 0..15. */
    inline juce::Identifier padKey (int pad) { return juce::Identifier ("padKey" + juce::String (pad)); }

    /** "macroCC" followed by the target number 0..11: controller assignments of old states. */
    inline juce::Identifier legacyMacroCC (int target) { return juce::Identifier ("macroCC" + juce::String (target)); }

    /** The screen and keyboard settings that a preset load, an undo and a redo leave as
        they are: the 8 UI settings the editor reads back, then "padKey0" ... "padKey15". */
    inline const juce::Array<juce::Identifier>& uiOnlyProperties()
    {
        static const juce::Array<juce::Identifier> names = []
        {
            juce::Array<juce::Identifier> list { uiKeysEnabled, uiDarkMode, uiGreenAccent, uiLiteMode,
                                                 uiLiteSpectrum, uiMotionEnabled, uiWidth, uiLiteWidth };
            for (int pad = 0; pad < 16; ++pad)
                list.add (padKey (pad));
            return list;
        }();
        return names;
    }

    /** Gives `incoming` the live tree's UI-only properties: each takes the live value,
        or is removed when the live tree does not have it. */
    inline void keepUiOnlyProperties (juce::ValueTree& incoming, const juce::ValueTree& live)
    {
        for (const auto& name : uiOnlyProperties())
        {
            if (const auto* value = live.getPropertyPointer (name))
                incoming.setProperty (name, *value, nullptr);
            else
                incoming.removeProperty (name, nullptr);
        }
    }
}
