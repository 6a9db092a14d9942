// The editor closed in any state: a control, a text field, a menu or the Save Preset dialog
// holding the keyboard focus, a key or the mouse holding a pad. Its controls go one by one as it
// is deleted, and each focused one hands the focus on to its parents: nothing the editor's
// callbacks reach may be gone by then (the sanitizer build reports any such read), and nothing
// may be left playing.

#include "ComputerKeyboardTestSupport.h"
#include "EditorTestSupport.h"
#include "PresetBrowserViewTestAccess.h"

#include <functional>
#include <map>

using namespace keyboard_tests;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

namespace
{
    /** The first visible component of a type inside a component, depth first. */
    template <typename Type>
    Type* findShown (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;

            if (auto* found = dynamic_cast<Type*> (child))
                return found;

            if (auto* found = findShown<Type> (*child))
                return found;
        }

        return nullptr;
    }

    juce::Component* modalComponent()
    {
        auto* modal = juce::ModalComponentManager::getInstance();
        return modal->getNumModalComponents() > 0 ? modal->getModalComponent (0) : nullptr;
    }

    /** Whether the focus sits inside the component (or on it). */
    bool holdsFocus (juce::Component& c)
    {
        return c.hasKeyboardFocus (true);
    }

    /** How often the keyboard layout was looked up: the editor does so when it gains the focus. */
    int layoutLookups = 0;

    /** A US layout's answer (no key for the accented bank character), counted. */
    std::vector<bool> countedUsLayout (const std::vector<int>& keyCodes)
    {
        ++layoutLookups;
        std::vector<bool> answers;
        for (auto code : keyCodes)
            answers.push_back (code < 0x80);
        return answers;
    }

    /** Every pad that was pressed has been let go again. */
    bool everyPadLetGo (const Events& events)
    {
        std::map<int, int> held;
        for (const auto& [pad, on] : events)
            held[pad] += on ? 1 : -1;

        for (const auto& [pad, count] : held)
            if (count > 0)
                return false;

        return true;
    }
}

// Takes the display's keyboard focus for the editor's window.
TEST (EditorLifetime, DeletedWhileItsControlsHoldTheFocusEndsCleanly)
{
    struct Case
    {
        const char* what;
        /** Puts the focus where the case wants it; returns the component that must hold it. */
        std::function<juce::Component*(QuorvaneEditor&)> takeFocus;
    };

    const Case cases[] = {
        { "a bank button",
          [] (QuorvaneEditor& e) -> juce::Component*
          {
              auto& button = Access::bankButton (e, 1);
              button.grabKeyboardFocus();
              return &button;
          } },
        { "a module panel's switch",
          [] (QuorvaneEditor& e) -> juce::Component*
          {
              auto* toggle = findShown<juce::ToggleButton> (Access::modulePanel (e));
              if (toggle != nullptr)
                  toggle->grabKeyboardFocus();
              return toggle;
          } },
        { "the browser's search field, the browser open",
          [] (QuorvaneEditor& e) -> juce::Component*
          {
              auto& browser = Access::presetBrowser (e);
              browser.setVisible (true);
              auto& field = PresetBrowserViewTestAccess::searchBox (browser);
              field.grabKeyboardFocus();
              return &field;
          } },
        { "a knob's value being typed",
          [] (QuorvaneEditor& e) -> juce::Component*
          {
              auto& knob = Access::macroKnob (e, 1);
              knob.showTextBox();
              auto* field = findShown<juce::TextEditor> (knob);
              if (field != nullptr)
                  field->grabKeyboardFocus();
              return field;
          } },
        { "a bank's menu open over a focused bank button",
          [] (QuorvaneEditor& e) -> juce::Component*
          {
              auto& button = Access::bankButton (e, 2);
              button.grabKeyboardFocus();
              button.onRightClick();
              return pumpMessagesUntil ([] { return modalComponent() != nullptr; }) ? &button : nullptr;
          } },
        { "a knob's learn menu open over the focused editor",
          [] (QuorvaneEditor& e) -> juce::Component*
          {
              Access::macroKnob (e, 0).onRightClick();
              return pumpMessagesUntil ([] { return modalComponent() != nullptr; }) ? &e : nullptr;
          } },
        { "the Save Preset dialog's name field",
          [] (QuorvaneEditor& e) -> juce::Component*
          {
              Access::openSaveDialog (e);
              auto* dialog = Access::saveDialog (e);
              if (dialog == nullptr)
                  return nullptr;
              auto* field = dialog->getTextEditor ("name");
              if (field != nullptr)
                  editor_testing::takeKeyboardFocus (*field);
              return field;
          } },
        { "the editor itself", [] (QuorvaneEditor& e) -> juce::Component* { return &e; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KeyboardFixture f;
        auto& e = *f.editor;
        e.addToDesktop (0);
        e.setVisible (true);
        ASSERT_TRUE (editor_testing::takeKeyboardFocus (e));

        // A pad held with its key and another with the mouse, both still down as the window closes.
        f.setKey ('Q', true);
        auto& pad = *findShown<GesturePad> (Access::grid (e));
        pad.mouseDown (editor_testing::mouseEventAt (pad, { 5.0f, 5.0f }));

        auto* focused = c.takeFocus (e);
        ASSERT_NE (focused, nullptr);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return holdsFocus (*focused); }));

        Access::setKeyboardLayout (e, &countedUsLayout);

        // Nothing inside the editor gains the focus while its parts go: the focus callbacks
        // would reach parts already gone (the computer keyboard looks the layout up there).
        layoutLookups = 0;
        f.editor.reset();
        EXPECT_EQ (layoutLookups, 0);

        // A menu left open closes later without a choice; its callback finds no editor.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (pumpMessagesUntil ([] { return modalComponent() == nullptr; }));
        pumpMessages (20);

        const auto events = f.takePadEvents();
        EXPECT_FALSE (events.empty());
        EXPECT_TRUE (everyPadLetGo (events));
    }
}
