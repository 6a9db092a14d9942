// One effect module at a time, at 48 kHz stereo in stretches of 128 samples (a voice renders
// between events in such stretches), with the settings of a default gesture: the real-time
// factor of each module shows where a gesture's cost goes. The reverb's comb network also
// runs beside juce::Reverb, whose output it reproduces: it is kept only while it is faster.

#include "BenchSupport.h"

#include "dsp/BitCrusher.h"
#include "capture/CaptureBuffer.h"
#include "dsp/CombReverb.h"
#include "capture/DivideBuffer.h"
#include "dsp/DriveStage.h"
#include "dsp/Flanger.h"
#include "dsp/GateStage.h"
#include "dsp/OutputLimiter.h"
#include "dsp/PitchShifter.h"
#include "dsp/ReverbSend.h"
#include "dsp/RingModulator.h"
#include "capture/StutterLooper.h"
#include "dsp/SweepFilter.h"
#include "dsp/TapeStop.h"
#include "dsp/TempoDelay.h"

#include <cmath>

using namespace bench_support;

namespace
{
    // Every buffer and every process call in this file uses these two sizes, so one iteration
    // always covers 128 stereo sample frames.
    constexpr int stretch = 128;
    constexpr int channels = 2;

    /** One bar at 120 BPM and 48 kHz: the length over which progress-driven modules sweep. */
    constexpr int barSamples = 96000;

    /** Runs `process` on a fresh copy of the same stretch of signal per iteration; the
        argument is the stretch's position in samples since the start. */
    template <typename ProcessFn>
    void runStretches (benchmark::State& state, ProcessFn&& process, float level = 1.0f)
    {
        // The source is filled and scaled once, and `buffer` is overwritten from it on each
        // iteration. Each module therefore always receives the same input instead of its own
        // previous output. `level` only scales that one copy; the limiter passes 3.0.
        juce::AudioBuffer<float> source (channels, stretch), buffer (channels, stretch);
        fillSignal (source);
        source.applyGain (level);

        // The position keeps counting across iterations and is never reset. For example, after 750
        // iterations it reaches 96000, the start of the second bar.
        std::int64_t position = 0;
        for (auto _ : state)
        {
            // The copy is inside the timed loop, so its cost is included in every module's figure.
            // Passing true lets the existing allocation be reused, so no memory is allocated while
            // timing.
            buffer.makeCopyOf (source, true);
            process (buffer.getArrayOfWritePointers(), position);
            // Without this, the processed samples would be unused and the processing could be
            // optimised away.
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            position += stretch;
        }

        // It is given the length of one stretch, which is the audio that each timed iteration
        // covers.
        reportRealTimeFactor (state, stretch);
    }

    /** Where a stretch lies within a gesture of one bar that restarts at every bar. */
    double progressAt (std::int64_t position) noexcept
    {
        // The position wraps at each bar. For example, 95872 gives 0.99867, and 96128 gives 128 /
        // 96000 ≈ 0.00133.
        return (double) (position % barSamples) / (double) barSamples;
    }

    // At 48 kHz this is 576000 samples. The same value is both the length written into the capture
    // and the capacity passed to the looper's and divider's prepare.
    constexpr int captureSamples = (int) (sampleRate * 12.0);

    /** A capture buffer holding 12 seconds of signal, as the processor leaves it. */
    const CaptureBuffer& filledCapture()
    {
        // Function-local statics make the fill happen only once, on the first call. StutterLooper
        // and DivideBuffer then share the same filled capture. The lambda fills the whole capacity
        // in a single write.
        static CaptureBuffer capture;
        static const bool filled = []
        {
            capture.prepare (channels, captureSamples);
            juce::AudioBuffer<float> input (channels, captureSamples);
            fillSignal (input);
            capture.write (input.getArrayOfReadPointers(), channels, captureSamples);
            return true;
        }();
        // The bool exists only so that the lambda runs once; this line silences the
        // unused-variable warning.
        juce::ignoreUnused (filled);
        return capture;
    }

    // With the dry level at 0 and the wet level at 1, only the reverb's own output is produced.
    // Both reverb benchmarks use these same values so their timings can be compared. Fields not
    // set here keep juce::Reverb::Parameters defaults.
    juce::Reverb::Parameters wetReverb()
    {
        juce::Reverb::Parameters parameters;
        parameters.roomSize = 0.5f;
        parameters.damping = 0.5f;
        parameters.wetLevel = 1.0f;
        parameters.dryLevel = 0.0f;
        parameters.width = 1.0f;
        return parameters;
    }
}

