// Hostile MIDI mappings files: the input is the text of "midi-mappings.xml", which a new
// processor reads when it is built. Whatever the file holds, the learned controllers and pad
// notes the audio thread then follows must not crash it, and the output stays finite.
#include "FuzzSupport.h"

using namespace fuzz_support;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    usePrivateConfigFolder();
    initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = userPresetsFolder().getChildFile ("midi-mappings.xml");
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (data, size))
        std::abort();

    QuorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }

    // Every controller and note, so that whatever was mapped is reached.
    playAndRequireFinite (processor,
                          [] (juce::MidiBuffer& midi, int block)
                          {
                              for (int k = 0; k < 16; ++k)
                              {
                                  const int number = block * 16 + k;
                                  midi.addEvent (juce::MidiMessage::controllerEvent (1, number, (number * 37) % 128),
                                                 k * 16);
                                  midi.addEvent (juce::MidiMessage::noteOn (1, number, (juce::uint8) 100), k * 16 + 1);
                                  midi.addEvent (juce::MidiMessage::noteOff (1, number), k * 16 + 9);
                              }
                          });
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }

    // Saving writes back what was read (the file is replaced at the next input anyway).
    processor.saveMidiMappings();
    file.deleteFile();
    return 0;
}
