// The editor's commands: the undo steps and stop requests of each control, TRIGGER, the
// preset box and its neighbours, the Save Preset dialog, the view switches and the menus.

#include "EditorTestAccess.h"
#include "EditorTestSupport.h"
#include "PresetBrowserViewTestAccess.h"

using namespace editor_tests;
namespace ids = state_properties;

namespace
{
    // Sentinel stored in stopRequest before each command. If it is still there afterwards, the
    // command made no stop request. It differs from 3 and -1, the values the table expects
    // commands to write.
    constexpr int noStopRequest = -2;

    /** Clicks a button as a user would (the click arrives as a message) and delivers it. */
    void click (juce::Button& button)
    {
        // triggerClick posts the click instead of delivering it at once, so messages are pumped
        // before the caller reads its effects.
        button.triggerClick();
        testing_support::pumpMessages (10);
    }

    // Finds the first Label child of the box, the text a ComboBox shows; returns nullptr when
    // there is none.
    juce::Label* comboTextOf (juce::ComboBox& box)
    {
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    /** The texts of a menu's items in order: headers as "[text]", separators as "-",
        disabled items with a trailing " (disabled)". */
    std::vector<juce::String> menuTexts (const juce::PopupMenu& menu)
    {
        std::vector<juce::String> texts;
        // Built without its recursive flag, so the iterator walks only the top-level items and not
        // any submenus.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                texts.push_back ("-");
            else if (item.isSectionHeader)
                texts.push_back ("[" + item.text + "]");
            else
                texts.push_back (juce::String (item.itemID) + " " + item.text
                                 + (item.shortcutKeyDescription.isNotEmpty() ? " " + item.shortcutKeyDescription : "")
                                 + (item.isEnabled ? "" : " (disabled)"));
        }
        return texts;
    }

    juce::File presetFile (const EditorFixture& f, const juce::String& fileName)
    {
        // The path a successful save is expected to write: the presets folder, the file name and
        // PresetManager's extension.
        return f.config.presetsFolder().getChildFile (fileName + PresetManager::fileExtension);
    }
}

//==============================================================================
TEST (EditorCommands, EachCommandMakesTheUndoStepsAndStopRequestsOfItsTable)
{
    // Each row runs one command on a fresh fixture and states the undo and redo counts and the
    // stop request it must leave behind.
    struct Case
    {
        const char* what;
        std::function<void (QuorvaneEditor&, QuorvaneProcessor&)> run;
        size_t undoSteps, redoSteps; // after the command, starting from one undo and one redo step
        // The value expected in engine.stopRequest afterwards, or noStopRequest when the command
        // must not write one.
        int stopRequest;
    };

    // Makes a runner that clicks the header button with the given caption. The caption pointer is
    // captured by value, so it must outlive the table, as string literals do.
    auto clickButton = [] (const char* caption)
    { return [caption] (QuorvaneEditor& e, QuorvaneProcessor&) { click (Access::headerButton (e, caption)); }; };

    // From the baseline of one undo and one redo step, a command that records a snapshot leaves 2
    // and 0, Undo leaves 0 and 2, and a command that records nothing leaves 1 and 1.
    const Case cases[] = {
        { "RANDOM", clickButton ("RANDOM"), 2, 0, noStopRequest },
        { "ALL", clickButton ("ALL"), 2, 0, noStopRequest },
        { "CLEAR on pad 3", clickButton ("CLEAR"), 2, 0, 3 },
        { "CLEAR ALL", clickButton ("CLEAR ALL"), 2, 0, -1 },
        { "Undo", clickButton ("Undo"), 0, 2, noStopRequest },
        { "Redo", clickButton ("Redo"), 2, 0, noStopRequest },
        { "bank button 3", [] (QuorvaneEditor& e, QuorvaneProcessor&) { click (Access::bankButton (e, 2)); }, 1, 1,
          -1 },
        { "copy bank", [] (QuorvaneEditor& e, QuorvaneProcessor&) { Access::bankCommand (e, 1, 3); }, 1, 1,
          noStopRequest },
        { "paste with an empty clipboard",
          [] (QuorvaneEditor& e, QuorvaneProcessor&) { Access::bankCommand (e, 0, 4); }, 1, 1, noStopRequest },
        { "paste onto the current bank",
          [] (QuorvaneEditor& e, QuorvaneProcessor& p)
          {
              // Fills the clipboard first so the paste has something to apply; the empty-clipboard
              // row above expects no undo step.
              p.gestureBank.copyBank (1);
              Access::bankCommand (e, 0, 4);
          },
          2, 0, -1 },
        { "regenerate another bank", [] (QuorvaneEditor& e, QuorvaneProcessor&) { Access::bankCommand (e, 2, 1); }, 2,
          0, noStopRequest },
        { "regenerate the current bank", [] (QuorvaneEditor& e, QuorvaneProcessor&) { Access::bankCommand (e, 0, 1); },
          2, 0, -1 },
        { "clear a bank", [] (QuorvaneEditor& e, QuorvaneProcessor&) { Access::bankCommand (e, 3, 2); }, 2, 0,
          noStopRequest },
        { "Keys", [] (QuorvaneEditor& e, QuorvaneProcessor&) { click (Access::toggle (e, "Keys")); }, 1, 1,
          noStopRequest },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorFixture f;
        auto& p = f.processor;
        // Selecting pad 3 is what lets the CLEAR row expect a stop request for pad 3.
        p.gestureBank.selectGesture (3);
        // Two snapshots followed by one undo leave exactly one undo and one redo step, the
        // baseline the table's counts are measured from.
        p.pushUndoSnapshot();
        p.pushUndoSnapshot();
        p.undo();
        // Reset after setup, so any value found later was written by the command alone.
        p.engine.stopRequest.store (noStopRequest);

        c.run (*f.editor, p);

        EXPECT_EQ (p.getUndoHistory().getNumUndoSteps(), c.undoSteps);
        EXPECT_EQ (p.getUndoHistory().getNumRedoSteps(), c.redoSteps);
        EXPECT_EQ (p.engine.stopRequest.load(), c.stopRequest);
    }
}

