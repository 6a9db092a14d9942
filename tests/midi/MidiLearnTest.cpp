/*
 * Tests the processor's MIDI learn: arming a target, completing it with a controller or a note-on,
 * refusing notes that pads hold, keeping pad notes unique, switching banks, and sending learned
 * values to parameters and gestures. Each test gets a fresh processor at 48 kHz with 256-sample
 * blocks and a config folder of its own, so mappings files never leak between tests. `send` runs
 * one audio block, and `sendAndSettle` then does the message thread's share at once by calling
 * `handleAsyncUpdate`. The tests use macro targets 0..11, with bank targets from 8 (target 9 is
 * bank index 1, target 11 is bank index 3), and pad targets 12 + pad. A learned note n is stored
 * as 128 + n, so note 60 is 188.
 */
#include "TestHelpers.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace testing_support;

namespace
{
    using Msg = juce::MidiMessage;

    Msg cc (int controller, int value, int channel = 1)
    {
        return Msg::controllerEvent (channel, controller, value);
    }
    // The velocity is narrowed to `juce::uint8` for `MidiMessage::noteOn`; velocity 0 builds a
    // note-on that the tests treat as a release.
    Msg noteOn (int note, int velocity = 100, int channel = 1)
    {
        return Msg::noteOn (channel, note, (juce::uint8) velocity);
    }
    Msg noteOff (int note, int channel = 1)
    {
        return Msg::noteOff (channel, note);
    }

    /** A prepared processor with a mappings folder of its own. */
    class MidiLearn : public ::testing::Test
    {
    protected:
        // Declared before the processor, so the folder is built first and destroyed last, and the
        // processor never outlives the folder its mappings file lives in.
        ScopedConfigFolder config;
        // The block size 256 matches the buffers built in `send`.
        PreparedProcessor p { 48000.0, 256 };

        QuorvaneProcessor& processor() { return *p; }

        /** Processes one block carrying the messages, one every 8 samples. */
        void send (std::initializer_list<Msg> messages)
        {
            juce::MidiBuffer midi;
            // The first message lands at sample 8 and each later one 8 samples on, so at most 31
            // messages fall inside the 256-sample block.
            int offset = 0;
            for (const auto& m : messages)
                midi.addEvent (m, offset += 8);
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            p.process (buffer, midi);
        }

        /** Processes one block, then lets the message thread take what the block left, as its poll does. */
        void sendAndSettle (std::initializer_list<Msg> messages)
        {
            send (messages);
            // Calls the message thread's handler directly instead of waiting for its poll, so bank
            // requests, saves and parameter updates are done before the next check.
            processor().handleAsyncUpdate();
        }

        void arm (int target) { processor().getMidiLearn().setLearnTarget (target); }
        int mapping (int target) { return processor().getMidiLearn().getMacroMapping (target); }
        int padNote (int pad) { return processor().getMidiLearn().getPadNote (pad); }
        float value (const char* id) { return getParam (processor().apvts, id); }

        // The current bank index is read from the gesture bank's atomic.
        int bank() { return processor().gestureBank.currentBank.load(); }
    };

    /** The plain value of a NormalisableRange (start, end, skew) at a normalised position, before snapping. */
    double skewedValue (double start, double end, double skew, double normalised)
    {
        // Inverts `NormalisableRange`'s skew: the plain value is start + (end - start) *
        // normalised^(1 / skew). For example, cutoff at controller 64 gives n ≈ 0.504, n^(1/0.3) ≈
        // 0.102, so 40 + 17960 * 0.102 ≈ 1870 Hz.
        return start + (end - start) * std::exp (std::log (normalised) / skew);
    }
}

TEST_F (MidiLearn, DefaultTablesWithoutAFile)
{
    // Nothing is written until a mapping changes, so a fresh folder has no mappings file and the
    // tables hold defaults: no macro is mapped (-1) and pad p sits on note 36 + p.
    EXPECT_FALSE (config.midiMappingsFile().exists());
    EXPECT_EQ (processor().getMidiLearn().getLearnTarget(), -1);
    EXPECT_EQ (processor().getMidiLearn().getLearnConflictNote(), -1);
    EXPECT_EQ (processor().getMidiLearn().getPendingBank(), -1);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (mapping (k), -1) << k;
    for (int pad = 0; pad < 16; ++pad)
        EXPECT_EQ (padNote (pad), 36 + pad) << pad;
}

