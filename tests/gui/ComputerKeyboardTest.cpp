// The computer keyboard against what the window system does around it: keys repeated while
// held, the keyboard focus leaving the window, a knob being dragged while a pad key is pressed.

#include "ComputerKeyboardTestSupport.h"
#include "EditorTestSupport.h"
#include "PresetBrowserViewTestAccess.h"
#include "XKeyEvents.h"

#include <functional>

using namespace keyboard_tests;

namespace
{
    /** What a held key has done: the bank, the output gain and the pad events. */
    struct Effect
    {
        int bank;
        double gain;
        Events events;
    };

    struct RepeatCase
    {
        const char* what;
        int key;
        Effect whileHeld, afterRelease;
    };

    const RepeatCase repeatCases[] = {
        { "X: one step to the next bank", 'X', { 1, 0.0, {} }, { 1, 0.0, {} } },
        { "W: one step to the previous bank", 'W', { 3, 0.0, {} }, { 3, 0.0, {} } },
        { "C: one gain step down", 'C', { 0, -2.0, {} }, { 0, -2.0, {} } },
        { "V: one gain step up", 'V', { 0, 2.0, {} }, { 0, 2.0, {} } },
        { "Q: one press of its pad", 'Q', { 0, 0.0, { { 0, true } } }, { 0, 0.0, { { 0, false } } } },
    };

    constexpr int repeatsWhileHeld = 5; // never a whole turn of the four banks

    void expectEffect (KeyboardFixture& f, const Effect& expected)
    {
        EXPECT_EQ (f.bank(), expected.bank);
        EXPECT_NEAR (f.outputGain(), expected.gain, 1.0e-4);
        EXPECT_EQ (f.takePadEvents(), expected.events);
    }

    /** How many times the editor has read JUCE's key state: each key event it gets is polled. */
    int keyStateReads = 0;
    int qReadsUp = 0; // the reads that found Q up

    bool countedJuceKeyIsDown (int keyCode)
    {
        ++keyStateReads;
        const bool down = juce::KeyPress::isKeyCurrentlyDown (keyCode);
        qReadsUp += (! down && (keyCode == 'Q' || keyCode == 'q')) ? 1 : 0;
        return down;
    }

    const auto& ringModFrequency = gestureParameterTable[gesture_value::ringModFreq];

    /** The module knob of the Ring Mod page that sets its frequency, the only one of its range. */
    juce::Slider* ringModFrequencyKnob (ModulePanel& panel)
    {
        for (auto* child : panel.getChildren())
            if (auto* knob = dynamic_cast<juce::Slider*> (child))
                if (knob->isVisible() && knob->getMaximum() == (double) ringModFrequency.range.end)
                    return knob;

        return nullptr;
    }
}

//==============================================================================
TEST (EditorKeyboard, AHeldKeyRepeatedAsReleaseAndPressActsOnceUntilItComesUp)
{
    for (const auto& c : repeatCases)
    {
        SCOPED_TRACE (c.what);
        KeyboardFixture f;

        f.setKey (c.key, true);

        for (int i = 0; i < repeatsWhileHeld; ++i)
            f.repeatKey (c.key);

        expectEffect (f, c.whileHeld);

        f.setKey (c.key, false);
        expectEffect (f, c.afterRelease);
    }
}

// The same repeats as X events sent to the editor's window, read through JUCE's own key state
// and the display's layout. Each half of a pair reaches the editor on its own, as when the press
// is not yet queued behind the release: JUCE 7 then reports a release and a press. Sent events
// hold no key on the server, so the server's side stays the test's. The window never takes the
// display's focus, which other programs on the display may move about.
TEST (EditorKeyboard, RepeatPairsFromTheXServerReachThePollAsOneHeldKey)
{
    for (const auto& c : repeatCases)
    {
        SCOPED_TRACE (c.what);
        KeyboardFixture f;
        auto& e = *f.editor;
        Access::setKeyState (e, &countedJuceKeyIsDown);
        Access::setKeyboardLayout (e, &KeyboardLayout::systemLookup);
        Access::stopTicking (e);
        e.addToDesktop (0);
        e.setVisible (true);

        unsigned long serverTime = 1000;
        const auto send = [&] (bool press)
        {
            const int readsBefore = keyStateReads;
            ASSERT_TRUE (x_key_events::send (e, c.key, press, serverTime));
            ASSERT_TRUE (testing_support::pumpMessagesUntil (
                [&]
                {
                    x_key_events::wakeForQueuedEvents (e);
                    return keyStateReads != readsBefore;
                }))
                << (press ? "press" : "release") << " at " << serverTime;
        };

        keysHeld.insert (c.key);
        send (true);

        for (int i = 0; i < repeatsWhileHeld; ++i)
        {
            serverTime += 33; // the release and the press of one repeat carry the same time
            send (false);
            send (true);
        }

        expectEffect (f, c.whileHeld);

        keysHeld.erase (c.key);
        serverTime += 33;
        send (false);
        expectEffect (f, c.afterRelease);

        e.removeFromDesktop();
    }
}

