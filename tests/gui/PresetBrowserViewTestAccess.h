/*
 * Gives the editor tests static accessors returning references to the preset browser's private
 * controls and its shown names. It compiles only while PresetBrowserView lets this struct reach
 * those members.
 */
#pragma once

// Reaches the preset browser's private controls for the editor tests.

#include "panels/PresetBrowserView.h"

struct PresetBrowserViewTestAccess
{
    using V = PresetBrowserView;

    static juce::Label& titleLabel (V& v) { return v.titleLabel; }
    static juce::TextEditor& searchBox (V& v) { return v.searchBox; }
    static juce::ComboBox& categoryBox (V& v) { return v.categoryBox; }
    static juce::ToggleButton& favouritesToggle (V& v) { return v.favouritesToggle; }
    static juce::ListBox& presetList (V& v) { return v.presetList; }
    static juce::TextButton& closeButton (V& v) { return v.closeButton; }
    static const juce::StringArray& shownNames (V& v) { return v.shownNames; }
};
