#include "QuorvaneEditor.h"

#include <iterator>
#include <utility>

// The computer keyboard: pad keys held like pads, bank keys, previous and next bank (W, X),
// output gain steps (C, V) and the Ctrl shortcuts over the pad or bank button under the mouse.

namespace
{
    // One pair per bank 1 to 4: the key's character and its upper-case form.
    constexpr juce::juce_wchar bankKeys[] = { '@', '&', 0xe9, '"' };
    constexpr juce::juce_wchar bankKeysUpper[] = { '@', '&', 0xc9, '"' };

    constexpr double gainStepDecibels = 2.0;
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

    // The key-down poll that JUCE runs just before this call may already have acted on the key:
    // then it is used here too, and does not travel on to the host.
    const bool usedJustBefore = std::exchange (keyUsedByStateChange, false);
    return pollKeys() || usedJustBefore;
}

bool QuorvaneEditor::keyStateChanged (bool isKeyDown)
{
    const bool changed = pollKeys();
    keyUsedByStateChange = isKeyDown && changed;
    return changed;
}

void QuorvaneEditor::focusGained (FocusChangeType)
{
    // The user may have switched the keyboard layout while the focus was elsewhere.
    updateKeyboardLayout();
    syncKeyStates();
}

void QuorvaneEditor::focusLost (FocusChangeType)
{
    syncKeyStates();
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

//==============================================================================
bool QuorvaneEditor::pollKeys()
{
    const auto modifiers = juce::ModifierKeys::currentModifiers;

    if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || ! keysButton.getToggleState())
    {
        // A held pad is let go here: its key's release will not be seen as one any more.
        releaseHeldPads();
        bankKeyDown.fill (false);
        return false;
    }

    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;

    auto& bank = processorRef.gestureBank;
    bool changed = false;

    for (int i = 0; i < numPads; ++i)
    {
        const bool down = isKeyDownIgnoringCase (bank.getPadKey (i));

        if (down != padKeyDown[(size_t) i])
        {
            padKeyDown[(size_t) i] = down;
            processorRef.engine.pushPadEvent (i, down);

            if (down)
                bank.selectGesture (i);

            changed = true;
        }
    }

    for (int b = 0; b < (int) bankKeyDown.size(); ++b)
    {
        const bool down = isBankKeyDown (b);

        if (down != bankKeyDown[(size_t) b])
        {
            bankKeyDown[(size_t) b] = down;

            if (down)
                processorRef.setActiveBank (b);

            changed = true;
        }
    }

    const auto edge = [this, &changed] (int keyCode, bool& lastDown, auto&& onPress)
    {
        const bool down = isKeyDownIgnoringCase (keyCode);

        if (down == lastDown)
            return;

        lastDown = down;
        changed = true;

        if (down)
            onPress();
    };

    edge ('W', prevBankKeyDown, [&] { processorRef.setActiveBank ((bank.currentBank.load() + 3) % 4); });
    edge ('X', nextBankKeyDown, [&] { processorRef.setActiveBank ((bank.currentBank.load() + 1) % 4); });
    edge ('C', gainDownKeyDown, [this] { stepOutputGain (-gainStepDecibels); });
    edge ('V', gainUpKeyDown, [this] { stepOutputGain (gainStepDecibels); });

    return changed;
}

void QuorvaneEditor::releaseHeldPads()
{
    for (int i = 0; i < numPads; ++i)
    {
        if (padKeyDown[(size_t) i])
        {
            padKeyDown[(size_t) i] = false;
            processorRef.engine.pushPadEvent (i, false);
        }
    }
}

void QuorvaneEditor::syncKeyStates()
{
    for (int b = 0; b < (int) bankKeyDown.size(); ++b)
        bankKeyDown[(size_t) b] = isBankKeyDown (b);

    prevBankKeyDown = isKeyDownIgnoringCase ('W');
    nextBankKeyDown = isKeyDownIgnoringCase ('X');
    gainDownKeyDown = isKeyDownIgnoringCase ('C');
    gainUpKeyDown = isKeyDownIgnoringCase ('V');
}

bool QuorvaneEditor::isBankKeyDown (int bank) const
{
    bank = juce::jlimit (0, 3, bank);
    return isKeyDown ((int) bankKeys[bank]) || isKeyDown ((int) bankKeysUpper[bank]);
}

bool QuorvaneEditor::isKeyDownIgnoringCase (int keyCode) const
{
    if (isKeyDown (keyCode))
        return true;

    if (keyCode < 0 || keyCode >= 0x10000) // a special key: no case to fold
        return false;

    const auto upper = (int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) keyCode);
    const auto lower = (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) keyCode);

    return (upper != keyCode && isKeyDown (upper)) || (lower != keyCode && isKeyDown (lower));
}

bool QuorvaneEditor::isKeyDown (int keyCode) const
{
    // A character without a key would be read from a key state that no key sets.
    return keyboardLayout.hasKey (keyCode) && keyIsDown (keyCode);
}

void QuorvaneEditor::updateKeyboardLayout()
{
    std::vector<int> polled;

    const auto addBothCases = [&polled] (int keyCode)
    {
        polled.push_back (keyCode);
        polled.push_back ((int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) keyCode));
        polled.push_back ((int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) keyCode));
    };

    for (int i = 0; i < numPads; ++i)
        addBothCases (processorRef.gestureBank.getPadKey (i));

    for (size_t b = 0; b < std::size (bankKeys); ++b)
    {
        polled.push_back ((int) bankKeys[b]);
        polled.push_back ((int) bankKeysUpper[b]);
    }

    for (const int keyCode : { 'W', 'X', 'C', 'V' })
        addBothCases (keyCode);

    keyboardLayout.update (polled);
}

void QuorvaneEditor::stepOutputGain (double decibels)
{
    outputFader.setValue (juce::jlimit (minOutputGain, maxOutputGain, outputFader.getValue() + decibels),
                          juce::sendNotificationSync);
}
