#include "state/ParameterLayout.h"

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    juce::ParameterID pid (const char* id)
    {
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
        addFloat (layout, id, name, 0.0f, 100.0f, 0.1f, 1.0f, defaultValue, "%");
    }

    void addMilliseconds (Layout& layout, const char* id, const char* name, float start, float end, float defaultValue)
    {
        addFloat (layout, id, name, start, end, 0.1f, 1.0f, defaultValue, "ms");
    }
}

const juce::StringArray& divisionChoiceTexts()
{
    static const juce::StringArray texts { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
    return texts;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    const auto& divisions = divisionChoiceTexts();

    addSwitch (layout, "global.enabled", "On/Off", true);
    addPercent (layout, "global.dryWet", "Dry/Wet", 100.0f);
    addFloat (layout, "global.outputGain", "Output", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB");
    addChoice (layout, "global.triggerMode", "Trigger Mode", { "MIDI", "Auto" }, 0);
    addChoice (layout, "global.gestureLength", "Gesture Length",
               { "1/16", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars", "Hold" }, 7);
    addChoice (layout, "global.quantize", "Quantize", { "Off", "1/32", "1/16", "1/8", "1/4", "1/2", "1 Bar" }, 2);
    addSwitch (layout, "global.latch", "Latch", false);
    addSwitch (layout, "global.limiter", "Limiter", true);
    addSwitch (layout, "stutter.trigger", "Gesture Trigger", false);

    addPercent (layout, "macro.repeat", "Repeat", 50.0f);
    addSwitch (layout, "macro.repeatDiv", "Repeat Div", true);
    addPercent (layout, "macro.movement", "Movement", 50.0f);
    addPercent (layout, "macro.space", "Space", 50.0f);
    addPercent (layout, "macro.destroy", "Destroy", 0.0f);

    addSwitch (layout, "stutter.on", "Stutter On", true);
    addChoice (layout, "stutter.division", "Stutter Division", divisions, 3);
    addChoice (layout, "stutter.divisionType", "Stutter Div Type", { "Straight", "Dotted", "Triplet" }, 0);
    addMilliseconds (layout, "stutter.smoothing", "Stutter Smoothing", 1.0f, 50.0f, 8.0f);
    addSwitch (layout, "stutter.reverse", "Stutter Reverse", false);

    addSwitch (layout, "gate.on", "Gate On", false);
    addChoice (layout, "gate.division", "Gate Division", divisions, 4);
    addPercent (layout, "gate.depth", "Gate Depth", 100.0f);
    addMilliseconds (layout, "gate.attack", "Gate Attack", 0.1f, 50.0f, 2.0f);
    addMilliseconds (layout, "gate.release", "Gate Release", 1.0f, 200.0f, 30.0f);
    layout.add (std::make_unique<juce::AudioParameterInt> (pid ("gate.pattern"), "Gate Pattern", 0, 255, 85));

    addSwitch (layout, "filter.on", "Filter On", false);
    addChoice (layout, "filter.type", "Filter Type", { "Low-pass", "High-pass", "Band-pass" }, 0);
    addFloat (layout, "filter.cutoff", "Filter Cutoff", 40.0f, 18000.0f, 1.0f, 0.3f, 1200.0f, "Hz");
    addPercent (layout, "filter.resonance", "Filter Resonance", 30.0f);
    addFloat (layout, "filter.mod", "Filter Mod", -4.0f, 4.0f, 0.1f, 1.0f, 2.0f, "oct");

    addSwitch (layout, "pitch.on", "Pitch On", false);
    addFloat (layout, "pitch.semitones", "Pitch", -24.0f, 24.0f, 0.01f, 1.0f, -12.0f, "st");
    addMilliseconds (layout, "pitch.glide", "Pitch Glide", 0.0f, 500.0f, 80.0f);

    addSwitch (layout, "delay.on", "Delay On", false);
    addChoice (layout, "delay.division", "Delay Division", divisions, 3);
    addPercent (layout, "delay.feedback", "Delay Feedback", 40.0f);
    addFloat (layout, "delay.filterFreq", "Delay Filter", 200.0f, 18000.0f, 1.0f, 0.3f, 4000.0f, "Hz");
    addPercent (layout, "delay.mix", "Delay Mix", 35.0f);
    addSwitch (layout, "delay.pingpong", "Ping-Pong", true);

    addSwitch (layout, "crush.on", "Crush On", false);
    addFloat (layout, "crush.bits", "Crush Bits", 2.0f, 16.0f, 0.1f, 1.0f, 8.0f, "");
    addFloat (layout, "crush.rate", "Crush Rate", 1.0f, 50.0f, 1.0f, 1.0f, 4.0f, "x");
    addPercent (layout, "crush.mix", "Crush Mix", 100.0f);

    addSwitch (layout, "tape.on", "Tape Stop On", false);
    addPercent (layout, "tape.curve", "Tape Curve", 50.0f);

    addSwitch (layout, "reverb.on", "Reverb On", false);
    addPercent (layout, "reverb.size", "Reverb Size", 50.0f);
    addPercent (layout, "reverb.damp", "Reverb Damp", 50.0f);
    addPercent (layout, "reverb.mix", "Reverb Mix", 30.0f);

    addSwitch (layout, "divide.on", "Divide On", false);
    addChoice (layout, "divide.factor", "Divide Factor", { "/2", "/3", "x2" }, 0);
    addChoice (layout, "divide.bars", "Divide Bars", { "1 Bar", "2 Bars", "4 Bars" }, 0);
    addMilliseconds (layout, "divide.smoothing", "Divide Smoothing", 1.0f, 80.0f, 15.0f);

    addSwitch (layout, "flanger.on", "Flanger On", false);
    addFloat (layout, "flanger.rate", "Flanger Rate", 0.02f, 10.0f, 0.01f, 0.4f, 0.25f, "Hz");
    addFloat (layout, "flanger.depth", "Flanger Depth", 0.5f, 15.0f, 0.1f, 1.0f, 6.0f, "ms");
    addPercent (layout, "flanger.feedback", "Flanger Feedback", 30.0f);
    addPercent (layout, "flanger.mix", "Flanger Mix", 50.0f);
    addSwitch (layout, "flanger.stereo", "Flanger Stereo", true);

    addSwitch (layout, "drive.on", "Drive On", false);
    addPercent (layout, "drive.amount", "Drive Amount", 35.0f);
    addPercent (layout, "drive.tone", "Drive Tone", 50.0f);
    addPercent (layout, "drive.mix", "Drive Mix", 100.0f);

    addSwitch (layout, "ringmod.on", "Ring Mod On", false);
    addFloat (layout, "ringmod.freq", "Ring Mod Freq", 1.0f, 4000.0f, 0.1f, 0.3f, 220.0f, "Hz");
    addPercent (layout, "ringmod.mix", "Ring Mod Mix", 60.0f);

    addChoice (layout, "motion.target", "Motion Target",
               { "Off", "Filter Cutoff", "Pitch", "Gate Depth", "Crush Mix", "Delay Mix", "Volume" }, 0);
    addChoice (layout, "motion.shape", "Motion Shape", { "Line", "Accel", "Decel", "S-Curve", "Impulse", "Random" }, 0);
    addChoice (layout, "motion.direction", "Motion Direction", { "Up", "Down", "Up-Down" }, 0);
    addPercent (layout, "motion.amount", "Motion Amount", 50.0f);

    addFloat (layout, "clock.bpm", "Clock BPM", 40.0f, 240.0f, 0.01f, 1.0f, 120.0f, "BPM");

    return layout;
}
