#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The gate's 8-step pattern as a strip of eight cells, bound to the integer parameter
    "gate.pattern": bit i of the value is step i, counted from the left. A click toggles one
    step, as one complete host gesture. Message thread only. */
class GatePatternEditor : public juce::Component
{
public:
    /** Binds to the pattern parameter, which must outlive this component. */
    explicit GatePatternEditor (juce::RangedAudioParameter& patternParameter);
    ~GatePatternEditor() override;

    /** The pattern last received from the parameter. */
    int getPattern() const noexcept { return pattern; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    juce::RangedAudioParameter& parameter;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int pattern = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GatePatternEditor)
};
