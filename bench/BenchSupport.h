/*
 * Sets up the benchmarks' shared processor work at 48 kHz. makeProcessor prepares a processor for
 * one block size, and setParam sets a parameter by its plain value. fillSignal writes a fixed test
 * signal, and runBlocks times processBlock on copies of it, then reports the real-time factor.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "QuorvaneProcessor.h"
#include "state/GlobalParameters.h"

namespace bench_support
{
    constexpr double sampleRate = 48000.0;

    inline void setParam (QuorvaneProcessor& processor, const juce::String& id, float plainValue)
    {
        /* An unknown id leaves everything unchanged; the plain value is mapped into the
           parameter's 0..1 range first. */
        if (auto* p = processor.apvts.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    inline std::unique_ptr<QuorvaneProcessor> makeProcessor (int blockSize)
    {
        auto processor = std::make_unique<QuorvaneProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        return processor;
    }

    inline void fillSignal (juce::AudioBuffer<float>& buffer)
    {
        /* A fixed seed gives every run the same noise. */
        juce::Random random (7);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.3f * std::sin (0.03f * (float) i) + 0.05f * (random.nextFloat() - 0.5f));
    }

    /** Reports the real-time factor: seconds of audio processed per second of CPU. */
    inline void reportRealTimeFactor (benchmark::State& state, int blockSize)
    {
        /* The rate counter multiplies by iterations over elapsed time: 512 samples is about 10.7
           ms, so 10000 blocks in 1 s reads about 107. */
        state.counters["realtime_x"] =
            benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
    }

    /** Runs the processor block after block with a fresh copy of the signal each time. */
    inline void runBlocks (benchmark::State& state, QuorvaneProcessor& processor, int blockSize)
    {
        juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
        fillSignal (source);
        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            /* Each block starts from the same input rather than the previous output. */
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        reportRealTimeFactor (state, blockSize);
    }
}
