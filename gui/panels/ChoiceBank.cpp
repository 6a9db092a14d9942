/*
 * Builds a row of text buttons for one choice and keeps the lit one in step with the current
 * index. Each click writes its button's index, either through a ParameterAttachment or through the
 * setter. The buttons never toggle themselves: a 10 Hz timer reads the index back and lights the
 * matching button.
 */
#include "ChoiceBank.h"

#include "look/MaelricLookAndFeel.h"

ChoiceBank::ChoiceBank (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                        const juce::StringArray& captions)
{
    parameter = state.getParameter (parameterID);
    jassert (parameter != nullptr); // the IDs bound here are those of the parameter layout

    // The attachment's callback only repaints; lighting the buttons is left to the timer poll.
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { repaint(); }, nullptr);

    for (int i = 0; i < captions.size(); ++i)
        makeButton (captions[i], [this, i] { attachment->setValueAsCompleteGesture ((float) i); });

    attachment->sendInitialUpdate();
    startTimerHz (10);
}

ChoiceBank::ChoiceBank (std::function<int()> getIndexToUse, std::function<void (int)> setIndexToUse,
                        const juce::StringArray& captions)
    : getIndex (std::move (getIndexToUse)),
      setIndex (std::move (setIndexToUse))
{
    jassert (getIndex != nullptr && setIndex != nullptr);

    for (int i = 0; i < captions.size(); ++i)
    {
        makeButton (captions[i], [this, i]
        {
            setIndex (i);
            repaint();
        });
    }

    startTimerHz (10);
}

ChoiceBank::~ChoiceBank() = default;

void ChoiceBank::makeButton (const juce::String& caption, std::function<void()> click)
{
    // Buttons are appended in caption order, so button i stands for index i.
    auto* button = buttons.add (std::make_unique<juce::TextButton> (caption));
    button->setButtonText (caption);
    button->setClickingTogglesState (false);
    button->onClick = std::move (click);
    addAndMakeVisible (button);
}

void ChoiceBank::applyHeaderStyle()
{
    for (auto* button : buttons)
    {
        button->getProperties().set (StyleProperty::maelricHeaderButton, true);
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff929390));
    }
}

void ChoiceBank::timerCallback()
{
    // This stays -1 when neither source is set, so no button is lit.
    auto index = -1;

    if (parameter != nullptr)
        index = juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
    else if (getIndex != nullptr)
        index = getIndex();

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == index, juce::dontSendNotification);
}

void ChoiceBank::resized()
{
    const auto area = getLocalBounds();
    auto x = area.getX();

    // Each button as wide as its caption; a bank narrower than its buttons lets them run past its edge.
    for (auto* button : buttons)
    {
        const auto font = getLookAndFeel().getTextButtonFont (*button, area.getHeight());
        // A caption 30 px wide gives a 46 px button, and with the 4 px gap the next button starts
        // 50 px further on.
        const auto width = juce::jmax (24, juce::roundToInt (font.getStringWidthFloat (button->getButtonText())) + 16);
        button->setBounds (x, area.getY(), width, area.getHeight());
        x += width + buttonGap;
    }
}
