// Hostile state blobs: random bytes, and random XML text inside a well-formed blob header.
#include "FuzzSupport.h"

using namespace fuzz_support;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    QuorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    if (size > 0 && (data[0] & 1) != 0)
    {
        // The rest of the input as the XML text of a correctly framed state blob.
        juce::MemoryOutputStream blob;
        blob.writeInt (0x21324356);
        blob.writeInt ((int) (size - 1));
        blob.write (data + 1, size - 1);
        blob.writeByte (0);
        processor.setStateInformation (blob.getData(), (int) blob.getDataSize());
    }
    else
    {
        processor.setStateInformation (data, (int) size);
    }

    while (juce::dispatchNextMessageOnSystemQueue (true)) {}

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.02f * (float) (block * 256 + i)));
        midi.clear();
        if (block == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10);
        processor.processBlock (buffer, midi);
        requireFinite (buffer);
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return 0;
}