//==============================================================================
static void BM_Module_SweepFilter (benchmark::State& state)
{
    SweepFilter filter;
    filter.prepare (sampleRate, channels);
    filter.setType (0);
    filter.setBaseCutoff (1200.0f);
    filter.setResonance (0.3f);
    filter.setSweepOctaves (2.0f);

    // Progress is passed at the start of the stretch together with a per-sample step of 1/96000.
    // Over one stretch it therefore advances by 128 / 96000 ≈ 0.00133.
    runStretches (state, [&] (float* const* data, std::int64_t position)
                  { filter.process (data, channels, 0, stretch, progressAt (position), 1.0 / barSamples); });
}
BENCHMARK (BM_Module_SweepFilter);

static void BM_Module_PitchShifter (benchmark::State& state)
{
    PitchShifter pitch;
    pitch.prepare (sampleRate, channels);
    pitch.setCurrentRatio (1.0);
    pitch.setTargetRatio (0.5); // an octave down
    // At 48 kHz this is 1 − exp(−1/3840) ≈ 0.00026, a one-pole coefficient whose time constant is
    // 3840 samples (80 ms).
    pitch.setGlideCoefficient (1.0 - std::exp (-1.0 / (0.08 * sampleRate)));

    runStretches (state, [&] (float* const* data, std::int64_t) { pitch.process (data, channels, 0, stretch); });
}
BENCHMARK (BM_Module_PitchShifter);

static void BM_Module_Flanger (benchmark::State& state)
{
    Flanger flanger;
    flanger.prepare (sampleRate, channels);
    // At 48 kHz, depth is 288 samples, so setDelay receives 288 and 290. The LFO step is 0.25 · 2π
    // / 48000 ≈ 3.27e−5 radians per sample, which is one cycle every 4 s.
    const float depth = 0.006f * (float) sampleRate;
    flanger.setLfoIncrement (0.25 * 6.283185307179586 / sampleRate);
    flanger.setDelay (depth, depth + 2.0f);
    flanger.setFeedback (0.3f);
    flanger.setMix (0.5f);
    flanger.setQuadrature (true);

    runStretches (state, [&] (float* const* data, std::int64_t) { flanger.process (data, channels, 0, stretch); });
}
BENCHMARK (BM_Module_Flanger);

static void BM_Module_BitCrusher (benchmark::State& state)
{
    BitCrusher crusher;
    crusher.prepare (channels);
    crusher.setParameters (8.0f, 4.0f, 1.0f);

    runStretches (state, [&] (float* const* data, std::int64_t) { crusher.process (data, channels, 0, stretch); });
}
BENCHMARK (BM_Module_BitCrusher);

static void BM_Module_TapeStop (benchmark::State& state)
{
    TapeStop tape;
    tape.prepare (sampleRate, channels);
    tape.setExponent (2.5);

    runStretches (state,
                  [&] (float* const* data, std::int64_t position)
                  {
                      // Positions advance in steps of 128, and 96000 / 128 = 750 exactly. So every
                      // 750th stretch starts on a bar boundary and restarts the stop before
                      // processing.
                      if (position % barSamples == 0)
                          tape.restart();
                      tape.process (data, channels, 0, stretch, progressAt (position), 1.0 / barSamples);
                  });
}
BENCHMARK (BM_Module_TapeStop);

static void BM_Module_TempoDelay (benchmark::State& state)
{
    TempoDelay delay;
    delay.prepare (sampleRate, channels);
    // One eighth of a bar is 12000 samples, i.e. 250 ms at 48 kHz.
    delay.setDelaySamples (barSamples / 8);
    delay.setFeedback (0.4f);
    delay.setFilterFrequency (4000.0f);
    delay.setWetLevel (0.35f);
    delay.setPingPong (true);

    // The separate output buffer is allocated before timing starts. Its contents are never read.
    juce::AudioBuffer<float> output (channels, stretch);
    runStretches (state, [&] (float* const* data, std::int64_t)
                  { delay.process (data, output.getArrayOfWritePointers(), channels, 0, stretch); });
}
BENCHMARK (BM_Module_TempoDelay);

static void BM_Module_ReverbSend (benchmark::State& state)
{
    ReverbSend reverb;
    reverb.prepare (sampleRate, stretch);
    reverb.setRoom (0.5f, 0.5f);
    reverb.setSendLevel (0.3f);

    // Both buffers are allocated once, outside the timed loop. Scratch supplies two channel
    // pointers of 128 samples each.
    juce::AudioBuffer<float> output (channels, stretch), scratch (channels, stretch);
    runStretches (state,
                  [&] (float* const* data, std::int64_t)
                  {
                      reverb.process (data, output.getArrayOfWritePointers(), channels, 0, stretch,
                                      scratch.getWritePointer (0), scratch.getWritePointer (1));
                  });
}
BENCHMARK (BM_Module_ReverbSend);

