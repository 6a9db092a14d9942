/*
 * Builds and filters the rows of the preset browser and reacts to clicks on them. refresh reloads
 * the favourites, and rebuildEntries rebuilds every entry from the preset list and a category
 * cache keyed by file stamps. The search text, category and favourites filters then pick the rows,
 * kept as parallel shownNames and shownEntries. paintListBoxItem and listBoxItemClicked reach an
 * entry only through entryForRow. The highlight follows "currentPresetName", whether refresh,
 * followLoadedPreset or a click triggers it.
 */
#include "PresetBrowserView.h"

#include "state/PresetManager.h"
#include "state/StateProperties.h"
#include "QuorvaneProcessor.h"
#include "look/MaelricLookAndFeel.h"

// The view is its own list model, so the list asks it for the row count and the painting of each
// row.
PresetBrowserView::PresetBrowserView (QuorvaneProcessor& processor) : processorRef (processor), presetList ({}, this)
{
    titleLabel.setText ("Presets", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, MaelricLookAndFeel::accentOf (*this).accent);
    addAndMakeVisible (titleLabel);

    searchBox.onTextChange = [this] { refresh(); };
    addAndMakeVisible (searchBox);

    categoryBox.addItem ("All categories", 1);
    // Categories take ids from 2 upwards because id 1 is "All categories"; refresh subtracts 2 to
    // get back the category's index.
    categoryBox.addItemList (PresetManager::presetCategories(), 2);
    categoryBox.setSelectedId (1, juce::dontSendNotification);
    categoryBox.onChange = [this] { refresh(); };
    addAndMakeVisible (categoryBox);

    favouritesToggle.onClick = [this] { refresh(); };
    addAndMakeVisible (favouritesToggle);

    presetList.setRowHeight (26);
    addAndMakeVisible (presetList);

    closeButton.onClick = [this]
    {
        if (onClose != nullptr)
            onClose();
    };
    addAndMakeVisible (closeButton);

    applyLookSettings();
}

PresetBrowserView::~PresetBrowserView()
{
    // Detaches the model before the view's members go, so the list no longer refers to this view.
    presetList.setModel (nullptr);
}

//==============================================================================
void PresetBrowserView::refresh()
{
    // The favourites as the file holds them now, also for the editor's star.
    auto& presets = processorRef.presetManager;
    // A copy taken before the reload, so that changes made to the favourites file are noticed and
    // passed on through onFavouritesChanged.
    const auto favouritesBefore = presets.getFavorites();
    presets.reloadFavorites();
    const bool favouritesChanged = presets.getFavorites() != favouritesBefore;

    rebuildEntries();

    const auto query = searchBox.getText().trim();

    juce::String category;
    const auto categoryId = categoryBox.getSelectedId();
    // For example, id 3 selects presetCategories()[1]; id 1 leaves the category empty, which means
    // no category filter.
    if (categoryId >= 2)
        category = PresetManager::presetCategories()[categoryId - 2];

    const auto favouritesOnly = favouritesToggle.getToggleState();

    // Both are rebuilt together and stay the same length, one item for each shown row.
    shownNames.clearQuick();
    shownEntries.clear();

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];

        if (query.isNotEmpty() && ! entry.name.containsIgnoreCase (query))
            continue;

        if (category.isNotEmpty() && entry.category != category)
            continue;

        if (favouritesOnly && ! presets.isFavorite (entry.name))
            continue;

        shownNames.add (entry.name);
        // Holds the entry's index rather than a copy; entryForRow resolves it through entries.
        shownEntries.push_back (i);
    }

    presetList.updateContent();
    // Runs after updateContent, so the row numbers it selects match the filtered list.
    highlightLoadedPreset();
    presetList.repaint();

    if (favouritesChanged && onFavouritesChanged != nullptr)
        onFavouritesChanged();
}

void PresetBrowserView::rebuildEntries()
{
    auto& presets = processorRef.presetManager;

    const auto names = presets.getPresetNames();
    const auto userFiles = stampUserPresetFiles();

    // Collects only the names that are still listed, so the cache never keeps presets that have
    // been removed.
    std::map<juce::String, CachedCategory> stillListed;
    entries.clear();
    entries.reserve ((size_t) names.size());

    for (const auto& name : names)
    {
        const auto file = userFiles.find (name);
        // A name without a user file gets the default stamp {-1, -1}. Its cached stamp then always
        // compares equal, so its category is read only once.
        const auto stamp = file != userFiles.end() ? file->second : FileStamp {};

        auto cached = categoryCache.find (name);
        // A user file whose size or modification time changed gets its category parsed again; any
        // other preset reuses the cached one.
        if (cached == categoryCache.end() || ! (cached->second.stamp == stamp))
            cached =
                categoryCache.insert_or_assign (name, CachedCategory { stamp, presets.getPresetCategory (name) }).first;

        stillListed.insert (*cached);
        entries.push_back ({ name, cached->second.category });
    }

    // Presets that left the list take their categories with them.
    categoryCache = std::move (stillListed);
}

std::map<juce::String, PresetBrowserView::FileStamp> PresetBrowserView::stampUserPresetFiles() const
{
    std::map<juce::String, FileStamp> stamps;

    // The same listing the store makes: a listed name's user file is the one of that name.
    for (const auto& entry :
         juce::RangedDirectoryIterator (processorRef.presetManager.presetsFolder(), false,
                                        juce::String ("*") + PresetManager::fileExtension, juce::File::findFiles))
    {
        // Keyed by file name without its extension, the same form as the listed names, so the
        // lookup in rebuildEntries matches.
        stamps[entry.getFile().getFileNameWithoutExtension()] = { entry.getFileSize(),
                                                                  entry.getModificationTime().toMilliseconds() };
    }

    return stamps;
}

