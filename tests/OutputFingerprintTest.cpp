// The whole processor's output for a fixed scenario (every module on, every motion target,
// crossfades between gestures, a live edit of the playing gesture, the tails), reduced to a
// 64-bit fingerprint per block size. Changes that only move code around must leave these
// fingerprints exactly as they are; a change meant to alter the sound updates them, after
// the module and processor tests have shown that the new sound is right. The fingerprints
// are the same with GCC and Clang at any optimisation level (no fast-math, no FMA).

#include "TestHelpers.h"

#include <cstring>

using namespace testing_support;

namespace
{
    constexpr const char* moduleSwitches[] = { "stutter.on", "gate.on",    "filter.on", "pitch.on",
                                               "delay.on",   "crush.on",   "tape.on",   "reverb.on",
                                               "divide.on",  "flanger.on", "drive.on",  "ringmod.on" };

    constexpr int numScenarioPads = 7;
    constexpr int padSpacing = 36000; // 0.75 s: each gesture is cut short by the next one
    constexpr int scenarioLength = numScenarioPads * padSpacing + 2 * 48000;
    constexpr int liveEditAt = 6 * padSpacing + 13000;

    float inputSample (int channel, std::int64_t position)
    {
        auto noise = (std::uint32_t) (position * 2654435761u + (std::uint32_t) channel * 40503u);
        noise ^= noise >> 13;
        noise *= 0x5bd1e995u;
        noise ^= noise >> 15;
        const double frequency = channel == 0 ? 220.0 : 331.0;
        return 0.4f * (float) std::sin (twoPi * frequency * (double) position / 48000.0)
               + 0.05f * ((float) (noise & 0xffffu) / 65535.0f - 0.5f);
    }

    std::uint64_t renderScenario (int blockSize)
    {
        PreparedProcessor p (48000.0, blockSize);
        p.set (global_parameters::quantize, 0.0f);
        p.set (global_parameters::gestureLength, 4.0f); // one bar

        auto& bank = p->gestureBank;
        for (int pad = 0; pad < numScenarioPads; ++pad)
        {
            bank.selectGesture (pad);
            for (auto* id : moduleSwitches)
                p.set (id, 1.0f);
            p.set ("motion.target", (float) pad);
            p.set ("motion.shape", (float) (pad % 6));
            p.set ("motion.direction", (float) (pad % 3));
            p.set ("motion.amount", 80.0f);
            p.set ("macro.destroy", pad % 2 == 0 ? 40.0f : 0.0f);
            p.set ("macro.repeat", 25.0f * (float) (pad % 5));
            p.set ("filter.type", (float) (pad % 3));
            p.set ("stutter.reverse", pad == 3 ? 1.0f : 0.0f);
            p.set ("divide.factor", (float) (pad % 3));
            p.set ("pitch.semitones", pad % 2 == 0 ? 7.0f : -5.0f);
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        Fnv1a fingerprint;
        for (std::int64_t start = 0; start < scenarioLength; start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, inputSample (ch, start + i));

            juce::MidiBuffer midi;
            for (int pad = 0; pad < numScenarioPads; ++pad)
            {
                const std::int64_t at = (std::int64_t) pad * padSpacing + 1000;
                if (at >= start && at < start + blockSize)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + pad, (juce::uint8) 100), (int) (at - start));
            }

            // The last gesture (the selected one) is edited while it plays.
            if (liveEditAt >= start && liveEditAt < start + blockSize)
            {
                p.set ("macro.space", 90.0f);
                p.set ("filter.cutoff", 3000.0f);
                p.set ("macro.movement", 80.0f);
            }

            p->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                fingerprint.add (buffer.getReadPointer (ch), blockSize);
        }

        return fingerprint.hash;
    }
}

TEST (OutputFingerprint, WholeProcessorAtThreeBlockSizes)
{
    struct Case
    {
        int blockSize;
        std::uint64_t fingerprint;
    };
    for (const auto& c : { Case { 32, 0xc198bf19842da9f8ull }, Case { 128, 0xb5b8da0e4d59b81cull },
                           Case { 512, 0x51865ce45a65cda3ull } })
    {
        const auto fingerprint = renderScenario (c.blockSize);
        EXPECT_EQ (fingerprint, c.fingerprint) << "block size " << c.blockSize << ": 0x" << std::hex << fingerprint;
    }
}
