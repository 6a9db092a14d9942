#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QuorvaneProcessor;

/** The preset row: the list of presets in a box with previous and next arrows, SAVE and its
    Save Preset dialog, the favourite star of the shown preset and BROWSE. Choosing a preset in
    the box (or with the arrows) loads it as one undoable step; the box follows the stored
    preset name when undo, redo or a host's restore bring back another. Clicks anywhere but on
    its controls pass through to what lies behind. Message thread. */
class PresetBar : public juce::Component
{
public:
    explicit PresetBar (QuorvaneProcessor& processor);
    ~PresetBar() override;

    /** Where each control sits, in the coordinates of the bar's parent. */
    struct Places
    {
        juce::Rectangle<int> previous, next, presetBox, save, star, browse;
    };

    /** Places each control at its place; the bar reaches from its parent's origin over them
        all (it draws nothing itself, and clicks on it pass through). */
    void place (const Places& places);

    /** Fills the box with the preset list and shows a preset in it (and stores it as the current
        one), or keeps the box's text when the name is empty. */
    void refresh (const juce::String& presetName);

    /** Shows whether the preset in the box is a favourite; no star without a preset. */
    void refreshFavoriteStar();

    /** Shows the stored preset name once it changes: undo, redo and a host's restore bring it back. */
    void followStoredPresetName();

    /** Steps the box's choice by one preset either way, round the list; loads it asynchronously. */
    void stepPreset (int delta);

    /** Opens the Save Preset dialog, the name field holding the shown preset's name. */
    void openSaveDialog();

    /** Closes an open Save Preset dialog without saving. */
    void closeSaveDialog();

    /** Gives each of its buttons the editor's style of header buttons. */
    void styleButtons (const std::function<void (juce::TextButton&)>& style);

    void lookAndFeelChanged() override;

    /** BROWSE was clicked. */
    std::function<void()> onBrowse;
    /** The star changed a favourite: other views of the favourites follow. */
    std::function<void()> onFavouritesChanged;
    /** The Save dialog saved a preset (and the box shows it): other lists of the presets follow. */
    std::function<void()> onPresetSaved;

private:
    friend struct QuorvaneEditorTestAccess;

    void presetBoxChanged();
    void favoriteClicked();
    /** Makes the Save Preset dialog modal, its answer going to `saveDialogFinished`. */
    void showSaveDialog();
    void saveDialogFinished (int result);

    QuorvaneProcessor& processorRef;

    juce::TextButton prevPresetButton { "<" }, nextPresetButton { ">" };
    juce::ComboBox presetBox;
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton starButton { juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x85")) };
    juce::TextButton browseButton { "BROWSE" };

    juce::String lastStoredPresetName; // "currentPresetName" as the box last followed it

    /** The open Save Preset dialog, if any. Owned here rather than by itself so that closing the
        editor closes it too: its completion handler may otherwise run after the editor is gone. */
    std::unique_ptr<juce::AlertWindow> saveDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