TEST (EditorKeyboard, TheEditorAsksTheXServerToRepeatHeldKeysAsPressesOnly)
{
    EditorFixture f;
    EXPECT_TRUE (x_key_events::heldKeysRepeatAsPressesOnly());
}

//==============================================================================
TEST (EditorKeyboard, LosingTheFocusLetsGoOfKeyHeldPadsAndLeavesTheTriggerHeld)
{
    KeyboardFixture f;
    auto& e = *f.editor;
    auto* trigger = f.processor.apvts.getParameter (global_parameters::gestureTrigger);
    ASSERT_NE (trigger, nullptr);
    auto& triggerButton = Access::triggerButton (e);

    f.setKey ('Q', true);
    f.setKey ('D', true);
    triggerButton.onPressChanged (true);
    ASSERT_FALSE (e.hasKeyboardFocus (true));

    Access::focusOfChildChanged (e);
    EXPECT_EQ (f.takePadEvents(), (Events { { 0, true }, { 4, true }, { 0, false }, { 4, false } }));
    EXPECT_EQ (trigger->getValue(), 1.0f);
    EXPECT_TRUE (triggerButton.getToggleState());

    // The keys come up elsewhere; the next key the editor gets lets go of nothing more.
    keysDown.clear();
    keysHeld.clear();
    EXPECT_FALSE (Access::keyStateChanged (e, true));
    EXPECT_TRUE (f.takePadEvents().empty());
}

// Takes the display's keyboard focus for the editor's window.
TEST (EditorKeyboard, FocusLeavingTheWindowLetsGoOfKeyHeldPadsAndAMoveToAControlDoesNot)
{
    struct Case
    {
        const char* what;
        std::function<void (QuorvaneEditor&, juce::Component& otherWindow)> moveFocus;
        Events events;
    };

    const Case cases[] = {
        { "to one of its controls",
          [] (QuorvaneEditor& e, juce::Component&) { Access::headerButton (e, "RANDOM").grabKeyboardFocus(); },
          { { 0, true } } },
        { "to one of its text fields, which takes the keys, and the key comes up there",
          [] (QuorvaneEditor& e, juce::Component&)
          {
              auto& browser = Access::presetBrowser (e);
              browser.setVisible (true);
              PresetBrowserViewTestAccess::searchBox (browser).grabKeyboardFocus();

              // The field does not take the key-up, which reaches the editor.
              keysDown.erase ('Q');
              keysHeld.erase ('Q');
              Access::keyStateChanged (e, false);
          },
          { { 0, true }, { 0, false } } },
        { "to another window",
          [] (QuorvaneEditor&, juce::Component& other) { other.grabKeyboardFocus(); },
          { { 0, true }, { 0, false } } },
        { "window deactivated",
          [] (QuorvaneEditor& e, juce::Component&) { e.getPeer()->handleFocusLoss(); },
          { { 0, true }, { 0, false } } },
        { "window hidden",
          [] (QuorvaneEditor& e, juce::Component&) { e.setVisible (false); },
          { { 0, true }, { 0, false } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KeyboardFixture f;
        auto& e = *f.editor;
        e.addToDesktop (0);
        e.setVisible (true);

        juce::Component otherWindow;
        otherWindow.setWantsKeyboardFocus (true);
        otherWindow.setBounds (0, 0, 50, 50);
        otherWindow.addToDesktop (0);
        otherWindow.setVisible (true);

        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [&]
            {
                e.grabKeyboardFocus();
                return e.hasKeyboardFocus (true);
            }));

        f.setKey ('Q', true);
        c.moveFocus (e, otherWindow);
        EXPECT_EQ (f.takePadEvents(), c.events);

        e.removeFromDesktop();
    }
}

