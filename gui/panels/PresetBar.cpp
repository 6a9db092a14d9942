#include "panels/PresetBar.h"

#include "QuorvaneProcessor.h"
#include "look/MaelricLookAndFeel.h"
#include "state/StateProperties.h"

PresetBar::PresetBar (QuorvaneProcessor& processor) : processorRef (processor)
{
    setInterceptsMouseClicks (false, true);

    presetBox.setTextWhenNothingSelected ("Presets...");
    presetBox.setTooltip ("Load a preset (full state: 4 banks of 16 Gestures + macros)");
    addAndMakeVisible (presetBox);

    saveButton.setTooltip ("Save the full state as a preset");
    addAndMakeVisible (saveButton);

    starButton.setClickingTogglesState (true);
    starButton.setColour (juce::TextButton::buttonOnColourId, MaelricLookAndFeel::accentOf (*this).accent);
    starButton.setTooltip ("Mark/unmark the shown preset as favorite");
    starButton.getProperties().set (StyleProperty::maelricStar, true);
    addAndMakeVisible (starButton);

    addAndMakeVisible (prevPresetButton);
    addAndMakeVisible (nextPresetButton);

    browseButton.setTooltip ("Preset browser: search, categories, favorites");
    browseButton.onClick = [this]
    {
        if (onBrowse)
            onBrowse();
    };
    addAndMakeVisible (browseButton);

    presetBox.onChange = [this] { presetBoxChanged(); };
    saveButton.onClick = [this] { openSaveDialog(); };
    starButton.onClick = [this] { favoriteClicked(); };
    prevPresetButton.onClick = [this] { stepPreset (-1); };
    nextPresetButton.onClick = [this] { stepPreset (1); };
}

PresetBar::~PresetBar()
{
    closeSaveDialog();
}

void PresetBar::place (const Places& places)
{
    const auto area = places.previous.getUnion (places.next)
                          .getUnion (places.presetBox)
                          .getUnion (places.save)
                          .getUnion (places.star)
                          .getUnion (places.browse);

    // The bar starts at its parent's origin, so that its controls are drawn through the very
    // transform they would have as the parent's own children: under the editor's fractional
    // scale, an origin of the bar's own would round their anti-aliased edges by a hair.
    setBounds (0, 0, area.getRight(), area.getBottom());

    prevPresetButton.setBounds (places.previous);
    nextPresetButton.setBounds (places.next);
    presetBox.setBounds (places.presetBox);
    saveButton.setBounds (places.save);
    starButton.setBounds (places.star);
    browseButton.setBounds (places.browse);
}

void PresetBar::styleButtons (const std::function<void (juce::TextButton&)>& style)
{
    for (auto* button : { &saveButton, &starButton, &browseButton, &prevPresetButton, &nextPresetButton })
        style (*button);
}

void PresetBar::lookAndFeelChanged()
{
    // This editor's own accent: another open editor may show the other one.
    starButton.setColour (juce::TextButton::buttonOnColourId, MaelricLookAndFeel::accentOf (*this).accent);
}

//==============================================================================
void PresetBar::refresh (const juce::String& presetName)
{
    presetBox.clear (juce::dontSendNotification);
    presetBox.addItemList (processorRef.presetManager.getPresetNames(), 1);

    if (presetName.isNotEmpty())
    {
        presetBox.setText (presetName, juce::dontSendNotification);
        processorRef.getRootProperties().set (state_properties::currentPresetName, presetName);
    }

    refreshFavoriteStar();
}

void PresetBar::refreshFavoriteStar()
{
    const auto name = presetBox.getText();
    starButton.setToggleState (name.isNotEmpty() && processorRef.presetManager.isFavorite (name),
                               juce::dontSendNotification);
    starButton.setEnabled (name.isNotEmpty());
}

void PresetBar::followStoredPresetName()
{
    // Only a change of the stored name moves the box: a choice in the box whose load is still
    // on its way (the box reports it asynchronously) must not be turned back.
    auto stored = processorRef.getRootProperties().get (state_properties::currentPresetName, {}).toString();

    if (stored == lastStoredPresetName)
        return;

    lastStoredPresetName = std::move (stored);

    if (lastStoredPresetName != presetBox.getText())
    {
        presetBox.setText (lastStoredPresetName, juce::dontSendNotification);
        refreshFavoriteStar();
    }
}

