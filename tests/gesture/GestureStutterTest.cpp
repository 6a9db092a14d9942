#include "TestHelpers.h"

using namespace testing_support;

// A triggered gesture heard through the whole processor: the stutter loop, the repeat
// macro and the tails of two voices in a row.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    struct StutterSession
    {
        explicit StutterSession (int totalSamples) : input (2, totalSamples), output (2, totalSamples)
        {
            fillNoise (input, 0.5f, 11);
            output.clear();
            proc.set (global_parameters::quantize, 0.0f);      // start at the note's own offset
            proc.set (global_parameters::gestureLength, 4.0f); // one bar
        }

        /** Puts values into the gesture of a pad of the first bank. */
        void setGesture (int pad, std::initializer_list<std::pair<const char*, float>> settings)
        {
            proc->gestureBank.selectGesture (pad);
            for (auto& [id, value] : settings)
                proc.set (id, value);
        }

        /** Processes up to the given sample, block by block, with a note-on for `pad` at
            `noteAt` (absolute sample) when it falls into a block. */
        void runUntil (int endSample, int pad = -1, int noteAt = -1)
        {
            while (position < endSample)
            {
                const int n = std::min (block, endSample - position);
                juce::AudioBuffer<float> buffer (2, n);
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, input, c, position, n);

                juce::MidiBuffer midi;
                if (pad >= 0 && noteAt >= position && noteAt < position + n)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + pad, (juce::uint8) 100), noteAt - position);

                proc.process (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    output.copyFrom (c, position, buffer, c, 0, n);
                position += n;
            }
        }

        /** Silences the input from a sample on. */
        void silenceInputFrom (int sample)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::clear (input.getWritePointer (c, sample), input.getNumSamples() - sample);
        }

        /** Where in the input the 64 output samples from `outputIndex` come from (-1 when nowhere). */
        int sourceOf (int outputIndex, int searchFrom, int searchTo) const
        {
            for (int p = searchFrom; p < searchTo; ++p)
            {
                bool match = true;
                for (int i = 0; i < 64 && match; ++i)
                    match = std::abs (input.getSample (0, p + i) - output.getSample (0, outputIndex + i)) < 1.0e-6f;
                if (match)
                    return p;
            }
            return -1;
        }

        PreparedProcessor proc { rate, block };
        juce::AudioBuffer<float> input, output;
        int position = 0;
    };
}

TEST (StutterGesture, LoopPlaysTheLastCapturedNoteValueUpToTheTriggerBlock)
{
    // Default gesture: stutter 1/8 at 120 BPM = 12000 samples, 8 ms smoothing (384-sample seam).
    // A note at offset 100 of block 40: the capture holds the input up to the end of that block.
    StutterSession session (40 * block + 30000);
    const int noteAt = 40 * block + 100;
    const int captured = 41 * block;
    session.runUntil (session.input.getNumSamples(), 0, noteAt);

    const int L = 12000, X = 384;
    for (int c = 0; c < 2; ++c)
    {
        // Before the note the output is the input untouched.
        for (int i = noteAt - 1000; i < noteAt; ++i)
            ASSERT_EQ (session.output.getSample (c, i), session.input.getSample (c, i)) << i;
        // After the fade-in: the loop, sample for sample, to the seam.
        for (int i = X; i < L - X; ++i)
            ASSERT_NEAR (session.output.getSample (c, noteAt + i), session.input.getSample (c, captured - L + i),
                         1.0e-6f)
                << c << " " << i;
    }
}

namespace
{
    struct RepeatCase
    {
        const char* name;
        float repeat;
        bool repeatDiv;
        int expectedLength;
    };
}

class StutterRepeatMacro : public ::testing::TestWithParam<RepeatCase>
{
};

