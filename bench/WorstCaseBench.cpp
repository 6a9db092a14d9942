#include "BenchSupport.h"

#include "capture/CaptureBuffer.h"
#include "gesture/GestureRecord.h"
#include "gesture/GestureVoice.h"
#include "gesture/TransportClock.h"

#include <cstring>

using namespace bench_support;

namespace
{
    const char* const moduleSwitches[] = { "stutter.on", "gate.on",    "pitch.on", "filter.on",
                                           "crush.on",   "tape.on",    "delay.on", "reverb.on",
                                           "divide.on",  "flanger.on", "drive.on", "ringmod.on" };

    /** The heaviest gesture: every module on, motion on the filter with the Random shape, the
        destroy macro engaged, a four-bar divide copy and the longest wet fade (50 ms), so
        that a new start leaves both voices running their whole chains for 2400 samples. */
    void setHeaviestGesture (QuorvaneProcessor& processor)
    {
        for (auto* id : moduleSwitches)
            setParam (processor, id, 1.0f);

        setParam (processor, "motion.target", 1.0f); // Filter Cutoff
        setParam (processor, "motion.shape", 5.0f);  // Random
        setParam (processor, "motion.amount", 100.0f);
        setParam (processor, "macro.destroy", 50.0f);
        setParam (processor, "divide.bars", 2.0f); // 4 Bars
        setParam (processor, "stutter.smoothing", 50.0f);
        setParam (processor, global_parameters::gestureLength, 6.0f); // 4 Bars: no release needed
        setParam (processor, global_parameters::quantize, 0.0f);
    }

    /** Fills the capture buffer with more than four bars at 120 BPM (8 s), so that every start
        copies the full length. */
    void preRoll (QuorvaneProcessor& processor, int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer none;
        const int blocks = (int) (9.0 * sampleRate) / blockSize + 1;
        for (int b = 0; b < blocks; ++b)
        {
            fillSignal (buffer);
            processor.processBlock (buffer, none);
        }
    }

    juce::MidiBuffer noteOnAtStart (int note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        return midi;
    }

    constexpr int fadeSamples = 2400; // 50 ms at 48 kHz

    /** A processor set to the heaviest gesture and rolled in, with a block of input to copy
        into the processed buffer and the note that starts the gesture. */
    struct HeaviestGestureRig
    {
        explicit HeaviestGestureRig (int size)
            : blockSize (size), processor (makeProcessor (size)), source (2, size), buffer (2, size),
              trigger (noteOnAtStart (36))
        {
            setHeaviestGesture (*processor);
            preRoll (*processor, blockSize);
            fillSignal (source);
        }

        /** Processes one block of the input, starting the gesture when asked. */
        void play (bool startGesture)
        {
            buffer.makeCopyOf (source, true);
            auto midi = startGesture ? trigger : juce::MidiBuffer();
            processor->processBlock (buffer, midi);
        }

        int blockSize;
        std::unique_ptr<QuorvaneProcessor> processor;
        juce::AudioBuffer<float> source, buffer;
        juce::MidiBuffer trigger;
    };
}

// Worst case: both voices crossfading (one fading in, one fading out), each with all twelve
// modules, the destroy stage and motion running. Each iteration restarts the gesture outside
// the timing and then times the blocks of the crossfade that follow.
static void BM_WorstCaseCrossfade (benchmark::State& state)
{
    HeaviestGestureRig rig ((int) state.range (0));
    const int timedBlocks = std::max (1, (fadeSamples - rig.blockSize) / rig.blockSize);

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.play (true);
        state.ResumeTiming();

        for (int b = 0; b < timedBlocks; ++b)
        {
            rig.play (false);
            benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        }
    }

    state.counters["realtime_x"] = benchmark::Counter ((double) (rig.blockSize * timedBlocks) / sampleRate,
                                                       benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_WorstCaseCrossfade)->Arg (32)->Arg (128)->Arg (512);

// A gesture start through the processor: the block that starts the heaviest gesture (a
// stutter over one bar and a divide replay over four bars of captured input) while the
// previous one fades out.
static void BM_GestureStartBlock (benchmark::State& state)
{
    HeaviestGestureRig rig ((int) state.range (0));

    for (auto _ : state)
    {
        rig.play (true);
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    }

    reportRealTimeFactor (state, rig.blockSize);
}
BENCHMARK (BM_GestureStartBlock)->Arg (32)->Arg (128)->Arg (512)->Unit (benchmark::kMicrosecond);

// A gesture start on an idle voice: the heaviest gesture played for four seconds (so that
// its delay line is full), stopped and rung out, then started again. The block that starts
// it also clears what the voice's delay, reverb, pitch and flanger still hold.
static void BM_GestureStartOnIdleVoice (benchmark::State& state)
{
    HeaviestGestureRig rig ((int) state.range (0));
    const int playBlocks = (int) (4.0 * sampleRate) / rig.blockSize + 1;
    const int ringBlocks = (int) (4.5 * sampleRate) / rig.blockSize + 1;

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.play (true);
        for (int b = 0; b < playBlocks; ++b)
            rig.play (false);
        rig.processor->engine.requestStop (-1);
        for (int b = 0; b < ringBlocks; ++b)
            rig.play (false);
        rig.buffer.makeCopyOf (rig.source, true);
        auto midi = rig.trigger;
        state.ResumeTiming();

        rig.processor->processBlock (rig.buffer, midi);
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    }

    reportRealTimeFactor (state, rig.blockSize);
}
BENCHMARK (BM_GestureStartOnIdleVoice)->Arg (32)->Arg (128)->Arg (512)->Unit (benchmark::kMicrosecond)->Iterations (8);

// A gesture start on its own: GestureVoice::start of the heaviest gesture over a full capture
// buffer (the stutter's bar and the divide replay's four bars are copied as they are played,
// not at the start).
static void BM_VoiceStart (benchmark::State& state)
{
    CaptureBuffer capture;
    const int capacity = (int) (sampleRate * 12.0);
    capture.prepare (2, capacity);
    juce::AudioBuffer<float> input (2, capacity);
    fillSignal (input);
    capture.write (input.getArrayOfReadPointers(), 2, capacity);

    GestureVoice voice;
    voice.prepare (sampleRate, 512, 2, capture);

    float values[numGestureValues];
    for (int i = 0; i < numGestureValues; ++i)
    {
        const auto& parameter = gestureParameterTable[(size_t) i];
        values[i] = parameter.defaultValue;
        for (auto* id : moduleSwitches)
            if (std::strcmp (parameter.id, id) == 0)
                values[i] = 1.0f;
        if (std::strcmp (parameter.id, "divide.bars") == 0)
            values[i] = 2.0f;
        if (std::strcmp (parameter.id, "motion.target") == 0)
            values[i] = 1.0f;
    }

    TransportClock transport;
    transport.setSampleRate (sampleRate);
    const auto bar = (std::int64_t) (transport.beatsPerBar() * transport.samplesPerBeat() + 0.5);

    for (auto _ : state)
    {
        voice.start (values, transport, 4 * bar, bar, 1.0f);
        benchmark::ClobberMemory();
    }

    state.counters["starts_per_s"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_VoiceStart)->Unit (benchmark::kMicrosecond);
