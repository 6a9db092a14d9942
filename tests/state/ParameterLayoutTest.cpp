/*
 * Pins the processor's parameter layout as a host meets it. Two tables list every parameter in
 * layout order: one gives its ID, display name, plain range, default and unit label, the other its
 * class with step and skew or its choice texts. The first two tests build a fresh processor and
 * walk getParameters() by index against a table, so a reordered, renamed, added or removed
 * parameter fails at the first index that moved. The third test looks parameters up by ID in the
 * value-tree state and spot-checks the normalised end points and skews of the skewed controls,
 * along with a few class and choice-text details.
 */
#include "TestHelpers.h"
#include "state/ParameterLayout.h"

#include <set>
#include <sstream>

using namespace testing_support;

namespace
{
    // One expected row. The default is compared twice: with the live plain value of a fresh
    // processor, and with the parameter's normalised default converted back to plain units.
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        float defaultValue; // plain
        float start;
        float end;
        // Empty for controls without a unit; it is compared with getLabel() exactly.
        const char* label;
    };

    // Layout order, display names, plain ranges, defaults and labels.
    const ExpectedParameter expectedParameters[] = {
        { "global.enabled", "On/Off", 1, 0, 1, "" },
        { "global.dryWet", "Dry/Wet", 100, 0, 100, "%" },
        { "global.outputGain", "Output", 0, -24, 12, "dB" },
        { "global.triggerMode", "Trigger Mode", 0, 0, 1, "" },
        { "global.gestureLength", "Gesture Length", 7, 0, 7, "" },
        { "global.quantize", "Quantize", 2, 0, 6, "" },
        { "global.latch", "Latch", 0, 0, 1, "" },
        { "global.limiter", "Limiter", 1, 0, 1, "" },
        { "stutter.trigger", "Gesture Trigger", 0, 0, 1, "" },
        { "macro.repeat", "Repeat", 50, 0, 100, "%" },
        { "macro.repeatDiv", "Repeat Div", 1, 0, 1, "" },
        { "macro.movement", "Movement", 50, 0, 100, "%" },
        { "macro.space", "Space", 50, 0, 100, "%" },
        { "macro.destroy", "Destroy", 0, 0, 100, "%" },
        { "stutter.on", "Stutter On", 1, 0, 1, "" },
        { "stutter.division", "Stutter Division", 3, 0, 6, "" },
        { "stutter.divisionType", "Stutter Div Type", 0, 0, 2, "" },
        { "stutter.smoothing", "Stutter Smoothing", 8, 1, 50, "ms" },
        { "stutter.reverse", "Stutter Reverse", 0, 0, 1, "" },
        { "gate.on", "Gate On", 0, 0, 1, "" },
        { "gate.division", "Gate Division", 4, 0, 6, "" },
        { "gate.depth", "Gate Depth", 100, 0, 100, "%" },
        { "gate.attack", "Gate Attack", 2, 0.1f, 50, "ms" },
        { "gate.release", "Gate Release", 30, 1, 200, "ms" },
        { "gate.pattern", "Gate Pattern", 85, 0, 255, "" },
        { "filter.on", "Filter On", 0, 0, 1, "" },
        { "filter.type", "Filter Type", 0, 0, 2, "" },
        { "filter.cutoff", "Filter Cutoff", 1200, 40, 18000, "Hz" },
        { "filter.resonance", "Filter Resonance", 30, 0, 100, "%" },
        { "filter.mod", "Filter Mod", 2, -4, 4, "oct" },
        { "pitch.on", "Pitch On", 0, 0, 1, "" },
        { "pitch.semitones", "Pitch", -12, -24, 24, "st" },
        { "pitch.glide", "Pitch Glide", 80, 0, 500, "ms" },
        { "delay.on", "Delay On", 0, 0, 1, "" },
        { "delay.division", "Delay Division", 3, 0, 6, "" },
        { "delay.feedback", "Delay Feedback", 40, 0, 100, "%" },
        { "delay.filterFreq", "Delay Filter", 4000, 200, 18000, "Hz" },
        { "delay.mix", "Delay Mix", 35, 0, 100, "%" },
        { "delay.pingpong", "Ping-Pong", 1, 0, 1, "" },
        { "crush.on", "Crush On", 0, 0, 1, "" },
        { "crush.bits", "Crush Bits", 8, 2, 16, "" },
        { "crush.rate", "Crush Rate", 4, 1, 50, "x" },
        { "crush.mix", "Crush Mix", 100, 0, 100, "%" },
        { "tape.on", "Tape Stop On", 0, 0, 1, "" },
        { "tape.curve", "Tape Curve", 50, 0, 100, "%" },
        { "reverb.on", "Reverb On", 0, 0, 1, "" },
        { "reverb.size", "Reverb Size", 50, 0, 100, "%" },
        { "reverb.damp", "Reverb Damp", 50, 0, 100, "%" },
        { "reverb.mix", "Reverb Mix", 30, 0, 100, "%" },
        { "divide.on", "Divide On", 0, 0, 1, "" },
        { "divide.factor", "Divide Factor", 0, 0, 2, "" },
        { "divide.bars", "Divide Bars", 0, 0, 2, "" },
        { "divide.smoothing", "Divide Smoothing", 15, 1, 80, "ms" },
        { "flanger.on", "Flanger On", 0, 0, 1, "" },
        { "flanger.rate", "Flanger Rate", 0.25f, 0.02f, 10, "Hz" },
        { "flanger.depth", "Flanger Depth", 6, 0.5f, 15, "ms" },
        { "flanger.feedback", "Flanger Feedback", 30, 0, 100, "%" },
        { "flanger.mix", "Flanger Mix", 50, 0, 100, "%" },
        { "flanger.stereo", "Flanger Stereo", 1, 0, 1, "" },
        { "drive.on", "Drive On", 0, 0, 1, "" },
        { "drive.amount", "Drive Amount", 35, 0, 100, "%" },
        { "drive.tone", "Drive Tone", 50, 0, 100, "%" },
        { "drive.mix", "Drive Mix", 100, 0, 100, "%" },
        { "ringmod.on", "Ring Mod On", 0, 0, 1, "" },
        { "ringmod.freq", "Ring Mod Freq", 220, 1, 4000, "Hz" },
        { "ringmod.mix", "Ring Mod Mix", 60, 0, 100, "%" },
        { "motion.target", "Motion Target", 0, 0, 6, "" },
        { "motion.shape", "Motion Shape", 0, 0, 5, "" },
        { "motion.direction", "Motion Direction", 0, 0, 2, "" },
        { "motion.amount", "Motion Amount", 50, 0, 100, "%" },
        { "clock.bpm", "Clock BPM", 120, 40, 240, "BPM" },
    };
}

