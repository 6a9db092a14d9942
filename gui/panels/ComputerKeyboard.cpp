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
                                    std::function<void (double)> stepOutputGainToUse)
    : processorRef (processor), isEnabled (std::move (isEnabledToUse)), stepOutputGain (std::move (stepOutputGainToUse))
{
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

void ComputerKeyboard::syncKeyStates()
{
    for (int b = 0; b < (int) bankKeyDown.size(); ++b)
        bankKeyDown[(size_t) b] = isBankKeyDown (b);

    prevBankKeyDown = isKeyDownIgnoringCase ('W');
    nextBankKeyDown = isKeyDownIgnoringCase ('X');
    gainDownKeyDown = isKeyDownIgnoringCase ('C');
    gainUpKeyDown = isKeyDownIgnoringCase ('V');
}

bool ComputerKeyboard::isBankKeyDown (int bank) const
{
    bank = juce::jlimit (0, 3, bank);
    return isKeyDown ((int) bankKeys[bank]) || isKeyDown ((int) bankKeysUpper[bank]);
}

bool ComputerKeyboard::isKeyDownIgnoringCase (int keyCode) const
{
    if (isKeyDown (keyCode))
        return true;

    if (keyCode < 0 || keyCode >= 0x10000) // a special key: no case to fold
        return false;

    const auto upper = (int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) keyCode);
    const auto lower = (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) keyCode);

    return (upper != keyCode && isKeyDown (upper)) || (lower != keyCode && isKeyDown (lower));
}

bool ComputerKeyboard::isKeyDown (int keyCode) const
{
    // A character without a key would be read from a key state that no key sets.
    return keyboardLayout.hasKey (keyCode) && keyIsDown (keyCode);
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
