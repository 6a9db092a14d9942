// The processor's output over a sequence of gesture starts that exercises how every start and
// every switch-off treats the voices' memories, reduced to one 64-bit fingerprint per block
// size: presses every 50 ms (each start takes the voice whose delay and reverb still ring), a
// gesture with the tape stop held long enough for its tape to wrap, the effect switched off
// mid-gesture and on again with a press in the first block, a start on a voice that has fallen
// idle, and a switch-off while tails ring followed by a later start. Work that only changes
// when and how memories are cleared must leave these fingerprints exactly as they are.

#include "TestHelpers.h"
#include "state/GlobalParameters.h"

#include <cstring>
#include <functional>
#include <map>

using namespace testing_support;

namespace
{
    // The reference output, per block size. A change that is meant to alter what a start or a
    // switch-off sounds like updates these values (the failure message prints the new ones).
    struct ReferenceFingerprint
    {
        int blockSize;
        std::uint64_t fingerprint;
    };
    constexpr ReferenceFingerprint referenceGestureSequenceFingerprints[] = {
        { 32, 0x78c57409950788aeull },
        { 100, 0x27239f860cbab9e6ull },
        { 512, 0x0b4e107841744daeull },
    };

    constexpr const char* allModules[] = { "stutter.on", "gate.on",    "filter.on", "pitch.on",
                                           "delay.on",   "crush.on",   "tape.on",   "reverb.on",
                                           "divide.on",  "flanger.on", "drive.on",  "ringmod.on" };

    float inputSample (int channel, std::int64_t position)
    {
        auto noise = (std::uint32_t) (position * 2246822519u + (std::uint32_t) channel * 3266489917u);
        noise ^= noise >> 15;
        noise *= 0x2c1b3c6du;
        noise ^= noise >> 12;
        const double frequency = channel == 0 ? 146.83 : 196.0;
        return 0.35f * (float) std::sin (twoPi * frequency * (double) position / 48000.0)
               + 0.08f * ((float) (noise & 0xffffu) / 65535.0f - 0.5f);
    }

    /** Gestures 0..3 of the first bank: everything on; the tape stop with the pitch shifter, flanger and
        tails on live input; delay and reverb alone; everything on, reversed and destroyed. */
    void setUpGestures (PreparedProcessor& p)
    {
        auto& bank = p->gestureBank;

        bank.selectGesture (0);
        for (auto* id : allModules)
            p.set (id, 1.0f);
        p.set ("divide.bars", 2.0f);
        p.set ("motion.target", 1.0f);
        p.set ("motion.amount", 70.0f);

        bank.selectGesture (1);
        for (auto* id : { "tape.on", "pitch.on", "flanger.on", "delay.on", "reverb.on" })
            p.set (id, 1.0f);
        p.set ("stutter.on", 0.0f);
        p.set ("tape.curve", 80.0f);
        p.set ("pitch.semitones", -7.0f);
        p.set ("flanger.feedback", 70.0f);

        bank.selectGesture (2);
        p.set ("stutter.on", 0.0f);
        p.set ("delay.on", 1.0f);
        p.set ("reverb.on", 1.0f);
        p.set ("delay.feedback", 85.0f);
        p.set ("delay.division", 5.0f); // 1/32: short echoes, many round trips

        bank.selectGesture (3);
        for (auto* id : allModules)
            p.set (id, 1.0f);
        p.set ("stutter.reverse", 1.0f);
        p.set ("divide.factor", 2.0f);
        p.set ("macro.destroy", 60.0f);
        p.set ("motion.target", 5.0f);
        p.set ("motion.shape", 5.0f);
        p.set ("motion.amount", 90.0f);
    }

    constexpr std::int64_t seconds (double s)
    {
        return (std::int64_t) (s * 48000.0);
    }

    struct Scenario
    {
        std::multimap<std::int64_t, juce::MidiMessage> notes;
        std::map<std::int64_t, std::function<void (PreparedProcessor&)>> changes;
        std::int64_t length = 0;
    };