TEST (EditorCommands, BankCommandsChangeTheRightBank)
{
    EditorFixture f;
    auto& bank = f.processor.gestureBank;

    // Reads all gesture values of one slot. Slots are grouped numPads to a bank, so slot / numPads
    // gives the zero-based bank.
    auto valuesOf = [&bank] (int slot)
    {
        std::vector<float> values;
        for (int i = 0; i < numGestureValues; ++i)
            values.push_back (bank.slots[(size_t) slot].get (i));
        return values;
    };
    auto allValues = [&]
    {
        std::vector<std::vector<float>> all;
        for (int slot = 0; slot < numGestureSlots; ++slot)
            all.push_back (valuesOf (slot));
        return all;
    };

    // bankCommand takes a zero-based bank and an id of the bank menu: 1 Regenerate, 2 Clear, 3
    // Copy, 4 Paste, as the menu test lists them.
    const auto before = allValues();
    Access::bankCommand (*f.editor, 2, 1); // regenerate bank 3 only
    const auto after = allValues();
    int changedInBank3 = 0;
    for (int slot = 0; slot < numGestureSlots; ++slot)
    {
        // Every slot outside bank index 2 must be unchanged; inside it, only the count of changed
        // slots has to be positive.
        if (slot / numPads != 2)
            EXPECT_EQ (after[(size_t) slot], before[(size_t) slot]) << "slot " << slot;
        else if (after[(size_t) slot] != before[(size_t) slot])
            ++changedInBank3;
    }
    EXPECT_GT (changedInBank3, 0);

    Access::bankCommand (*f.editor, 2, 3); // copy it
    Access::bankCommand (*f.editor, 0, 4); // paste onto bank 1
    // After copying bank index 2 and pasting onto bank index 0, each pad of bank 0 must equal slot
    // 2 * numPads + pad.
    for (int pad = 0; pad < numPads; ++pad)
        EXPECT_EQ (valuesOf (pad), valuesOf (2 * numPads + pad)) << "pad " << pad;
}

//==============================================================================
TEST (EditorCommands, TriggerIsHeldLikeAPadAndReleasedWhenTheEditorCloses)
{
    EditorFixture f;
    auto* trigger = f.processor.apvts.getParameter (global_parameters::gestureTrigger);
    ASSERT_NE (trigger, nullptr);
    auto& button = Access::triggerButton (*f.editor);

    // onPressChanged is called directly, standing in for a press and a release. The trigger
    // parameter must follow it at 1 and 0, and the toggle state must mirror it.
    button.onPressChanged (true);
    EXPECT_EQ (trigger->getValue(), 1.0f);
    EXPECT_TRUE (button.getToggleState());

    button.onPressChanged (false);
    EXPECT_EQ (trigger->getValue(), 0.0f);
    EXPECT_FALSE (button.getToggleState());

    // Leaves the trigger pressed and destroys the editor; the parameter must drop to 0 so no
    // gesture stays held after its button is gone.
    button.onPressChanged (true);
    f.editor.reset();
    EXPECT_EQ (trigger->getValue(), 0.0f);
}

//==============================================================================
TEST (EditorCommands, PresetBoxLoadsWithAnUndoStepAndTheArrowsWrapAround)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& box = Access::presetBox (e);
    const int count = box.getNumItems();
    ASSERT_GT (count, 2);

    // sendNotificationSync loads at once, so the single undo step and the stored name can be
    // checked without pumping messages.
    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (f.processor.getUndoHistory().getNumUndoSteps(), 1u);
    EXPECT_EQ (f.root (ids::currentPresetName).toString(), box.getItemText (1));

    struct Step
    {
        int from, delta, to;
    };
    // The editor's timer moves the box to a newly stored name: it sees each load before the box
    // is moved by hand, or it would move the box back to that name on a later tick.
    for (const auto& s : { Step { 0, -1, count - 1 }, Step { count - 1, 1, 0 }, Step { 4, 1, 5 }, Step { 4, -1, 3 } })
    {
        Access::tick (e);
        // dontSendNotification positions the box without loading, so only stepPreset's move causes
        // a load.
        box.setSelectedItemIndex (s.from, juce::dontSendNotification);
        Access::stepPreset (e, s.delta);
        // The arrow's load arrives as a message, so the test waits until the stored name matches
        // the target item's text.
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [&] { return f.root (ids::currentPresetName).toString() == box.getItemText (s.to); }))
            << s.from << " " << s.delta;
        EXPECT_EQ (box.getSelectedItemIndex(), s.to);
    }

    Access::tick (e);
    // With the box emptied, a forward step must start from the first item, index 0.
    box.setText ({}, juce::dontSendNotification);
    Access::stepPreset (e, 1);
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return box.getSelectedItemIndex() == 0; }));
}

