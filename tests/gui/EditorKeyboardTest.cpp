// The editor's computer keyboard, driven by a key state of the test's own: pad keys held like
// pads, bank keys, previous and next bank, output gain steps and what blocks them.

#include "ComputerKeyboardTestSupport.h"
#include "EditorTestSupport.h"

#include <functional>
#include <map>

using namespace keyboard_tests;

namespace
{
    /** Whether the virtual display's keyboard mapping (a US layout) has a key for the character. */
    bool displayHasKeyFor (int keyCode)
    {
        static std::map<int, bool> known;

        if (known.count (keyCode) == 0)
        {
            const auto answer = KeyboardLayout::systemLookup ({ keyCode });
            known[keyCode] = answer.size() == 1 && answer[0];
        }

        return known[keyCode];
    }

    /** Keys as JUCE 7 reads them on Linux: a character that no key of the layout produces is
        read from a byte of the X key state that no key event sets, left here as "held" (as an
        earlier event can leave it); any other one is down when the test holds it. */
    bool linuxKeyIsDown (int keyCode)
    {
        return displayHasKeyFor (keyCode) ? keysDown.count (keyCode) > 0 : true;
    }
}

TEST (EditorKeyboard, PadKeysPressAndReleaseTheirPadsInEitherCase)
{
    KeyboardFixture f;

    EXPECT_TRUE (f.setKey ('q', true)); // letters may arrive lower-case
    EXPECT_EQ (f.takePadEvents(), (Events { { 0, true } }));
    EXPECT_EQ (f.processor.gestureBank.selectedPad.load(), 0);

    EXPECT_TRUE (f.setKey ('D', true));
    EXPECT_EQ (f.takePadEvents(), (Events { { 4, true } }));
    EXPECT_EQ (f.processor.gestureBank.selectedPad.load(), 4);

    EXPECT_FALSE (Access::keyStateChanged (*f.editor, true)); // nothing new: no second press
    EXPECT_TRUE (f.takePadEvents().empty());

    EXPECT_TRUE (f.setKey ('q', false));
    EXPECT_TRUE (f.setKey ('D', false));
    EXPECT_EQ (f.takePadEvents(), (Events { { 0, false }, { 4, false } }));
    EXPECT_EQ (f.processor.gestureBank.selectedPad.load(), 4);
}