TEST_F (MidiLearn, SustainAndChannelModeControllersAreNeverLearned)
{
    // Target 0 is a macro and target 9 a bank, so both kinds are covered.
    for (int target : { 0, 5, 9 })
    {
        arm (target);
        // 64 is sustain and 120..127 are channel mode messages; each of them leaves the learn
        // armed and marks nothing changed.
        for (int controller : { 64, 120, 121, 122, 123, 124, 125, 126, 127 })
            send ({ cc (controller, 100) });

        EXPECT_EQ (processor().getMidiLearn().getLearnTarget(), target);
        EXPECT_EQ (mapping (target), -1);
        EXPECT_FALSE (processor().getMidiLearn().haveMappingsChanged());

        // 119 is the highest ordinary controller, so it must still be learnable.
        send ({ cc (target == 0 ? 1 : 119, 0) });
        EXPECT_EQ (processor().getMidiLearn().getLearnTarget(), -1);
        EXPECT_EQ (mapping (target), target == 0 ? 1 : 119);
        // Lets the message thread save the change and clear the changed flag, so the next target's
        // `haveMappingsChanged` check starts from false.
        processor().handleAsyncUpdate();
    }
}

TEST_F (MidiLearn, CompletedLearnIsSavedOnTheMessageThread)
{
    arm (0);
    send ({ cc (1, 33) });
    EXPECT_EQ (mapping (0), 1);
    EXPECT_TRUE (processor().getMidiLearn().haveMappingsChanged());
    // The block only marks the change; writing the file is left to the message thread, so the file
    // is still absent here.
    EXPECT_FALSE (config.midiMappingsFile().exists()); // no file access on the audio thread

    // The message thread's poll saves it.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! processor().getMidiLearn().haveMappingsChanged(); }));

    // The saved file has one TARGET element per mapping, with the target in `index` and the
    // learned controller in `mapping`.
    auto xml = juce::parseXML (config.midiMappingsFile());
    ASSERT_NE (xml, nullptr);
    auto* first = xml->getChildByName ("TARGET");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getIntAttribute ("index", -1), 0);
    EXPECT_EQ (first->getIntAttribute ("mapping", -99), 1);
}

TEST_F (MidiLearn, NoteHeldByAPadIsRefusedAndPublished)
{
    // Note 36 is pad 0's default note, so the macro learn refuses it, publishes it as the conflict
    // note and stays armed.
    arm (2);
    send ({ noteOn (36) });
    EXPECT_EQ (processor().getMidiLearn().getLearnConflictNote(), 36);
    EXPECT_EQ (processor().getMidiLearn().getLearnTarget(), 2);
    EXPECT_EQ (mapping (2), -1);

    // Note-offs and velocity-0 note-ons never complete a learn.
    send ({ noteOff (60), noteOn (61, 0) });
    EXPECT_EQ (processor().getMidiLearn().getLearnTarget(), 2);
    EXPECT_EQ (mapping (2), -1);

    send ({ noteOn (60) });
    // 188 is note 60 stored as 128 + 60.
    EXPECT_EQ (mapping (2), 188);
    EXPECT_EQ (processor().getMidiLearn().getLearnTarget(), -1);
    // The published conflict outlives the completed learn until it is taken.
    EXPECT_EQ (processor().getMidiLearn().takeLearnConflictNote(), 36);
}

TEST_F (MidiLearn, LearnCompletedInABlockCountsForItsLaterMessages)
{
    arm (0);
    // Controller 7 completes the learn for macro.repeat, but its value 10 is not applied, so the
    // parameter stays at its default of 50.
    sendAndSettle ({ cc (7, 10) });
    EXPECT_FLOAT_EQ (value ("macro.repeat"), 50.0f); // the completing message is not applied

    arm (0);
    // The first message completes the learn, and the second one in the same block already drives
    // the new mapping: 127 gives 100.
    sendAndSettle ({ cc (9, 10), cc (9, 127) });
    EXPECT_EQ (mapping (0), 9);
    EXPECT_FLOAT_EQ (value ("macro.repeat"), 100.0f);
}

