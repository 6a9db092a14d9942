#include "TestHelpers.h"
#include "VoiceRig.h"
#include "state/GlobalParameters.h"

using namespace testing_support;

// The pitch shifter and the flanger read back into a memory of what they received, and the
// filter carries its state. When one of them starts on a voice, its memory holds the audio that
// came before the start, so the wet signal neither drops out nor jumps while the taps move from
// the older audio into the new: heard through the whole processor, a tone keeps its level and
// its smoothness from the press on, whatever plays before the module in the chain.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr double toneHz = 220.0;
    constexpr float toneLevel = 0.5f;

    const char* const moduleSwitches[] = { "stutter.on", "gate.on",    "pitch.on", "filter.on",
                                           "crush.on",   "tape.on",    "delay.on", "reverb.on",
                                           "divide.on",  "flanger.on", "drive.on", "ringmod.on" };

    using Settings = std::vector<std::pair<const char*, float>>;

    struct StartCase
    {
        const char* name;
        Settings settings; // over the defaults with every module off
        int chord = 1;     // pads pressed at once, at one offset, while a gesture plays
    };

    /** Plays a tone through the processor and presses pad 0 (quantise off, length 1/4) at
        `noteAt`, or a chord of the first pads, all with the same settings, half a gesture after
        pad 0; returns the output. */
    juce::AudioBuffer<float> playTone (const StartCase& c, int noteAt, int total)
    {
        PreparedProcessor proc { rate, block };
        proc.set (global_parameters::quantize, 0.0f);
        proc.set (global_parameters::gestureLength, 2.0f); // 1/4
        for (int pad = c.chord; --pad >= 0;)
        {
            proc->gestureBank.selectGesture (pad);
            for (auto* id : moduleSwitches)
                proc.set (id, 0.0f);
            for (auto& [id, value] : c.settings)
                proc.set (id, value);
        }

        const int earlierNoteAt = c.chord > 1 ? noteAt - 12000 : -1;

        juce::AudioBuffer<float> output (2, total);
        for (int position = 0; position < total; position += block)
        {
            const int n = std::min (block, total - position);
            juce::AudioBuffer<float> buffer (2, n);
            fillSine (buffer, toneHz, rate, toneLevel, position);

            juce::MidiBuffer midi;
            if (earlierNoteAt >= position && earlierNoteAt < position + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), earlierNoteAt - position);
            if (noteAt >= position && noteAt < position + n)
                for (int pad = 0; pad < c.chord; ++pad)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + pad, (juce::uint8) 100), noteAt - position);

            proc.process (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, position, buffer, ch, 0, n);
        }
        return output;
    }

    float largestStep (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
    {
        return testing_support::largestStep (buffer.getReadPointer (channel, from), to - from);
    }

    double quietestLevel (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
    {
        constexpr int window = 256;
        double quietest = 1.0e9;
        for (int i = from; i + window <= to; i += window / 4)
            quietest = std::min (quietest, rmsLevel (buffer.getReadPointer (channel, i), window));
        return quietest;
    }

    /** From the press on, the output keeps the level and the smoothness it has later in the
        gesture. The wet fade takes 384 samples (8 ms); the gesture lasts at least 24000
        samples. The steady state is taken late in it, once the pitch has glided to its setting. */
    void expectSmoothAndLevelFromThePress (const StartCase& c, int noteAt, bool pitchedDown = false)
    {
        const int fadeSamples = 384;
        const auto output = playTone (c, noteAt, noteAt + 24000);

        // Around the press the output crossfades from the tone itself: pitched down (an octave,
        // and another by a half-speed divide), the result's steps are smaller than the tone's own.
        juce::AudioBuffer<float> tone (1, 1024);
        fillSine (tone, toneHz, rate, toneLevel, 0);
        const float toneStep = pitchedDown ? largestStep (tone, 0, 0, 1024) : 0.0f;

        for (int ch = 0; ch < 2; ++ch)
        {
            const int steadyFrom = noteAt + 12000, steadyTo = noteAt + 23000;
            const float steadyStep = std::max (toneStep, largestStep (output, ch, steadyFrom, steadyTo));
            const double steadyLevel = rmsLevel (output.getReadPointer (ch, steadyFrom), steadyTo - steadyFrom);
            ASSERT_GT (steadyLevel, 0.2) << c.name;

            EXPECT_LT (largestStep (output, ch, noteAt, noteAt + 3000), 3.0f * steadyStep)
                << c.name << " channel " << ch << ", steady step " << steadyStep;
            EXPECT_GT (quietestLevel (output, ch, noteAt + fadeSamples, noteAt + 3000), 0.6 * steadyLevel)
                << c.name << " channel " << ch << ", steady level " << steadyLevel;
        }
    }
}

class GestureModuleStart : public ::testing::TestWithParam<StartCase>
{
};

TEST_P (GestureModuleStart, ToneStaysSmoothAndLevelFromThePress)
{
    // The press comes in the middle of block 240, when the capture holds more than a bar of the tone.
    expectSmoothAndLevelFromThePress (GetParam(), 240 * block + 100);
}

namespace
{
    /** The flanger sweeping slowly and heard full wet, beside other settings: its comb then
        leaves the tone's level alone (within its feedback's reach) over the whole gesture. */
    Settings slowFullWetFlanger (Settings others = {})
    {
        others.insert (others.end(), { { "flanger.on", 1.0f }, { "flanger.rate", 0.02f }, { "flanger.mix", 100.0f } });
        return others;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Modules, GestureModuleStart, ::testing::Values (
    StartCase { "pitch",                  { { "pitch.on", 1.0f } } },
    StartCase { "flanger",                slowFullWetFlanger() },
    StartCase { "pitch_then_flanger",     slowFullWetFlanger ({ { "pitch.on", 1.0f } }) },
    StartCase { "flanger_after_lowpass",  slowFullWetFlanger ({ { "filter.on", 1.0f }, { "filter.type", 0.0f },
                                                                { "filter.cutoff", 400.0f }, { "filter.mod", 0.0f } }) },
    StartCase { "pitch_after_stutter",    { { "stutter.on", 1.0f }, { "pitch.on", 1.0f } } },
    StartCase { "flanger_after_stutter",  slowFullWetFlanger ({ { "stutter.on", 1.0f } }) },
    StartCase { "pitch_after_reverse",    { { "stutter.on", 1.0f }, { "stutter.reverse", 1.0f }, { "pitch.on", 1.0f } } },
    StartCase { "flanger_after_divide",   slowFullWetFlanger ({ { "divide.on", 1.0f } }) },
    // Of the presses at one offset only the last sounds; an earlier one may take the voice that
    // still fades out the gesture before and sound in its fade-out.
    StartCase { "pitch_then_flanger_chord_of_2",  slowFullWetFlanger ({ { "pitch.on", 1.0f } }), 2 },
    StartCase { "pitch_then_flanger_chord_of_3",  slowFullWetFlanger ({ { "pitch.on", 1.0f } }), 3 },
    StartCase { "pitch_after_stutter_chord_of_16", { { "stutter.on", 1.0f }, { "pitch.on", 1.0f } }, 16 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

//==============================================================================
// A replay that holds everything captured (or everything the capture still holds) has no input
// before its beginning: what the modules take in then is the replay's own end, which it loops
// to, not the silence before the first sample captured.

class GestureModuleStartOfWholeReplay : public ::testing::TestWithParam<StartCase>
{
};

TEST_P (GestureModuleStartOfWholeReplay, ToneStaysSmoothAndLevelFromThePress)
{
    // Pressed 1 s after the tone begins, when a bar at 120 BPM (2 s) asks for more than there
    // is; at 60 BPM four bars (16 s) ask for more than the 12 s held, 13 s after it begins.
    const auto& c = GetParam();
    const bool slow = std::any_of (c.settings.begin(), c.settings.end(),
                                   [] (const auto& setting) { return juce::String (setting.first) == "clock.bpm"; });
    const bool pitchedDown =
        std::any_of (c.settings.begin(), c.settings.end(),
                     [] (const auto& setting) { return juce::String (setting.first) == "pitch.on"; });
    expectSmoothAndLevelFromThePress (c, (slow ? 13 : 1) * (int) rate + 100, pitchedDown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Replays, GestureModuleStartOfWholeReplay, ::testing::Values (
    StartCase { "pitch_after_divide",          { { "divide.on", 1.0f }, { "divide.bars", 0.0f }, { "pitch.on", 1.0f } } },
    StartCase { "pitch_after_whole_note_loop", { { "stutter.on", 1.0f }, { "stutter.division", 0.0f },
                                                 { "pitch.on", 1.0f } } },
    StartCase { "flanger_after_divide",        slowFullWetFlanger ({ { "divide.on", 1.0f }, { "divide.bars", 0.0f } }) },
    StartCase { "pitch_after_divide_of_more_than_is_held",
                { { "clock.bpm", 60.0f }, { "divide.on", 1.0f }, { "divide.bars", 2.0f }, { "pitch.on", 1.0f } } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

//==============================================================================
// The same on a voice of its own, sample for sample.

namespace
{
    /** Noise written into the rig's capture buffer up to `captured`; returns all of `total`. */
    juce::AudioBuffer<float> captureNoiseUpTo (VoiceRig& rig, int captured, int total)
    {
        juce::AudioBuffer<float> noise (2, total);
        fillNoise (noise, 0.5f, 3);
        juce::AudioBuffer<float> past (2, captured);
        for (int ch = 0; ch < 2; ++ch)
            past.copyFrom (ch, 0, noise, ch, 0, captured);
        rig.captureInput (past);
        return noise;
    }
}

TEST (GestureModuleStart, UnshiftedPitchPlaysTheInputFromBeforeTheStart)
{
    // At 0 semitones without glide the pitch shifter plays its input half a window (840
    // samples) late: from the start on, the wet signal is the input 840 samples back, first
    // from before the start (the captured input), then from after it (the live input).
    VoiceRig rig;
    rig.switchOffEveryModule();
    rig.set ("pitch.on", 1.0f);
    rig.set ("pitch.semitones", 0.0f);
    rig.set ("pitch.glide", 0.0f);

    const int captured = 20 * rig.block, total = captured + 4096, delay = 840;
    const auto noise = captureNoiseUpTo (rig, captured, total);
    rig.start();

    juce::AudioBuffer<float> live (2, total - captured);
    for (int ch = 0; ch < 2; ++ch)
        live.copyFrom (ch, 0, noise, ch, captured, total - captured);
    const auto out = rig.renderInput (live);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 384; i < 2 * delay; ++i) // after the 8 ms fade-in
            ASSERT_NEAR (out.getSample (ch, i), noise.getSample (ch, captured + i - delay), 1.0e-5f)
                << "channel " << ch << ", sample " << i;
}

TEST (GestureModuleStart, AStartWhileOldTailsRingReplaysNoOldPitchOrFlangerAudio)
{
    // Gesture A shifts and flanges loud input and feeds a delay; it is released and its fade
    // completes, so the voice only rings its tails. Gesture B then starts on the voice with
    // the pitch shifter and the flanger on silent input: nothing of A's audio may come back.
    VoiceRig rig;
    rig.switchOffEveryModule();
    for (auto* id : { "pitch.on", "flanger.on", "delay.on" })
        rig.set (id, 1.0f);
    rig.set ("delay.feedback", 0.0f);
    rig.set ("delay.division", 4.0f); // 1/16: one echo, 6000 samples on
    rig.start();
    rig.render (8192, 0.5f, 0.0f);
    rig.voice.release();
    rig.render (12000, 0.0f, 0.0f); // fade-out and the echo
    ASSERT_TRUE (rig.voice.isActive());

    rig.set ("delay.on", 0.0f);
    rig.start();
    const auto out = rig.render (8192, 0.0f, 0.0f);
    EXPECT_LT (out.getMagnitude (0, 0, 8192), 1.0e-6f);
    EXPECT_LT (out.getMagnitude (1, 0, 8192), 1.0e-6f);
}