TEST (EditorKeyboard, EveryHeldPadIsReleasedHoweverItsKeyIsLost)
{
    struct Case
    {
        const char* what;
        std::function<void (KeyboardFixture&)> interrupt;
    };

    const Case cases[] = {
        { "Shift pressed, then the key released",
          [] (KeyboardFixture& f)
          {
              juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
              f.setKey ('Q', false);
              juce::ModifierKeys::currentModifiers = {};
              f.setKey ('Q', false);
          } },
        { "Ctrl pressed mid-hold",
          [] (KeyboardFixture& f)
          {
              juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
              f.setKey ('Q', false);
          } },
        { "Keys switched off mid-press",
          [] (KeyboardFixture& f)
          {
              Access::toggle (*f.editor, "Keys").setToggleState (false, juce::sendNotificationSync);
              f.setKey ('Q', false);
          } },
        { "editor closed mid-press", [] (KeyboardFixture& f) { f.editor.reset(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KeyboardFixture f;

        f.setKey ('Q', true);
        c.interrupt (f);

        EXPECT_EQ (f.takePadEvents(), (Events { { 0, true }, { 0, false } }));
    }
}

TEST (EditorKeyboard, ReleasingShiftWithThePadKeyHeldPressesThePadAgain)
{
    KeyboardFixture f;
    f.setKey ('Q', true);
    f.processor.gestureBank.selectGesture (7);

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (Access::keyStateChanged (*f.editor, true));
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_TRUE (Access::keyStateChanged (*f.editor, false));

    EXPECT_EQ (f.takePadEvents(), (Events { { 0, true }, { 0, false }, { 0, true } }));
    EXPECT_EQ (f.processor.gestureBank.selectedPad.load(), 0);
}

TEST (EditorKeyboard, BankKeysSwitchOnTheirRisingEdgeAndWAndXWrap)
{
    KeyboardFixture f;

    struct Step
    {
        int key;
        int expectedBank;
    };

    // Each key is pressed and released; the accented key counts in either case.
    const Step steps[] = { { '&', 1 }, { 0xc9, 2 }, { 0xe9, 2 }, { '"', 3 }, { 'X', 0 },
                           { 'w', 3 }, { '@', 0 },  { 'W', 3 },  { 'x', 0 } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.key);
        EXPECT_TRUE (f.setKey (step.key, true));
        EXPECT_EQ (f.bank(), step.expectedBank);
        EXPECT_TRUE (f.setKey (step.key, false));
    }

    // Held down, a bank key does nothing more; another way to switch is not undone by it.
    f.setKey ('&', true);
    f.processor.setActiveBank (3);
    EXPECT_FALSE (Access::keyStateChanged (*f.editor, true));
    EXPECT_EQ (f.bank(), 3);
}

TEST (EditorKeyboard, TheVirtualDisplaysUsLayoutHasKeysForEveryBankCharacterButTheAccentedOne)
{
    const std::vector<int> characters { '@', '&', 0xe9, 0xc9, '"', 'W', 'x', 'Q', 'p', 'C', 'v' };
    const std::vector<bool> expected { true, true, false, false, true, true, true, true, true, true, true };
    EXPECT_EQ (KeyboardLayout::systemLookup (characters), expected);

    KeyboardLayout layout;
    layout.update (characters);
    EXPECT_FALSE (layout.hasKey (0xe9));
    EXPECT_FALSE (layout.hasKey (0xc9));
    EXPECT_TRUE (layout.hasKey ('@'));
    EXPECT_TRUE (layout.hasKey ('Z')) << "a character not looked up counts as having a key";
}

// On a US layout the accented bank key has no key: JUCE 7 reads it from a byte of its key state
// that an earlier X event left behind, so it could read as held after any other key. However
// that byte stands, only the keys the README lists change the bank.
TEST (EditorKeyboard, ACharacterThatNoKeyProducesNeverChangesTheBank)
{
    KeyboardFixture f;
    auto& e = *f.editor;
    Access::setKeyState (e, &linuxKeyIsDown);
    Access::setKeyboardLayout (e, &KeyboardLayout::systemLookup);

    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    const auto pressAndRelease = [&f] (int key)
    {
        f.setKey (key, true);
        f.setKey (key, false);
    };

    struct Sequence
    {
        const char* what;
        std::function<void()> play;
    };

    const Sequence sequences[] = {
        { "the first key after the start", [&] { pressAndRelease ('A'); } },
        { "right-click a pad, then Escape",
          [&]
          {
              auto& pad = *Access::grid (e).getPad (3);
              const auto centre = pad.getLocalBounds().getCentre().toFloat();
              const auto now = juce::Time::getCurrentTime();
              const juce::MouseEvent rightClick (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                                 juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f,
                                                 0.0f, 0.0f, 0.0f, 0.0f, &pad, &pad, now, centre, now, 1, false);
              pad.mouseDown (rightClick); // opens the pad's menu
              pad.mouseUp (rightClick);
              Access::keyPressed (e, escape);
              juce::PopupMenu::dismissAllActiveMenus();
              testing_support::pumpMessages (20);
              f.setKey (juce::KeyPress::escapeKey, true);
              f.setKey (juce::KeyPress::escapeKey, false);
          } },
        { "SAVE, Escape, Shift, B",
          [&]
          {
              Access::openSaveDialog (e);
              Access::saveDialog (e)->exitModalState (0);
              testing_support::pumpMessagesUntil ([&] { return Access::saveDialog (e) == nullptr; });
              Access::keyPressed (e, escape);
              juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
              Access::keyStateChanged (e, true);
              juce::ModifierKeys::currentModifiers = {};
              Access::keyStateChanged (e, false);
              pressAndRelease ('B');
          } },
        { "V", [&] { pressAndRelease ('V'); } },
        { "the focus coming back",
          [&]
          {
              Access::focusGained (e);
              Access::keyStateChanged (e, true);
          } },
    };

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.what);
        sequence.play();
        EXPECT_EQ (f.bank(), 0);
    }

    // The bank keys this layout has still play their banks: 2 (@), 7 (&) and the apostrophe (").
    for (const auto& [key, bank] : { std::pair { '&', 1 }, std::pair { '"', 3 }, std::pair { '@', 0 } })
    {
        SCOPED_TRACE (juce::String::charToString (key));
        pressAndRelease (key);
        EXPECT_EQ (f.bank(), bank);
    }
}

