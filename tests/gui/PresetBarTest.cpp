// The preset bar's Save Preset dialog when the name or the disk stands in the way of a save.

#include "EditorTestAccess.h"
#include "EditorTestSupport.h"

using namespace editor_tests;
namespace ids = state_properties;

namespace
{
    // Opens the Save Preset dialog through the test access, types the name and picks category
    // index 2, which the first test finds stored as "Drum Fills". Callers close the dialog with
    // exitModalState: 1 is Save and 0 is Cancel.
    juce::AlertWindow& openSaveDialogWithName (QuorvaneEditor& e, const juce::String& name)
    {
        Access::openSaveDialog (e);
        auto* dialog = Access::saveDialog (e);
        EXPECT_NE (dialog, nullptr);
        dialog->getTextEditor ("name")->setText (name);
        dialog->getComboBoxComponent ("category")->setSelectedItemIndex (2);
        return *dialog;
    }

    /** What the dialog says: AlertWindow gives its title and message to assistive technology. */
    juce::String dialogText (juce::AlertWindow& dialog)
    {
        return dialog.getDescription();
    }
}

//==============================================================================
TEST (PresetBar, SaveDialogCutsANameTooLongForAFileNameAndShowsThePresetUnderTheCutName)
{
    EditorFixture f;
    auto& e = *f.editor;

    juce::String name;
    // 100 copies of the same non-ASCII character make a name too long for a file name, so the
    // saved name has to be cut.
    for (int i = 0; i < 100; ++i)
        name << juce::String::fromUTF8 ("\xf0\x9f\x98\x80");

    openSaveDialogWithName (e, name).exitModalState (1);
    // exitModalState only starts the close, and the save runs when the dialog's result is handled,
    // so messages are pumped until the editor no longer holds a dialog.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return Access::saveDialog (e) == nullptr; }));

    // The manager's own file-name rule gives the name to expect; the next line proves it differs,
    // so the test really covers a cut.
    const auto listedAs = PresetManager::presetFileNameFor (name);
    ASSERT_NE (listedAs, name);
    EXPECT_TRUE (f.config.presetsFolder().getChildFile (listedAs + PresetManager::fileExtension).existsAsFile());

    auto& box = Access::presetBox (e);
    EXPECT_EQ (box.getText(), listedAs);
    // A non-negative index means the box's text names an item in its list, not just text typed
    // into it.
    EXPECT_GE (box.getSelectedItemIndex(), 0) << "listed under the name the box shows";
    EXPECT_EQ (f.root (ids::currentPresetName).toString(), listedAs);
    EXPECT_EQ (f.processor.presetManager.getPresetCategory (listedAs), "Drum Fills");

    // The star must mark the preset under its cut name, the one the box shows, not the name that
    // was typed.
    Access::starButton (e).triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return Access::starButton (e).getToggleState(); }));
    EXPECT_TRUE (f.processor.presetManager.getFavorites().contains (listedAs));
}

// A long name is cut at 128 characters, here just after a space: the dialog proposes the name
// the preset is listed by, and saving it so replaces that very preset.
TEST (PresetBar, SaveDialogProposesACutNameThatSavesAgainAsTheSamePreset)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& box = Access::presetBox (e);
    const auto name = juce::String::repeatedString ("Long name ", 11) + "last version take two of the final mix";
    // 11 copies of the 10-character "Long name " fill indices 0 to 109, "last version take" fills
    // 110 to 126, so index 127 is the space. A cut at 128 characters ends in that space, and the
    // listed name is the first 127 characters.
    ASSERT_EQ (name[127], ' ');

    openSaveDialogWithName (e, name).exitModalState (1);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return Access::saveDialog (e) == nullptr; }));
    const auto presets = box.getNumItems();
    const auto listedAs = box.getText();
    EXPECT_EQ (listedAs, name.substring (0, 127));

    // The second dialog opens over the preset just saved and should propose the cut name, not the
    // long one.
    Access::openSaveDialog (e);
    ASSERT_NE (Access::saveDialog (e), nullptr);
    EXPECT_EQ (Access::saveDialog (e)->getTextEditor ("name")->getText(), listedAs);
    Access::saveDialog (e)->exitModalState (1);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return Access::saveDialog (e) == nullptr; }));

    // The count is taken after the first save, so an equal count after the second save means it
    // replaced the preset.
    EXPECT_EQ (box.getNumItems(), presets) << "no second preset that looks the same";
    EXPECT_EQ (box.getText(), listedAs);
    // Exactly one preset file in the folder confirms on disk that the second save wrote over the
    // first.
    EXPECT_EQ (f.config.presetsFolder().findChildFiles (juce::File::findFiles, false, "*.brevatone").size(), 1);
}