// Every row is checked in one pass, so a single mismatch in order or naming shows up with the ID
// that carries it.
TEST (ParameterLayout, HoldsAllParametersInOrderWithNamesRangesDefaultsAndLabels)
{
    QuorvaneProcessor processor;
    const auto& params = processor.getParameters();
    // ASSERT rather than EXPECT, so the loop below never indexes past the processor's parameter
    // list or past the table when either count is wrong.
    ASSERT_EQ (params.size(), 71);
    // std::size yields a size_t, hence the unsigned literal.
    ASSERT_EQ (std::size (expectedParameters), 71u);

    // Collecting the table's IDs shows the table itself holds no duplicate: 71 rows that give
    // fewer than 71 set entries mean an ID appears twice.
    std::set<juce::String> ids;
    for (int i = 0; i < 71; ++i)
    {
        const auto& e = expectedParameters[i];
        // The cast is null for any parameter that is not a RangedAudioParameter. The ASSERT ends
        // the test there, because the range calls below need the ranged interface.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        // Tags every failure in the rest of this iteration with the parameter ID.
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p->getParameterID(), juce::String (e.id));
        EXPECT_EQ (p->getVersionHint(), 1);
        // Asking for up to 100 characters gets the full display name, not a shortened form.
        EXPECT_EQ (p->getName (100), juce::String (e.name));
        EXPECT_EQ (p->getLabel(), juce::String (e.label));
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start);
        EXPECT_FLOAT_EQ (range.end, e.end);
        // A fresh processor must start at the default, read in plain units.
        EXPECT_FLOAT_EQ (getParam (processor.apvts, e.id), e.defaultValue);
        // getDefaultValue() is normalised. For outputGain (range −24..12, skew 1), 0 dB is stored
        // as 24/36 ≈ 0.667, and convertFrom0to1 maps it back to 0.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
        // Every parameter must stay automatable by the host.
        EXPECT_TRUE (p->isAutomatable());
        ids.insert (e.id);
    }
    EXPECT_EQ (ids.size(), 71u);
}