TEST_F (MidiLearn, PadLearnDisplacesAnotherPadAndResetGivesItBack)
{
    arm (12);                              // pad 0
    // Neither a controller nor a note-off completes a pad learn.
    send ({ cc (37, 100), noteOff (37) }); // only a note-on counts
    EXPECT_EQ (processor().getMidiLearn().getLearnTarget(), 12);

    send ({ noteOn (37) });
    EXPECT_EQ (processor().getMidiLearn().getLearnTarget(), -1);
    EXPECT_EQ (padNote (0), 37);
    // Pad 1's default note 37 is now pad 0's, so the displaced pad 1 is left with no note.
    EXPECT_EQ (padNote (1), -1); // its default is the learned note itself

    // Resetting gives a pad its default only while no other pad holds that note.
    processor().resetPadNote (1);
    EXPECT_EQ (padNote (1), -1); // pad 0 still holds 37

    arm (12);
    // 45 is 36 + 9.
    send ({ noteOn (45) }); // pad 9's default note
    EXPECT_EQ (padNote (0), 45);
    EXPECT_EQ (padNote (9), -1);

    arm (13); // pad 1 learns pad 0's note: pad 0 goes back to its default 36
    send ({ noteOn (45) });
    EXPECT_EQ (padNote (1), 45);
    EXPECT_EQ (padNote (0), 36);

    processor().resetPadNote (1);
    // Pad 0 gave up 37 when it moved to 36, so the reset can now restore pad 1's default.
    EXPECT_EQ (padNote (1), 37);
    EXPECT_TRUE (processor().getMidiLearn().haveMappingsChanged());
    // The reset only marks the mappings and requests an async update, which does the save.
    EXPECT_TRUE (processor().isUpdatePending()); // message thread: saved by an async update
}

