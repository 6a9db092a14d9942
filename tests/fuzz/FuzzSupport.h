#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "QuorvaneProcessor.h"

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
}
