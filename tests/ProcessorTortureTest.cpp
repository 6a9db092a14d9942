// The processor called directly as a careless host or shell might: block sizes that change on
// every call from 0 to well beyond the prepared size, prepares at new rates mid-stream, states
// restored between blocks, gestures from MIDI. Every block runs under the real-time guard and
// every sample that comes out is finite.

#include "TestHelpers.h"

using namespace testing_support;

namespace
{
    int firstNonFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return i;
        return -1;
    }
}

TEST (ProcessorTorture, BlockSizesFromZeroToBeyondPreparedWithPreparesAndRestores)
{
    PreparedProcessor p (22050.0, 256);
    p.set (global_parameters::quantize, 0.0f);
    for (const auto* id : { "stutter.on", "gate.on", "filter.on", "pitch.on", "delay.on", "crush.on", "tape.on",
                            "reverb.on", "divide.on", "flanger.on", "drive.on", "ringmod.on" })
        p.set (id, 1.0f);

    juce::MemoryBlock savedState;
    p->getStateInformation (savedState);

    juce::Random random (31);
    int prepared = 256;
    int longerThanPrepared = 0;

    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        for (int block = 0; block < 40; ++block)
        {
            const int numSamples =
                random.nextInt (5) == 0 ? prepared + 1 + random.nextInt (4096) : random.nextInt (prepared + 1);
            longerThanPrepared += numSamples > prepared ? 1 : 0;

            juce::AudioBuffer<float> buffer (2, numSamples);
            fillNoise (buffer, 0.8f, block);
            const juce::AudioBuffer<float> input (buffer);

            juce::MidiBuffer midi;
            if (numSamples > 0 && block % 7 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 16, (juce::uint8) 100),
                               random.nextInt (numSamples));

            p.process (buffer, midi);
            ASSERT_EQ (firstNonFinite (buffer), -1) << "rate " << rate << ", " << numSamples << " samples";

            // A block the processor was not prepared for passes untouched.
            if (numSamples > prepared)
            {
                for (int i = 0; i < numSamples; i += 61)
                    ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i));
            }

            if (block % 13 == 12)
            {
                juce::MemoryBlock current;
                p->getStateInformation (current);
                p->setStateInformation (savedState.getData(), (int) savedState.getSize());
                savedState = current;
            }
        }

        // Prepare again mid-stream at the next rate, without a release in between.
        prepared = 1 << random.nextInt (13);
        p->setRateAndBufferSizeDetails (rate, prepared);
        p->prepareToPlay (rate, prepared);
    }

    EXPECT_GT (longerThanPrepared, 10);
}