TEST (EditorCommands, QuickArrowClicksEachStepOnAlsoWhenTheTimerRunsBetween)
{
    // The box reports an arrow's pick asynchronously: the editor's tick may run between two
    // quick clicks, after the first preset has loaded and while the second is on its way.
    EditorFixture f;
    auto& e = *f.editor;
    auto& box = Access::presetBox (e);
    ASSERT_GT (box.getNumItems(), 4);

    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    Access::tick (e);
    // Item 2 loads synchronously after the tick, so the editor has not yet seen this load when the
    // queued second step is made.
    box.setSelectedItemIndex (2, juce::sendNotificationSync); // the first click, delivered
    ASSERT_EQ (f.root (ids::currentPresetName).toString(), box.getItemText (2));

    Access::stepPreset (e, 1); // the second click, still on its way
    // This tick runs while the step to item 3 is still queued; the editor must not pull the box
    // back, and the pending step must still land on item 3.
    Access::tick (e);
    EXPECT_TRUE (testing_support::pumpMessagesUntil (
        [&] { return f.root (ids::currentPresetName).toString() == box.getItemText (3); }));
    EXPECT_EQ (box.getSelectedItemIndex(), 3);
}

TEST (EditorCommands, StarMarksTheShownPresetAndIsDisabledWithoutOne)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& box = Access::presetBox (e);
    auto& star = Access::starButton (e);
    auto& presets = f.processor.presetManager;

    // An empty box with an empty name leaves nothing to mark, so the star must be disabled.
    box.setText ({}, juce::dontSendNotification);
    Access::refreshPresetBox (e, {});
    EXPECT_FALSE (star.isEnabled());

    // Showing item 2's name enables the star. That name is checked not to be a favourite yet, so
    // the first click must add it and the second must remove it.
    Access::refreshPresetBox (e, box.getItemText (2));
    const auto name = box.getItemText (2);
    ASSERT_TRUE (star.isEnabled());
    ASSERT_FALSE (presets.isFavorite (name));

    click (star);
    EXPECT_TRUE (presets.isFavorite (name));
    EXPECT_TRUE (star.getToggleState());

    click (star);
    EXPECT_FALSE (presets.isFavorite (name));
    EXPECT_FALSE (star.getToggleState());
}

TEST (EditorCommands, BothStarsShowAndChangeOneSetOfFavourites)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& star = Access::starButton (e);
    auto& presets = f.processor.presetManager;
    auto& browser = Access::presetBrowser (e);

    // onClick is called directly, so the browser opens at once without pumping messages.
    Access::headerButton (e, "BROWSE").onClick();
    const auto row = PresetBrowserViewTestAccess::shownNames (browser).indexOf ("Chaos Engine");
    ASSERT_GE (row, 0);

    // A bare component of row size gives the synthetic mouse events their coordinates. The x
    // position decides whether a click lands on the star column or on the name.
    juce::Component rowArea;
    rowArea.setSize (600, 26);
    auto clickRow = [&] (float x) {
        browser.listBoxItemClicked (row, editor_testing::mouseEventAt (rowArea, { x, 13.0f }));
    };

    const auto accent = MaelricLookAndFeel::accentOf (browser).accent;
    // Paints the row and reads pixel (14, 13) in the star column; the star counts as lit when that
    // pixel is close to the browser's accent.
    auto rowStarLit = [&]
    {
        const auto image = editor_testing::paintWith (
            600, 26, [&] (juce::Graphics& g) { browser.paintListBoxItem (row, g, 600, 26, false); });
        return editor_testing::coloursClose (image.getPixelAt (14, 13), accent);
    };
    // The favourites file is read one name per line, and the test checks whether this name is
    // among them.
    auto fileHolds = [&] (const juce::String& name)
    {
        return juce::StringArray::fromLines (
                   f.config.presetsFolder().getChildFile (PresetManager::favouritesFileName).loadFileAsString())
            .contains (name);
    };
    // Delivers posted clicks and then ticks the editor, so both stars can catch up with changes
    // made elsewhere.
    auto settle = [&]
    {
        testing_support::pumpMessages (10);
        Access::tick (e);
    };

    // x 100 lies past the star column, so this click loads the preset instead of toggling its
    // star.
    clickRow (100.0f); // loads it: the box shows it
    ASSERT_EQ (Access::presetBox (e).getText(), "Chaos Engine");
    ASSERT_FALSE (star.getToggleState());

    struct Step
    {
        const char* what;
        std::function<void()> click;
        bool favourite;
    };

    const Step steps[] = {
        { "header star on", [&] { click (star); }, true },
        { "row star off", [&] { clickRow (PresetBrowserView::starColumnWidth - 1.0f); }, false },
        { "row star on", [&] { clickRow (4.0f); }, true },
        { "header star off", [&] { click (star); }, false },
        { "another instance marks it, then the browser opens again",
          [&]
          {
              // Writing the favourites file directly stands in for another instance. The reopened
              // browser must pick up the change, and in the next step the still-open browser must
              // notice a rewrite that drops the name.
              f.config.presetsFolder()
                  .getChildFile (PresetManager::favouritesFileName)
                  .replaceWithText ("Chaos Engine");
              Access::headerButton (e, "BROWSE").onClick();
          },
          true },
        { "another instance clears it, the browser stays open",
          [&] {
              f.config.presetsFolder()
                  .getChildFile (PresetManager::favouritesFileName)
                  .replaceWithText ("Gentle Motion");
          },
          false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.click();
        settle();
        // After each step the manager, the file, the header star and the row star must all agree.
        EXPECT_EQ (presets.isFavorite ("Chaos Engine"), step.favourite);
        EXPECT_EQ (fileHolds ("Chaos Engine"), step.favourite);
        EXPECT_EQ (star.getToggleState(), step.favourite) << "the header star";
        EXPECT_EQ (rowStarLit(), step.favourite) << "the row star";
    }
}

