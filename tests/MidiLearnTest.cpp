/*
 * Drives a prepared processor through MIDI blocks. It checks learning controllers and notes onto
 * macro, bank and pad targets, how learned mappings move parameters and request banks, and when
 * mappings reach disk. Each test arms a target by storing it in learnTarget, sends a block through
 * send, then reads the atomic tables the processor shares between the audio and message threads.
 * Saving and bank changes wait for the processor's async update, which tests run with
 * handleUpdateNowIfNeeded or imitate with takePendingBank.
 */
#include "TestHelpers.h"

#include <cmath>
#include <cstring>

using namespace testing_support;

namespace
{
    using Msg = juce::MidiMessage;

    Msg cc (int controller, int value, int channel = 1) { return Msg::controllerEvent (channel, controller, value); }
    Msg noteOn (int note, int velocity = 100, int channel = 1) { return Msg::noteOn (channel, note, (juce::uint8) velocity); }
    Msg noteOff (int note, int channel = 1) { return Msg::noteOff (channel, note); }

    /** A prepared processor with a mappings folder of its own. */
    class MidiLearn : public ::testing::Test
    {
    protected:
        ScopedConfigFolder config;
        // The block size of 256 matches the buffer send allocates, so up to 31 messages at steps
        // of 8 fit in one block.
        PreparedProcessor p { 48000.0, 256 };

        QuorvaneProcessor& processor() { return *p; }

        /** Processes one block carrying the messages, one every 8 samples. */
        void send (std::initializer_list<Msg> messages)
        {
            juce::MidiBuffer midi;
            int offset = 0;
            // Pre-increment puts the first message at sample 8 and keeps sample order equal to
            // message order.
            for (const auto& m : messages)
                midi.addEvent (m, offset += 8);
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            p.process (buffer, midi);
        }

        void arm (int target) { processor().learnTarget.store (target); }
        int mapping (int target) { return processor().macroMappings[(size_t) target].load(); }
        int padNote (int pad) { return processor().padNotes[(size_t) pad].load(); }
        float value (const char* id) { return getParam (processor().apvts, id); }

        /** Takes the bank request the way handleAsyncUpdate does; -1 when none. */
        int takePendingBank() { return processor().pendingBank.exchange (-1); }
    };

    /** The plain value of a NormalisableRange (start, end, skew) at a normalised position, before snapping. */
    double skewedValue (double start, double end, double skew, double normalised)
    {
        // Raises the proportion to the power 1 / skew. With skew 0.3, a half-way position gives
        // 0.5 to the 3.33, about 0.099 of the span.
        return start + (end - start) * std::exp (std::log (normalised) / skew);
    }
}

TEST_F (MidiLearn, DefaultTablesWithoutAFile)
{
    EXPECT_FALSE (config.midiMappingsFile().exists());
    EXPECT_EQ (processor().learnTarget.load(), -1);
    EXPECT_EQ (processor().learnConflictNote.load(), -1);
    EXPECT_EQ (processor().pendingBank.load(), -1);
    // With no mappings file, every macro mapping is -1 and pads 0..15 default to notes 36..51.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (mapping (k), -1) << k;
    for (int pad = 0; pad < 16; ++pad)
        EXPECT_EQ (padNote (pad), 36 + pad) << pad;
}

TEST_F (MidiLearn, SustainAndChannelModeControllersAreNeverLearned)
{
    for (int target : { 0, 5, 9 })
    {
        arm (target);
        // Controller 64 and controllers 120..127 leave the learn armed and mark nothing dirty.
        for (int controller : { 64, 120, 121, 122, 123, 124, 125, 126, 127 })
            send ({ cc (controller, 100) });

        EXPECT_EQ (processor().learnTarget.load(), target);
        EXPECT_EQ (mapping (target), -1);
        EXPECT_FALSE (processor().midiMappingsDirty.load());

        // Controller 119 sits just below the refused 120..127 range, so it completes the learn.
        send ({ cc (target == 0 ? 1 : 119, 0) });
        EXPECT_EQ (processor().learnTarget.load(), -1);
        EXPECT_EQ (mapping (target), target == 0 ? 1 : 119);
        // Running the update now clears midiMappingsDirty, which the next pass expects to be
        // false.
        processor().handleUpdateNowIfNeeded();
    }
}

