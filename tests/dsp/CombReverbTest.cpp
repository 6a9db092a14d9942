#include "TestHelpers.h"

#include "dsp/CombReverb.h"

#include <cstring>

using namespace testing_support;

namespace
{
    juce::Reverb::Parameters wetRoom()
    {
        juce::Reverb::Parameters p;
        p.roomSize = 0.9f;
        p.damping = 0.3f;
        p.wetLevel = 1.0f;
        p.dryLevel = 0.0f;
        p.width = 1.0f;
        return p;
    }

    /** A reverb set up for the rate, its settings in effect at once. */
    std::unique_ptr<CombReverb> makeReverb (double rate)
    {
        auto reverb = std::make_unique<CombReverb>();
        reverb->setParameters (wetRoom());
        reverb->setSampleRate (rate);
        return reverb;
    }

    /** Runs `numSamples` of noise through the reverb in blocks, stereo or mono; returns the output. */
    juce::AudioBuffer<float> run (CombReverb& reverb, int numSamples, int blockSize, bool stereo, int seed)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        fillNoise (buffer, 0.5f, seed);
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int count = std::min (blockSize, numSamples - start);
            if (stereo)
                reverb.processStereo (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), count);
            else
                reverb.processMono (buffer.getWritePointer (0, start), count);
        }
        return buffer;
    }

    bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples())
                != 0)
                return false;
        return true;
    }
}

// A reset forgets everything at once but clears the delays only as they are read: what comes
// out afterwards is exactly what a reverb that never heard anything gives, in any block size,
// whether the reset came after a long tail or part way through the blanking of an earlier one,
// when a mono stretch leaves the right channel's delays unread for a while, and when the rate
// changes after the reset.
TEST (CombReverb, AResetReverbRingsExactlyAsAFreshOne)
{
    struct Case
    {
        const char* name;
        double rate;
        int heardBefore;   // samples of noise before the reset
        int betweenResets; // samples between a first and a second reset (0: one reset)
        int blockSize;     // after the reset
        bool monoFirst;    // a mono stretch before the stereo one after the reset
        double rateAfter;  // a new rate set after the reset (0: none)
    };
    const Case cases[] = {
        { "after a long tail, in small blocks", 48000.0, 96000, 0, 32, false, 0.0 },
        { "in blocks longer than the reverb's chunk", 48000.0, 48000, 0, 700, false, 0.0 },
        { "one sample at a time", 44100.0, 20000, 0, 1, false, 0.0 },
        { "reset again part way through the blanking", 48000.0, 48000, 300, 64, false, 0.0 },
        { "a mono stretch first", 48000.0, 48000, 0, 128, true, 0.0 },
        { "at a low rate, delays shorter than a chunk", 8000.0, 16000, 0, 256, false, 0.0 },
        { "set to another rate after the reset", 48000.0, 48000, 0, 128, false, 44100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double rateAfter = c.rateAfter > 0.0 ? c.rateAfter : c.rate;
        auto fresh = makeReverb (rateAfter);
        auto used = makeReverb (c.rate);

        run (*used, c.heardBefore, 512, true, 3);
        used->reset();
        if (c.betweenResets > 0)
        {
            run (*used, c.betweenResets, c.blockSize, true, 4);
            used->reset();
        }
        if (c.rateAfter > 0.0)
            used->setSampleRate (c.rateAfter);

        // Longer than the longest comb (about 1 800 samples at 48 kHz) several times over.
        const int after = (int) (0.2 * rateAfter);
        if (c.monoFirst)
        {
            EXPECT_TRUE (
                sameBits (run (*fresh, after, c.blockSize, false, 5), run (*used, after, c.blockSize, false, 5)));
        }
        EXPECT_TRUE (sameBits (run (*fresh, after, c.blockSize, true, 6), run (*used, after, c.blockSize, true, 6)));
    }
}