TEST (EditorCommands, PresetBoxFollowsTheStoredPresetNameAfterUndoRedoAndRestores)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& box = Access::presetBox (e);
    // Making Gentle Motion a favourite lets the star's toggle state show whether that preset is
    // the one displayed.
    f.processor.presetManager.setFavorite ("Gentle Motion", true);

    auto choose = [&] (const juce::String& name)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == name)
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
    };

    // Builds state from a fresh processor with only the preset name set and loads it into the
    // fixture's processor, the way a host restore delivers state.
    auto restoreStateNamed = [&] (const juce::String& name)
    {
        QuorvaneProcessor other;
        other.getRootProperties().set (ids::currentPresetName, name);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        f.processor.setStateInformation (state.getData(), (int) state.getSize());
    };

    struct Step
    {
        const char* what;
        std::function<void()> run;
        const char* shown;
    };

    // The second Undo goes back before the first load, where no name was stored. The box is then
    // empty and the star disabled, and the two Redos replay both loads.
    const Step steps[] = {
        { "load Gentle Motion", [&] { choose ("Gentle Motion"); }, "Gentle Motion" },
        { "load Fill Factory", [&] { choose ("Fill Factory"); }, "Fill Factory" },
        { "UNDO", [&] { Access::headerButton (e, "Undo").onClick(); }, "Gentle Motion" },
        { "UNDO again", [&] { Access::headerButton (e, "Undo").onClick(); }, "" },
        { "REDO", [&] { Access::headerButton (e, "Redo").onClick(); }, "Gentle Motion" },
        { "REDO again", [&] { Access::headerButton (e, "Redo").onClick(); }, "Fill Factory" },
        { "host restore", [&] { restoreStateNamed ("Gentle Motion"); }, "Gentle Motion" },
        { "host restore without a name", [&] { restoreStateNamed ({}); }, "" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.run();
        // One tick follows each step, because the box follows the stored name on the editor's
        // timer.
        Access::tick (e);
        EXPECT_EQ (f.root (ids::currentPresetName).toString(), step.shown);
        EXPECT_EQ (box.getText(), step.shown);
        EXPECT_EQ (Access::starButton (e).getToggleState(), juce::String (step.shown) == "Gentle Motion");
        EXPECT_EQ (Access::starButton (e).isEnabled(), juce::String (step.shown).isNotEmpty());
    }
}

