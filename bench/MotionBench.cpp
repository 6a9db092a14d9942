#include "BenchSupport.h"

using namespace bench_support;

// A gesture whose motion moves a gain: gate, crush and delay on, the Impulse shape on one of
// the four gain targets at full depth, held on pad 0. The motion runs over one bar and then
// rests at its end value; the gains are worked out all the same.
static void BM_MotionGainGesture (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const double rate = (double) state.range (1);
    const float target = (float) state.range (2); // 3 gate depth, 4 crush mix, 5 delay mix, 6 volume

    auto processor = std::make_unique<QuorvaneProcessor>();
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    setParam (*processor, global_parameters::quantize, 0.0f);
    setParam (*processor, global_parameters::gestureLength, 7.0f); // Hold: plays until released
    for (auto* id : { "gate.on", "crush.on", "delay.on" })
        setParam (*processor, id, 1.0f);
    setParam (*processor, "motion.target", target);
    setParam (*processor, "motion.shape", 4.0f); // Impulse
    setParam (*processor, "motion.amount", 100.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none, press;
    press.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    fillSignal (buffer);
    processor->processBlock (buffer, press);
    if (processor->engine.activePad.load() != 0)
        state.SkipWithError ("the gesture did not start");

    juce::AudioBuffer<float> source (2, blockSize);
    fillSignal (source);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["realtime_x"] =
        benchmark::Counter ((double) blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_MotionGainGesture)
    ->ArgNames ({ "block", "rate", "target" })
    ->ArgsProduct ({ { 32, 512 }, { 48000, 96000 }, { 3, 4, 5, 6 } });
