#include "state/PresetManager.h"
#include "state/SafeXml.h"

#include "state/EmbeddedResources.h"
#include "state/StateProperties.h"
#include "state/StateValues.h"
#include "state/UserFolders.h"

#include <cstring>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <sys/stat.h>
#endif

namespace
{
    // JUCE's legal file names: these characters are dropped, and a longer name is cut to 128
    // characters, keeping a short ending after its last dot.
    constexpr const char* charactersNoFileNameHolds = "\"#@,;:<>*^|?\\/";
    constexpr int maxFileNameCharacters = 128;
    constexpr int keptEndingCharacters = 12;
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& stateToUse,
                              std::function<void()> presetLoadedCallback, std::function<void()> beforeSaveCallback)
    : onPresetLoaded (std::move (presetLoadedCallback)), onBeforeSave (std::move (beforeSaveCallback)),
      apvts (stateToUse)
{
}

//==============================================================================
const juce::StringArray& PresetManager::presetCategories()
{
    static const juce::StringArray categories { "Subtle Movement", "Drum Fills",  "Vocal Glitch",
                                                "Transitions",     "Build Ups",   "Breakdowns",
                                                "Ambient",         "Destruction", "Live Performance" };
    return categories;
}

const juce::Array<juce::Identifier>& PresetManager::getUiOnlyProperties()
{
    return state_properties::uiOnlyProperties();
}

void PresetManager::stripUiOnlyProperties (juce::ValueTree& tree)
{
    for (const auto& name : getUiOnlyProperties())
        tree.removeProperty (name, nullptr);
}

const std::vector<PresetManager::FactoryPreset>& PresetManager::getFactoryPresets()
{
    static const std::vector<FactoryPreset> presets = []
    {
        std::vector<FactoryPreset> list;
        const juce::String extension (fileExtension);

        for (int i = 0; i < EmbeddedResources::numResources; ++i)
        {
            const auto fileName = juce::String::fromUTF8 (EmbeddedResources::resourceFileNames[i]);
            if (! fileName.endsWith (extension))
                continue;

            int size = 0;
            if (auto* data = EmbeddedResources::findResource (EmbeddedResources::resourceNames[i], size))
                list.push_back ({ fileName.upToLastOccurrenceOf (extension, false, false), data, size });
        }

        return list;
    }();

    return presets;
}

const PresetManager::FactoryPreset* PresetManager::findFactoryPreset (const juce::String& name)
{
    for (const auto& preset : getFactoryPresets())
        if (preset.name == name)
            return &preset;

    return nullptr;
}

juce::String PresetManager::presetFileNameFor (const juce::String& name)
{
    // The legal file name, except that a cut leaves no white space where it cuts: the list shows
    // the name, the Save dialog proposes it, and a save trims it, which would then write another
    // file, one that looks the same in the list.
    auto legal = name.trim().removeCharacters (charactersNoFileNameHolds);

    if (const auto length = legal.length(); length > maxFileNameCharacters)
    {
        const auto lastDot = legal.lastIndexOfChar ('.');

        if (lastDot > juce::jmax (0, length - keptEndingCharacters))
            legal =
                legal.substring (0, maxFileNameCharacters - (length - lastDot)).trimEnd() + legal.substring (lastDot);
        else
            legal = legal.substring (0, maxFileNameCharacters).trimEnd();
    }

    // A file name holds 255 bytes on Linux (UTF-8) and 255 UTF-16 units on Windows, which are
    // never more than its UTF-8 bytes. The preset is written through a temporary file named
    // after it with "_temp" and up to eight hex digits added, which must fit too.
    const auto maxBytes = 255 - std::strlen (fileExtension) - std::strlen ("_temp") - 8;

    size_t bytes = 0;
    int characters = 0;

    for (const auto c : legal)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (bytes > maxBytes)
            return legal.substring (0, characters).trimEnd();

        ++characters;
    }

    return legal;
}

//==============================================================================
juce::File PresetManager::presetsFolder() const
{
    auto folder = userPresetsFolder();
    folder.createDirectory();
    return folder;
}

juce::File PresetManager::findUserPresetFile (const juce::String& name) const
{
    const auto folder = presetsFolder();

    // A listed preset loads from the very file it was listed from, even when its name holds
    // characters that a save would have removed.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
        if (file.getFileNameWithoutExtension() == name)
            return file;

    const auto fileName = presetFileNameFor (name);
    if (fileName.isEmpty())
        return {};

    auto file = folder.getChildFile (fileName + fileExtension);
    return file.existsAsFile() && file.getParentDirectory() == folder ? file : juce::File();
}

std::unique_ptr<juce::XmlElement> PresetManager::loadPresetXml (const juce::String& name) const
{
    const auto file = findUserPresetFile (name);
    if (file != juce::File())
        return parseXmlFileSafely (file); // a user file that does not parse hides the factory preset

    if (auto* preset = findFactoryPreset (name))
        return parseXmlSafely (juce::String::fromUTF8 (preset->data, preset->size));

    return nullptr;
}