// The open browser marks the loaded preset, however it came to be loaded, and lists a preset
// saved while it is open: one tick of the editor after the change.
TEST (EditorCommands, OpenPresetBrowserFollowsEveryLoadAndListsANewSave)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& box = Access::presetBox (e);
    auto& browser = Access::presetBrowser (e);
    auto& list = PresetBrowserViewTestAccess::presetList (browser);
    const auto& shown = PresetBrowserViewTestAccess::shownNames (browser);

    auto loaded = [&] { return f.root (ids::currentPresetName).toString(); };
    // Gives the name of the list's single selected row, or "(none)" when zero or several rows are
    // selected.
    auto highlighted = [&]() -> juce::String
    { return list.getNumSelectedRows() == 1 ? shown[list.getSelectedRow()] : "(none)"; };

    auto choose = [&] (const juce::String& name)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == name)
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
    };
    // Clicks ">" and waits until the posted click is handled and the stored name becomes the
    // expected one.
    auto next = [&] (const juce::String& expected)
    {
        click (Access::headerButton (e, ">"));
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return loaded() == expected; }));
    };
    auto restoreStateNamed = [&] (const juce::String& name)
    {
        QuorvaneProcessor other;
        other.getRootProperties().set (ids::currentPresetName, name);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        f.processor.setStateInformation (state.getData(), (int) state.getSize());
    };
    // Fills the name field, closes the dialog with result 1 (the save result, where Cancel uses
    // 0), then waits until the editor lets go of the dialog.
    auto save = [&] (const juce::String& name)
    {
        Access::openSaveDialog (e);
        ASSERT_NE (Access::saveDialog (e), nullptr);
        Access::saveDialog (e)->getTextEditor ("name")->setText (name);
        Access::saveDialog (e)->exitModalState (1);
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return Access::saveDialog (e) == nullptr; }));
    };

    choose ("Freefall");
    click (Access::headerButton (e, "BROWSE"));
    ASSERT_TRUE (browser.isVisible());
    ASSERT_EQ (highlighted(), "Freefall");

    struct Step
    {
        const char* what;
        std::function<void()> run;
        const char* expected;
    };

    // The steps cover each way a preset comes to be loaded: arrow, Undo, the box, a host restore
    // and a new save. The last step checks that ">" steps on from the newly saved preset.
    const Step steps[] = {
        { "> once", [&] { next ("Gentle Motion"); }, "Gentle Motion" },
        { "> twice", [&] { next ("Gravel Pit"); }, "Gravel Pit" },
        { "> three times", [&] { next ("Half Light"); }, "Half Light" },
        { "Undo", [&] { Access::headerButton (e, "Undo").onClick(); }, "Gravel Pit" },
        { "chosen in the box", [&] { choose ("Tape Sick"); }, "Tape Sick" },
        { "host restore", [&] { restoreStateNamed ("Slow Bloom"); }, "Slow Bloom" },
        { "saved under a new name", [&] { save ("Brand new"); }, "Brand new" },
        { "> from the new preset", [&] { next ("Chaos Engine"); }, "Chaos Engine" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.run();
        Access::tick (e);
        EXPECT_EQ (box.getText(), juce::String (step.expected));
        EXPECT_EQ (highlighted(), juce::String (step.expected));
    }

    // The new name must be listed, and the browser must list as many presets as the box holds.
    EXPECT_TRUE (shown.contains ("Brand new"));
    EXPECT_EQ (shown.size(), box.getNumItems()) << "the browser lists what the box lists";
}

//==============================================================================
TEST (EditorCommands, SaveDialogWritesThePresetUnderItsCleanedName)
{
    // Dark mode is set in the UI state so the test can check that this UI-only property stays out
    // of the preset file.
    EditorFixture f ({ { ids::uiDarkMode, true } });
    auto& e = *f.editor;
    // Shows item 3 so the dialog proposes its name.
    Access::refreshPresetBox (e, Access::presetBox (e).getItemText (3));

    Access::openSaveDialog (e);
    auto* dialog = Access::saveDialog (e);
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getTextEditor ("name")->getText(), Access::presetBox (e).getItemText (3));
    auto* category = dialog->getComboBoxComponent ("category");
    ASSERT_NE (category, nullptr);
    // Ten categories including "(No category)", which is preselected.
    EXPECT_EQ (category->getNumItems(), 10);
    EXPECT_EQ (category->getText(), "(No category)");

    // The spaces around the name are trimmed. The colon makes the stored file name differ from the
    // typed one, which the ASSERT_NE below confirms.
    dialog->getTextEditor ("name")->setText ("  Night Drive: 2 ");
    // Category index 2 is expected to be written as "Drum Fills".
    category->setSelectedItemIndex (2);
    dialog->exitModalState (1);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return Access::saveDialog (e) == nullptr; }));

    const auto cleaned = PresetManager::presetFileNameFor ("Night Drive: 2");
    ASSERT_NE (cleaned, "Night Drive: 2");
    const auto file = presetFile (f, cleaned);
    ASSERT_TRUE (file.existsAsFile());

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetCategory"), "Drum Fills");
    EXPECT_FALSE (xml->hasAttribute ("uiDarkMode"));

    auto& box = Access::presetBox (e);
    // The box text, its selection and the stored name all take the cleaned name, not the typed
    // one.
    EXPECT_EQ (box.getText(), cleaned);
    EXPECT_GE (box.getSelectedItemIndex(), 0);
    EXPECT_EQ (f.root (ids::currentPresetName).toString(), cleaned);

    // Starring after the save must record the cleaned name among the favourites.
    click (Access::starButton (e));
    EXPECT_TRUE (f.processor.presetManager.getFavorites().contains (cleaned));
}

