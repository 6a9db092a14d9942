/*
 * Tests a gesture pad's mouse handling, context menu and key commands through a GridRig, whose
 * grid sits in a desktop window that receives events through its peer. Left presses and releases
 * are checked through the pad events queued for the engine and the bank's selected pad. A right
 * click opens a popup menu, the only modal component, which is driven by key presses and then by
 * pumping messages, because its result handler runs asynchronously. Command tests compare slot
 * values, undo steps, the engine's stop request and MIDI learn state before and after
 * applyKeyCommand. The last test checks that clicks leave the keyboard focus where Return cannot
 * toggle the "On" switch.
 */
#include "GestureGridTestRig.h"

#include <set>

#include "state/StateProperties.h"

using namespace editor_testing;

namespace
{
    // One flattened menu item; separators get id -1 so they can be matched without text.
    struct MenuEntry
    {
        int id;
        juce::String text, shortcut;
        bool enabled;
    };

    std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> entries;
        // Walks only the top-level items, in menu order.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            entries.push_back (
                { item.isSeparator ? -1 : item.itemID, item.text, item.shortcutKeyDescription, item.isEnabled });
        }
        return entries;
    }

    /** The record values of a slot, to tell whether a command touched the gesture. */
    std::vector<float> valuesOf (QuorvaneProcessor& p, int slot)
    {
        std::vector<float> values;
        for (int i = 0; i < numGestureValues; ++i)
            values.push_back (p.gestureBank.slots[(size_t) slot].get (i));
        return values;
    }

    /** The open popup menu (the only modal component while a test runs one). */
    juce::Component* openMenu()
    {
        // Index 0 is the topmost modal component, which is the menu when one is open.
        return juce::ModalComponentManager::getInstance()->getModalComponent (0);
    }

    /** A right click on a pad while the editor holds the focus, as on screen (an open menu
        closes itself when no window of the program has the focus); returns the menu. */
    juce::Component* rightClickPad (GridRig& rig, int index)
    {
        // Checked so that a failed focus is reported rather than showing up later as a menu that
        // closes by itself.
        EXPECT_TRUE (rig.focus (rig.window));
        rig.clickPad (index, juce::ModifierKeys::rightButtonModifier);
        return openMenu();
    }

    /** Waits for the menu to close, then runs the message loop once more: its result
        handler is called asynchronously. */
    bool menuIsClosedAndHandled()
    {
        // The wait is bounded, so a menu that never closes fails the test instead of hanging it.
        const bool closed = testing_support::pumpMessagesUntil ([] { return openMenu() == nullptr; }, 2000);
        // Extra pumping lets the asynchronous result handler run after the menu has gone.
        testing_support::pumpMessages (20);
        return closed;
    }
}

//==============================================================================
TEST (GesturePad, LeftPressSelectsAndPlaysReleaseStops)
{
    GridRig rig;

    rig.mouseDown (rig.pad (6), { 20, 20 }, juce::ModifierKeys::leftButtonModifier);
    // The press selects the pad at once, before any audio block runs.
    EXPECT_EQ (rig.processor().gestureBank.selectedPad.load(), 6);
    auto events = rig.takePadEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].pad, 6);
    EXPECT_TRUE (events[0].noteOn);

    rig.mouseUp (rig.pad (6), { 20, 20 });
    events = rig.takePadEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].pad, 6);
    EXPECT_FALSE (events[0].noteOn);
    // The release stops the pad but keeps it selected.
    EXPECT_EQ (rig.processor().gestureBank.selectedPad.load(), 6);
}

TEST (GesturePad, RightPressDismissedSelectsAndPushesNothing)
{
    GridRig rig;

    ASSERT_NE (rightClickPad (rig, 9), nullptr);
    EXPECT_EQ (rig.processor().gestureBank.selectedPad.load(), 9);

    // Dismissing yields no chosen item, so no command may run.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (menuIsClosedAndHandled());

    EXPECT_TRUE (rig.takePadEvents().empty());
    EXPECT_EQ (rig.processor().gestureBank.selectedPad.load(), 9);
    // No undo snapshot either, so the bank was left untouched.
    EXPECT_FALSE (rig.processor().getUndoHistory().canUndo());
}