TEST_F (MidiLearn, NoTwoPadsEverShareANote)
{
    // Each step learns a note for a pad (note >= 0) or gives a pad its default back (note -1),
    // and lists every pad's note afterwards where it is not the default 36 + pad.
    struct Step
    {
        int pad;
        int note;
        std::map<int, int> changed; // pad -> note
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first case, step 3 has pad 2 take note 60 from pad 1. Pad 1 would go back to its
    // default 37, but pad 0 holds 37, so pad 1 gets -1; resetting pad 1 then changes nothing. In
    // the last case, pad 6 takes 36 from pad 0, and pad 0's own default is exactly that note, so
    // it gets none.
    const Case cases[] = {
        { "a displaced pad whose default another pad holds gets none",
          { { 0, 37, { { 0, 37 }, { 1, -1 } } },
            { 1, 60, { { 0, 37 }, { 1, 60 } } },
            { 2, 60, { { 0, 37 }, { 1, -1 }, { 2, 60 } } },
            { 1, -1, { { 0, 37 }, { 1, -1 }, { 2, 60 } } } } },
        { "the learning pad's own old note is free for the displaced pad",
          { { 0, 37, { { 0, 37 }, { 1, -1 } } },
            { 1, 70, { { 0, 37 }, { 1, 70 } } },
            { 0, 70, { { 0, 70 }, { 1, 37 } } } } },
        { "a displaced pad gets its free default; a reset onto a held default gets none",
          { { 3, 80, { { 3, 80 } } },
            { 5, 80, { { 5, 80 } } },
            { 3, 41, { { 3, 41 }, { 5, 80 } } },
            { 5, -1, { { 3, 41 }, { 5, -1 } } } } },
        { "learning a pad's own note again changes nothing else",
          { { 4, 40, {} }, { 6, 36, { { 0, -1 }, { 6, 36 } } }, { 0, -1, { { 0, -1 }, { 6, 36 } } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case starts from the default table, whatever the previous case left behind.
        for (int pad = 0; pad < 16; ++pad)
            processor().getMidiLearn().setPadNote (pad, 36 + pad);

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE ("step " + std::to_string (i));
            const auto& step = c.steps[i];
            if (step.note >= 0)
            {
                // Pad targets start at 12.
                arm (12 + step.pad);
                send ({ noteOn (step.note) });
                // Each learn step must complete; otherwise the expectations below would check a
                // half-done state.
                ASSERT_EQ (processor().getMidiLearn().getLearnTarget(), -1);
            }
            else
            {
                processor().resetPadNote (step.pad);
            }

            std::set<int> notes;
            for (int pad = 0; pad < 16; ++pad)
            {
                const auto changed = step.changed.find (pad);
                EXPECT_EQ (padNote (pad), changed != step.changed.end() ? changed->second : 36 + pad) << "pad " << pad;
                // Pads without a note (-1) are skipped, because several pads may have none at
                // once.
                if (padNote (pad) >= 0)
                {
                    EXPECT_TRUE (notes.insert (padNote (pad)).second) << "two pads on note " << padNote (pad);
                }
            }
        }
    }
}

TEST_F (MidiLearn, PadLearnUnmapsTargetsOnThatNote)
{
    // Two macro targets learn note 60 (stored as 188).
    arm (3);
    send ({ noteOn (60) });
    arm (7);
    send ({ noteOn (60) });
    ASSERT_EQ (mapping (3), 188);
    ASSERT_EQ (mapping (7), 188);

    arm (16); // pad 4
    // Once pad 4 takes note 60, every macro mapped to that note is unmapped, so the note only
    // plays the pad.
    send ({ noteOn (60) });
    EXPECT_EQ (padNote (4), 60);
    EXPECT_EQ (mapping (3), -1);
    EXPECT_EQ (mapping (7), -1);
}

TEST_F (MidiLearn, ArmedLearnStopsAllDispatch)
{
    arm (0);
    // The completing messages are not applied, so neither value acts yet.
    send ({ cc (7, 0) });
    arm (9);
    send ({ cc (20, 127) });
    ASSERT_EQ (mapping (0), 7);
    ASSERT_EQ (mapping (9), 20);

    // Target 17 is pad 5.
    arm (17); // a pad learn ignores controllers and keeps them from acting
    sendAndSettle ({ cc (7, 127), cc (20, 127) });
    // Neither the mapped macro nor the mapped bank button acted: repeat stays at 50 and the bank
    // stays at index 0.
    EXPECT_FLOAT_EQ (value ("macro.repeat"), 50.0f);
    EXPECT_EQ (bank(), 0);
    EXPECT_EQ (processor().getMidiLearn().getLearnTarget(), 17);

    processor().getMidiLearn().setLearnTarget (-1); // cancelled: the same messages act again
    sendAndSettle ({ cc (7, 127) });
    EXPECT_FLOAT_EQ (value ("macro.repeat"), 100.0f);
    sendAndSettle ({ cc (20, 127) });
    EXPECT_EQ (bank(), 1);
}

TEST_F (MidiLearn, ControllersReachTheRangeEndsOfEveryLearnableParameter)
{
    struct Case
    {
        const char* id;
        float lo;
        float hi;
    };
    // Listed in target order, so case k is the parameter behind macro target k.
    const Case cases[] = {
        { "macro.repeat", 0.0f, 100.0f },  { "macro.movement", 0.0f, 100.0f },   { "macro.space", 0.0f, 100.0f },
        { "macro.destroy", 0.0f, 100.0f }, { "ringmod.freq", 1.0f, 4000.0f },    { "pitch.semitones", -24.0f, 24.0f },
        { "delay.mix", 0.0f, 100.0f },     { "filter.cutoff", 40.0f, 18000.0f },
    };

    // Maps targets 0..7 to controllers 10..17.
    for (int k = 0; k < 8; ++k)
        processor().getMidiLearn().setMacroMapping (k, 10 + k);

    for (int k = 0; k < 8; ++k)
    {
        // Value 0 must give the range's start and 127 its end, with no rounding short of either.
        sendAndSettle ({ cc (10 + k, 0) });
        EXPECT_FLOAT_EQ (value (cases[k].id), cases[k].lo) << cases[k].id;
        sendAndSettle ({ cc (10 + k, 127) });
        EXPECT_FLOAT_EQ (value (cases[k].id), cases[k].hi) << cases[k].id;
    }
}

TEST_F (MidiLearn, ControllerValueFollowsTheParameterSkew)
{
    processor().getMidiLearn().setMacroMapping (7, 74); // filter cutoff: 40..18000 Hz, skew 0.3, 1 Hz steps
    processor().getMidiLearn().setMacroMapping (4, 75); // ring mod: 1..4000 Hz, skew 0.3, 0.1 Hz steps
    processor().getMidiLearn().setMacroMapping (5, 76); // pitch: -24..24, linear

    for (int x : { 1, 32, 64, 100 })
    {
        sendAndSettle ({ cc (74, x), cc (75, x), cc (76, x) });
        const double n = x / 127.0;
        // The tolerances are about half a snapping step: 0.51 for 1 Hz steps and 0.051 for 0.1 Hz
        // steps.
        EXPECT_NEAR (value ("filter.cutoff"), skewedValue (40.0, 18000.0, 0.3, n), 0.51) << x;
        EXPECT_NEAR (value ("ringmod.freq"), skewedValue (1.0, 4000.0, 0.3, n), 0.051) << x;
        EXPECT_NEAR (value ("pitch.semitones"), -24.0 + 48.0 * n, 0.0051) << x;
    }

    // A controller at 64 sits well below the middle of a skewed range.
    sendAndSettle ({ cc (74, 64) });
    // With skew 0.3, controller 64 gives about 1870 Hz, far below the range's middle of about 9020
    // Hz.
    EXPECT_LT (value ("filter.cutoff"), 2000.0f);
}

TEST_F (MidiLearn, NotesSetByVelocityAndNoteOffsChangeNothing)
{
    arm (7);
    sendAndSettle ({ noteOn (60) });
    ASSERT_EQ (mapping (7), 188);

    // For a note mapping the velocity is the value, so 127 drives cutoff to its top.
    sendAndSettle ({ noteOn (60, 127) });
    EXPECT_FLOAT_EQ (value ("filter.cutoff"), 18000.0f);
    // A note-off and a velocity-0 note-on leave the value where it was.
    sendAndSettle ({ noteOff (60), noteOn (60, 0) });
    EXPECT_FLOAT_EQ (value ("filter.cutoff"), 18000.0f);
    // Channel 16 with velocity 1 still acts, giving the skewed value at 1/127.
    sendAndSettle ({ noteOn (60, 1, 16) }); // any channel
    EXPECT_NEAR (value ("filter.cutoff"), skewedValue (40.0, 18000.0, 0.3, 1.0 / 127.0), 0.51);
}

TEST_F (MidiLearn, TwoTargetsOnOneControllerBothFollowIt)
{
    arm (1);
    sendAndSettle ({ cc (21, 5) });
    arm (6);
    sendAndSettle ({ cc (21, 5) });
    // Both targets follow controller 21 even on channel 9, so the channel is ignored.
    sendAndSettle ({ cc (21, 127, 9) });
    EXPECT_FLOAT_EQ (value ("macro.movement"), 100.0f);
    EXPECT_FLOAT_EQ (value ("delay.mix"), 100.0f);
}

TEST_F (MidiLearn, BanksSwitchOnRisingEdgesOnly)
{
    processor().getMidiLearn().setMacroMapping (9, 20);   // bank 2 on controller 20
    // 130 is note 2 stored as 128 + 2.
    processor().getMidiLearn().setMacroMapping (11, 130); // bank 4 on note 2

    // One block per message; the message thread takes each request before the next block
    // and switches the bank.
    struct Step
    {
        Msg message;
        int expectedRequest;
    };
    // A controller press rises only when it goes from below 64 to 64 or above: 127, then 127 again
    // (no), 0, 100 (yes), 64 (no, still high), 63, 64 (yes). A note rises on a note-on after a
    // note-off, not on a repeated note-on. The expected requests are bank indices: 1 for target 9
    // and 3 for target 11.
    const Step steps[] = {
        { cc (20, 127), 1 }, { cc (20, 127), -1 }, { cc (20, 0), -1 }, { cc (20, 100), 1 },
        { cc (20, 64), -1 }, { cc (20, 63), -1 },  { cc (20, 64), 1 }, { noteOn (2), 3 },
        { noteOn (2), -1 },  { noteOff (2), -1 },  { noteOn (2), 3 },
    };
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const int bankBefore = bank();
        send ({ steps[i].message });
        EXPECT_EQ (processor().getMidiLearn().getPendingBank(), steps[i].expectedRequest) << "step " << i;
        // Taking the request clears it and switches to the requested bank; with no request the
        // bank is left as it was.
        processor().handleAsyncUpdate();
        EXPECT_EQ (processor().getMidiLearn().getPendingBank(), -1);
        EXPECT_EQ (bank(), steps[i].expectedRequest >= 0 ? steps[i].expectedRequest : bankBefore) << "step " << i;
    }

    // Several presses before the message thread runs leave only the last bank.
    send ({ cc (20, 0), noteOff (2), noteOn (2), cc (20, 127) });
    // Note 2 rises (request 3) and then controller 20 rises (request 1); only the later request is
    // kept.
    EXPECT_EQ (processor().getMidiLearn().getPendingBank(), 1);
    // Here the message thread's own poll does the switch, not a direct call.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return bank() == 1; })); // the message thread's poll
    EXPECT_EQ (bank(), 1);
}

TEST_F (MidiLearn, LeavesTheMidiBufferAsItWas)
{
    processor().getMidiLearn().setMacroMapping (0, 7);
    arm (12);
    juce::MidiBuffer midi;
    midi.addEvent (cc (7, 99), 3);
    midi.addEvent (noteOn (50), 9);
    midi.addEvent (Msg::createSysExMessage ("\x01\x02\x03", 3), 11);
    const juce::MidiBuffer before (midi);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // Calls `processBlock` directly, so the buffer compared afterwards is the one the processor
    // saw.
    processor().processBlock (buffer, midi);

    // The mapped controller, the note that completes pad 0's learn and a sysex message all stay in
    // place with the same positions and bytes.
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
    // The note completed the learn even though it stayed in the buffer.
    EXPECT_EQ (padNote (0), 50);
}

TEST_F (MidiLearn, LearnRunsWhileTheEffectIsSwitchedOff)
{
    // The effect's enabled parameter is off, but learning and dispatch still run.
    p.set (global_parameters::enabled, 0.0f);
    arm (2);
    sendAndSettle ({ cc (3, 1) });
    EXPECT_EQ (mapping (2), 3);
    sendAndSettle ({ cc (3, 127) });
    EXPECT_FLOAT_EQ (value ("macro.space"), 100.0f);
}

TEST_F (MidiLearn, LearnedValuesReachTheGestureAtOnceAndTheParameterFromTheMessageThread)
{
    // Each parameter's place among a gesture's stored values; the asserts below stop the test if a
    // parameter has none.
    const int repeatIndex = gestureValueIndex ("macro.repeat");
    const int cutoffIndex = gestureValueIndex ("filter.cutoff");
    ASSERT_GE (repeatIndex, 0);
    ASSERT_GE (cutoffIndex, 0);

    processor().gestureBank.selectGesture (5);
    processor().getMidiLearn().setMacroMapping (0, 7);
    processor().getMidiLearn().setMacroMapping (7, 74);
    send ({ cc (7, 0), cc (74, 64) });

    // The selected gesture, which the engine plays from, has the values after the block...
    auto& slots = processor().gestureBank.slots;
    // Slot 5 already holds both values after the block, and its bit is set in `dirtySlots`.
    EXPECT_FLOAT_EQ (slots[5].get (repeatIndex), 0.0f);
    EXPECT_NEAR (slots[5].get (cutoffIndex), skewedValue (40.0, 18000.0, 0.3, 64.0 / 127.0), 0.51);
    EXPECT_NE (processor().gestureBank.dirtySlots.load() & (uint64_t (1) << 5), 0u);

    // ...while the parameters (with their listeners and locks) are left to the message thread.
    EXPECT_FLOAT_EQ (value ("macro.repeat"), 50.0f);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return value ("macro.repeat") == 0.0f; }));
    EXPECT_NEAR (value ("filter.cutoff"), slots[5].get (cutoffIndex), 0.51);
    EXPECT_FLOAT_EQ (slots[5].get (repeatIndex), 0.0f);
    // Slots other than the selected one keep the value 50.
    EXPECT_FLOAT_EQ (slots[4].get (repeatIndex), 50.0f);
}

