#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

/** The preset store: user presets as one ".brevatone" file each in the per-user presets
    folder, the factory presets embedded in the program, and the favourites in
    "favorites.txt". A preset is the state tree without the screen and keyboard settings,
    plus a "presetCategory" attribute.

    The folder and the preset files are read again on every call. The favourites are one set
    in memory, read from "favorites.txt" on first use and again whenever the file's details
    (times, size, identity) show that it changed since (another instance, or a hand edit),
    which costs the stars a look at the file's details, not a read; each change merges into the file as it stands
    then and takes the set from the result. All calls come from the message thread. */
class PresetManager
{
public:
    /** A factory preset: its name and the embedded XML document. */
    struct FactoryPreset
    {
        juce::String name;
        const char* data = nullptr;
        int size = 0;
    };

    PresetManager (juce::AudioProcessorValueTreeState& stateToUse, std::function<void()> presetLoadedCallback,
                   std::function<void()> beforeSaveCallback);

    //==============================================================================
    /** The user presets and the factory presets, sorted naturally ignoring case, with
        "Maelric Vostrel" first. A user preset hides a factory preset of the same name.
        Never empty while the program embeds factory presets (it embeds 27), so a step that
        waits for an empty list (the editor's starter presets) never acts. */
    juce::StringArray getPresetNames() const;

    /** Writes the current state as a preset; false when the name holds nothing a file
        name can keep, or the file cannot be written. */
    bool savePreset (const juce::String& name, const juce::String& category);

    /** Saves as `savePreset` does; a failure says why, as words that follow "not saved: ". */
    juce::Result trySavePreset (const juce::String& name, const juce::String& category);

    /** Replaces the state with the preset's (keeping the screen and keyboard settings);
        false, with the state untouched, when there is no such preset or it does not parse. */
    bool loadPreset (const juce::String& name);

    /** The preset's "presetCategory", empty when it has none. */
    juce::String getPresetCategory (const juce::String& name) const;

    /** Whether the name is in the favourites (case-sensitive); reads the file only when it changed. */
    bool isFavorite (const juce::String& name) const;

    /** Adds or removes a favourite and writes the file; the set changes only when the file
        could be written. */
    void setFavorite (const juce::String& name, bool favourite);

    juce::StringArray getFavorites() const;

    /** Reads the favourites file again: another instance of the plug-in may have changed it. */
    void reloadFavorites();

    /** The per-user presets folder, created when missing. */
    juce::File presetsFolder() const;

    //==============================================================================
    /** The nine categories of the Save dialog and the preset browser, in their order. */
    static const juce::StringArray& presetCategories();

    /** The root properties that a preset neither stores nor changes. */
    static const juce::Array<juce::Identifier>& getUiOnlyProperties();

    /** The 27 factory presets in the resource table's order. */
    static const std::vector<FactoryPreset>& getFactoryPresets();

    /** The factory preset of exactly that name, or nullptr. */
    static const FactoryPreset* findFactoryPreset (const juce::String& name);

    /** Removes the UI-only properties from a tree. */
    static void stripUiOnlyProperties (juce::ValueTree& tree);

    /** The file name a preset of that name is saved under, and the name it is listed by,
        without extension: trimmed, without the characters file names cannot hold, cut at a
        character to fit a file name of every supported system, with no white space left where
        it was cut; empty when nothing is left. */
    static juce::String presetFileNameFor (const juce::String& name);

    static constexpr const char* fileExtension = ".brevatone";
    static constexpr const char* favouritesFileName = "favorites.txt";
    static constexpr const char* headlinerPreset = "Maelric Vostrel";

    //==============================================================================
    /** Called at the end of a successful load. */
    std::function<void()> onPresetLoaded;

    /** Called before a save takes the state (the gesture bank writes its pending edits). */
    std::function<void()> onBeforeSave;

    /** Puts a loaded preset's tree in place of the live state, before `onPresetLoaded`. The
        processor routes it through its own state replacement; when unset, the parameter
        store's `replaceState` is used. */
    std::function<void (const juce::ValueTree&)> replaceState;

    /** The live state tree, taken safely against a restore on the host's thread; when unset,
        the parameter store's tree is read directly. */
    std::function<juce::ValueTree()> getLiveState;

private:
    /** What tells that the favourites file changed (all 0 when it is missing): its size, its
        modification and status-change times as finely as the system keeps them (nanoseconds
        where JUCE's own time has whole seconds), and which file it is (device and inode), which
        a replace changes even when it keeps the size and the time. */
    struct FileStamp
    {
        juce::int64 size = 0, modified = 0, changed = 0;
        juce::uint64 device = 0, inode = 0;
        bool operator== (const FileStamp& other) const noexcept
        {
            return size == other.size && modified == other.modified && changed == other.changed
                   && device == other.device && inode == other.inode;
        }
    };

    juce::File getFavoritesFile() const;
    FileStamp favouritesFileStamp() const;
    juce::StringArray readFavourites() const;
    void takeFavourites (juce::StringArray names, FileStamp stamp) const;
    const juce::StringArray& favourites() const;
    juce::File findUserPresetFile (const juce::String& name) const;
    std::unique_ptr<juce::XmlElement> loadPresetXml (const juce::String& name) const;

    juce::AudioProcessorValueTreeState& apvts;

    mutable juce::StringArray favouriteNames; // the favourites, once read
    mutable bool favouritesRead = false;
    mutable FileStamp favouritesReadStamp; // the file's details when the set was taken from it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