TEST (GesturePad, MenuItemChosenOnScreenRunsItsCommandOnThePad)
{
    GridRig rig;
    auto& p = rig.processor();

    auto* menu = rightClickPad (rig, 4);
    ASSERT_NE (menu, nullptr);

    // Meanwhile the timer follows a gesture started by MIDI on another pad.
    p.gestureBank.selectGesture (11);

    // Down, down: "Clear".
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // From no highlight, the first down reaches "Regenerate" and the second reaches "Clear".
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (menuIsClosedAndHandled());

    EXPECT_EQ (p.gestureBank.selectedPad.load(), 4); // selected again before the command
    EXPECT_EQ (p.getUndoHistory().getNumUndoSteps(), 1u);
    // Clearing asks the engine to stop the cleared pad, by index, instead of queueing a pad event.
    EXPECT_EQ (p.engine.stopRequest.load(), 4);
    EXPECT_TRUE (rig.takePadEvents().empty());
}

TEST (GesturePad, MenuChosenAfterTheGridIsGoneDoesNothing)
{
    auto rig = std::make_unique<GridRig>();

    auto* menu = rightClickPad (*rig, 2);
    ASSERT_NE (menu, nullptr);

    // The editor closes with the menu open; the processor lives on.
    auto processor = std::move (rig->prepared.processor);
    // Lets the test check that the menu still exists after the grid that opened it is destroyed.
    const juce::Component::SafePointer<juce::Component> safeMenu (menu);
    rig.reset();

    ASSERT_NE (safeMenu.getComponent(), nullptr);
    safeMenu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    safeMenu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); // "Regenerate"
    ASSERT_TRUE (menuIsClosedAndHandled());

    // An empty undo history shows that no command ran on the destroyed pad.
    EXPECT_FALSE (processor->getUndoHistory().canUndo());
}

//==============================================================================
TEST (GesturePad, ContextMenuItemsTextsAndEnabledStates)
{
    GridRig rig;
    auto& p = rig.processor();

    const auto expectMenu = [] (const GesturePad& pad, const std::vector<MenuEntry>& expected)
    {
        // The menu is built directly, without being shown, so its items can be read.
        const auto entries = entriesOf (pad.createContextMenu());
        ASSERT_EQ (entries.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE (expected[i].text);
            EXPECT_EQ (entries[i].id, expected[i].id);
            // Separators are checked by id only; their text and state carry no meaning.
            if (expected[i].id >= 0)
            {
                EXPECT_EQ (entries[i].text, expected[i].text);
                EXPECT_EQ (entries[i].shortcut, expected[i].shortcut);
                EXPECT_EQ (entries[i].enabled, expected[i].enabled);
            }
        }
    };

    // The four fixed commands and a separator; paste is enabled only once something has been
    // copied.
    const auto commands = [] (bool pasteEnabled)
    {
        return std::vector<MenuEntry> { { 1, "Regenerate", "Ctrl+R", true },
                                        { 2, "Clear", "Ctrl+Backspace", true },
                                        { 3, "Copier", "Ctrl+C", true },
                                        { 4, "Coller", "Ctrl+V", pasteEnabled },
                                        { -1, {}, {}, true } };
    };

    auto with = [] (std::vector<MenuEntry> entries, std::initializer_list<MenuEntry> more)
    {
        entries.insert (entries.end(), more);
        return entries;
    };

    {
        SCOPED_TRACE ("pad 15 on its default note, nothing copied yet");
        // The notes in these texts follow 36 plus the pad index: pad 15 gets 51 (D#3), pad 0 gets
        // 36 (C2) and pad 3 gets 39 (D#2).
        expectMenu (rig.pad (15), with (commands (false), { { 5, "MIDI Learn (note : D#3)", "", true } }));
    }
    {
        SCOPED_TRACE ("pad 0 without a note");
        // With the note removed, a restore item appears naming the default note.
        p.getMidiLearn().setPadNote (0, -1);
        expectMenu (rig.pad (0), with (commands (false), { { 5, "MIDI Learn (note : aucune note)", "", true },
                                                           { 6, "Retablir la note d'origine (C2)", "", true } }));
    }
    {
        SCOPED_TRACE ("pad 3 learned to middle C, a gesture copied");
        p.getMidiLearn().setPadNote (3, 60);
        // A copy from any pad enables paste in every pad's menu.
        rig.pad (7).applyKeyCommand (PadCommand::copy);
        expectMenu (rig.pad (3), with (commands (true), { { 5, "MIDI Learn (note : C4)", "", true },
                                                          { 6, "Retablir la note d'origine (D#2)", "", true } }));
    }
}

