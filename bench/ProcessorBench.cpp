/*
 * Measures the processor's per-block cost at 32, 128 and 512 samples in two states: enabled with
 * nothing playing, and with the enabled parameter at 0. Both benchmarks build the processor with
 * makeProcessor and time it with runBlocks.
 */
#include "BenchSupport.h"

using namespace bench_support;

// The effect switched on with nothing playing.
static void BM_ProcessIdle (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    auto processor = makeProcessor (blockSize);
    runBlocks (state, *processor, blockSize);
}
BENCHMARK (BM_ProcessIdle)->Arg (32)->Arg (128)->Arg (512);

// The effect switched off.
static void BM_ProcessSwitchedOff (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    auto processor = makeProcessor (blockSize);
    setParam (*processor, global_parameters::enabled, 0.0f);
    runBlocks (state, *processor, blockSize);
}
BENCHMARK (BM_ProcessSwitchedOff)->Arg (32)->Arg (128)->Arg (512);