TEST (EditorKeyboard, GainStepsStopAtTheirLimitsAndWriteTheParameterAtOnce)
{
    struct Case
    {
        double start;
        int key;
        int presses;
        double expected;
    };

    const Case cases[] = { { 11.0, 'V', 1, 12.0 },   { 11.0, 'V', 2, 12.0 }, { -23.0, 'C', 1, -24.0 },
                           { -23.0, 'c', 3, -24.0 }, { 0.0, 'v', 2, 4.0 },   { 0.0, 'C', 1, -2.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " " + juce::String::charToString ((juce::juce_wchar) c.key));
        KeyboardFixture f;
        auto& fader = Access::outputFader (*f.editor);
        fader.setValue (c.start, juce::sendNotificationSync);

        for (int i = 0; i < c.presses; ++i)
        {
            f.setKey (c.key, true);
            f.setKey (c.key, false);
        }

        EXPECT_DOUBLE_EQ (fader.getValue(), c.expected);
        EXPECT_NEAR (f.outputGain(), c.expected, 1.0e-4);
    }
}

TEST (EditorKeyboard, KeysOffAndAFocusedTextEditorBlockEveryKey)
{
    for (const bool textEditorFocused : { false, true })
    {
        SCOPED_TRACE (textEditorFocused ? "search box focused" : "Keys off");
        KeyboardFixture f;
        juce::TextEditor searchBox;

        if (textEditorFocused)
        {
            f.editor->addToDesktop (0);
            f.editor->setVisible (true);
            Access::canvas (*f.editor).addAndMakeVisible (searchBox);
            searchBox.setBounds (0, 0, 100, 20);
            ASSERT_TRUE (editor_testing::takeKeyboardFocus (searchBox));
        }
        else
        {
            Access::toggle (*f.editor, "Keys").setToggleState (false, juce::sendNotificationSync);
        }

        for (const int key : { 'Q', '&', 'X', 'V' })
            EXPECT_FALSE (f.setKey (key, true));

        EXPECT_TRUE (f.takePadEvents().empty());
        EXPECT_EQ (f.bank(), 0);
        EXPECT_EQ (f.outputGain(), 0.0f);

        Access::canvas (*f.editor).removeChildComponent (&searchBox);

        if (textEditorFocused)
            f.editor->removeFromDesktop();
    }
}

TEST (EditorKeyboard, HeldKeysGiveNoActionWhenTheFocusComesBack)
{
    KeyboardFixture f;
    keysDown = { '&', 'V' };
    Access::focusGained (*f.editor);

    EXPECT_FALSE (Access::keyStateChanged (*f.editor, true));
    EXPECT_EQ (f.bank(), 0);
    EXPECT_EQ (f.outputGain(), 0.0f);
}

TEST (EditorKeyboard, AKeyTheEditorActedOnIsConsumedAndOthersPassOn)
{
    KeyboardFixture f;

    // JUCE runs the key-down poll first, then keyPressed for the same key.
    EXPECT_TRUE (f.setKey ('Q', true));
    EXPECT_TRUE (Access::keyPressed (*f.editor, juce::KeyPress ('q')));

    EXPECT_FALSE (f.setKey ('A', true));
    EXPECT_FALSE (Access::keyPressed (*f.editor, juce::KeyPress ('a')));
    EXPECT_FALSE (f.setKey (' ', true));
    EXPECT_FALSE (Access::keyPressed (*f.editor, juce::KeyPress (' ')));
}

TEST (EditorKeyboard, CtrlShortcutsAreRecognisedInEitherCaseAndConsumedOverEmptySpace)
{
    KeyboardFixture f;
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto undoSteps = f.processor.getUndoHistory().getNumUndoSteps();

    for (const int key : { (int) 'r', (int) 'R', (int) 'c', (int) 'V', juce::KeyPress::backspaceKey })
        EXPECT_TRUE (Access::keyPressed (*f.editor, juce::KeyPress (key, ctrl, 0))) << key;

    for (const int key : { 'a', 'Z', 'x' })
        EXPECT_FALSE (Access::keyPressed (*f.editor, juce::KeyPress (key, ctrl, 0))) << key;

    // The pointer is over no pad and no bank button: nothing was done.
    EXPECT_EQ (f.processor.getUndoHistory().getNumUndoSteps(), undoSteps);
    EXPECT_TRUE (f.takePadEvents().empty());
}

