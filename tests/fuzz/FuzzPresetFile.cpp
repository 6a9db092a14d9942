// Hostile preset files: the input is the text of a ".brevatone" file in the presets folder,
// which the preset store lists, reads the category of and loads. Whatever the file holds,
// nothing crashes and the processor afterwards plays finite audio and saves its state.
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
    QuorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    const auto file =
        processor.presetManager.presetsFolder().getChildFile (juce::String ("Fuzzed") + PresetManager::fileExtension);
    // An empty input leaves no file (a missing preset).
    if (! file.replaceWithData (data, size))
        std::abort();

    const auto names = processor.presetManager.getPresetNames();
    if (names.contains ("Fuzzed") != (size > 0))
        std::abort();

    juce::ignoreUnused (processor.presetManager.getPresetCategory ("Fuzzed"));
    processor.presetManager.loadPreset ("Fuzzed");
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }

    playAndRequireFinite (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    file.deleteFile();
    return 0;
}