    Scenario makeScenario()
    {
        Scenario s;
        auto press = [&s] (std::int64_t at, int pad)
        { s.notes.emplace (at, juce::MidiMessage::noteOn (1, 36 + pad, (juce::uint8) 100)); };
        auto release = [&s] (std::int64_t at, int pad)
        { s.notes.emplace (at, juce::MidiMessage::noteOff (1, 36 + pad)); };
        auto set = [&s] (std::int64_t at, const char* id, float value)
        { s.changes[at] = [id, value] (PreparedProcessor& p) { p.set (id, value); }; };

        // 1. A start with only a fraction of a second captured, then presses every 50 ms while
        //    the other voice rings: pads in turn, and the same pad again and again.
        press (1000, 0);
        for (int k = 1; k <= 24; ++k)
            press (1000 + 2400 * k + (k % 3) * 17, k < 12 ? k % 4 : 0);

        // 2. The tape stop held for 9.5 s: its tape wraps.
        set (seconds (1.5), global_parameters::gestureLength, 7.0f); // Hold
        press (seconds (1.6), 1);
        release (seconds (11.1), 1);

        // 3. Switched off mid-gesture, on again with a press in its first block.
        press (seconds (11.5), 3);
        set (seconds (11.7), global_parameters::enabled, 0.0f);
        set (seconds (11.8), global_parameters::enabled, 1.0f);
        press (seconds (11.8), 1);
        press (seconds (11.85), 2);
        press (seconds (11.9), 0);
        release (seconds (12.2), 0);

        // 4. Long after everything rang out: a start on an idle voice, then off while the tails
        //    ring, on again without a press, and a start later.
        press (seconds (17.0), 2);
        release (seconds (17.3), 2);
        set (seconds (17.5), global_parameters::enabled, 0.0f);
        set (seconds (17.6), global_parameters::enabled, 1.0f);
        press (seconds (17.9), 1);
        release (seconds (18.4), 1);

        s.length = seconds (19.5);
        return s;
    }

    std::uint64_t renderSequence (int blockSize)
    {
        PreparedProcessor p (48000.0, blockSize);
        p.set (global_parameters::quantize, 0.0f);
        p.set (global_parameters::gestureLength, 6.0f); // 4 bars
        setUpGestures (p);

        const auto scenario = makeScenario();
        juce::AudioBuffer<float> buffer (2, blockSize);
        Fnv1a fingerprint;
        bool sawReuseOfRingingVoice = false, sawStartOnIdleVoice = false;

        for (std::int64_t start = 0; start < scenario.length; start += blockSize)
        {
            const std::int64_t end = start + blockSize;

            for (auto it = scenario.changes.lower_bound (start); it != scenario.changes.end() && it->first < end; ++it)
                it->second (p);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, inputSample (ch, start + i));

            juce::MidiBuffer midi;
            bool pressHere = false;
            for (auto it = scenario.notes.lower_bound (start); it != scenario.notes.end() && it->first < end; ++it)
            {
                midi.addEvent (it->second, (int) (it->first - start));
                pressHere = pressHere || it->second.isNoteOn();
            }

            if (pressHere)
            {
                // The voice that the first press of this block takes: the one not holding the current gesture.
                const auto& next = p->engine.voices[(size_t) (1 - p->engine.activeVoice.load())];
                sawReuseOfRingingVoice = sawReuseOfRingingVoice || (next.isActive() && ! next.isPlaying());
                sawStartOnIdleVoice = sawStartOnIdleVoice || ! p->engine.anyVoiceActive.load();
            }

            p.process (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                fingerprint.add (buffer.getReadPointer (ch), blockSize);
        }

        EXPECT_TRUE (sawReuseOfRingingVoice) << "block size " << blockSize;
        EXPECT_TRUE (sawStartOnIdleVoice) << "block size " << blockSize;
        return fingerprint.hash;
    }
}

TEST (GestureSequenceOutput, StartsAndSwitchOffsSoundAsBefore)
{
    for (const auto& reference : referenceGestureSequenceFingerprints)
    {
        const auto fingerprint = renderSequence (reference.blockSize);
        EXPECT_EQ (fingerprint, reference.fingerprint)
            << "block size " << reference.blockSize << ": actual fingerprint 0x" << std::hex << fingerprint << "ull";
    }
}