TEST (EditorKeyboard, CtrlShortcutsActOnThePadUnderThePointerNotTheFocusedOne)
{
    KeyboardFixture f;
    f.editor->addToDesktop (0);
    f.editor->setVisible (true);

    const auto pointAt = [&f] (juce::Component& target)
    {
        const auto position = f.editor->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        f.editor->getPeer()->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, position, {}, juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };

    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    auto& bank = f.processor.gestureBank;
    auto& pad = *Access::grid (*f.editor).getPad (6);
    const auto undoSteps = f.processor.getUndoHistory().getNumUndoSteps();

    pointAt (pad);
    ASSERT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), &pad);

    EXPECT_TRUE (Access::keyPressed (*f.editor, juce::KeyPress ('c', ctrl, 0)));
    EXPECT_TRUE (bank.gestureClipboard.isValid());
    EXPECT_EQ (bank.selectedPad.load(), 6);
    EXPECT_EQ (f.processor.getUndoHistory().getNumUndoSteps(), undoSteps); // a copy is not undoable

    EXPECT_TRUE (Access::keyPressed (*f.editor, juce::KeyPress ('r', ctrl, 0)));
    EXPECT_EQ (f.processor.getUndoHistory().getNumUndoSteps(), undoSteps + 1);

    // Over a bank button the key copies that bank, and a copy there is not undoable either;
    // a regeneration there is.
    pointAt (Access::bankButton (*f.editor, 1));
    EXPECT_FALSE (bank.bankClipboardFilled);
    EXPECT_TRUE (Access::keyPressed (*f.editor, juce::KeyPress ('C', ctrl, 0)));
    EXPECT_TRUE (bank.bankClipboardFilled);
    EXPECT_EQ (f.processor.getUndoHistory().getNumUndoSteps(), undoSteps + 1);
    EXPECT_EQ (bank.selectedPad.load(), 6);
    EXPECT_TRUE (Access::keyPressed (*f.editor, juce::KeyPress ('r', ctrl, 0)));
    EXPECT_EQ (f.processor.getUndoHistory().getNumUndoSteps(), undoSteps + 2);

    f.editor->removeFromDesktop();
}

namespace
{
    /** A keyboard layout the test switches: French (the accented bank key has a key) or US. */
    bool frenchLayout = false;

    std::vector<bool> switchableLayout (const std::vector<int>& keyCodes)
    {
        std::vector<bool> answers;

        for (const int keyCode : keyCodes)
            answers.push_back (frenchLayout || (keyCode != 0xe9 && keyCode != 0xc9));

        return answers;
    }

    /** Keys as JUCE 7 reads them under the switchable layout: a character without a key reads
        as held (a byte of its key state that no key event sets). */
    bool switchableKeyIsDown (int keyCode)
    {
        const bool hasKey = switchableLayout ({ keyCode })[0];
        return hasKey ? keysDown.count (keyCode) > 0 : true;
    }
}

TEST (EditorKeyboard, ALayoutSwitchedWithoutAFocusChangeIsUsedAtTheNextKey)
{
    KeyboardFixture f;
    auto& e = *f.editor;
    frenchLayout = false;
    Access::setKeyState (e, &switchableKeyIsDown);
    Access::setKeyboardLayout (e, &switchableLayout);

    const auto pressAndRelease = [&f] (int key)
    {
        f.setKey (key, true);
        f.setKey (key, false);
    };

    pressAndRelease ('X');
    EXPECT_EQ (f.bank(), 1);

    frenchLayout = true; // switched while the editor keeps the focus
    pressAndRelease (0xe9);
    EXPECT_EQ (f.bank(), 2) << "the French layout's accented key";
    pressAndRelease ('&');
    EXPECT_EQ (f.bank(), 1);

    frenchLayout = false; // and back: the accented key is gone, and its character reads as held
    pressAndRelease ('Q');
    pressAndRelease ('A');
    EXPECT_EQ (f.bank(), 1);
    EXPECT_EQ (f.takePadEvents(), (Events { { 0, true }, { 0, false } }));
}
