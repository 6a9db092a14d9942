// What one block costs the engine when it starts a gesture, and when the effect is switched off,
// next to what an ordinary block costs, at the small buffers of live playing. The engine alone
// (no mix, no limiter), at 48 or 96 kHz, every module on with a four-bar divide replay, a pad
// pressed again every 50 ms for 10 s: each press starts the gesture on the voice that is still
// ringing its delay and reverb while the other voice fades out. In the chord case all 16 pads
// are pressed in the same block every 50 ms (as a MIDI chord or notes stacked in one block
// arrive): only the last of them can sound. Every block is timed on its own with the thread's
// CPU time; after the 10 s the effect is switched off (engine.reset()).
//
// Counters, each the median over five such runs, in microseconds and as a share of the block's
// deadline: median, mean, p99 and p99.9 of the ordinary blocks, the worst ordinary block, the
// median and the worst block that starts a gesture and the switch-off block, and the last two
// over the ordinary p99.9.

#include "BenchSupport.h"

#include "capture/CaptureBuffer.h"
#include "gesture/GestureEngine.h"
#include "gesture/GestureRecord.h"
#include "gesture/TransportClock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <numeric>
#include <vector>

using namespace bench_support;

namespace
{
    const char* const allModuleSwitches[] = { "stutter.on", "gate.on",    "pitch.on", "filter.on",
                                              "crush.on",   "tape.on",    "delay.on", "reverb.on",
                                              "divide.on",  "flanger.on", "drive.on", "ringmod.on" };

    double threadSeconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    }

    int gestureValueIndex (const char* id)
    {
        for (int i = 0; i < numGestureValues; ++i)
            if (std::strcmp (gestureParameterTable[(size_t) i].id, id) == 0)
                return i;
        return -1;
    }

    /** The engine with its capture buffer, transport and gestures, fed block by block as the
        processor feeds it: the input goes into the capture buffer, then the engine renders. */
    struct EngineRig
    {
        EngineRig (double rate, int size)
            : sampleRate (rate), blockSize (size), input (2, size), dry (2, size), output (2, size)
        {
            capture.prepare (2, (int) (12.0 * sampleRate));
            transport.setSampleRate (sampleRate);
            transport.setTempo (120.0);
            engine.prepare (sampleRate, blockSize, 2, capture);

            for (auto& slot : slots)
            {
                for (int i = 0; i < numGestureValues; ++i)
                    slot.set (i, gestureParameterTable[(size_t) i].defaultValue);
                for (auto* id : allModuleSwitches)
                    slot.set (gestureValueIndex (id), 1.0f);
                slot.set (gestureValueIndex ("divide.bars"), 2.0f); // 4 Bars
            }

            settings.gestureLength = 6; // 4 Bars: the presses come long before the end
            settings.quantize = 0;
        }

        /** One block of input at the rig's running position, with `presses` pads (0, 1, ...)
            pressed in it; returns the engine's CPU time. */
        double play (int presses)
        {
            // The same signal at either rate.
            const double perSample = 48000.0 / sampleRate;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto t = (double) (position + i) * perSample;
                    input.setSample (c, i,
                                     0.3f * (float) std::sin (0.03 * t + c) + 0.05f * (float) std::sin (0.71 * t * t));
                }
            position += blockSize;

            capture.write (input.getArrayOfReadPointers(), 2, blockSize);
            dry.makeCopyOf (input, true);
            output.makeCopyOf (input, true);
            transport.setTempo (120.0);
            transport.advanceInternal (blockSize);
            for (int pad = 0; pad < presses; ++pad)
                engine.pushPadEvent (pad, true);

            const GestureSlotsView view (slots, currentBank, selectedPad);
            const double before = threadSeconds();
            engine.process (output.getArrayOfWritePointers(), dry.getArrayOfReadPointers(), 2, blockSize, midi,
                            transport, view, settings);
            const double after = threadSeconds();
            benchmark::DoNotOptimize (output.getReadPointer (0));
            return after - before;
        }

        double switchOff()
        {
            const double before = threadSeconds();
            engine.reset();
            const double after = threadSeconds();
            benchmark::ClobberMemory();
            return after - before;
        }

        double sampleRate;
        int blockSize;
        std::int64_t position = 0;
        CaptureBuffer capture;
        GestureEngine engine;
        TransportClock transport;
        std::array<GestureRecord, numGestureSlots> slots;
        std::atomic<int> currentBank { 0 }, selectedPad { 0 };
        EngineSettings settings;
        juce::AudioBuffer<float> input, dry, output;
        juce::MidiBuffer midi;
    };

    double percentile (std::vector<double> values, double fraction)
    {
        if (values.empty())
            return 0.0;
        const auto index = std::min (values.size() - 1, (size_t) (fraction * (double) (values.size() - 1) + 0.5));
        std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) index, values.end());
        return values[index];
    }
}

namespace
{
    /** The figures of one 10 s run, in seconds. */
    struct RunFigures
    {
        double mean = 0.0, median = 0.0, p99 = 0.0, p999 = 0.0, worstOrdinary = 0.0, medianStart = 0.0,
               worstStart = 0.0, switchOff = 0.0, againOff = 0.0, engineTime = 0.0;
        int blocks = 0, starts = 0;
    };