juce::String PresetBrowserView::loadedPresetName() const
{
    return processorRef.getRootProperties().get (state_properties::currentPresetName, {}).toString();
}

void PresetBrowserView::followLoadedPreset()
{
    if (isVisible() && loadedPresetName() != highlightedPreset)
        highlightLoadedPreset();
}

void PresetBrowserView::highlightLoadedPreset()
{
    // The list would keep the highlighted row's number, which after a change of the filters
    // names another preset.
    highlightedPreset = loadedPresetName();
    // An empty stored name never matches a row, even when a shown name happens to be empty.
    const auto row = highlightedPreset.isEmpty() ? -1 : shownNames.indexOf (highlightedPreset);

    if (row >= 0)
        presetList.selectRow (row, true);
    else
        presetList.deselectAllRows();
}

const PresetBrowserView::PresetEntry* PresetBrowserView::entryForRow (int row) const
{
    if (row < 0 || row >= shownNames.size())
        return nullptr;

    // The row is checked against shownNames, and shownEntries has the same length, so the index
    // into entries is in range.
    return &entries[shownEntries[(size_t) row]];
}

//==============================================================================
int PresetBrowserView::getNumRows()
{
    return shownNames.size();
}

void PresetBrowserView::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto* entry = entryForRow (rowNumber);
    if (entry == nullptr)
        return;

    const auto accent = MaelricLookAndFeel::accentOf (*this).accent;
    const auto& colours = MaelricLookAndFeel::getColours (*this);

    if (rowIsSelected)
    {
        g.setColour (accent.withAlpha (0.18f));
        g.fillRect (0, 0, width, height);
    }

    // The star is a path: the embedded faces have no star glyph. Its size is that of a
    // 15 px star character.
    g.setColour (processorRef.presetManager.isFavorite (entry->name) ? accent : colours.buttonText.withAlpha (0.4f));
    const juce::Rectangle<float> starArea (4.0f, 0.0f, 20.0f, (float) height);
    g.fillPath (MaelricLookAndFeel::createStarPath (starArea.getCentre(), 6.5f));

    g.setColour (colours.text);
    g.setFont (juce::Font (13.0f));
    // The name runs from x 30 to width - 150. The category is right-aligned in the last 150 px, 8
    // px short of the edge. For example, at width 500 the name gets 30..350 and the category
    // 350..492.
    g.drawText (entry->name, 30, 0, width - 180, height, juce::Justification::centredLeft, true);

    g.setColour (colours.buttonText);
    g.setFont (juce::Font (11.0f));
    g.drawText (entry->category, width - 150, 0, 142, height, juce::Justification::centredRight, true);
}

void PresetBrowserView::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    if (entryForRow (row) == nullptr)
        return;

    const auto name = shownNames[row];
    auto& presets = processorRef.presetManager;

    // The star path sits in 4..24 px, inside the 28 px column that the click test uses.
    if (event.x < starColumnWidth)
    {
        // The opposite of what the star shows: the store's set, which the editor's star shows too.
        presets.setFavorite (name, ! presets.isFavorite (name));
        highlightLoadedPreset(); // the click selected the row, but loaded nothing
        presetList.repaint();    // the row stays, even when it no longer passes the filter

        if (onFavouritesChanged != nullptr)
            onFavouritesChanged();

        return;
    }

    // The snapshot is taken before the load, so undo returns to the state from before the click.
    processorRef.pushUndoSnapshot();

    // The click already selected the clicked row. When the load fails, the highlight goes back to
    // the preset that is still loaded.
    if (! presets.loadPreset (name))
    {
        highlightLoadedPreset();
        return;
    }

    if (onPresetPicked != nullptr)
        onPresetPicked (name);
}

//==============================================================================
void PresetBrowserView::resized()
{
    auto area = getLocalBounds().reduced (14);

    auto header = area.removeFromTop (24);
    titleLabel.setBounds (header.removeFromLeft (100));
    closeButton.setBounds (header.removeFromRight (70));

    area.removeFromTop (8);
    auto filterRow = area.removeFromTop (26);
    const auto rowWidth = filterRow.getWidth();
    // The search box gets half the row less 4 px. For example, 400 px gives 196; the jmin keeps it
    // no wider than the row.
    searchBox.setBounds (filterRow.removeFromLeft (juce::jmin (rowWidth, rowWidth / 2 - 4)));
    filterRow.removeFromLeft (6);
    favouritesToggle.setBounds (filterRow.removeFromRight (80));
    // The category box takes what remains between the search box and the favourites toggle.
    categoryBox.setBounds (filterRow.reduced (0, 1));

    area.removeFromTop (8);
    presetList.setBounds (area);
}

void PresetBrowserView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto& colours = MaelricLookAndFeel::getColours (*this);

    g.setColour (colours.menuBackground);
    g.fillRoundedRectangle (bounds, 10.0f);

    g.setColour (MaelricLookAndFeel::accentOf (*this).accent.withAlpha (0.5f));
    // The outline is inset by half a pixel so the 1.5 px stroke stays inside the bounds. jmax
    // keeps the size at zero or above for a tiny view.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 1.0f), 10.0f, 1.5f);
}

void PresetBrowserView::lookAndFeelChanged()
{
    applyLookSettings();
}

void PresetBrowserView::applyLookSettings()
{
    const auto& colours = MaelricLookAndFeel::getColours (*this);

    searchBox.setTextToShowWhenEmpty ("Search...", colours.buttonText);
    presetList.setColour (juce::ListBox::backgroundColourId, colours.listBackground);
    titleLabel.setColour (juce::Label::textColourId, MaelricLookAndFeel::accentOf (*this).accent);
    // Repaints so that the background and outline drawn in paint take the new colours.
    repaint();
}
