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

    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }

    playAndRequireFinite (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return 0;
}