// A name can be typed as soon as the dialog opens, and Return saves it: the name field takes the
// keyboard focus, also when the window system gives the dialog its focus only later (a display
// without a window manager).
TEST (EditorCommands, SaveDialogTakesTheKeysInItsNameField)
{
    EditorFixture f;
    auto& e = *f.editor;
    // Putting the editor on the desktop gives the dialog a peer, so keyboard focus and key
    // delivery go through the window system.
    e.addToDesktop (0);
    e.setVisible (true);
    Access::refreshPresetBox (e, Access::presetBox (e).getItemText (1));

    Access::openSaveDialog (e);
    auto* dialog = Access::saveDialog (e);
    ASSERT_NE (dialog, nullptr);
    auto* name = dialog->getTextEditor ("name");
    ASSERT_TRUE (dialog->isOnDesktop());

    // The field's own notice of its first text is on its way until the message loop delivers
    // it, and then puts that text back: keys typed before it would be undone. A listener of the
    // field's text, added before the loop runs, hears when it has come.
    struct Notice : public juce::Value::Listener
    {
        void valueChanged (juce::Value&) override { delivered = true; }
        bool delivered = false;
    } firstText;
    // The wait below needs a non-empty proposed name whose notice is still pending, which is why
    // item 1 was shown before opening.
    ASSERT_TRUE (name->getText().isNotEmpty()) << "a proposed name, whose notice is awaited";
    name->getTextValue().addListener (&firstText);

    // On failure, the message names the component that holds the focus instead, or "nothing".
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return name->hasKeyboardFocus (false); }))
        << "focused: "
        << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                ? juce::Component::getCurrentlyFocusedComponent()->getName()
                : juce::String ("nothing"));
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return firstText.delivered; }));
    name->getTextValue().removeListener (&firstText);

    // Typed keys reach the focused component through the dialog's window; the proposed name
    // is selected, so typing replaces it.

    for (const auto c : juce::String ("Mine"))
        dialog->getPeer()->handleKeyPress (juce::KeyPress ((int) c, {}, c));

    // The proposed name was selected, so the typed keys replace it instead of appending to it.
    EXPECT_EQ (name->getText(), "Mine");

    // Return closes the dialog with its save result; the file must then exist under the typed
    // name, and the box must show it.
    dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return Access::saveDialog (e) == nullptr; }));
    EXPECT_TRUE (presetFile (f, "Mine").existsAsFile());
    EXPECT_EQ (Access::presetBox (e).getText(), "Mine");

    // Undoes addToDesktop before the fixture destroys the editor.
    e.removeFromDesktop();
}

TEST (EditorCommands, SaveDialogWritesNothingOnCancelOrABlankName)
{
    // Cancel closes with result 0 whatever the name is. The other two cases use the save result 1
    // with a name that is only spaces or is empty.
    struct Case
    {
        const char* what;
        juce::String name;
        int result;
    };

    for (const auto& c :
         { Case { "Cancel", "Kept Out", 0 }, Case { "blank name", "   ", 1 }, Case { "empty name", "", 1 } })
    {
        SCOPED_TRACE (c.what);
        EditorFixture f;
        auto& e = *f.editor;
        const auto boxText = Access::presetBox (e).getText();

        Access::openSaveDialog (e);
        auto* dialog = Access::saveDialog (e);
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor ("name")->setText (c.name);
        dialog->exitModalState (c.result);
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return Access::saveDialog (e) == nullptr; }));

        // No file with the .brevatone extension may appear, and the box must keep its earlier
        // text.
        EXPECT_TRUE (f.config.presetsFolder().findChildFiles (juce::File::findFiles, false, "*.brevatone").isEmpty());
        EXPECT_EQ (Access::presetBox (e).getText(), boxText);
    }
}

TEST (EditorCommands, ClosingTheEditorWithTheDialogOrAMenuOpenLeavesTheirHandlersHarmless)
{
    EditorFixture f;
    // The mapping of macro 8 to 20 lets the test see whether a late "Remove assignment" answer
    // still takes effect.
    f.processor.getMidiLearn().setMacroMapping (8, 20);

    Access::openSaveDialog (*f.editor);
    juce::Component::SafePointer<juce::AlertWindow> dialog (Access::saveDialog (*f.editor));
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Kept Out");

    // The right click opens bank index 0's menu, so a menu is up when the editor closes.
    Access::bankButton (*f.editor, 0).onRightClick();
    auto lateBankAnswer = Access::bankMenuHandler (*f.editor, 0);
    auto lateKnobAnswer = Access::knobMenuHandler (*f.editor, 1);

    f.editor.reset();
    // The SafePointer turns null once the closing editor has deleted the dialog, so the dialog was
    // not left behind.
    EXPECT_EQ (dialog, nullptr);

    // Dismissing the menus and pumping lets any callbacks they post run after the editor is gone.
    juce::PopupMenu::dismissAllActiveMenus();
    testing_support::pumpMessages (50);
    // Item 6 is the bank menu's "Remove assignment" and item 1 the knob menu's "MIDI Learn".
    // Called after the editor has closed, neither may change the mapping or start a learn.
    lateBankAnswer (6);
    lateKnobAnswer (1);

    EXPECT_EQ (f.processor.getMidiLearn().getMacroMapping (8), 20);
    EXPECT_EQ (f.processor.getMidiLearn().getLearnTarget(), (int) learnNone);
    // The name typed into the dialog must not have been saved.
    EXPECT_FALSE (f.config.presetsFolder().getChildFile ("Kept Out.brevatone").exists());
}