namespace
{
    // Each parameter's kind as a host meets it: its class, and for a number its step and skew,
    // for a choice its texts.
    const std::pair<const char*, const char*> expectedKinds[] = {
        { "global.enabled", "switch" },
        { "global.dryWet", "float step 0.1 skew 1" },
        { "global.outputGain", "float step 0.1 skew 1" },
        { "global.triggerMode", "choice MIDI|Auto" },
        { "global.gestureLength", "choice 1/16|1/8|1/4|1/2|1 Bar|2 Bars|4 Bars|Hold" },
        { "global.quantize", "choice Off|1/32|1/16|1/8|1/4|1/2|1 Bar" },
        { "global.latch", "switch" },
        { "global.limiter", "switch" },
        { "stutter.trigger", "switch" },
        { "macro.repeat", "float step 0.1 skew 1" },
        { "macro.repeatDiv", "switch" },
        { "macro.movement", "float step 0.1 skew 1" },
        { "macro.space", "float step 0.1 skew 1" },
        { "macro.destroy", "float step 0.1 skew 1" },
        { "stutter.on", "switch" },
        { "stutter.division", "choice 1/1|1/2|1/4|1/8|1/16|1/32|1/64" },
        { "stutter.divisionType", "choice Straight|Dotted|Triplet" },
        { "stutter.smoothing", "float step 0.1 skew 1" },
        { "stutter.reverse", "switch" },
        { "gate.on", "switch" },
        { "gate.division", "choice 1/1|1/2|1/4|1/8|1/16|1/32|1/64" },
        { "gate.depth", "float step 0.1 skew 1" },
        { "gate.attack", "float step 0.1 skew 1" },
        { "gate.release", "float step 0.1 skew 1" },
        { "gate.pattern", "int" },
        { "filter.on", "switch" },
        { "filter.type", "choice Low-pass|High-pass|Band-pass" },
        { "filter.cutoff", "float step 1 skew 0.3" },
        { "filter.resonance", "float step 0.1 skew 1" },
        { "filter.mod", "float step 0.1 skew 1" },
        { "pitch.on", "switch" },
        { "pitch.semitones", "float step 0.01 skew 1" },
        { "pitch.glide", "float step 0.1 skew 1" },
        { "delay.on", "switch" },
        { "delay.division", "choice 1/1|1/2|1/4|1/8|1/16|1/32|1/64" },
        { "delay.feedback", "float step 0.1 skew 1" },
        { "delay.filterFreq", "float step 1 skew 0.3" },
        { "delay.mix", "float step 0.1 skew 1" },
        { "delay.pingpong", "switch" },
        { "crush.on", "switch" },
        { "crush.bits", "float step 0.1 skew 1" },
        { "crush.rate", "float step 1 skew 1" },
        { "crush.mix", "float step 0.1 skew 1" },
        { "tape.on", "switch" },
        { "tape.curve", "float step 0.1 skew 1" },
        { "reverb.on", "switch" },
        { "reverb.size", "float step 0.1 skew 1" },
        { "reverb.damp", "float step 0.1 skew 1" },
        { "reverb.mix", "float step 0.1 skew 1" },
        { "divide.on", "switch" },
        { "divide.factor", "choice /2|/3|x2" },
        { "divide.bars", "choice 1 Bar|2 Bars|4 Bars" },
        { "divide.smoothing", "float step 0.1 skew 1" },
        { "flanger.on", "switch" },
        { "flanger.rate", "float step 0.01 skew 0.4" },
        { "flanger.depth", "float step 0.1 skew 1" },
        { "flanger.feedback", "float step 0.1 skew 1" },
        { "flanger.mix", "float step 0.1 skew 1" },
        { "flanger.stereo", "switch" },
        { "drive.on", "switch" },
        { "drive.amount", "float step 0.1 skew 1" },
        { "drive.tone", "float step 0.1 skew 1" },
        { "drive.mix", "float step 0.1 skew 1" },
        { "ringmod.on", "switch" },
        { "ringmod.freq", "float step 0.1 skew 0.3" },
        { "ringmod.mix", "float step 0.1 skew 1" },
        { "motion.target", "choice Off|Filter Cutoff|Pitch|Gate Depth|Crush Mix|Delay Mix|Volume" },
        { "motion.shape", "choice Line|Accel|Decel|S-Curve|Impulse|Random" },
        { "motion.direction", "choice Up|Down|Up-Down" },
        { "motion.amount", "float step 0.1 skew 1" },
        { "clock.bpm", "float step 0.01 skew 1" },
    };