//==============================================================================
TEST (EditorKeyboard, APadKeyDuringAKnobDragPlaysItsPadAndTheDragStaysOnItsGesture)
{
    KeyboardFixture f;
    auto& e = *f.editor;
    auto& bank = f.processor.gestureBank;
    auto& panel = Access::modulePanel (e);
    panel.selectPage (11); // Ring Mod
    bank.selectGesture (0);

    auto* knob = ringModFrequencyKnob (panel);
    ASSERT_NE (knob, nullptr);

    const auto frequencyOf = [&bank] (int pad) { return bank.slots[(size_t) pad].get (gesture_value::ringModFreq); };
    const float playedBefore = frequencyOf (1);
    const float editedBefore = frequencyOf (0);

    const auto centre = knob->getLocalBounds().getCentre().toFloat();
    const auto dragTo = [&] (float up)
    { knob->mouseDrag (editor_testing::mouseEventAt (*knob, centre.translated (0.0f, -up), centre, true)); };

    knob->mouseDown (editor_testing::mouseEventAt (*knob, centre));
    dragTo (20.0f);
    const float halfWay = frequencyOf (0);
    EXPECT_GT (halfWay, editedBefore);

    f.setKey ('Z', true); // pad 2 of the bank
    EXPECT_EQ (f.takePadEvents(), (Events { { 1, true } }));
    EXPECT_EQ (bank.selectedPad.load(), 0);

    dragTo (60.0f);
    knob->mouseUp (editor_testing::mouseEventAt (*knob, centre.translated (0.0f, -60.0f), centre, true));

    EXPECT_GT (frequencyOf (0), halfWay);
    EXPECT_EQ (frequencyOf (1), playedBefore);
    EXPECT_EQ (bank.selectedPad.load(), 0);

    // The drag is over: the played pad is selected at the next tick, its own values shown.
    Access::tick (e);
    EXPECT_EQ (bank.selectedPad.load(), 1);
    EXPECT_EQ (frequencyOf (1), playedBefore);
    EXPECT_NEAR (f.processor.apvts.getRawParameterValue (ringModFrequency.id)->load(), playedBefore, 0.05f);
}

//==============================================================================
// A key-up that comes while a popup menu is open goes to the menu, and the menu closes
// without a choice (a click outside it, on an empty part of the editor): the pad its key held
// is let go all the same. X events go to the editor's window, read through JUCE's key state;
// the window never takes the display's focus.
TEST (EditorKeyboard, APadKeyComingUpWhileAMenuIsOpenLetsGoOfItsPadWhenTheMenuIsDismissed)
{
    struct Case
    {
        const char* what;
        std::function<void (QuorvaneEditor&)> openMenu;
    };

    const Case cases[] = {
        { "the Length box's list", [] (QuorvaneEditor& e) { Access::lengthBox (e).showPopup(); } },
        { "a knob's learn menu", [] (QuorvaneEditor& e) { Access::openKnobLearnMenu (e, 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KeyboardFixture f;
        auto& e = *f.editor;
        Access::setKeyState (e, &juce::KeyPress::isKeyCurrentlyDown);
        Access::setHeldKeyState (e, &xlib_keyboard::isKeyHeld); // sent events hold no key on the server
        Access::setKeyboardLayout (e, &KeyboardLayout::systemLookup);
        Access::stopTicking (e);
        e.addToDesktop (0);
        e.setVisible (true);

        Events events;
        const auto waitForEvents = [&] (const Events& expected, bool ticking)
        {
            return testing_support::pumpMessagesUntil (
                [&]
                {
                    x_key_events::wakeForQueuedEvents (e);

                    if (ticking)
                        Access::tick (e);

                    for (const auto& event : f.takePadEvents())
                        events.push_back (event);

                    return events == expected;
                });
        };

        ASSERT_TRUE (x_key_events::send (e, 'Q', true, 1000));
        ASSERT_TRUE (waitForEvents ({ { 0, true } }, false));

        c.openMenu (e);
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

        ASSERT_TRUE (x_key_events::send (e, 'Q', false, 1100));
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [&]
            {
                x_key_events::wakeForQueuedEvents (e);
                return ! juce::KeyPress::isKeyCurrentlyDown ('Q');
            }));

        // A click on the editor's top-left corner (the chassis) dismisses the menu.
        auto* peer = e.getPeer();
        const auto corner = peer->globalToLocal (e.localPointToGlobal (juce::Point<float> (3.0f, 3.0f)));
        const auto click = [&] (juce::ModifierKeys buttons)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, corner, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };
        click (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        click ({});
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));

        EXPECT_TRUE (waitForEvents ({ { 0, true }, { 0, false } }, true)) << "pad events: " << events.size();

        e.removeFromDesktop();
    }
}

