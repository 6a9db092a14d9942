#include "BenchSupport.h"

using namespace bench_support;

// One gesture playing: the default gesture (a 1/8 stutter) held on pad 0, nothing else on.
static void BM_StutterGesture (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    auto processor = makeProcessor (blockSize);
    setParam (*processor, global_parameters::quantize, 0.0f);
    setParam (*processor, global_parameters::gestureLength, 7.0f); // Hold: plays until released

    // Fill the capture with a bar of signal, then press the pad.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none, press;
    press.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    for (int filled = 0; filled < 96000; filled += blockSize)
    {
        fillSignal (buffer);
        processor->processBlock (buffer, none);
    }
    fillSignal (buffer);
    processor->processBlock (buffer, press);
    if (processor->engine.activePad.load() != 0)
        state.SkipWithError ("the gesture did not start");

    runBlocks (state, *processor, blockSize);
}
BENCHMARK (BM_StutterGesture)->Arg (128)->Arg (512);