// As root a read-only folder can still be written: the saves fail through what occupies the paths.
TEST (PresetBar, SaveDialogThatCannotSaveStaysOpenAndSaysWhy)
{
    struct Case
    {
        // Shown by SCOPED_TRACE, so a failing assertion names the case.
        const char* what;
        const char* name;
        // block runs while the dialog is open and before Save; unblock runs before the second try.
        std::function<void (const juce::File&presetsFolder)> block, unblock;
        // The reason the dialog should append after "The preset was not saved: ".
        const char* because;
        juce::String nameThen; // typed after the failure
        int resultThen;        // 1 "Save", 0 "Cancel"
        const char* saved;     // the preset box's text in the end, empty: as it was
    };

    const Case cases[] = {
        { "a folder where the preset file should be", "Blocked",
          [] (const juce::File& folder)
          {
              ASSERT_TRUE (folder.getChildFile ("Blocked.brevatone").createDirectory());
              ASSERT_TRUE (folder.getChildFile ("Blocked.brevatone/inside").replaceWithText ("kept"));
          },
          [] (const juce::File& folder)
          { ASSERT_TRUE (folder.getChildFile ("Blocked.brevatone").deleteRecursively()); },
          "could not write the file \"Blocked.brevatone\" in the folder ", "Blocked", 1, "Blocked" },
        { "a plain file where the presets folder should be", "Anything",
          [] (const juce::File& folder)
          {
              ASSERT_TRUE (folder.deleteRecursively());
              ASSERT_TRUE (folder.replaceWithText ("in the way"));
          },
          [] (const juce::File& folder) { ASSERT_TRUE (folder.deleteFile()); }, "could not create the presets folder ",
          "Anything", 1, "Anything" },
        { "nothing a file name can keep, then a name", "???", [] (const juce::File&) {}, [] (const juce::File&) {},
          "the name holds no character that a file name can keep", "Fixed", 1, "Fixed" },
        { "nothing a file name can keep, then Cancel", "???", [] (const juce::File&) {}, [] (const juce::File&) {},
          "the name holds no character that a file name can keep", "???", 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorFixture f;
        auto& e = *f.editor;
        const auto folder = f.config.presetsFolder();
        // The folder must exist before block, which writes into it or replaces it.
        ASSERT_TRUE (folder.createDirectory());
        // Kept so the test can check that a failed save, or a cancelled retry, leaves the box
        // showing the same text.
        const auto boxText = Access::presetBox (e).getText();

        // A SafePointer becomes null if the dialog is deleted, which is what a successful save
        // would do, so the wait below cannot touch a deleted window.
        juce::Component::SafePointer<juce::AlertWindow> dialog (&openSaveDialogWithName (e, c.name));
        ASSERT_TRUE (dialogText (*dialog).contains ("Name and category:"));
        c.block (folder);

        dialog->exitModalState (1);
        // Stops on either outcome, closed or showing the failure, so a save that wrongly succeeds
        // fails the assertion that follows instead of timing out.
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [&] { return dialog == nullptr || dialogText (*dialog).contains ("not saved"); }));

        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (Access::saveDialog (e), dialog.getComponent());
        EXPECT_TRUE (dialog->isCurrentlyModal()) << "open for another try";
        EXPECT_EQ (dialog->getTextEditor ("name")->getText(), c.name) << "the name as typed";
        // Index 2, set by openSaveDialogWithName, must survive the failed save along with the
        // name.
        EXPECT_EQ (dialog->getComboBoxComponent ("category")->getSelectedItemIndex(), 2);
        EXPECT_TRUE (dialogText (*dialog).contains ("The preset was not saved: " + juce::String (c.because)))
            << dialogText (*dialog);
        EXPECT_TRUE (dialogText (*dialog).contains ("Name and category:"));
        EXPECT_EQ (Access::presetBox (e).getText(), boxText);
        // No preset file may be left behind by the failed attempt.
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*.brevatone").isEmpty());

        c.unblock (folder);
        dialog->getTextEditor ("name")->setText (c.nameThen);
        // resultThen 1 retries the save with nameThen; 0 cancels, and the dialog must close either
        // way.
        dialog->exitModalState (c.resultThen);
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return Access::saveDialog (e) == nullptr; }));

        const juce::String saved (c.saved);
        EXPECT_EQ (Access::presetBox (e).getText(), saved.isEmpty() ? boxText : saved);
        // With an empty saved the path is just the extension, which must not exist, so the cancel
        // case also proves nothing was written.
        EXPECT_EQ (folder.getChildFile (saved + PresetManager::fileExtension).existsAsFile(), saved.isNotEmpty());
    }
}