TEST_P (StutterRepeatMacro, LoopLengthFollowsTheMacro)
{
    const auto& c = GetParam();
    // More than the longest loop (48000 samples) is captured before the note.
    StutterSession session (110 * block + 2000);
    session.proc.set (global_parameters::repeatDiv, c.repeatDiv ? 1.0f : 0.0f);
    session.setGesture (0, { { "macro.repeat", c.repeat } });

    const int noteAt = 110 * block;
    const int captured = 111 * block;
    session.runUntil (session.input.getNumSamples(), 0, noteAt);

    // Find which stretch of the input is looped: it starts L samples before the capture's end.
    const int source = session.sourceOf (noteAt + 1000, 0, captured - 64);
    ASSERT_GE (source, 0) << c.name;
    EXPECT_EQ (captured - (source - 1000), c.expectedLength) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Macro, StutterRepeatMacro, ::testing::Values (
    RepeatCase { "centre",             50.0f,  true,  12000 },
    RepeatCase { "fast_divided",       70.0f,  true,  6000 },   // 2^-0.8 rounded to 2^-1
    RepeatCase { "fast_free",          70.0f,  false, (int) (12000.0f * std::exp2 (-0.8f)) },
    RepeatCase { "fastest",            100.0f, true,  3000 },
    RepeatCase { "slow_divided",       30.0f,  true,  24000 },
    RepeatCase { "slow_free",          30.0f,  false, (int) (12000.0f * std::exp2 (0.8f)) },
    RepeatCase { "slowest",            0.0f,   true,  48000 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (StutterGesture, TailsOfTheReleasedVoiceRingThroughTheNextGesture)
{
    // Gesture A (pad 0) plays the live input into a 1/8 delay; the input is a short burst and
    // then silence. Gesture B (pad 1, nothing but the fade) starts on the other voice before
    // A's first echo. B's fade replaces the output with its own silent wet signal, but A's
    // echoes must still come through, whichever voice played A.
    for (int firstVoiceStarts : { 0, 1 })
    {
        StutterSession session (60000);
        session.silenceInputFrom (4096);
        session.setGesture (0, { { "stutter.on", 0.0f },
                                 { "delay.on", 1.0f },
                                 { "delay.division", 3.0f },
                                 { "delay.feedback", 0.0f },
                                 { "delay.mix", 100.0f },
                                 { "delay.pingpong", 0.0f },
                                 { "delay.filterFreq", 20000.0f } });
        session.setGesture (1, { { "stutter.on", 0.0f } });
        session.setGesture (2, { { "stutter.on", 0.0f } });

        int at = 0;
        if (firstVoiceStarts == 1)
        {
            // A throw-away gesture first, so that A plays on the second voice.
            session.runUntil (block, 2, 0);
            at = block;
        }

        session.runUntil (at + block, 0, at);                 // A starts
        session.runUntil (at + 8 * block, 1, at + 6 * block); // B replaces it before the echo
        session.runUntil (session.input.getNumSamples());

        // The echo of the burst 12000 samples later, at the delay's full level.
        const int echoStart = at + 12000 + 512, echoLength = 3000;
        const double echo = rmsLevel (session.output.getReadPointer (0, echoStart), echoLength);
        const double burst = rmsLevel (session.input.getReadPointer (0, at + 512), echoLength);
        EXPECT_GT (echo, 0.8 * burst) << "first voice " << firstVoiceStarts;
        EXPECT_LT (echo, 1.2 * burst) << "first voice " << firstVoiceStarts;
    }
}

TEST (StutterGesture, ReplaysHearNoInputThatArrivesAfterTheirStart)
{
    // A held gesture replays four bars (8 s) of a full capture buffer for 20 seconds, while the
    // new input overwrites the buffer behind it: the output is the same whether that input is
    // loud noise or silence. Once as a four-bar stutter, once as a divide replay at half the
    // speed (each wraps around its copy at least once).
    const char* switches[] = { "stutter.on", "gate.on",   "pitch.on",  "filter.on",  "crush.on", "tape.on",
                               "delay.on",   "reverb.on", "divide.on", "flanger.on", "drive.on", "ringmod.on" };
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
    };
    const Case cases[] = {
        { "stutter", { { "stutter.on", 1.0f }, { "stutter.division", 0.0f }, { "macro.repeat", 0.0f } } },
        { "divide", { { "divide.on", 1.0f }, { "divide.bars", 2.0f }, { "divide.factor", 0.0f } } }
    };

    for (const auto& c : cases)
    {
        const int noteAt = 26 * (int) rate / block * block + 100; // 13 s of input first
        const int captured = (noteAt / block + 1) * block;
        const int total = captured + 20 * (int) rate;

        StutterSession loud (total), quiet (total);
        fillNoise (loud.input, 0.5f, 11);
        for (auto* session : { &loud, &quiet })
        {
            session->proc.set (global_parameters::gestureLength, 7.0f); // Hold
            session->proc.set (global_parameters::repeatDiv, 1.0f);
            for (auto* id : switches)
                session->proc.set (id, 0.0f);
            for (auto& [id, value] : c.settings)
                session->proc.set (id, value);
        }

        // The same input up to the end of the note's block, then different input.
        juce::AudioBuffer<float> later (2, total - captured);
        fillNoise (later, 0.5f, 12);
        for (int ch = 0; ch < 2; ++ch)
            loud.input.copyFrom (ch, captured, later, ch, 0, total - captured);
        quiet.silenceInputFrom (captured);

        loud.runUntil (total, 0, noteAt);
        quiet.runUntil (total, 0, noteAt);

        // After the fade-in, the wet signal alone (the dry input is faded to within 1e-7).
        double worst = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = noteAt + 2000; i < total; ++i)
                worst = std::max (worst,
                                  (double) std::abs (loud.output.getSample (ch, i) - quiet.output.getSample (ch, i)));
        EXPECT_LT (worst, 1.0e-5) << c.name;

        // And the replay never falls silent: the captured noise is heard in every second.
        for (int second = 0; second < 20; ++second)
            EXPECT_GT (rmsLevel (quiet.output.getReadPointer (0, captured + second * (int) rate), (int) rate), 0.1)
                << c.name << " second " << second;
    }
}

TEST (StutterGesture, MovingTheRepeatMacroWhileTheLoopPlaysNeverClicks)
{
    // A held 1/4 stutter of a 220 Hz sine: the repeat macro thrown from 50 to 100 at one
    // moment, and swept from 50 to 60 over a second (free repeats). The output never steps
    // further than the sine does (the seam's equal-power blend lifts it by up to 1.41).
    struct Case
    {
        const char* name;
        float to;
        int sweepBlocks;
    };
    for (const auto& c : { Case { "thrown", 100.0f, 1 }, Case { "swept", 60.0f, (int) rate / block } })
    {
        const int noteAt = 200 * block;
        const int moveAt = noteAt + 30 * block;
        StutterSession session (moveAt + 2 * (int) rate);
        fillSine (session.input, 220.0, rate, 0.5f);
        session.proc.set (global_parameters::gestureLength, 7.0f); // Hold
        session.proc.set (global_parameters::repeatDiv, 0.0f);
        session.setGesture (0, { { "stutter.division", 2.0f }, { "macro.repeat", 50.0f } });

        session.runUntil (moveAt, 0, noteAt);
        for (int b = 1; b <= c.sweepBlocks; ++b)
        {
            session.proc.set ("macro.repeat", 50.0f + (c.to - 50.0f) * (float) b / (float) c.sweepBlocks);
            session.runUntil (moveAt + b * block);
        }
        session.runUntil (session.input.getNumSamples());

        const float ownStep = largestStep (session.input.getReadPointer (0), noteAt);
        const int from = noteAt + 1000; // after the fade-in
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LT (largestStep (session.output.getReadPointer (ch, from), session.output.getNumSamples() - from),
                       1.5f * ownStep)
                << c.name;
    }
}