TEST_F (MidiLearn, CompletedLearnIsSavedOnTheMessageThread)
{
    arm (0);
    send ({ cc (1, 33) });
    EXPECT_EQ (mapping (0), 1);
    EXPECT_TRUE (processor().midiMappingsDirty.load());
    EXPECT_TRUE (processor().isUpdatePending());
    // The audio thread only flags the change and schedules the async update. No file exists until
    // that update runs.
    EXPECT_FALSE (config.midiMappingsFile().exists());

    processor().handleUpdateNowIfNeeded();
    EXPECT_FALSE (processor().midiMappingsDirty.load());

    auto xml = juce::parseXML (config.midiMappingsFile());
    ASSERT_NE (xml, nullptr);
    auto* first = xml->getChildByName ("TARGET");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getIntAttribute ("index", -1), 0);
    EXPECT_EQ (first->getIntAttribute ("mapping", -99), 1);
}

TEST_F (MidiLearn, NoteHeldByAPadIsRefusedAndPublished)
{
    arm (2);
    send ({ noteOn (36) });
    EXPECT_EQ (processor().learnConflictNote.load(), 36);
    EXPECT_EQ (processor().learnTarget.load(), 2);
    EXPECT_EQ (mapping (2), -1);

    // Note-offs and velocity-0 note-ons never complete a learn.
    send ({ noteOff (60), noteOn (61, 0) });
    EXPECT_EQ (processor().learnTarget.load(), 2);
    EXPECT_EQ (mapping (2), -1);

    send ({ noteOn (60) });
    // Notes are stored after the 128 controller numbers, so note 60 is 188, just as note 2 is 130
    // in the bank test below.
    EXPECT_EQ (mapping (2), 188);
    EXPECT_EQ (processor().learnTarget.load(), -1);
    // exchange reads the refused note and clears it back to -1 in one step.
    EXPECT_EQ (processor().learnConflictNote.exchange (-1), 36);
}

TEST_F (MidiLearn, LearnCompletedInABlockCountsForItsLaterMessages)
{
    arm (0);
    send ({ cc (7, 10) });
    EXPECT_FLOAT_EQ (value ("macro.repeat"), 50.0f); // the completing message is not applied

    arm (0);
    // The first message completes the learn and is dropped. The second, in the same block, already
    // moves macro.repeat to its top.
    send ({ cc (9, 10), cc (9, 127) });
    EXPECT_EQ (mapping (0), 9);
    EXPECT_FLOAT_EQ (value ("macro.repeat"), 100.0f);
}

TEST_F (MidiLearn, PadLearnDisplacesAnotherPadAndResetGivesItBack)
{
    arm (12); // pad 0
    send ({ cc (37, 100), noteOff (37) }); // only a note-on counts
    EXPECT_EQ (processor().learnTarget.load(), 12);

    send ({ noteOn (37) });
    EXPECT_EQ (processor().learnTarget.load(), -1);
    EXPECT_EQ (padNote (0), 37);
    // Note 37 was pad 1's default, so pad 1 loses it and holds -1.
    EXPECT_EQ (padNote (1), -1); // its default is the learned note itself

    processor().resetPadNote (1);
    EXPECT_EQ (padNote (1), -1); // pad 0 still holds 37

    arm (12);
    send ({ noteOn (45) }); // pad 9's default note
    EXPECT_EQ (padNote (0), 45);
    // Taking pad 9's default note empties pad 9 and frees 37 from pad 0.
    EXPECT_EQ (padNote (9), -1);

    arm (13); // pad 1 learns pad 0's note: pad 0 goes back to its default 36
    send ({ noteOn (45) });
    EXPECT_EQ (padNote (1), 45);
    EXPECT_EQ (padNote (0), 36);

    processor().resetPadNote (1);
    // Now that no pad holds 37, the reset restores it and, like a learn, marks the mappings for
    // saving.
    EXPECT_EQ (padNote (1), 37);
    EXPECT_TRUE (processor().midiMappingsDirty.load());
    EXPECT_TRUE (processor().isUpdatePending());
}

