#include "TestHelpers.h"
#include "state/GlobalParameters.h"

#include <functional>
#include <map>

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int fadeSamples = 48; // "stutter.smoothing" 1 ms at 48 kHz

    /** A processor whose output is the engine's wet signal, with gestures that pass the
        input through their chain, so that a gesture shows as its 1 ms fade in and out on a
        steady input. Runs blocks over an absolute timeline with MIDI notes at sample times. */
    struct GestureRig
    {
        explicit GestureRig (int blockSize = 512, double bpm = 120.0) : p (rate, blockSize)
        {
            p.set (global_parameters::limiter, 0.0f);
            p.set (global_parameters::quantize, 0.0f);
            p.set (global_parameters::clockBpm, (float) bpm);

            for (auto& slot : p->gestureBank.slots)
            {
                slot.set (0, 0.0f); // "stutter.on": the chain takes the live input
                slot.set (3, 1.0f); // "stutter.smoothing" 1 ms
            }
        }

        void note (std::int64_t time, int noteNumber, bool on)
        {
            midi.emplace (time, on ? juce::MidiMessage::noteOn (1, noteNumber, (juce::uint8) 100)
                                   : juce::MidiMessage::noteOff (1, noteNumber));
        }

        /** Runs until absolute sample `end`; `beforeBlock` sees each block's start first. */
        void runUntil (std::int64_t end, const std::function<void (std::int64_t)>& beforeBlock = {})
        {
            while (now < end)
            {
                const int n = (int) std::min<std::int64_t> (p.blockSize, end - now);
                if (beforeBlock)
                    beforeBlock (now);

                if (hostPlayHead)
                    playHead.ppq = hostStartPpq + (double) now / (60.0 / *playHead.bpm * rate);

                juce::AudioBuffer<float> buffer (2, n);
                juce::MidiBuffer block;
                for (int i = 0; i < n; ++i)
                {
                    const float x = inputAt (now + i);
                    buffer.setSample (0, i, x);
                    buffer.setSample (1, i, x);
                    input.push_back (x);
                }

                for (auto it = midi.lower_bound (now); it != midi.end() && it->first < now + n; ++it)
                    block.addEvent (it->second, (int) (it->first - now));

                p.process (buffer, block);
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
                now += n;
            }
        }

        void useHost (double bpm, double startPpq, bool playing = true)
        {
            hostPlayHead = true;
            playHead.bpm = bpm;
            playHead.playing = playing;
            playHead.timeSignature = juce::AudioPlayHead::TimeSignature { 4, 4 };
            hostStartPpq = startPpq;
            p->setPlayHead (&playHead);
        }

        /** Stretches where the output is not the input: the fades of gestures starting and
            ending (a playing pass-through gesture equals its input to within 1e-7). */
        std::vector<std::pair<std::int64_t, std::int64_t>> fadeSegments() const
        {
            std::vector<std::pair<std::int64_t, std::int64_t>> segments;
            for (size_t i = 0; i < output.size(); ++i)
            {
                if (std::abs (output[i] - input[i]) <= 1.0e-5f)
                    continue;
                if (! segments.empty() && segments.back().second == (std::int64_t) i)
                    segments.back().second = (std::int64_t) i + 1;
                else
                    segments.emplace_back ((std::int64_t) i, (std::int64_t) i + 1);
            }
            return segments;
        }

        /** The first sample of every fade: where gestures start and where they are stopped. */
        std::vector<std::int64_t> fadeStarts() const
        {
            std::vector<std::int64_t> starts;
            for (auto s : fadeSegments())
                starts.push_back (s.first);
            return starts;
        }

        bool bitExactBetween (std::int64_t from, std::int64_t to) const
        {
            for (auto i = from; i < to; ++i)
                if (output[(size_t) i] != input[(size_t) i])
                    return false;
            return true;
        }

        std::function<float (std::int64_t)> inputAt = [] (std::int64_t) { return 0.5f; };
        PreparedProcessor p;
        TestPlayHead playHead;
        bool hostPlayHead = false;
        double hostStartPpq = 0.0;
        std::multimap<std::int64_t, juce::MidiMessage> midi;
        std::vector<float> input, output;
        std::int64_t now = 0;
    };

    void expectFade (const std::pair<std::int64_t, std::int64_t>& segment, std::int64_t start)
    {
        EXPECT_EQ (segment.first, start);
        EXPECT_NEAR ((double) (segment.second - segment.first), fadeSamples, 2.0) << "fade from " << start;
    }
}