//==============================================================================
TEST (EditorCommands, ViewSwitchesGiveTheWindowSizesOfEachView)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& lite = Access::toggle (e, "Lite");
    auto& spectrum = Access::toggle (e, "Spectrum");
    const auto fullSize = editorLayout::fullSizeForWidth (editorLayout::defaultFullWidth);
    ASSERT_EQ (e.getWidth(), fullSize.width);

    click (lite);
    // The Lite size with the spectrum shown (true); the next size hides it.
    auto liteSize = editorLayout::liteSizeForWidth (editorLayout::defaultLiteWidth, true);
    EXPECT_EQ (e.getWidth(), liteSize.width);
    EXPECT_EQ (e.getHeight(), liteSize.height);
    // 536 / 1072 and, below, 536 / 972 share a width, so hiding the spectrum takes 100 px off the
    // height.
    EXPECT_DOUBLE_EQ (e.getConstrainer()->getFixedAspectRatio(), 536.0 / 1072.0);
    EXPECT_TRUE ((bool) f.root (ids::uiLiteMode));
    EXPECT_FALSE (f.hasRoot (ids::uiLiteWidth)) << "the switch itself stores no size";
    EXPECT_TRUE (spectrum.isVisible());

    click (spectrum);
    liteSize = editorLayout::liteSizeForWidth (editorLayout::defaultLiteWidth, false);
    EXPECT_EQ (e.getHeight(), liteSize.height);
    EXPECT_DOUBLE_EQ (e.getConstrainer()->getFixedAspectRatio(), 536.0 / 972.0);
    EXPECT_FALSE (Access::visualizer (e).isVisible());
    EXPECT_FALSE ((bool) f.root (ids::uiLiteSpectrum));

    click (lite);
    EXPECT_EQ (e.getWidth(), fullSize.width);
    EXPECT_EQ (e.getHeight(), fullSize.height);
    EXPECT_DOUBLE_EQ (e.getConstrainer()->getFixedAspectRatio(), editorLayout::fullAspectRatio);
    // Going back to the full view stores no width either.
    EXPECT_FALSE (f.hasRoot (ids::uiWidth));
    EXPECT_TRUE (Access::visualizer (e).isVisible());
}

TEST (EditorCommands, MotionToggleReLaysOutTheModulePanel)
{
    EditorFixture f;
    auto& e = *f.editor;
    // The module panel's height without Motion is the reference. Turning Motion on must shrink the
    // panel, and turning it off must restore that exact height.
    const int heightWithoutMotion = Access::modulePanel (e).getHeight();

    click (Access::toggle (e, "Motion"));
    EXPECT_TRUE ((bool) f.root (ids::uiMotionEnabled));
    EXPECT_TRUE (Access::motionPanel (e).isVisible());
    EXPECT_LT (Access::modulePanel (e).getHeight(), heightWithoutMotion);

    click (Access::toggle (e, "Motion"));
    EXPECT_EQ (Access::modulePanel (e).getHeight(), heightWithoutMotion);
}

TEST (EditorCommands, DarkAndAccentRecolourTheComboBoxesAtOnce)
{
    EditorFixture f ({ { ids::uiGreenAccent, false } }); // the dark scheme's orange differs from the light one's text
    auto& e = *f.editor;
    auto* lengthText = comboTextOf (Access::lengthBox (e));
    ASSERT_NE (lengthText, nullptr);
    // The label's colour before the switch, kept so the test can prove that the dark scheme
    // changed it.
    const auto lightColour = lengthText->findColour (juce::Label::textColourId);

    click (Access::toggle (e, "Dark"));
    EXPECT_TRUE ((bool) f.root (ids::uiDarkMode));
    const auto darkColour = Access::lookAndFeel (e).findColour (juce::ComboBox::textColourId);
    ASSERT_NE (darkColour, lightColour);

    // All three combo boxes must take the new colour right after the click, without a tick or a
    // repaint.
    for (auto* box : { &Access::lengthBox (e), &Access::quantizeBox (e), &Access::presetBox (e) })
        EXPECT_EQ (comboTextOf (*box)->findColour (juce::Label::textColourId), darkColour);

    click (Access::toggle (e, "Accent"));
    EXPECT_TRUE ((bool) f.root (ids::uiGreenAccent));
    EXPECT_EQ (comboTextOf (Access::lengthBox (e))->findColour (juce::Label::textColourId),
               Access::lookAndFeel (e).findColour (juce::ComboBox::textColourId));
}

TEST (EditorCommands, PresetListScrollbarTakesTheAccentInBothSchemes)
{
    // JUCE's default fill colour, which the scrollbar must not show in either scheme.
    const auto juceBlue = juce::LookAndFeel_V4::getDarkColourScheme().getUIColour (
        juce::LookAndFeel_V4::ColourScheme::UIColour::defaultFill);

    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        EditorFixture f ({ { ids::uiDarkMode, dark }, { ids::uiGreenAccent, true } });
        auto& e = *f.editor;
        Access::headerButton (e, "BROWSE").onClick();
        auto& scrollbar = PresetBrowserViewTestAccess::presetList (Access::presetBrowser (e)).getVerticalScrollBar();
        ASSERT_TRUE (scrollbar.isVisible()) << "the list is longer than the browser";

        for (const auto accent : { greenAccent.accent, orangeAccent.accent })
        {
            // The fixture starts green; on the orange pass the Accent toggle switches the accent
            // before the scrollbar is painted.
            if (accent == orangeAccent.accent)
                click (Access::toggle (e, "Accent"));

            const auto image = editor_testing::paintComponent (scrollbar);
            // More than 100 pixels within tolerance 6 of the accent are taken as the thumb.
            EXPECT_GT (editor_testing::countPixelsNear (image, accent, 6), 100) << "the thumb in the accent";
            EXPECT_EQ (editor_testing::countPixelsNear (image, juceBlue, 40), 0) << "no default blue";
        }
    }
}