    // Probes the most specific classes first: a switch, then a choice with its texts joined by
    // '|', then an int. Anything else is reported by its range step and skew, in the same wording
    // the table uses.
    std::string describeKind (juce::RangedAudioParameter& parameter)
    {
        if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
            return "switch";
        // Joining the texts in order compares the whole ordered list at once. A choice parameter
        // stores an index, so a reordered list would change what saved values mean.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
            return "choice " + choice->choices.joinIntoString ("|").toStdString();
        if (dynamic_cast<juce::AudioParameterInt*> (&parameter) != nullptr)
            return "int";

        // The default six-significant-digit stream formatting prints a float step of 0.1f as "0.1"
        // and a skew of 1 as "1", which matches the strings in the table.
        const auto& range = parameter.getNormalisableRange();
        std::ostringstream text;
        text << "float step " << range.interval << " skew " << range.skew;
        return text.str();
    }
}

TEST (ParameterLayout, EveryParameterKeepsItsKindStepSkewAndChoices)
{
    QuorvaneProcessor processor;
    const auto& params = processor.getParameters();
    // params.size() is an int and std::size is a size_t, so one side is cast before comparing.
    ASSERT_EQ ((size_t) params.size(), std::size (expectedKinds));

    for (size_t i = 0; i < std::size (expectedKinds); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (p, nullptr);
        // The ID is checked first, so a kind mismatch below is reported against the parameter that
        // is actually at this index.
        EXPECT_EQ (p->getParameterID(), juce::String (expectedKinds[i].first));
        // The ID is streamed into the message because this loop sets no scoped trace.
        EXPECT_EQ (describeKind (*p), expectedKinds[i].second) << expectedKinds[i].first;
        // A non-symmetric skew is applied from the range start rather than mirrored around its
        // centre.
        EXPECT_FALSE (p->getNormalisableRange().symmetricSkew) << expectedKinds[i].first;
    }
}

TEST (ParameterLayout, NormalisedEndPointsSkewsAndKinds)
{
    QuorvaneProcessor processor;
    // atZero and atOne are the plain values expected at normalised 0 and 1, that is the two range
    // ends.
    struct Case
    {
        const char* id;
        float atZero;
        float atOne;
        float skew;
        float interval;
    };
    const Case cases[] = {
        { "filter.cutoff", 40, 18000, 0.3f, 1 },
        { "delay.filterFreq", 200, 18000, 0.3f, 1 },
        { "ringmod.freq", 1, 4000, 0.3f, 0.1f },
        { "flanger.rate", 0.02f, 10, 0.4f, 0.01f },
        { "pitch.semitones", -24, 24, 1, 0.01f },
        { "clock.bpm", 40, 240, 1, 0.01f },
        { "crush.rate", 1, 50, 1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* p = processor.apvts.getParameter (c.id);
        ASSERT_NE (p, nullptr);
        // Whatever the skew, normalised 0 and 1 must land exactly on the range ends.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (0.0f), c.atZero);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (1.0f), c.atOne);
        // With a non-symmetric skew, the plain value at proportion p is start + (end −
        // start)·p^(1/skew). For filter.cutoff at 0.5 that is 40 + 17960·0.5^(1/0.3) ≈ 40 +
        // 17960·0.099 ≈ 1822 Hz, which is the bound checked below.
        EXPECT_FLOAT_EQ (p->getNormalisableRange().skew, c.skew);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().interval, c.interval);
        EXPECT_FALSE (p->getNormalisableRange().symmetricSkew);
    }

    // The low half of a skewed frequency control covers far less than half the range.
    EXPECT_LT (processor.apvts.getParameter ("filter.cutoff")->convertFrom0to1 (0.5f), 2000.0f);

    // gate.pattern must be an integer parameter, and tape.on a switch, not floats that happen to
    // have integer ranges.
    EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (processor.apvts.getParameter ("gate.pattern")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (processor.apvts.getParameter ("tape.on")), nullptr);
    // Looked up through the shared ID constant rather than the literal, so the constant and the
    // layout are checked to agree.
    auto* length =
        dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (global_parameters::gestureLength));
    ASSERT_NE (length, nullptr);
    // The full ordered list is compared, because the stored value is an index into it.
    EXPECT_EQ (length->choices,
               juce::StringArray ({ "1/16", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars", "Hold" }));
    auto* target = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("motion.target"));
    ASSERT_NE (target, nullptr);
    // Index 6 is the last of the seven motion targets.
    EXPECT_EQ (target->choices[6], "Volume");
    // The switch's text at normalised 1 is the one a host shows for the on state.
    EXPECT_EQ (processor.apvts.getParameter (global_parameters::enabled)->getText (1.0f, 10), "On");
}
