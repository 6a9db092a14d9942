#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "QuorvaneProcessor.h"
#include "state/UserFolders.h"

namespace juce
{
    // Linux message loop step (JUCE's own, not in its public headers).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace fuzz_support
{
    /** JUCE's message manager, alive for the whole fuzzing run. Deliberately never shut
        down: libFuzzer leaves through exit(), where JUCE's shutdown would race the
        destruction of JUCE's own statics. */
    inline void initialiseJuce()
    {
        static auto* juce = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (juce);
    }

    /** Reads values off the front of the fuzzer's input; past its end everything reads as 0. */
    struct InputReader
    {
        InputReader (const uint8_t* d, size_t n) : data (d), size (n) {}

        uint8_t byte() { return position < size ? data[position++] : 0; }
        uint16_t word() { return (uint16_t) (byte() | (byte() << 8)); }
        float unit() { return (float) word() / 65535.0f; }
        bool finished() const { return position >= size; }
        size_t remaining() const { return size - std::min (size, position); }
        const uint8_t* current() const { return data + std::min (size, position); }

        const uint8_t* data;
        size_t size;
        size_t position = 0;
    };

    /** Aborts (a crash the fuzzer reports) when a buffer holds a non-finite sample. */
    inline void requireFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    std::abort();
    }

    /** Points the per-user folders (presets, MIDI mappings) at a folder of the fuzzing run, so
        that a fuzzer never reads or writes the user's own. CTest sets one already. */
    inline void usePrivateConfigFolder()
    {
        if (std::getenv ("XDG_CONFIG_HOME") == nullptr)
        {
            const auto folder =
                juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quorvane-fuzz-config");
            folder.createDirectory();
            setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        }
    }

    /** Plays eight blocks of a sine of 256 samples and aborts on any non-finite sample. Each
        block carries the MIDI that `addMidi (midi, block)` puts in; by default a pad note in
        the second block. */
    inline void playAndRequireFinite (juce::AudioProcessor& processor,
                                      const std::function<void (juce::MidiBuffer&, int)>& addMidi = {})
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.02f * (float) (block * 256 + i)));
            midi.clear();
            if (addMidi)
                addMidi (midi, block);
            else if (block == 1)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10);
            processor.processBlock (buffer, midi);
            requireFinite (buffer);
        }
    }
}
