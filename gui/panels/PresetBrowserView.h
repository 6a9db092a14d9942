#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

class QuorvaneProcessor;

/** The editor's overlay for finding and loading presets: a search box, a category filter,
    a "Favorites" filter, a "Close" button and the list of presets, each row with its
    favourite star and its category. A click on a row's star toggles the favourite; a click
    elsewhere on the row takes an undo snapshot and loads the preset.

    Reading a preset's category parses its whole file, and the store finds a user file by
    listing the folder, so the rows never ask the store for categories: each refresh reads the
    list once and keeps every preset's category, re-reading only the user files that changed
    since the last refresh. The stars show the store's favourites, which it keeps in memory,
    the set the editor's own star shows and changes. Painting reads nothing from disk.

    Message thread only. */
class PresetBrowserView : public juce::Component, public juce::ListBoxModel
{
public:
    /** Called with the name of a preset that a row click loaded. */
    std::function<void (const juce::String&)> onPresetPicked;

    /** Called by "Close". */
    std::function<void()> onClose;

    /** Called after a row's star changed a favourite, or a refresh found them changed. */
    std::function<void()> onFavouritesChanged;

    explicit PresetBrowserView (QuorvaneProcessor& processor);
    ~PresetBrowserView() override;

    /** Reads the preset list and the favourites again, applies the search text and the two
        filters, and updates the list. The editor calls it before it shows the view. */
    void refresh();

    /** Moves the highlight to the loaded preset once it changed since the view last marked it
        (a load from the preset bar, undo or redo, a save, a host's restore). Reads no file, so
        the editor calls it on every tick; does nothing while the view is hidden, as it is
        refreshed before it shows. */
    void followLoadedPreset();

    //==============================================================================
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    /** Rows to the left of this x are the star column: a click there toggles the favourite. */
    static constexpr int starColumnWidth = 28;

private:
    friend struct PresetBrowserViewTestAccess;

    /** One preset of the last refresh, as its row shows it. */
    struct PresetEntry
    {
        juce::String name;
        juce::String category;
    };

    /** What a preset's category was read from: its user file's size and modification time,
        or nothing for a factory preset (whose embedded document never changes). */
    struct FileStamp
    {
        juce::int64 size = -1;
        juce::int64 modified = -1;

        bool operator== (const FileStamp& other) const noexcept
        {
            return size == other.size && modified == other.modified;
        }
    };

    struct CachedCategory
    {
        FileStamp stamp;
        juce::String category;
    };

    void applyLookSettings();
    void rebuildEntries();
    std::map<juce::String, FileStamp> stampUserPresetFiles() const;
    const PresetEntry* entryForRow (int row) const;

    /** Highlights the row of the loaded preset ("currentPresetName"), or none when it is not shown. */
    void highlightLoadedPreset();
    juce::String loadedPresetName() const;

    QuorvaneProcessor& processorRef;

    juce::Label titleLabel;
    juce::TextEditor searchBox;
    juce::ComboBox categoryBox;
    juce::ToggleButton favouritesToggle { "Favorites" };
    juce::ListBox presetList;
    juce::TextButton closeButton { "Close" };

    juce::StringArray shownNames;

    std::vector<PresetEntry> entries;                     // every preset of the last refresh, in list order
    std::vector<size_t> shownEntries;                     // the entry of each row, parallel to shownNames
    std::map<juce::String, CachedCategory> categoryCache; // kept across refreshes
    juce::String highlightedPreset;                       // the loaded preset the highlight last marked

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserView)
};