TEST_F (MidiLearn, ALearnedValueChangesOnlyTheGestureSelectedWhenItArrived)
{
    const int repeatIndex = gestureValueIndex ("macro.repeat");
    auto& bank = processor().gestureBank;
    auto& slots = bank.slots;
    processor().getMidiLearn().setMacroMapping (0, 30);

    // Another pad is selected, or another bank switched to, before the message thread
    // takes the value: only the gesture selected when the controller arrived has it.
    for (bool byBank : { false, true })
    {
        SCOPED_TRACE (byBank ? "bank" : "pad");
        // Each pass starts from bank index 0 and gesture 0, with the three slots and the parameter
        // at 50 (normalised 0.5); pumping lets that parameter change settle first.
        bank.selectBank (0);
        bank.selectGesture (0);
        for (int slot : { 0, 5, 16 })
            slots[(size_t) slot].set (repeatIndex, 50.0f);
        processor().apvts.getParameter ("macro.repeat")->setValueNotifyingHost (0.5f);
        pumpMessages (50);

        send ({ cc (30, 0) });
        // The value reaches the selected gesture, slot 0, within the block.
        EXPECT_FLOAT_EQ (slots[0].get (repeatIndex), 0.0f);
        if (byBank)
            bank.selectBank (1);
        else
            bank.selectGesture (5);
        pumpMessages (150);

        EXPECT_FLOAT_EQ (slots[0].get (repeatIndex), 0.0f);
        // Whether a pad or a bank changed the selection, the newly selected gesture (slot 16 after
        // switching to bank index 1) keeps its 50.
        EXPECT_FLOAT_EQ (slots[byBank ? 16 : 5].get (repeatIndex), 50.0f);
        // The parameter shows the new selection's 50, not the 0 that arrived under the old one.
        EXPECT_FLOAT_EQ (value ("macro.repeat"), 50.0f); // the parameter shows the new selection
    }

    // With the selection unchanged the parameter follows, and the gesture keeps the value.
    send ({ cc (30, 127) });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return value ("macro.repeat") == 100.0f; }));
    EXPECT_FLOAT_EQ (slots[16].get (repeatIndex), 100.0f);
    EXPECT_FLOAT_EQ (slots[0].get (repeatIndex), 0.0f);
}

