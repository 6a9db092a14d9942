#include "panels/ComputerKeyboard.h"

#include "QuorvaneProcessor.h"

#include <iterator>
#include <utility>

namespace
{
    // One pair per bank 1 to 4: the key's character and its upper-case form.
    constexpr juce::juce_wchar bankKeys[] = { '@', '&', 0xe9, '"' };
    constexpr juce::juce_wchar bankKeysUpper[] = { '@', '&', 0xc9, '"' };

    constexpr double gainStepDecibels = 2.0;
}

ComputerKeyboard::ComputerKeyboard (QuorvaneProcessor& processor, std::function<bool()> isEnabledToUse,
                                    std::function<void (double)> stepOutputGainToUse,
                                    std::function<void (int)> selectPlayedPadToUse)
    : processorRef (processor), isEnabled (std::move (isEnabledToUse)),
      stepOutputGain (std::move (stepOutputGainToUse)), selectPlayedPad (std::move (selectPlayedPadToUse))
{
    // A held key is one press until it comes up: without this an X server sends a release and
    // a press for every repeat, which would step banks and gain and restart pads.
    xlib_keyboard::repeatHeldKeysAsPressesOnly();
}

ComputerKeyboard::~ComputerKeyboard() = default;

bool ComputerKeyboard::keyPressed()
{
    // The key-down poll that JUCE runs just before this call may already have acted on the key:
    // then it is used here too, and does not travel on to the host.
    const bool usedJustBefore = std::exchange (keyUsedByStateChange, false);
    return pollKeys() || usedJustBefore;
}

bool ComputerKeyboard::keyStateChanged (bool isKeyDown)
{
    const bool changed = pollKeys();
    keyUsedByStateChange = isKeyDown && changed;
    return changed;
}

void ComputerKeyboard::focusGained()
{
    // The user may have switched the keyboard layout while the focus was elsewhere.
    updateLayout();
    syncKeyStates();
}

void ComputerKeyboard::focusLost()
{
    syncKeyStates();
}

//==============================================================================
bool ComputerKeyboard::pollKeys()
{
    const auto modifiers = juce::ModifierKeys::currentModifiers;

    if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || ! isEnabled())
    {
        // A held pad is let go here: its key's release will not be seen as one any more.
        releaseHeldPads();
        bankKeyDown.fill (false);
        return false;
    }

    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
    {
        // The keys belong to the field: a pad still held by its key is let go at the first key
        // event the field passes on (its own key-up, at the latest), or it would play on.
        releaseHeldPads();
        return false;
    }

    // The layout may have been switched since the last key (from the keyboard, or by a program):
    // the window system's notice of it comes before the key events typed after it.
    updateLayout();

    auto& bank = processorRef.gestureBank;
    bool changed = false;

    for (int i = 0; i < numPads; ++i)
    {
        const bool down = isKeyDown (bank.getPadKey (i), padKeyDown[(size_t) i]);

        if (down != padKeyDown[(size_t) i])
        {
            padKeyDown[(size_t) i] = down;
            processorRef.engine.pushPadEvent (i, down);

            if (down)
                selectPlayedPad (i);

            changed = true;
        }
    }

    for (int b = 0; b < (int) bankKeyDown.size(); ++b)
    {
        const bool down = isBankKeyDown (b, bankKeyDown[(size_t) b]);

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
        const bool down = isKeyDown (keyCode, lastDown);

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

void ComputerKeyboard::releaseHeldPads()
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

void ComputerKeyboard::releasePadsWhoseKeysAreUp()
{
    for (int i = 0; i < numPads; ++i)
    {
        if (padKeyDown[(size_t) i] && ! isKeyDown (processorRef.gestureBank.getPadKey (i), true))
        {
            padKeyDown[(size_t) i] = false;
            processorRef.engine.pushPadEvent (i, false);
        }
    }
}

void ComputerKeyboard::syncKeyStates()
{
    // A key in the middle of a repeat is still down.
    for (int b = 0; b < (int) bankKeyDown.size(); ++b)
        bankKeyDown[(size_t) b] = isBankKeyDown (b, bankKeyDown[(size_t) b]);

    prevBankKeyDown = isKeyDown ('W', prevBankKeyDown);
    nextBankKeyDown = isKeyDown ('X', nextBankKeyDown);
    gainDownKeyDown = isKeyDown ('C', gainDownKeyDown);
    gainUpKeyDown = isKeyDown ('V', gainUpKeyDown);
}

bool ComputerKeyboard::isKeyDown (int keyCode, bool wasDown) const
{
    // Only a key that was down can be in the middle of a repeat: the window system is asked
    // just then, when the key reads up.
    return isKeyDownIgnoringCase (keyCode, keyIsDown) || (wasDown && isKeyDownIgnoringCase (keyCode, keyIsHeld));
}

bool ComputerKeyboard::isBankKeyDown (int bank, bool wasDown) const
{
    bank = juce::jlimit (0, 3, bank);
    return isKeyDown ((int) bankKeys[bank], wasDown) || isKeyDown ((int) bankKeysUpper[bank], wasDown);
}

bool ComputerKeyboard::isKeyDownIgnoringCase (int keyCode, KeyState state) const
{
    if (hasKeyDown (keyCode, state))
        return true;

    if (keyCode < 0 || keyCode >= 0x10000) // a special key: no case to fold
        return false;

    const auto upper = (int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) keyCode);
    const auto lower = (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) keyCode);

    return (upper != keyCode && hasKeyDown (upper, state)) || (lower != keyCode && hasKeyDown (lower, state));
}

bool ComputerKeyboard::hasKeyDown (int keyCode, KeyState state) const
{
    // A character without a key would be read from a key state that no key sets.
    return keyboardLayout.hasKey (keyCode) && state (keyCode);
}

void ComputerKeyboard::updateLayout()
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