//==============================================================================
TEST (GestureEngine, AFiniteLengthPlaysExactlyItsLengthBetweenBitExactDry)
{
    GestureRig rig;
    rig.p.set (global_parameters::gestureLength, 2.0f); // 1/4: 24000 samples at 120 BPM
    rig.note (1000, 36, true);
    rig.note (3000, 36, false); // a release outside Hold changes nothing

    rig.runUntil (2000);
    EXPECT_EQ (rig.p->engine.activePad.load(), 0);
    rig.runUntil (60000);

    const auto segments = rig.fadeSegments();
    ASSERT_EQ (segments.size(), 2u);
    expectFade (segments[0], 1000);
    expectFade (segments[1], 25000);
    EXPECT_TRUE (rig.bitExactBetween (0, 1000));
    EXPECT_TRUE (rig.bitExactBetween (25000 + fadeSamples + 1, 60000));
    for (std::int64_t i = segments[0].second; i < 25000; ++i)
        ASSERT_NEAR (rig.output[(size_t) i], rig.input[(size_t) i], 1e-6f);

    EXPECT_EQ (rig.p->engine.activePad.load(), -1);
    EXPECT_FALSE (rig.p->engine.anyVoiceActive.load());
}

TEST (GestureEngine, NotesThirtySixToFiftyOneReachPadsZeroToFifteen)
{
    GestureRig rig (256);
    for (int note = 34; note <= 53; ++note)
    {
        const auto t = rig.now + 10;
        rig.note (t, note, true);
        rig.runUntil (t + 300);
        const int expected = note >= 36 && note <= 51 ? note - 36 : (note < 36 ? -1 : 15);
        EXPECT_EQ (rig.p->engine.activePad.load(), expected) << "note " << note;
    }
}