TEST_F (MidiLearn, NotesStillPlayPadsWhileLearningAndALearnedPadNotePlaysAtOnce)
{
    // Quantize off, so pads start and stop in the block their notes arrive in.
    p.set (global_parameters::quantize, 0.0f);
    // `activePad` is -1 while no pad plays.
    auto activePad = [this] { return processor().engine.activePad.load(); };

    // A refused note still plays its pad.
    arm (2);
    // The refused note 36 still plays pad 0.
    send ({ noteOn (36) });
    EXPECT_EQ (processor().getMidiLearn().getLearnConflictNote(), 36);
    EXPECT_EQ (activePad(), 0);
    send ({ noteOff (36) });
    EXPECT_EQ (activePad(), -1);

    // The note that completes a pad learn plays that pad in the same block; the old note no longer does.
    arm (15); // pad 3
    send ({ noteOn (70) });
    EXPECT_EQ (padNote (3), 70);
    EXPECT_EQ (activePad(), 3);
    send ({ noteOff (70) });
    ASSERT_EQ (activePad(), -1);
    // 39 is pad 3's default note, which it gave up to note 70.
    send ({ noteOn (39) });
    EXPECT_EQ (activePad(), -1);
}

TEST_F (MidiLearn, ABankPressStopsWhatPlaysUnlessTheBankIsAlreadyCurrent)
{
    p.set (global_parameters::quantize, 0.0f);
    processor().getMidiLearn().setMacroMapping (9, 20); // bank 2 on controller 20

    // Note 40 plays pad 4.
    send ({ noteOn (40) });
    ASSERT_EQ (processor().engine.activePad.load(), 4);
    sendAndSettle ({ cc (20, 127) });
    EXPECT_EQ (bank(), 1);
    // An empty block is needed for the engine to act on the bank switch and stop the pad.
    send ({});
    EXPECT_EQ (processor().engine.activePad.load(), -1);

    // Controller 20 drops to 0 so that the next 127 is a rising edge again; note 41 plays pad 5.
    send ({ cc (20, 0), noteOn (41) });
    ASSERT_EQ (processor().engine.activePad.load(), 5);
    // Bank index 1 is already current, so the press stops nothing and pad 5 keeps playing.
    sendAndSettle ({ cc (20, 127) }); // bank index 1 is current already: nothing stops
    send ({});
    EXPECT_EQ (processor().engine.activePad.load(), 5);
}