// The reverb's comb network and juce::Reverb, fully wet, on the same stretches.
static void BM_Module_CombReverb (benchmark::State& state)
{
    // The set-up calls are the same, and in the same order, as in BM_Module_JuceReverb below. The
    // two timings therefore differ only in the class being run.
    CombReverb reverb;
    reverb.setParameters (wetReverb());
    reverb.setSampleRate (sampleRate);

    runStretches (state, [&] (float* const* data, std::int64_t) { reverb.processStereo (data[0], data[1], stretch); });
}
BENCHMARK (BM_Module_CombReverb);

static void BM_Module_JuceReverb (benchmark::State& state)
{
    juce::Reverb reverb;
    reverb.setParameters (wetReverb());
    reverb.setSampleRate (sampleRate);

    runStretches (state, [&] (float* const* data, std::int64_t) { reverb.processStereo (data[0], data[1], stretch); });
}
BENCHMARK (BM_Module_JuceReverb);

static void BM_Module_GateStage (benchmark::State& state)
{
    GateStage gate;
    gate.prepare (sampleRate);
    // Each step lasts 6000 samples. Unlike the progress-driven modules, the gate receives the raw
    // sample position.
    gate.setStepSamples (barSamples / 16);
    gate.setDepth (1.0f);
    gate.setTimes (2.0f, 30.0f);
    gate.setPattern (85);

    runStretches (state, [&] (float* const* data, std::int64_t position)
                  { gate.process (data, channels, 0, stretch, position); });
}
BENCHMARK (BM_Module_GateStage);

static void BM_Module_RingModulator (benchmark::State& state)
{
    RingModulator ring;
    ring.prepare (sampleRate, channels);
    ring.setFrequency (220.0f);
    ring.setMix (0.6f);

    runStretches (state, [&] (float* const* data, std::int64_t) { ring.process (data, channels, 0, stretch); });
}
BENCHMARK (BM_Module_RingModulator);

static void BM_Module_DriveStage (benchmark::State& state)
{
    DriveStage drive;
    drive.prepare (sampleRate, channels);
    drive.setAmount (0.35f);
    drive.setTone (0.5f);
    drive.setMix (1.0f);

    runStretches (state, [&] (float* const* data, std::int64_t) { drive.process (data, channels, 0, stretch); });
}
BENCHMARK (BM_Module_DriveStage);

// The limiter at work: the signal is three times louder than its ceiling.
static void BM_Module_OutputLimiter (benchmark::State& state)
{
    OutputLimiter limiter;
    limiter.prepare (sampleRate);

    // The 3.0 is runStretches' level argument: the source is multiplied by it once, before timing
    // starts.
    runStretches (
        state, [&] (float* const* data, std::int64_t) { limiter.process (data, channels, stretch); }, 3.0f);
}
BENCHMARK (BM_Module_OutputLimiter);

//==============================================================================
// The replays of the captured input, looping once their copy is complete.

static void BM_Module_StutterLooper (benchmark::State& state)
{
    // Every stutter and divide benchmark reads this one shared capture, which is filled on the
    // first call. Its capacity matches the captureSamples given to prepare.
    const auto& capture = filledCapture();
    StutterLooper looper;
    looper.prepare (sampleRate, channels, captureSamples, stretch);
    // The two lengths passed here are 96000 and 12000 samples. The figure averages over all
    // iterations, whether they fall before or after the copy is complete.
    looper.start (capture, barSamples, barSamples / 8, 8.0f, false);

    runStretches (state, [&] (float* const* data, std::int64_t) { looper.render (data, channels, 0, stretch); });
}
BENCHMARK (BM_Module_StutterLooper);

static void BM_Module_DivideBuffer (benchmark::State& state)
{
    const auto& capture = filledCapture();
    DivideBuffer divide;
    divide.prepare (sampleRate, channels, captureSamples, stretch);
    // The divide replay starts from the same shared capture, with 96000 samples as its length
    // argument.
    divide.start (capture, barSamples, 0.5, 15.0f);

    runStretches (state, [&] (float* const* data, std::int64_t) { divide.process (data, channels, 0, stretch); });
}
BENCHMARK (BM_Module_DivideBuffer);