TEST_F (MidiLearn, PadLearnUnmapsTargetsOnThatNote)
{
    arm (3);
    send ({ noteOn (60) });
    arm (7);
    send ({ noteOn (60) });
    ASSERT_EQ (mapping (3), 188);
    ASSERT_EQ (mapping (7), 188);

    arm (16); // pad 4
    send ({ noteOn (60) });
    EXPECT_EQ (padNote (4), 60);
    // The pad learn removes note 60 from both targets that had learned it.
    EXPECT_EQ (mapping (3), -1);
    EXPECT_EQ (mapping (7), -1);
}

TEST_F (MidiLearn, ArmedLearnStopsAllDispatch)
{
    arm (0);
    send ({ cc (7, 0) });
    arm (9);
    send ({ cc (20, 127) });
    ASSERT_EQ (mapping (0), 7);
    ASSERT_EQ (mapping (9), 20);
    // Completing a learn on a bank target's controller does not also request that bank.
    EXPECT_EQ (takePendingBank(), -1);

    arm (17); // a pad learn ignores controllers and keeps them from acting
    // Target 17 is pad 5. While it is armed, both learned controllers do nothing.
    send ({ cc (7, 127), cc (20, 127) });
    EXPECT_FLOAT_EQ (value ("macro.repeat"), 50.0f);
    EXPECT_EQ (takePendingBank(), -1);
    EXPECT_EQ (processor().learnTarget.load(), 17);
}

TEST_F (MidiLearn, ControllersReachTheRangeEndsOfEveryLearnableParameter)
{
    struct Case { const char* id; float lo; float hi; };
    const Case cases[] = {
        { "macro.repeat", 0.0f, 100.0f }, { "macro.movement", 0.0f, 100.0f },
        { "macro.space", 0.0f, 100.0f },  { "macro.destroy", 0.0f, 100.0f },
        { "ringmod.freq", 1.0f, 4000.0f }, { "pitch.semitones", -24.0f, 24.0f },
        { "delay.mix", 0.0f, 100.0f },    { "filter.cutoff", 40.0f, 18000.0f },
    };

    // Targets 0..7 are mapped directly to controllers 10..17, in the order of cases.
    for (int k = 0; k < 8; ++k)
        processor().macroMappings[(size_t) k].store (10 + k);

    for (int k = 0; k < 8; ++k)
    {
        // Controller value 0 must land exactly on the range start, and 127 exactly on its end.
        send ({ cc (10 + k, 0) });
        EXPECT_FLOAT_EQ (value (cases[k].id), cases[k].lo) << cases[k].id;
        send ({ cc (10 + k, 127) });
        EXPECT_FLOAT_EQ (value (cases[k].id), cases[k].hi) << cases[k].id;
    }
}

TEST_F (MidiLearn, ControllerValueFollowsTheParameterSkew)
{
    processor().macroMappings[7].store (74);  // filter cutoff: 40..18000 Hz, skew 0.3, 1 Hz steps
    processor().macroMappings[4].store (75);  // ring mod: 1..4000 Hz, skew 0.3, 0.1 Hz steps
    processor().macroMappings[5].store (76);  // pitch: -24..24, linear

    // Tolerances are half a snapping step: 0.5 Hz for the cutoff and 0.05 Hz for the ring mod.
    for (int x : { 1, 32, 64, 100 })
    {
        send ({ cc (74, x), cc (75, x), cc (76, x) });
        const double n = x / 127.0;
        EXPECT_NEAR (value ("filter.cutoff"), skewedValue (40.0, 18000.0, 0.3, n), 0.51) << x;
        EXPECT_NEAR (value ("ringmod.freq"), skewedValue (1.0, 4000.0, 0.3, n), 0.051) << x;
        EXPECT_NEAR (value ("pitch.semitones"), -24.0 + 48.0 * n, 0.0051) << x;
    }

    // A controller at 64 sits well below the middle of a skewed range.
    send ({ cc (74, 64) });
    // For example, 64 / 127 = 0.504, which to the power 3.33 is about 0.10, so the cutoff is about
    // 40 + 0.10 × 17960 ≈ 1870 Hz.
    EXPECT_LT (value ("filter.cutoff"), 2000.0f);
}

