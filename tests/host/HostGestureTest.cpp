#include "HostTestSupport.h"

#include <functional>

using namespace host_support;

namespace
{
    /** Runs blocks of a steady input through the plug-in with the given MIDI per block;
        returns the first channel of the output and of the input. */
    struct Run
    {
        std::vector<float> input, output;
    };

    Run runBlocks (juce::AudioPluginInstance& plugin, int numBlocks, int blockSize,
                   const std::function<void (int, juce::MidiBuffer&)>& midiForBlock)
    {
        Run run;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int block = 0; block < numBlocks; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f);

            juce::MidiBuffer midi;
            midiForBlock (block, midi);
            run.input.insert (run.input.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            plugin.processBlock (buffer, midi);
            run.output.insert (run.output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return run;
    }
}

TEST (VST3Host, AMidiNoteTriggersAGestureAtItsOffset)
{
    constexpr int block = 512;
    auto plugin = loadPlugin (48000.0, block);
    ASSERT_NE (plugin, nullptr);

    // Start gestures at the note itself rather than on the next sixteenth.
    auto* quantize = findParameter (*plugin, "Quantize");
    ASSERT_NE (quantize, nullptr);
    quantize->setValueNotifyingHost (0.0f);
    plugin->prepareToPlay (48000.0, block);

    // Note 36 (pad 0) pressed at sample 100 of block 2 and, with the length Hold, released at
    // sample 200 of block 10.
    const auto run = runBlocks (*plugin, 16, block,
                                [] (int b, juce::MidiBuffer& midi)
                                {
                                    if (b == 2)
                                        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 100);
                                    if (b == 10)
                                        midi.addEvent (juce::MidiMessage::noteOff (1, 36), 200);
                                });

    const int noteOn = 2 * block + 100;
    const int noteOff = 10 * block + 200;

    // Untouched before the note, the gesture's fade-in from the note's own sample on ...
    for (int i = 0; i < noteOn; ++i)
        ASSERT_EQ (run.output[(size_t) i], run.input[(size_t) i]) << "sample " << i;
    EXPECT_GT (std::abs (run.output[(size_t) noteOn] - run.input[(size_t) noteOn]), 1e-4f);

    // ... its fade-out from the release on, and untouched again once the fade (8 ms) is over.
    EXPECT_GT (std::abs (run.output[(size_t) noteOff] - run.input[(size_t) noteOff]), 1e-4f);
    for (size_t i = (size_t) noteOff + 400; i < run.output.size(); ++i)
        ASSERT_EQ (run.output[i], run.input[i]) << "sample " << i;

    // A note that no pad answers changes nothing.
    const auto other = runBlocks (*plugin, 4, block,
                                  [] (int b, juce::MidiBuffer& midi)
                                  {
                                      if (b == 1)
                                          midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
                                  });
    EXPECT_EQ (other.output, other.input);

    plugin->releaseResources();
}
