/*
 * Builds the plug-in's parameter layout for JUCE's AudioProcessorValueTreeState. Small helpers
 * wrap each JUCE parameter type and give it a version-1 ParameterID. addGestureValue turns one row
 * of the gesture table into the parameter its range kind calls for. createParameterLayout adds the
 * global parameters by hand and the gesture ranges between them, so the order of the calls is the
 * order in which parameters are listed.
 */
#include "state/ParameterLayout.h"

#include "gesture/GestureRecord.h"
#include "state/GlobalParameters.h"

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    juce::ParameterID pid (const char* id)
    {
        // Every parameter gets the same version hint, 1.
        return { id, 1 };
    }

    void addSwitch (Layout& layout, const char* id, const char* name, bool defaultOn)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultOn));
    }

    void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices,
                    int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, choices, defaultIndex));
    }

    void addFloat (Layout& layout, const char* id, const char* name, float start, float end, float interval, float skew,
                   float defaultValue, const char* label)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            pid (id), name, juce::NormalisableRange<float> (start, end, interval, skew), defaultValue,
            juce::AudioParameterFloatAttributes().withLabel (label)));
    }

    void addPercent (Layout& layout, const char* id, const char* name, float defaultValue)
    {
        // Percent values run linearly (skew 1) from 0 to 100 in steps of 0.1.
        addFloat (layout, id, name, 0.0f, 100.0f, 0.1f, 1.0f, defaultValue, "%");
    }

    /** A per-gesture value, as the table of GestureRecord.h describes it. */
    void addGestureValue (Layout& layout, gesture_value::Index index)
    {
        const auto& value = gestureParameterTable[(size_t) index];
        const auto& range = value.range;

        switch (range.kind)
        {
            case GestureValueRange::onOffSwitch:
                // The table stores a switch's default as a float, so any value above 0.5 means on:
                // 1.0 gives true and 0.0 gives false.
                addSwitch (layout, value.id, value.name, value.defaultValue > 0.5f);
                break;

            case GestureValueRange::choice:
            {
                juce::StringArray texts;
                // range.end holds the last choice index, so the loop is inclusive: an end of 2
                // takes choices[0], [1] and [2]. The choices array must have at least end + 1
                // entries.
                for (int i = 0; i <= (int) range.end; ++i)
                    texts.add (range.choices[i]);
                // The float default is truncated to an index, so 2.0 selects the third text.
                addChoice (layout, value.id, value.name, texts, (int) value.defaultValue);
                break;
            }

            case GestureValueRange::wholeNumber:
                layout.add (std::make_unique<juce::AudioParameterInt> (pid (value.id), value.name, (int) range.start,
                                                                       (int) range.end, (int) value.defaultValue));
                break;

            case GestureValueRange::continuous:
                addFloat (layout, value.id, value.name, range.start, range.end, range.interval, range.skew,
                          value.defaultValue, range.label);
                break;
        }
    }

    void addGestureValues (Layout& layout, gesture_value::Index first, gesture_value::Index last)
    {
        // Both ends are included, and every enum value in between is added once, in index order.
        for (int i = first; i <= last; ++i)
            addGestureValue (layout, (gesture_value::Index) i);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace global = global_parameters;
    using namespace gesture_value;
    Layout layout;

    addSwitch (layout, global::enabled, "On/Off", true);
    addPercent (layout, global::dryWet, "Dry/Wet", 100.0f);
    addFloat (layout, global::outputGain, "Output", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB");
    addChoice (layout, global::triggerMode, "Trigger Mode", { "MIDI", "Auto" }, 0);
    // Default index 7 selects "Hold".
    addChoice (layout, global::gestureLength, "Gesture Length",
               { "1/16", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars", "Hold" }, 7);
    // Default index 2 selects "1/16".
    addChoice (layout, global::quantize, "Quantize", { "Off", "1/32", "1/16", "1/8", "1/4", "1/2", "1 Bar" }, 2);
    addSwitch (layout, global::latch, "Latch", false);
    addSwitch (layout, global::limiter, "Limiter", true);
    addSwitch (layout, global::gestureTrigger, "Gesture Trigger", false);

    // The order hosts have always listed: the macros (with "Repeat Div" after "Repeat"),
    // then the modules' values and the motion in record order, and the clock last.
    addGestureValue (layout, macroRepeat);
    // "Repeat Div" is not in the gesture table, so it is added by hand right after macroRepeat and
    // before the other macros.
    addSwitch (layout, global::repeatDiv, "Repeat Div", true);
    addGestureValues (layout, macroMovement, macroDestroy);
    // This adds every index from stutterOn to motionAmount in one block, so the enum order decides
    // the order in which hosts list them.
    addGestureValues (layout, stutterOn, motionAmount);

    // The clock runs from 40 to 240 BPM in steps of 0.01, with a default of 120.
    addFloat (layout, global::clockBpm, "Clock BPM", 40.0f, 240.0f, 0.01f, 1.0f, 120.0f, "BPM");

    return layout;
}