//==============================================================================
TEST (GesturePad, EachCommandSelectsThePadAndTakesAtMostOneSnapshot)
{
    const int divisionIndex = gestureValueIndex ("stutter.division");

    struct Case
    {
        const char* name;
        int command;
        bool copiedFirst;
        size_t snapshots;
        bool changesGesture;
        // requestStop (-2) below sets this baseline, so any other value means the command asked
        // for a stop.
        int stopRequest; // -2: none
        int learnTarget;
        int padNote; // the pad's note afterwards
    };

    const Case cases[] = {
        { "regenerate", PadCommand::regenerate, false, 1, true, -2, -1, 37 },
        { "clear", PadCommand::clear, false, 1, true, 5, -1, 37 },
        { "copy", PadCommand::copy, false, 0, false, -2, -1, 37 },
        { "paste with nothing copied", PadCommand::paste, false, 0, false, -2, -1, 37 },
        { "paste", PadCommand::paste, true, 1, true, -2, -1, 37 },
        { "learn the note", PadCommand::learnNote, false, 0, false, -2, learnPad0 + 5, 37 },
        { "restore the note", PadCommand::restoreDefaultNote, false, 0, false, -2, -1, 41 },
        { "unknown number", 9, false, 0, false, -2, -1, 37 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GridRig rig;
        auto& p = rig.processor();
        auto& bank = p.gestureBank;

        // Pad 5 has a learned note and a gesture that clearing changes; pad 2 another gesture to copy.
        p.getMidiLearn().setPadNote (5, 37);
        for (int pad : { 2, 5 })
        {
            bank.selectGesture (pad);
            bank.generateSelected (2);
        }
        // Pad 2's division is forced to differ from pad 5's (1 when pad 5's is above 3.5,
        // otherwise 6), so a paste always changes pad 5's values.
        bank.slots[2].set (divisionIndex, bank.slots[5].get (divisionIndex) > 3.5f ? 1.0f : 6.0f);
        if (c.copiedFirst)
            bank.copyGesture (2);
        // Pad 0 is selected so that each case proves the command itself selects pad 5.
        bank.selectGesture (0);
        p.engine.requestStop (-2);
        // Only the command's own snapshot is counted.
        p.clearUndoHistory();

        const auto before = valuesOf (p, 5);
        rig.pad (5).applyKeyCommand (c.command);

        EXPECT_EQ (bank.selectedPad.load(), 5);
        EXPECT_EQ (p.getUndoHistory().getNumUndoSteps(), c.snapshots);
        EXPECT_EQ (valuesOf (p, 5) != before, c.changesGesture);
        EXPECT_EQ (p.engine.stopRequest.load(), c.stopRequest);
        EXPECT_EQ (p.getMidiLearn().getLearnTarget(), c.learnTarget);
        EXPECT_EQ (p.getMidiLearn().getPadNote (5), c.padNote);
        EXPECT_TRUE (rig.takePadEvents().empty());
    }
}

TEST (GesturePad, CopyThenPasteCarriesTheGestureOver)
{
    GridRig rig;
    auto& bank = rig.processor().gestureBank;

    rig.pad (1).applyKeyCommand (PadCommand::regenerate);
    rig.pad (1).applyKeyCommand (PadCommand::copy);
    rig.pad (8).applyKeyCommand (PadCommand::paste);

    EXPECT_EQ (valuesOf (rig.processor(), 8), valuesOf (rig.processor(), 1));
    // Paste copies the values but not the target's name.
    EXPECT_EQ (bank.getGestureName (8), "G#1"); // the target keeps its name
}

TEST (GesturePad, RegenerateDrawsAtTheStoredIntensity)
{
    // SUBTLE draws the stutter division from 1/4..1/16 only; EXTREME reaches 1/32 and 1/64 often.
    const int divisionIndex = gestureValueIndex ("stutter.division");

    const auto divisionsDrawn = [divisionIndex] (const juce::var& intensity)
    {
        GridRig rig;
        rig.processor().getRootProperties().set (state_properties::generateIntensity, intensity);
        std::set<int> divisions;
        // Forty draws are enough for the extreme intensity to reach the rare divisions.
        for (int i = 0; i < 40; ++i)
        {
            rig.pad (3).applyKeyCommand (PadCommand::regenerate);
            divisions.insert (juce::roundToInt (rig.processor().gestureBank.slots[3].get (divisionIndex)));
        }
        return divisions;
    };

    for (int d : divisionsDrawn (0))
        EXPECT_TRUE (d >= 2 && d <= 4) << d;

    const auto extreme = divisionsDrawn (2);
    EXPECT_TRUE (extreme.count (5) > 0 || extreme.count (6) > 0);
}

TEST (GesturePad, NoteNamesPutMiddleCInOctaveFour)
{
    // The octave is note / 12 - 1: 60 / 12 - 1 = 4, and 51 gives octave 3 with remainder 3, which
    // is D#.
    EXPECT_EQ (GesturePad::noteText (60), "C4");
    EXPECT_EQ (GesturePad::noteText (36), "C2");
    EXPECT_EQ (GesturePad::noteText (51), "D#3");
    EXPECT_EQ (GesturePad::noteText (-1), "aucune note");
}

//==============================================================================
TEST (GesturePad, ClickLeavesTheFocusWhereReturnTogglesNothing)
{
    // A click on a pad must leave the keyboard focus on the component that takes the keys
    // (the editor), never on the "On" switch beside the grid, which Return would toggle.
    struct Case
    {
        const char* name;
        bool focusOnSwitchFirst;
        bool onAPad; // else between two pads
    };

    const Case cases[] = {
        { "pad, focus on the editor", false, true },
        { "pad, focus on the switch after a click on it", true, true },
        { "gap between the pads, focus on the editor", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GridRig rig;
        auto& window = rig.window;
        // The cast gives both branches of the conditional the same type.
        ASSERT_TRUE (rig.focus (c.focusOnSwitchFirst ? static_cast<juce::Component&> (window.onSwitch) : window));
        const bool switchWasOn = window.onSwitch.getToggleState();

        if (c.onAPad)
            rig.clickPad (10);
        else
            rig.click (rig.grid(), { rig.pad (0).getRight() + 3, rig.pad (0).getY() + 10 });

        // The argument false asks about the window itself, not one of its children.
        EXPECT_TRUE (window.hasKeyboardFocus (false));
        // The key goes through the peer to the focused component, so it reaches the switch only if
        // the switch kept the focus.
        rig.pressKey (juce::KeyPress::returnKey);
        EXPECT_EQ (window.onSwitch.getToggleState(), switchWasOn);
    }
}
