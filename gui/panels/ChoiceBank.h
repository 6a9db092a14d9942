#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** A row of text buttons acting as radio buttons for one choice: the button of the current
    choice is lit, a click selects its choice. Bound either to a choice parameter or to a
    getter and setter of an index. It does not listen for changes: a 10 Hz timer polls the
    current index and lights the buttons, so a click shows only once the index reads back.
    Message thread only. */
class ChoiceBank : public juce::Component,
                   public juce::SettableTooltipClient,
                   public juce::Timer
{
public:
    /** Bound to a choice parameter: a click is one complete host gesture. */
    ChoiceBank (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                const juce::StringArray& captions);

    /** Driven by a getter and a setter of the index (both must be set). */
    ChoiceBank (std::function<int()> getIndexToUse, std::function<void (int)> setIndexToUse,
                const juce::StringArray& captions);

    ~ChoiceBank() override;

    /** Draws every button as a header button (grey caption). */
    void applyHeaderStyle();

    /** The buttons in caption order; button i stands for index i. */
    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton* getButton (int index) const noexcept { return buttons[index]; }

    void resized() override;

    /** The poll: lights the button of the current index, no other. */
    void timerCallback() override;

private:
    void makeButton (const juce::String& caption, std::function<void()> click);

    juce::OwnedArray<juce::TextButton> buttons;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    juce::RangedAudioParameter* parameter = nullptr;
    std::function<int()> getIndex;
    std::function<void (int)> setIndex;
    int buttonGap = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceBank)
};