TEST (GestureEngine, QuantisedPressesStartOnTheGridLine)
{
    struct Case
    {
        const char* name;
        bool host;
        double bpm;
        int quantize;
        std::int64_t note;
        std::int64_t line;
    };
    const Case cases[] = {
        { "internal, 1/4 at 120 BPM", false, 120.0, 4, 5000, 24000 },
        { "internal, 1/8 at 100 BPM", false, 100.0, 3, 20000, 28800 },
        { "host, 1/4 at 120 BPM", true, 120.0, 4, 5000, 24000 },
        { "host, 1 bar at 120 BPM", true, 120.0, 6, 600, 96000 },
        { "host, note exactly on a line", true, 120.0, 2, 30000, 30000 },
        // The line is measured from the start of the block: a note just behind the first line
        // of its block (a player a little late) still starts on that line, before the note.
        { "internal, note just behind a line in its block", false, 120.0, 4, 24010, 24000 },
        { "host, 1/16, note at the end of the block that holds the line", true, 120.0, 2, 30207, 30000 },
        { "host, 1 bar, note just behind the bar line", true, 120.0, 6, 96100, 96000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GestureRig rig (512, c.bpm);
        rig.p.set (global_parameters::quantize, (float) c.quantize);
        rig.p.set (global_parameters::gestureLength, 0.0f);
        if (c.host)
            rig.useHost (c.bpm, 0.0);
        rig.note (c.note, 40, true);

        rig.runUntil (c.note + 1);
        if (c.note < c.line)
        {
            EXPECT_EQ (rig.p->engine.queuedPad.load(), 4);
            EXPECT_EQ (rig.p->engine.activePad.load(), -1);
        }

        rig.runUntil (c.line + 20000);
        const auto starts = rig.fadeStarts();
        ASSERT_FALSE (starts.empty());
        EXPECT_EQ (starts[0], c.line);
        EXPECT_TRUE (rig.bitExactBetween (0, c.line));
        EXPECT_EQ (rig.p->engine.queuedPad.load(), -1);
    }
}

TEST (GestureEngine, AWaitingPressIsReplacedOrDropped)
{
    // Replaced: the later press is the one that starts, once.
    {
        GestureRig rig;
        rig.p.set (global_parameters::quantize, 4.0f);
        rig.p.set (global_parameters::gestureLength, 1.0f);
        rig.note (5000, 36, true);
        rig.note (10000, 37, true);
        rig.runUntil (12000);
        EXPECT_EQ (rig.p->engine.queuedPad.load(), 1);
        rig.runUntil (24200);
        EXPECT_EQ (rig.p->engine.activePad.load(), 1);
        rig.runUntil (40000);
        ASSERT_EQ (rig.fadeStarts(), (std::vector<std::int64_t> { 24000, 36000 }));
    }

    // Dropped by its release under Hold, or by a stop request for it.
    for (bool byStopRequest : { false, true })
    {
        GestureRig rig;
        rig.p.set (global_parameters::quantize, 4.0f);
        rig.note (5000, 36, true);
        if (! byStopRequest)
            rig.note (10000, 36, false);
        rig.runUntil (12000,
                      [&] (std::int64_t t)
                      {
                          if (byStopRequest && t == 11776)
                              rig.p->engine.requestStop (0);
                      });
        rig.runUntil (30000);
        EXPECT_EQ (rig.p->engine.queuedPad.load(), -1);
        EXPECT_TRUE (rig.fadeStarts().empty());
        EXPECT_TRUE (rig.bitExactBetween (0, 30000));
    }
}

TEST (GestureEngine, HoldEndsOnTheReleaseOrAtTheBarLineWithLatch)
{
    struct Case
    {
        const char* name;
        bool latch;
        bool host;
        bool playing;
        std::int64_t expectedStop;
    };
    const Case cases[] = {
        { "release stops at once", false, false, true, 30000 },
        { "latch, internal clock: next bar line", true, false, true, 96000 },
        { "latch, host playing: next bar line", true, true, true, 96000 },
        { "latch, host stopped: at once", true, true, false, 30000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GestureRig rig;
        rig.p.set (global_parameters::latch, c.latch ? 1.0f : 0.0f);
        if (c.host)
            rig.useHost (120.0, 0.0, c.playing);
        rig.note (1000, 36, true);
        rig.note (30000, 36, false);
        rig.runUntil (130000);

        const auto segments = rig.fadeSegments();
        ASSERT_EQ (segments.size(), 2u);
        expectFade (segments[0], 1000);
        expectFade (segments[1], c.expectedStop);
        EXPECT_TRUE (rig.bitExactBetween (c.expectedStop + fadeSamples + 1, 130000));
    }
}

TEST (GestureEngine, AutoRestartsTheSelectedGestureAtEveryLength)
{
    GestureRig rig;
    rig.p.set (global_parameters::triggerMode, 1.0f);
    rig.p.set (global_parameters::gestureLength, 2.0f);
    rig.p->gestureBank.selectGesture (5);
    rig.runUntil (100000);

    EXPECT_EQ (rig.fadeStarts(), (std::vector<std::int64_t> { 0, 24000, 48000, 72000, 96000 }));
    EXPECT_EQ (rig.p->engine.activePad.load(), 5);

    // Nothing with Hold, nor while the transport stands.
    GestureRig held;
    held.p.set (global_parameters::triggerMode, 1.0f);
    held.runUntil (50000);
    EXPECT_TRUE (held.fadeStarts().empty());

    GestureRig stopped;
    stopped.p.set (global_parameters::triggerMode, 1.0f);
    stopped.p.set (global_parameters::gestureLength, 2.0f);
    stopped.useHost (120.0, 0.0, false);
    stopped.runUntil (50000);
    EXPECT_TRUE (stopped.fadeStarts().empty());
}

TEST (GestureEngine, PadsTheTriggerAndTheStopRequest)
{
    GestureRig rig;

    // A pad press arrives at the start of the next block.
    rig.runUntil (1024,
                  [&] (std::int64_t t)
                  {
                      if (t == 512)
                          rig.p->engine.pushPadEvent (3, true);
                  });
    EXPECT_EQ (rig.p->engine.activePad.load(), 3);

    // A stop request for another pad does nothing; for everything, the fade-out starts at the next block.
    rig.runUntil (4096,
                  [&] (std::int64_t t)
                  {
                      if (t == 2048)
                          rig.p->engine.requestStop (7);
                      if (t == 3072)
                          rig.p->engine.requestStop (-1);
                  });
    EXPECT_EQ (rig.p->engine.activePad.load(), -1);
    EXPECT_EQ (rig.fadeStarts(), (std::vector<std::int64_t> { 512, 3072 }));

    // The trigger parameter presses and releases the selected pad.
    rig.p->gestureBank.selectGesture (9);
    rig.runUntil (5120,
                  [&] (std::int64_t t)
                  {
                      if (t == 4608)
                          rig.p.set (global_parameters::gestureTrigger, 1.0f);
                  });
    EXPECT_EQ (rig.p->engine.activePad.load(), 9);
    rig.runUntil (6144,
                  [&] (std::int64_t t)
                  {
                      if (t == 5632)
                          rig.p.set (global_parameters::gestureTrigger, 0.0f);
                  });
    EXPECT_EQ (rig.fadeStarts(), (std::vector<std::int64_t> { 512, 3072, 4608, 5632 }));

    // setActiveBank with a new bank stops what plays; with the current bank it does not.
    rig.note (6200, 36, true);
    rig.runUntil (7168);
    rig.p->setActiveBank (0);
    rig.runUntil (7680);
    EXPECT_EQ (rig.p->engine.activePad.load(), 0);
    rig.p->setActiveBank (5);
    EXPECT_EQ (rig.p->gestureBank.currentBank.load(), 3);
    rig.runUntil (8192);
    EXPECT_EQ (rig.p->engine.activePad.load(), -1);
}

//==============================================================================
// Releases under Hold end only the press they belong to.

TEST (GestureEngine, LegatoWithinOneBlockKeepsTheNewPad)
{
    GestureRig rig;
    rig.note (1000, 36, true);         // pad 0 holds
    rig.note (10240 + 100, 37, true);  // pad 1 pressed ...
    rig.note (10240 + 200, 36, false); // ... before pad 0 is let go, in the same block
    rig.runUntil (40000);

    EXPECT_EQ (rig.p->engine.activePad.load(), 1);
    const auto starts = rig.fadeStarts();
    ASSERT_EQ (starts.size(), 2u);
    EXPECT_EQ (starts[1], 10340); // the crossfade to pad 1, and nothing stops it
}

TEST (GestureEngine, AShortNoteWithinOneBlockStillStops)
{
    GestureRig rig;
    rig.note (1100, 38, true);
    rig.note (1400, 38, false);
    rig.runUntil (20000);

    EXPECT_EQ (rig.p->engine.activePad.load(), -1);
    EXPECT_FALSE (rig.p->engine.anyVoiceActive.load());
    const auto segments = rig.fadeSegments();
    ASSERT_FALSE (segments.empty());
    EXPECT_EQ (segments.front().first, 1100);
    EXPECT_LE (segments.back().second, 1400 + fadeSamples + 2);
    EXPECT_TRUE (rig.bitExactBetween (1400 + fadeSamples + 2, 20000));
}

TEST (GestureEngine, AQuantisedShortNoteStartsOnItsLineAndStopsOnItsRelease)
{
    // Pressed just before a sixteenth line and released just after it, inside one block:
    // the press reaches its line before the release, so it plays from the line to the release.
    GestureRig rig;
    rig.p.set (global_parameters::quantize, 2.0f);
    rig.note (5900, 36, true);
    rig.note (6100, 36, false);
    rig.runUntil (20000);

    EXPECT_EQ (rig.p->engine.activePad.load(), -1);
    EXPECT_EQ (rig.p->engine.queuedPad.load(), -1);
    EXPECT_EQ (rig.fadeStarts(), (std::vector<std::int64_t> { 6000, 6100 }));
    EXPECT_TRUE (rig.bitExactBetween (6100 + fadeSamples + 1, 20000));
}

TEST (GestureEngine, AQuickRetapWithLatchStillStopsAtTheBarLine)
{
    GestureRig rig;
    rig.p.set (global_parameters::latch, 1.0f);
    rig.note (1000, 36, true);
    rig.note (20000, 36, false);     // stop at the bar line (96000) ...
    rig.note (30720 + 50, 36, true); // ... then a re-tap, on and off inside one block
    rig.note (30720 + 150, 36, false);
    rig.runUntil (150000);

    EXPECT_EQ (rig.p->engine.activePad.load(), -1);
    EXPECT_EQ (rig.fadeStarts(), (std::vector<std::int64_t> { 1000, 30770, 96000 }));
}

TEST (GestureEngine, AGestureStartedUnderHoldEndsOnItsReleaseAfterTheLengthChanged)
{
    GestureRig rig;
    rig.note (1000, 36, true);
    rig.runUntil (5000);
    rig.p.set (global_parameters::gestureLength, 2.0f);
    rig.note (40000, 36, false);
    rig.runUntil (60000);

    EXPECT_EQ (rig.p->engine.activePad.load(), -1);
    EXPECT_EQ (rig.fadeStarts(), (std::vector<std::int64_t> { 1000, 40000 }));
}

TEST (GestureEngine, TheTriggersReleaseEndsTheGestureItStartedWhateverIsSelectedByThen)
{
    // Pad 1 is selected when the TRIGGER goes on; by the time it goes off another pad is
    // selected: by a click on a pad, or by a state the host restores (which may let the
    // trigger go itself).
    enum Change
    {
        selectPad,
        restoreHeldState,
        restoreReleasedState
    };
    struct Case
    {
        const char* name;
        Change change;
        std::int64_t expectedStop;
    };
    const Case cases[] = {
        { "another pad selected", selectPad, 20480 },
        { "a state with another pad restored, the trigger held in it", restoreHeldState, 20480 },
        { "a state with another pad restored, the trigger off in it", restoreReleasedState, 10240 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GestureRig rig;

        // The state to restore: pad 3 selected, the trigger as the case has it.
        juce::MemoryBlock state;
        rig.p->gestureBank.selectGesture (3);
        rig.p.set (global_parameters::gestureTrigger, c.change == restoreHeldState ? 1.0f : 0.0f);
        rig.p->getStateInformation (state);
        rig.p.set (global_parameters::gestureTrigger, 0.0f);
        rig.p->gestureBank.selectGesture (1);

        rig.runUntil (20992,
                      [&] (std::int64_t t)
                      {
                          if (t == 1024)
                              rig.p.set (global_parameters::gestureTrigger, 1.0f);
                          if (t == 10240 && c.change == selectPad)
                              rig.p->gestureBank.selectGesture (3);
                          if (t == 10240 && c.change != selectPad)
                              rig.p->setStateInformation (state.getData(), (int) state.getSize());
                          if (t == 20480)
                              rig.p.set (global_parameters::gestureTrigger, 0.0f);
                      });
        ASSERT_EQ (rig.p->gestureBank.selectedPad.load(), 3);

        rig.runUntil (60000);
        EXPECT_EQ (rig.p->engine.activePad.load(), -1);
        EXPECT_EQ (rig.fadeStarts(), (std::vector<std::int64_t> { 1024, c.expectedStop }));
        EXPECT_TRUE (rig.bitExactBetween (c.expectedStop + 1000, 60000));
    }
}

TEST (GestureEngine, AQuantisedPressReleasedBeforeItsLineNeverStartsAsHold)
{
    // Length 1/2, quantised to the bar while the host plays: a note pressed and let go inside
    // one block waits for the bar line at 96000. The length is changed before that line.
    struct Case
    {
        const char* name;
        bool released;
        float lengthAtTheLine;
        std::vector<std::int64_t> expectedFades;
        int expectedActivePad;
    };
    const Case cases[] = {
        { "length kept: plays its length from the line", true, 3.0f, { 96000, 144000 }, -1 },
        { "length 1/4 by the line: plays that length", true, 2.0f, { 96000, 120000 }, -1 },
        { "length Hold by the line: nothing starts", true, 7.0f, {}, -1 },
        { "still held, length Hold by the line: holds", false, 7.0f, { 96000 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GestureRig rig;
        rig.useHost (120.0, 0.0);
        rig.p.set (global_parameters::quantize, 6.0f);
        rig.p.set (global_parameters::gestureLength, 3.0f);
        rig.note (10000, 36, true);
        if (c.released)
            rig.note (10100, 36, false);
        rig.runUntil (20480);
        EXPECT_EQ (rig.p->engine.queuedPad.load(), 0);

        rig.p.set (global_parameters::gestureLength, c.lengthAtTheLine);
        rig.runUntil (200000);
        EXPECT_EQ (rig.p->engine.queuedPad.load(), -1);
        EXPECT_EQ (rig.p->engine.activePad.load(), c.expectedActivePad);
        EXPECT_EQ (rig.fadeStarts(), c.expectedFades);
    }
}

TEST (GestureEngine, ALatchedReleaseNeverLengthensAGesture)
{
    // Latch on, a gesture of a set length plays; the length is switched to Hold and the pad
    // let go: the gesture ends at the bar line (96000) or at its own end, whichever comes first.
    struct Case
    {
        const char* name;
        float length;
        std::int64_t expectedStop;
    };
    const Case cases[] = {
        { "1/16: ends at its own end", 0.0f, 1000 + 6000 },
        { "4 Bars: ends at the bar line", 6.0f, 96000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GestureRig rig;
        rig.p.set (global_parameters::latch, 1.0f);
        rig.p.set (global_parameters::gestureLength, c.length);
        rig.note (1000, 36, true);
        rig.runUntil (2048);
        rig.p.set (global_parameters::gestureLength, 7.0f);
        rig.note (3000, 36, false);
        rig.runUntil (150000);

        EXPECT_EQ (rig.p->engine.activePad.load(), -1);
        const auto segments = rig.fadeSegments();
        ASSERT_EQ (segments.size(), 2u);
        expectFade (segments[0], 1000);
        expectFade (segments[1], c.expectedStop);
        EXPECT_TRUE (rig.bitExactBetween (c.expectedStop + fadeSamples + 1, 150000));
    }
}

TEST (GestureEngine, SwitchingOffSilencesAtOnceAndQueuedPressesWait)
{
    GestureRig rig;
    rig.note (1000, 36, true);
    rig.runUntil (5120);
    ASSERT_EQ (rig.p->engine.activePad.load(), 0);

    // Off: the output is the input, bit for bit, and nothing plays afterwards.
    rig.p.set (global_parameters::enabled, 0.0f);
    rig.runUntil (10240,
                  [&] (std::int64_t t)
                  {
                      if (t == 8192)
                          rig.p->engine.pushPadEvent (6, true);
                  });
    EXPECT_EQ (rig.p->engine.activePad.load(), -1);
    EXPECT_FALSE (rig.p->engine.anyVoiceActive.load());
    EXPECT_TRUE (rig.bitExactBetween (5120, 10240));

    // On again: the press made while off starts in the first enabled block.
    rig.p.set (global_parameters::enabled, 1.0f);
    rig.runUntil (11264);
    EXPECT_EQ (rig.p->engine.activePad.load(), 6);
    EXPECT_EQ (rig.fadeStarts().back(), 10240);
}

TEST (GestureEngine, EmptyBlocksTakeTheirEventsWithoutRendering)
{
    GestureRig rig;
    rig.p.set (global_parameters::quantize, 4.0f);
    rig.runUntil (1024);

    // A zero-sample block takes a waiting press from the queue: it stays pending.
    rig.p->engine.pushPadEvent (2, true);
    juce::AudioBuffer<float> empty (2, 0);
    rig.p.process (empty);
    EXPECT_EQ (rig.p->engine.queuedPad.load(), 2);

    rig.runUntil (30000);
    EXPECT_EQ (rig.fadeStarts(), (std::vector<std::int64_t> { 24000 }));
}

TEST (GestureEngine, PressesAndReleasesInZeroSampleBlocksAreNeverLost)
{
    // A held pad (length Hold) whose release, from a pad, a MIDI note-off or the TRIGGER
    // button, comes in a block of 0 samples: the release takes effect at the start of the
    // next block (with latch, at the next bar line). A press in such a block starts there too.
    enum Source
    {
        pad,
        note,
        trigger
    };
    struct Case
    {
        const char* name;
        Source source;
        bool latch;
        bool pressInEmptyBlock;
        int releaseBlock; // samples in the block that carries the release
        std::int64_t expectedStop;
    };
    const Case cases[] = {
        { "pad, released in 0 samples", pad, false, false, 0, 10240 },
        { "note-off in 0 samples", note, false, false, 0, 10240 },
        { "trigger, released in 0 samples", trigger, false, false, 0, 10240 },
        { "pad, released in 0 samples, latch", pad, true, false, 0, 96000 },
        { "note-off in 0 samples, latch", note, true, false, 0, 96000 },
        { "trigger, released in 0 samples, latch", trigger, true, false, 0, 96000 },
        { "pad, pressed and released in 0 samples", pad, false, true, 0, 10240 },
        { "note, on and off in 0 samples", note, false, true, 0, 10240 },
        { "trigger, pressed and released in 0 samples, latch", trigger, true, true, 0, 96000 },
        { "pad, released in 1 sample", pad, false, true, 1, 10240 },
        { "note-off in 64 samples", note, false, true, 64, 10240 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GestureRig rig;
        rig.p.set (global_parameters::latch, c.latch ? 1.0f : 0.0f);
        rig.runUntil (1024);

        // Pressed in a block of 0 samples, it starts with the next block.
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer pressMidi;
        if (c.source == pad)
            rig.p->engine.pushPadEvent (0, true);
        else if (c.source == note && c.pressInEmptyBlock)
            pressMidi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        else if (c.source == note)
            rig.note (1024, 36, true);
        else
            rig.p.set (global_parameters::gestureTrigger, 1.0f);
        if (c.pressInEmptyBlock)
            rig.p.process (empty, pressMidi);
        rig.runUntil (10240);
        EXPECT_EQ (rig.p->engine.activePad.load(), 0);

        if (c.source == pad)
            rig.p->engine.pushPadEvent (0, false);
        else if (c.source == note && c.releaseBlock > 0)
            rig.note (rig.now, 36, false);
        else if (c.source == trigger)
            rig.p.set (global_parameters::gestureTrigger, 0.0f);

        if (c.releaseBlock == 0)
        {
            juce::MidiBuffer releaseMidi;
            if (c.source == note)
                releaseMidi.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
            rig.p.process (empty, releaseMidi);
        }
        else
        {
            rig.p.blockSize = c.releaseBlock;
            rig.runUntil (rig.now + c.releaseBlock);
            rig.p.blockSize = 512;
        }

        rig.runUntil (150000);
        EXPECT_EQ (rig.p->engine.activePad.load(), -1);
        EXPECT_EQ (rig.fadeStarts(), (std::vector<std::int64_t> { 1024, c.expectedStop }));
    }
}

//==============================================================================
// A voice that a new gesture takes while the delay or reverb of its last gesture still rings.

namespace
{
    void setValue (GestureRig& rig, int pad, const char* id, float value)
    {
        rig.p->gestureBank.slots[(size_t) pad].set (gestureValueIndex (id), value);
    }

    /** Gives a pad a long delay (1/8, feedback 90, mix 100) or a large reverb (mix 100). */
    void giveTails (GestureRig& rig, int pad, bool reverb)
    {
        if (reverb)
        {
            setValue (rig, pad, "reverb.on", 1.0f);
            setValue (rig, pad, "reverb.size", 90.0f);
            setValue (rig, pad, "reverb.mix", 100.0f);
        }
        else
        {
            setValue (rig, pad, "delay.on", 1.0f);
            setValue (rig, pad, "delay.division", 3.0f); // 1/8: 12000 samples
            setValue (rig, pad, "delay.feedback", 90.0f);
            setValue (rig, pad, "delay.mix", 100.0f);
        }
    }

    float largestStep (const std::vector<float>& x, std::int64_t from, std::int64_t to)
    {
        float largest = 0.0f;
        for (auto i = std::max<std::int64_t> (from, 1); i < to; ++i)
            largest = std::max (largest, std::abs (x[(size_t) i] - x[(size_t) i - 1]));
        return largest;
    }

    /** The last sample where the output differs from the input by more than `threshold`. */
    std::int64_t lastDifference (const GestureRig& rig, float threshold)
    {
        for (auto i = (std::int64_t) rig.output.size(); --i >= 0;)
            if (std::abs (rig.output[(size_t) i] - rig.input[(size_t) i]) > threshold)
                return i;
        return -1;
    }

    // A 55 Hz tone of amplitude 0.3 moves by at most 0.0022 per sample, and its echoes little
    // more; a cut tail moves by its whole level in one sample.
    constexpr float clickThreshold = 0.03f;

    float tone (std::int64_t t)
    {
        return 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * (double) t / rate);
    }
}

TEST (GestureEngine, TailsRingingOnATakenVoiceKeepDecaying)
{
    for (bool reverb : { false, true })
    {
        SCOPED_TRACE (reverb ? "reverb" : "delay");
        GestureRig rig;
        rig.inputAt = tone;
        rig.p.set (global_parameters::gestureLength, 0.0f); // 1/16: 6000 samples
        giveTails (rig, 0, reverb);
        for (int pad : { 1, 2 })
            setValue (rig, pad, "stutter.smoothing", 10.0f); // crossfades slow enough not to click themselves

        rig.note (1000, 36, true);  // A on voice 1, ends at 7000
        rig.note (8000, 37, true);  // B on voice 0
        rig.note (15000, 38, true); // C takes voice 1 while A's first echo sounds
        rig.runUntil (15000 + 7000);

        EXPECT_LT (largestStep (rig.output, 15000 - 200, 15000 + 200), clickThreshold);

        // Once C has faded in, the output is C's pass-through plus A's tails.
        float tail = 0.0f;
        for (std::int64_t i = 15100; i < 19000; ++i)
            tail = std::max (tail, std::abs (rig.output[(size_t) i] - rig.input[(size_t) i]));
        EXPECT_GT (tail, 0.1f);

        // The tails ring for 4 s after A's fade-out, as after any release, and end with their fade.
        const std::int64_t tailsEnd = 7000 + fadeSamples + 4 * (std::int64_t) rate;
        rig.runUntil (tailsEnd + 10000);
        const auto last = lastDifference (rig, 1.0e-7f);
        EXPECT_GT (last, tailsEnd - (std::int64_t) (0.1 * rate) - 1024);
        EXPECT_LE (last, tailsEnd + 1);
        EXPECT_LT (largestStep (rig.output, 22000, tailsEnd + 10000), clickThreshold);
        EXPECT_FALSE (rig.p->engine.anyVoiceActive.load());
    }
}

TEST (GestureEngine, QuickGesturesWithTailsNeverClick)
{
    // Every pad rings; a press every 3000 samples takes each voice again while the tails of
    // its last two gestures still ring.
    GestureRig rig;
    rig.inputAt = tone;
    rig.p.set (global_parameters::gestureLength, 1.0f); // 1/8
    for (int pad = 0; pad < 8; ++pad)
    {
        giveTails (rig, pad, pad % 3 == 2);
        setValue (rig, pad, "stutter.smoothing", 10.0f); // crossfades slow enough not to click themselves
    }

    for (int i = 0; i < 24; ++i)
        rig.note (1000 + 3000 * i, 36 + i % 8, true);

    rig.runUntil (400000);
    EXPECT_LT (largestStep (rig.output, 0, 400000), clickThreshold);
    EXPECT_FALSE (rig.p->engine.anyVoiceActive.load());
}

TEST (GestureEngine, TheSameInputGivesTheSameOutputAtAnyBlockSize)
{
    auto render = [] (int blockSize)
    {
        GestureRig rig (4096);
        rig.p.blockSize = blockSize;
        rig.p.set (global_parameters::quantize, 2.0f);
        rig.inputAt = [] (std::int64_t t) { return 0.4f * (float) std::sin (0.013 * (double) t); };

        // No press lies behind a grid line inside its own block at any of the block sizes
        // (such a press starts on that line, which depends on where the blocks begin).
        rig.note (5000, 36, true); // Hold, quantised to 1/16 (6000 samples)
        rig.note (20000, 36, false);
        rig.note (25000, 40, true);
        rig.note (25003, 41, true); // replaces the waiting press
        rig.note (50000, 41, false);
        rig.runUntil (52000);
        rig.p.set (global_parameters::gestureLength, 1.0f);
        rig.note (59000, 45, true);
        rig.note (70000, 46, true);
        rig.runUntil (100000);
        return rig.output;
    };

    const auto reference = render (4096);
    for (int blockSize : { 1, 64 })
    {
        const auto output = render (blockSize);
        ASSERT_EQ (output.size(), reference.size());
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_NEAR (output[i], reference[i], 1e-5f) << "block size " << blockSize << ", sample " << i;
    }
}