TEST_F (MidiLearn, NotesSetByVelocityAndNoteOffsChangeNothing)
{
    arm (7);
    send ({ noteOn (60) });
    ASSERT_EQ (mapping (7), 188);

    // A mapped note sets the value from its velocity, so velocity 127 gives the top, 18000 Hz.
    send ({ noteOn (60, 127) });
    EXPECT_FLOAT_EQ (value ("filter.cutoff"), 18000.0f);
    send ({ noteOff (60), noteOn (60, 0) });
    EXPECT_FLOAT_EQ (value ("filter.cutoff"), 18000.0f);
    send ({ noteOn (60, 1, 16) }); // any channel
    EXPECT_NEAR (value ("filter.cutoff"), skewedValue (40.0, 18000.0, 0.3, 1.0 / 127.0), 0.51);
}

TEST_F (MidiLearn, TwoTargetsOnOneControllerBothFollowIt)
{
    arm (1);
    send ({ cc (21, 5) });
    arm (6);
    send ({ cc (21, 5) });
    // A message on channel 9 still moves both targets, so controller matching ignores the channel.
    send ({ cc (21, 127, 9) });
    EXPECT_FLOAT_EQ (value ("macro.movement"), 100.0f);
    EXPECT_FLOAT_EQ (value ("delay.mix"), 100.0f);
}

TEST_F (MidiLearn, BanksSwitchOnRisingEdgesOnly)
{
    processor().macroMappings[9].store (20);   // bank 2 on controller 20
    processor().macroMappings[11].store (130); // bank 4 on note 2

    // One block per message; the message thread takes each request before the next block.
    struct Step { Msg message; int expectedBank; };
    // A controller counts as pressed at 64 and above. 127 after the start requests bank index 1, a
    // repeat or a drop to 63 does not, and only the next rise to 64 asks again. Notes press on
    // note-on and release on note-off.
    const Step steps[] = {
        { cc (20, 127), 1 }, { cc (20, 127), -1 }, { cc (20, 0), -1 }, { cc (20, 100), 1 },
        { cc (20, 64), -1 }, { cc (20, 63), -1 }, { cc (20, 64), 1 },
        { noteOn (2), 3 }, { noteOn (2), -1 }, { noteOff (2), -1 }, { noteOn (2), 3 },
    };
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        send ({ steps[i].message });
        EXPECT_EQ (processor().isUpdatePending(), steps[i].expectedBank >= 0) << "step " << i;
        // pendingBank holds the bank index counted from zero: target 9 asks for 1 and target 11
        // for 3.
        EXPECT_EQ (processor().pendingBank.load(), steps[i].expectedBank) << "step " << i;
        processor().handleUpdateNowIfNeeded();
        EXPECT_EQ (processor().pendingBank.load(), -1);
    }

    // Several presses before the message thread runs leave only the last bank.
    send ({ cc (20, 0), noteOff (2), cc (20, 127), noteOn (2) });
    EXPECT_EQ (takePendingBank(), 3);
}

TEST_F (MidiLearn, LeavesTheMidiBufferAsItWas)
{
    processor().macroMappings[0].store (7);
    arm (12);
    juce::MidiBuffer midi;
    midi.addEvent (cc (7, 99), 3);
    midi.addEvent (noteOn (50), 9);
    midi.addEvent (Msg::createSysExMessage ("\x01\x02\x03", 3), 11);
    const juce::MidiBuffer before (midi);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // Events of every kind, sysex included, must come back with the same positions and bytes,
    // while the armed pad learn still takes note 50.
    processor().processBlock (buffer, midi);

    ASSERT_EQ (midi.getNumEvents(), before.getNumEvents());
    auto a = midi.begin();
    for (const auto b : before)
    {
        const auto m = (*a).getMessage();
        EXPECT_EQ ((*a).samplePosition, b.samplePosition);
        EXPECT_EQ (m.getRawDataSize(), b.numBytes);
        EXPECT_EQ (std::memcmp (m.getRawData(), b.data, (size_t) b.numBytes), 0);
        ++a;
    }
    EXPECT_EQ (padNote (0), 50);
}

TEST_F (MidiLearn, LearnRunsWhileTheEffectIsSwitchedOff)
{
    // With the effect disabled, MIDI handling still learns and still sets parameters.
    p.set ("global.enabled", 0.0f);
    arm (2);
    send ({ cc (3, 1) });
    EXPECT_EQ (mapping (2), 3);
    send ({ cc (3, 127) });
    EXPECT_FLOAT_EQ (value ("macro.space"), 100.0f);
}
