#include "QuorvaneEditor.h"

// The editor's key events: the Ctrl shortcuts over the pad or bank button under the mouse here,
// every other key to the computer keyboard (panels/ComputerKeyboard).

namespace
{
    constexpr double minOutputGain = -24.0, maxOutputGain = 12.0;

    /** The pad or bank command of a Ctrl shortcut: 1 regenerate, 2 clear, 3 copy, 4 paste; 0 none.
        Letters arrive lower-case with Ctrl on some systems, so they are compared without case. */
    int shortcutCommand (const juce::KeyPress& key)
    {
        const int code = key.getKeyCode();

        if (code == juce::KeyPress::backspaceKey)
            return 2;

        switch (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code))
        {
            case 'R': return 1;
            case 'C': return 3;
            case 'V': return 4;
            default: return 0;
        }
    }
}

bool QuorvaneEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isCtrlDown())
        return handleCtrlShortcut (key);

    return computerKeyboard.keyPressed();
}

bool QuorvaneEditor::keyStateChanged (bool isKeyDown)
{
    return computerKeyboard.keyStateChanged (isKeyDown);
}

void QuorvaneEditor::focusGained (FocusChangeType)
{
    computerKeyboard.focusGained();
}

void QuorvaneEditor::focusLost (FocusChangeType)
{
    computerKeyboard.focusLost();
}

void QuorvaneEditor::focusOfChildComponentChanged (FocusChangeType)
{
    // The focus has left the window, or the window was deactivated or hidden: the key-up of a
    // held pad key would go elsewhere, so the pad is let go now. A focus that only moved to one
    // of the controls keeps every key working. A move of the pointer just before the focus left
    // does not bring the keys back.
    if (! hasKeyboardFocus (true))
    {
        computerKeyboard.releaseHeldPads();
        pointerArrival.forget();
    }
}

bool QuorvaneEditor::handleCtrlShortcut (const juce::KeyPress& key)
{
    const int command = shortcutCommand (key);

    if (command == 0)
        return false;

    // The component under the pointer, not the focused one.
    auto* target = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

    if (auto* pad = dynamic_cast<GesturePad*> (target))
    {
        pad->applyKeyCommand (command);
        return true;
    }

    for (int i = 0; i < (int) bankButtons.size(); ++i)
        if (target == &bankButtons[(size_t) i])
            bankCommand (i, command);

    return true;
}

void QuorvaneEditor::stepOutputGain (double decibels)
{
    outputFader.setValue (juce::jlimit (minOutputGain, maxOutputGain, outputFader.getValue() + decibels),
                          juce::sendNotificationSync);
}
