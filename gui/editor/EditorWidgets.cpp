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

//==============================================================================
QuorvaneEditor::TempoLabel::~TempoLabel() = default;

void QuorvaneEditor::TempoLabel::mouseDown (const juce::MouseEvent& e)
{
    juce::Component::mouseDown (e);

    if (onPress)
        onPress();
}

void QuorvaneEditor::TempoLabel::mouseDrag (const juce::MouseEvent& e)
{
    // Always measured from the press point, so a change of Shift mid-drag recomputes from there.
    if (onDrag)
        onDrag (-e.getDistanceFromDragStartY(), e.mods.isShiftDown());
}

void QuorvaneEditor::TempoLabel::mouseUp (const juce::MouseEvent& e)
{
    juce::Label::mouseUp (e);

    if (onRelease)
        onRelease (e.mouseWasClicked());
}

void QuorvaneEditor::TempoLabel::paint (juce::Graphics& g)
{
    if (auto* maelric = dynamic_cast<MaelricLookAndFeel*> (&getLookAndFeel()))
        maelric->drawWell (g, getLocalBounds().toFloat());

    juce::Label::paint (g);
}