    RunFigures runScenario (double sampleRate, int blockSize, int padsPerPress)
    {
        const int pressSpacing = (int) (0.05 * sampleRate);
        const int scenarioSamples = (int) (10.0 * sampleRate);
        const int preRollSamples = (int) (9.0 * sampleRate); // more than the four bars the divide copies

        EngineRig rig (sampleRate, blockSize);
        for (int done = 0; done < preRollSamples; done += blockSize)
            rig.play (0);

        std::vector<double> ordinary, starts;
        RunFigures figures;
        std::int64_t nextPress = 0;

        for (int done = 0; done < scenarioSamples; done += blockSize)
        {
            const bool press = done >= nextPress;
            if (press)
                nextPress += pressSpacing;

            const double seconds = rig.play (press ? padsPerPress : 0);
            (press ? starts : ordinary).push_back (seconds);
            figures.engineTime += seconds;
        }

        // The effect goes off while one gesture plays and the other voice rings; a second
        // switched-off block finds the engine silent already.
        figures.switchOff = rig.switchOff();
        figures.againOff = rig.switchOff();
        figures.engineTime += figures.switchOff;

        figures.blocks = (int) ordinary.size();
        figures.starts = (int) starts.size();
        figures.mean = std::accumulate (ordinary.begin(), ordinary.end(), 0.0) / (double) ordinary.size();
        figures.p99 = percentile (ordinary, 0.99);
        figures.p999 = percentile (ordinary, 0.999);
        figures.worstOrdinary = *std::max_element (ordinary.begin(), ordinary.end());
        figures.worstStart = *std::max_element (starts.begin(), starts.end());
        figures.median = percentile (ordinary, 0.5);
        figures.medianStart = percentile (starts, 0.5);
        return figures;
    }

    double medianOf (const std::vector<RunFigures>& runs, double RunFigures::*member)
    {
        std::vector<double> values;
        for (const auto& run : runs)
            values.push_back (run.*member);
        return percentile (values, 0.5);
    }
}

// The figures are the median over five runs of 10 s each (a fresh engine each time): on a
// busy machine a single run's worst block is as likely to show a neighbour's burst as the
// engine's own work.
static void BM_GestureStartAndSwitchOffCost (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const double sampleRate = 1000.0 * (double) state.range (1);
    const int padsPerPress = (int) state.range (2);
    constexpr int numRuns = 5;
    std::vector<RunFigures> runs;

    for (auto _ : state)
    {
        double engineTime = 0.0;
        for (int run = 0; run < numRuns; ++run)
        {
            runs.push_back (runScenario (sampleRate, blockSize, padsPerPress));
            engineTime += runs.back().engineTime;
        }
        state.SetIterationTime (engineTime);
    }

    const double deadline = (double) blockSize / sampleRate;
    const double mean = medianOf (runs, &RunFigures::mean);
    const double p99 = medianOf (runs, &RunFigures::p99);
    const double p999 = medianOf (runs, &RunFigures::p999);
    const double worstOrdinary = medianOf (runs, &RunFigures::worstOrdinary);
    const double worstStart = medianOf (runs, &RunFigures::worstStart);
    const double median = medianOf (runs, &RunFigures::median);
    const double medianStart = medianOf (runs, &RunFigures::medianStart);
    const double switchOff = medianOf (runs, &RunFigures::switchOff);

    auto report = [&] (const char* name, double seconds)
    {
        state.counters[std::string (name) + "_us"] = 1.0e6 * seconds;
        state.counters[std::string (name) + "_pct"] = 100.0 * seconds / deadline;
    };

    report ("mean", mean);
    report ("p99", p99);
    report ("p99.9", p999);
    report ("worst_ordinary", worstOrdinary);
    report ("worst_start", worstStart);
    report ("median", median);
    report ("median_start", medianStart);
    report ("switch_off", switchOff);
    state.counters["again_off_us"] = 1.0e6 * medianOf (runs, &RunFigures::againOff);
    state.counters["start_over_p99.9"] = worstStart / p999;
    state.counters["off_over_p99.9"] = switchOff / p999;
    state.counters["blocks"] = (double) runs.front().blocks;
    state.counters["starts"] = (double) runs.front().starts;

    state.SetLabel (juce::String::formatted ("%d pad(s) | deadline %.0f us | median %.1f | mean %.1f | p99 %.1f | "
                                             "p99.9 %.1f | worst %.1f | median start %.1f | worst start %.1f (%.1f %%, "
                                             "%.2fx p99.9) | switch-off %.1f (%.1f %%)",
                                             padsPerPress, 1.0e6 * deadline, 1.0e6 * median, 1.0e6 * mean, 1.0e6 * p99,
                                             1.0e6 * p999, 1.0e6 * worstOrdinary, 1.0e6 * medianStart,
                                             1.0e6 * worstStart, 100.0 * worstStart / deadline, worstStart / p999,
                                             1.0e6 * switchOff, 100.0 * switchOff / deadline)
                        .toStdString());
}
// Arguments: block size, sample rate in kHz, pads pressed at once.
BENCHMARK (BM_GestureStartAndSwitchOffCost)
    ->ArgNames ({ "block", "kHz", "pads" })
    ->Args ({ 32, 48, 1 })
    ->Args ({ 64, 48, 1 })
    ->Args ({ 128, 48, 1 })
    ->Args ({ 32, 96, 1 })
    ->Args ({ 64, 96, 1 })
    ->Args ({ 64, 96, 16 })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
