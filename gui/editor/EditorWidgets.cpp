/*
 * Small control subclasses that add mouse callbacks. A right click on a bank button or macro knob
 * runs onRightClick, when it is set, instead of the normal press. The trigger button reports each
 * press and release through onPressChanged after the base class has handled the event, so it can
 * be held like a pad.
 */
#include "QuorvaneEditor.h"

QuorvaneEditor::BankButton::~BankButton() = default;

void QuorvaneEditor::BankButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && onRightClick)
    {
        onRightClick();
        return;
    }

    juce::Button::mouseDown (e);
}

//==============================================================================
QuorvaneEditor::MacroSlider::~MacroSlider() = default;

void QuorvaneEditor::MacroSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && onRightClick)
    {
        onRightClick();
        return;
    }

    juce::Slider::mouseDown (e);
}

//==============================================================================
QuorvaneEditor::TriggerButton::~TriggerButton() = default;

void QuorvaneEditor::TriggerButton::mouseDown (const juce::MouseEvent& e)
{
    // The base class handles the event first, so the button's own state is updated before the
    // callback runs.
    juce::Button::mouseDown (e);

    if (onPressChanged)
        onPressChanged (true);
}

void QuorvaneEditor::TriggerButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e);

    if (onPressChanged)
        onPressChanged (false);
}