//==============================================================================
TEST (EditorCommands, BankAndKnobMenusShowTheirItems)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& p = f.processor;

    // Bank index 1 shows as "Bank 2". Paste is disabled while the clipboard is empty, and with no
    // mapping and no learn there is no remove or cancel item.
    EXPECT_EQ (
        menuTexts (Access::bankMenu (e, 1)),
        (std::vector<juce::String> { "[Bank 2]", "1 Regenerate Ctrl+R", "2 Clear Ctrl+Backspace", "3 Copy Ctrl+C",
                                     "4 Paste Ctrl+V (disabled)", "-", "5 MIDI Learn (controller or note)" }));
    EXPECT_EQ (menuTexts (Access::knobMenu (e, 5)),
               (std::vector<juce::String> { "1 MIDI Learn (controller or note)" }));

    // Copying fills the clipboard, which enables Paste in every bank's menu.
    p.gestureBank.copyBank (0);
    // 128 + 36 = 164, which MappingTexts shows as "Note C1". Macro 9 is the one bank index 1's
    // menu reports, and macro 5 the one knob 5 reports.
    p.getMidiLearn().setMacroMapping (9, 128 + 36);
    p.getMidiLearn().setMacroMapping (5, 7);
    // A learn on any target adds "Cancel ongoing learn" to both menus, although target 2 belongs
    // to neither of them.
    p.getMidiLearn().setLearnTarget (2);

    EXPECT_EQ (menuTexts (Access::bankMenu (e, 1)),
               (std::vector<juce::String> { "[Bank 2]", "1 Regenerate Ctrl+R", "2 Clear Ctrl+Backspace",
                                            "3 Copy Ctrl+C", "4 Paste Ctrl+V", "-", "5 MIDI Learn (controller or note)",
                                            "6 Remove assignment (Note C1)", "7 Cancel ongoing learn" }));
    EXPECT_EQ (menuTexts (Access::knobMenu (e, 5)),
               (std::vector<juce::String> { "1 MIDI Learn (controller or note)", "2 Remove assignment (CC 7)",
                                            "3 Cancel ongoing learn" }));
}

TEST (EditorCommands, MappingTexts)
{
    // Below 128 a mapping is a controller number. From 128 it is a note counted from 128, so 128
    // is C-2, 164 (36 above) is C1, 188 is C3 and 189 is C#3.
    const std::pair<int, const char*> cases[] = {
        { 0, "CC 0" },      { 127, "CC 127" },  { 128, "Note C-2" },
        { 164, "Note C1" }, { 188, "Note C3" }, { 189, "Note C#3" },
    };
    for (const auto& [mapping, text] : cases)
        EXPECT_EQ (Access::mappingText (mapping), text) << mapping;
}

TEST (EditorCommands, KnobLearnThenAControllerWritesTheMappingsFileAndRemoveClearsIt)
{
    EditorFixture f;
    auto& p = f.processor;
    // Prepared so that processBlock can run and the learn can catch the incoming controller.
    p.prepareToPlay (48000.0, 128);

    auto sendController = [&p] (int number)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, 64), 0);
        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        p.processBlock (buffer, midi);
    };

    auto mappingInFile = [&] (int target)
    {
        const auto xml = juce::parseXML (f.config.midiMappingsFile());
        // -100 marks a file that could not be parsed, apart from -1 for a cleared mapping. The
        // child at index target holds that target's mapping.
        if (xml == nullptr)
            return -100;
        return xml->getChildElement (target)->getIntAttribute ("mapping");
    };

    // Item 1 of knob 6's menu starts a learn for target 6; the next controller, 33, becomes its
    // mapping.
    Access::knobMenuHandler (*f.editor, 6) (1);
    EXPECT_EQ (p.getMidiLearn().getLearnTarget(), 6);
    sendController (33);
    ASSERT_EQ (p.getMidiLearn().getMacroMapping (6), 33);
    // handleAsyncUpdate is called directly, so the mappings file is written without waiting for
    // the message loop.
    p.handleAsyncUpdate();
    EXPECT_EQ (mappingInFile (6), 33);

    // Item 5 of bank index 3's menu learns target 11, and item 7 cancels that learn.
    Access::bankMenuHandler (*f.editor, 3) (5);
    EXPECT_EQ (p.getMidiLearn().getLearnTarget(), 11);
    Access::bankMenuHandler (*f.editor, 3) (7);
    EXPECT_EQ (p.getMidiLearn().getLearnTarget(), (int) learnNone);

    // Item 2 clears the mapping to -1 and flags the mappings as changed, so the next update writes
    // -1 to the file.
    Access::knobMenuHandler (*f.editor, 6) (2);
    EXPECT_EQ (p.getMidiLearn().getMacroMapping (6), -1);
    EXPECT_TRUE (p.getMidiLearn().haveMappingsChanged());
    p.handleAsyncUpdate();
    EXPECT_EQ (mappingInFile (6), -1);
}