juce::StringArray PresetManager::getPresetNames() const
{
    juce::StringArray names;

    for (const auto& file :
         presetsFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
        names.add (file.getFileNameWithoutExtension());

    for (const auto& preset : getFactoryPresets())
        if (! names.contains (preset.name))
            names.add (preset.name);

    names.sortNatural();

    const int headliner = names.indexOf (headlinerPreset);
    if (headliner > 0)
    {
        names.remove (headliner);
        names.insert (0, headlinerPreset);
    }

    return names;
}

//==============================================================================
bool PresetManager::savePreset (const juce::String& name, const juce::String& category)
{
    return trySavePreset (name, category).wasOk();
}

juce::Result PresetManager::trySavePreset (const juce::String& name, const juce::String& category)
{
    const auto fileName = presetFileNameFor (name);
    if (fileName.isEmpty())
        return juce::Result::fail ("the name holds no character that a file name can keep.");

    if (onBeforeSave)
        onBeforeSave();

    auto tree = apvts.copyState();
    stripUiOnlyProperties (tree);
    tree.setProperty (state_properties::presetCategory, category, nullptr);

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return juce::Result::fail ("the settings could not be written as a preset.");

    const auto folder = userPresetsFolder();
    if (const auto made = folder.createDirectory(); made.failed())
        return juce::Result::fail ("could not create the presets folder " + folder.getFullPathName() + " ("
                                   + made.getErrorMessage() + ").");

    // The legal file name holds no path separator, so the file lies in the presets folder.
    const auto file = folder.getChildFile (fileName + fileExtension);
    if (file.getParentDirectory() != folder || ! xml->writeTo (file))
        return juce::Result::fail ("could not write the file \"" + file.getFileName() + "\" in the folder "
                                   + folder.getFullPathName() + ".");

    return juce::Result::ok();
}

bool PresetManager::loadPreset (const juce::String& name)
{
    const auto xml = loadPresetXml (name);
    if (xml == nullptr || xml->getTagName() != state_properties::stateType.toString())
        return false;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    // The preset never changes the screen and keyboard settings.
    state_properties::keepUiOnlyProperties (tree, getLiveState ? getLiveState() : apvts.state);

    // A preset file is outside input, checked like a restored state: it brings what a state
    // defines, and parameter values that are not finite or lie outside their ranges never
    // reach the parameters. The gesture values are checked by the gesture bank when it reloads.
    state_values::keepWhatAStateDefines (apvts, tree);
    state_values::sanitiseParameterValues (apvts, tree);

    // Parameters the preset does not store keep their current values (the internal tempo, for one).
    state_values::addMissingParameterValues (apvts, tree);

    if (replaceState)
        replaceState (tree);
    else
        apvts.replaceState (tree);

    if (onPresetLoaded)
        onPresetLoaded();

    return true;
}

juce::String PresetManager::getPresetCategory (const juce::String& name) const
{
    if (const auto xml = loadPresetXml (name))
        return xml->getStringAttribute (state_properties::presetCategory);

    return {};
}

//==============================================================================
juce::File PresetManager::getFavoritesFile() const
{
    return presetsFolder().getChildFile (favouritesFileName);
}

juce::StringArray PresetManager::readFavourites() const
{
    juce::StringArray lines;
    const auto file = getFavoritesFile();

    if (file.existsAsFile())
        lines.addLines (file.loadFileAsString());

    lines.removeEmptyStrings (true); // blank lines and lines of white space only
    return lines;
}

PresetManager::FileStamp PresetManager::favouritesFileStamp() const
{
    // Without creating the folder: the stars ask often, and a missing folder holds no favourites.
    const auto file = userPresetsFolder().getChildFile (favouritesFileName);

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    struct stat info;
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    constexpr juce::int64 nanoseconds = 1000000000;
#if JUCE_MAC
    const auto& modified = info.st_mtimespec;
    const auto& changed = info.st_ctimespec;
#else
    const auto& modified = info.st_mtim;
    const auto& changed = info.st_ctim;
#endif
    return { (juce::int64) info.st_size, (juce::int64) modified.tv_sec * nanoseconds + modified.tv_nsec,
             (juce::int64) changed.tv_sec * nanoseconds + changed.tv_nsec, (juce::uint64) info.st_dev,
             (juce::uint64) info.st_ino };
#else
    // JUCE's time has milliseconds here.
    return { file.getSize(), file.getLastModificationTime().toMilliseconds() };
#endif
}

void PresetManager::takeFavourites (juce::StringArray names, FileStamp stamp) const
{
    favouriteNames = std::move (names);
    favouritesReadStamp = stamp;
    favouritesRead = true;
}

const juce::StringArray& PresetManager::favourites() const
{
    // The details are taken before the text: a write in between is seen at the next call.
    const auto stamp = favouritesFileStamp();
    if (! favouritesRead || ! (stamp == favouritesReadStamp))
        takeFavourites (readFavourites(), stamp);

    return favouriteNames;
}

bool PresetManager::isFavorite (const juce::String& name) const
{
    return favourites().contains (name);
}

void PresetManager::setFavorite (const juce::String& name, bool favourite)
{
    // Into the file as it is now: another instance of the plug-in may have changed it.
    auto lines = readFavourites();

    if (favourite)
        lines.addIfNotAlreadyThere (name);
    else
        lines.removeString (name);

    if (getFavoritesFile().replaceWithText (lines.joinIntoString ("\n"), false, false, "\r\n"))
        takeFavourites (std::move (lines), favouritesFileStamp());
}

juce::StringArray PresetManager::getFavorites() const
{
    return favourites();
}

void PresetManager::reloadFavorites()
{
    const auto stamp = favouritesFileStamp();
    takeFavourites (readFavourites(), stamp);
}