//==============================================================================
// Takes the display's keyboard focus and holds keys on the X server, as the user's keyboard does:
// the key events come from the server and the editor's poll asks the server which keys it holds.
TEST (EditorKeyboard, KeysHeldOnTheServerPlayAPadOfTheFocusedEditorUntilTheyComeUp)
{
    KeyboardFixture f;
    auto& e = *f.editor;
    Access::setKeyState (e, &juce::KeyPress::isKeyCurrentlyDown);
    Access::setHeldKeyState (e, &xlib_keyboard::isKeyHeld);
    Access::setKeyboardLayout (e, &KeyboardLayout::systemLookup);
    Access::stopTicking (e);
    e.addToDesktop (0);
    e.setVisible (true);
    ASSERT_TRUE (editor_testing::takeKeyboardFocus (e));

    Events events;
    const auto waitFor = [&] (const Events& expected)
    {
        return testing_support::pumpMessagesUntil (
            [&]
            {
                x_key_events::wakeForQueuedEvents (e);

                for (const auto& event : f.takePadEvents())
                    events.push_back (event);

                return events == expected;
            });
    };

    ASSERT_FALSE (xlib_keyboard::isKeyHeld ('Q'));
    ASSERT_TRUE (x_key_events::typeOnServer ('Q', true));
    EXPECT_TRUE (waitFor ({ { 0, true } }));
    EXPECT_TRUE (xlib_keyboard::isKeyHeld ('Q'));

    // A release that the server does not hold the key up for (half of a repeat) keeps the pad:
    // the poll that reads it up asks the server, which still holds the key. (The server's own
    // repeats of the held key may be polled before the release arrives: the wait is for a poll
    // that reads Q up.)
    const int upReadsBefore = qReadsUp;
    Access::setKeyState (e, &countedJuceKeyIsDown);
    ASSERT_TRUE (x_key_events::send (e, 'Q', false, juce::Time::getMillisecondCounter()));
    ASSERT_TRUE (testing_support::pumpMessagesUntil (
        [&]
        {
            x_key_events::wakeForQueuedEvents (e);
            return qReadsUp != upReadsBefore;
        }));
    EXPECT_TRUE (f.takePadEvents().empty());

    ASSERT_TRUE (x_key_events::typeOnServer ('Q', false));
    EXPECT_TRUE (waitFor ({ { 0, true }, { 0, false } }));
    EXPECT_FALSE (xlib_keyboard::isKeyHeld ('Q'));

    e.removeFromDesktop();
}

//==============================================================================
// Changes the display's keyboard mapping, as switching the keyboard layout does, while the editor
// keeps the focus; the key events go to the editor's window.
TEST (EditorKeyboard, AKeyboardMappingChangedWithoutAFocusChangeIsUsedAtTheNextKey)
{
    KeyboardFixture f;
    auto& e = *f.editor;
    Access::setKeyState (e, &countedJuceKeyIsDown);
    Access::setKeyboardLayout (e, &KeyboardLayout::systemLookup);
    Access::stopTicking (e);
    e.addToDesktop (0);
    e.setVisible (true);

    constexpr int accentedE = 0xe9;
    ASSERT_FALSE (x_key_events::juceHasKeyFor (accentedE)) << "the display starts with a US layout";

    const int key = x_key_events::mapSpareKeyTo (accentedE);
    ASSERT_NE (key, 0);
    ASSERT_TRUE (testing_support::pumpMessagesUntil (
        [&]
        {
            x_key_events::wakeForQueuedEvents (e);
            return x_key_events::juceHasKeyFor (accentedE);
        }));

    const auto sendAndWait = [&] (int character, bool press, unsigned long serverTime)
    {
        const int readsBefore = keyStateReads;
        ASSERT_TRUE (x_key_events::send (e, character, press, serverTime));
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [&]
            {
                x_key_events::wakeForQueuedEvents (e);
                return keyStateReads != readsBefore;
            }));
    };

    sendAndWait (accentedE, true, 1000);
    EXPECT_EQ (f.bank(), 2);
    sendAndWait (accentedE, false, 1100);

    x_key_events::unmapKey (key);
    EXPECT_TRUE (testing_support::pumpMessagesUntil (
        [&]
        {
            x_key_events::wakeForQueuedEvents (e);
            return ! x_key_events::juceHasKeyFor (accentedE);
        }));

    e.removeFromDesktop();
}