void PresetBar::presetBoxChanged()
{
    const auto name = presetBox.getText();

    if (name.isNotEmpty())
    {
        processorRef.pushUndoSnapshot();
        processorRef.presetManager.loadPreset (name);
        processorRef.getRootProperties().set (state_properties::currentPresetName, name);

        // The box already shows what it stored: the tick must not take this for a change made
        // elsewhere and turn back an arrow click still on its way.
        lastStoredPresetName = name;
    }

    refreshFavoriteStar();
}

void PresetBar::favoriteClicked()
{
    const auto name = presetBox.getText();

    if (name.isNotEmpty())
        processorRef.presetManager.setFavorite (name, starButton.getToggleState());

    refreshFavoriteStar();

    if (onFavouritesChanged)
        onFavouritesChanged();
}

void PresetBar::stepPreset (int delta)
{
    const int count = presetBox.getNumItems();
    if (count == 0)
        return;

    const int index = presetBox.getSelectedItemIndex();
    const int next = index < 0 ? 0 : (index + count + delta) % count;
    presetBox.setSelectedItemIndex (next, juce::sendNotificationAsync);
}

//==============================================================================
namespace
{
    const char* const savePrompt = "Name and category:";
}

void PresetBar::openSaveDialog()
{
    saveDialog.reset();

    saveDialog =
        std::make_unique<juce::AlertWindow> ("Save Preset", savePrompt, juce::MessageBoxIconType::NoIcon, nullptr);
    saveDialog->addTextEditor ("name", presetBox.getText(), {}, false);

    juce::StringArray categories { "(No category)" };
    categories.addArray (PresetManager::presetCategories());
    saveDialog->addComboBox ("category", categories, "Category");

    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The keys go to the name field first, to type a name and press Return: JUCE gives its
    // buttons the first place in the focus order, so that the dialog's focus (now, or when the
    // window system hands it over later) would land on "Save". The same place for the name and
    // the category puts them first, top to bottom, then the buttons.
    if (auto* nameField = saveDialog->getTextEditor ("name"))
        nameField->setExplicitFocusOrder (1);

    if (auto* categoryBox = saveDialog->getComboBoxComponent ("category"))
        categoryBox->setExplicitFocusOrder (1);

    showSaveDialog();
}

void PresetBar::showSaveDialog()
{
    // The handler may run after the editor is gone (the host closes the window, JUCE then cancels
    // the modal state later): it only acts on this very dialog of a living bar.
    juce::Component::SafePointer<PresetBar> bar (this);
    juce::Component::SafePointer<juce::AlertWindow> window (saveDialog.get());

    saveDialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [bar, window] (int result)
                                     {
                                         if (bar != nullptr && window != nullptr
                                             && bar->saveDialog.get() == window.getComponent())
                                             bar->saveDialogFinished (result);
                                     }),
                                 false);
}

void PresetBar::closeSaveDialog()
{
    saveDialog.reset();
}

void PresetBar::saveDialogFinished (int result)
{
    if (saveDialog == nullptr)
        return;

    auto* nameEditor = saveDialog->getTextEditor ("name");
    const auto name = nameEditor != nullptr ? nameEditor->getText().trim() : juce::String();

    auto* categoryBox = saveDialog->getComboBoxComponent ("category");
    const auto category =
        categoryBox == nullptr || categoryBox->getSelectedItemIndex() <= 0 ? juce::String() : categoryBox->getText();

    if (result == 1 && name.isNotEmpty())
    {
        if (const auto saved = processorRef.presetManager.trySavePreset (name, category); saved.failed())
        {
            // Open again with the name as typed, to change it, free the disk or cancel.
            saveDialog->setMessage ("The preset was not saved: " + saved.getErrorMessage() + "\n\n" + savePrompt);
            showSaveDialog();
            return;
        }

        // The list shows presets under their file names, which drop the characters a file name
        // cannot hold and are cut to fit one: the box, the stored name and the favourite must
        // use that name too.
        refresh (PresetManager::presetFileNameFor (name));

        if (onPresetSaved)
            onPresetSaved();
    }

    saveDialog.reset();
}
