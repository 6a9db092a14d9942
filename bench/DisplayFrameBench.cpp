// One 30 Hz frame of the two displays that repaint continuously, the waveform display and
// the motion preview: what a timer tick costs the message thread, painted with JUCE's
// software renderer into an image at the editor's design sizes. The same frame inside a whole
// editor, with what lies under the displays painted again, is BM_EditorDisplayFrame
// (EditorPaintBench.cpp).

#include "BenchSupport.h"

#include "capture/CaptureBuffer.h"
#include "look/Alt3dLookAndFeel.h"
#include "look/ScopedDefaultLookAndFeel.h"
#include "panels/BufferVisualizer.h"
#include "panels/MotionPanel.h"
#include "panels/WaveformEnvelope.h"

#include <vector>

namespace
{
    constexpr int samplesPerFrame = 48000 / 30;

    /** A capture buffer of 12 s at 48 kHz, already full, and the next frame's input. */
    struct RunningCapture
    {
        RunningCapture()
        {
            capture.prepare (2, 12 * 48000);
            for (int i = 0; i < 12 * 30; ++i)
                writeFrame();
        }

        void writeFrame()
        {
            for (int i = 0; i < samplesPerFrame; ++i, ++position)
                frame[(size_t) i] = 0.6f * std::sin (0.013f * (float) (position % 48332))
                                    * std::sin (0.00021f * (float) (position % 29920));
            const float* channels[] = { frame.data(), frame.data() };
            capture.write (channels, 2, samplesPerFrame);
        }

        CaptureBuffer capture;
        std::vector<float> frame = std::vector<float> ((size_t) samplesPerFrame);
        std::uint64_t position = 0;
    };

    /** The editor's look-and-feel installed as the default one, as an open editor does. */
    struct EditorLook
    {
        Alt3dLookAndFeel look { orangeAccent };
        ScopedDefaultLookAndFeel installed { look };
    };

    /** A gesture playing on voice 0 at a position. */
    void publishPlaying (GestureEngine& engine, float progress)
    {
        engine.anyVoiceActive.store (true);
        engine.activePad.store (0);
        engine.activeVoice.store (0);
        engine.voices[0].progress.store (progress);
    }
}

// A frame of the waveform display: a frame's worth of new input, then the frame's paint (all
// of the display). Args: width, height (360 x 192 in the full view, 498 x 90 in the compact one).
static void BM_WaveformDisplayFrame (benchmark::State& state)
{
    EditorLook editor;
    RunningCapture input;
    GestureEngine engine;
    BufferVisualizer display (input.capture, engine);
    display.setBounds (0, 0, (int) state.range (0), (int) state.range (1));
    juce::Image canvas (juce::Image::ARGB, display.getWidth(), display.getHeight(), true, juce::SoftwareImageType());
    float progress = 0.0f;

    for (auto _ : state)
    {
        state.PauseTiming();
        input.writeFrame();
        publishPlaying (engine, progress);
        progress = progress < 0.97f ? progress + 0.03f : 0.0f;
        state.ResumeTiming();

        juce::Graphics g (canvas);
        g.reduceClipRegion (display.frameRepaintArea());
        display.paintEntireComponent (g, false);
    }

    benchmark::DoNotOptimize (canvas.getPixelAt (100, 50));
}
BENCHMARK (BM_WaveformDisplayFrame)->Args ({ 360, 192 })->Args ({ 498, 90 })->Unit (benchmark::kMicrosecond);

// The envelope alone. Arg 0: kept up to date from a frame's new samples; 1: made afresh from
// the whole 2.4 s window, for comparison.
static void BM_WaveformEnvelopeFrame (benchmark::State& state)
{
    RunningCapture input;
    WaveformEnvelope kept;
    kept.update (input.capture, 360);
    const bool afresh = state.range (0) != 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        input.writeFrame();
        state.ResumeTiming();

        if (afresh)
        {
            WaveformEnvelope envelope;
            envelope.update (input.capture, 360);
            benchmark::DoNotOptimize (envelope.getHigh (100));
        }
        else
        {
            kept.update (input.capture, 360);
            benchmark::DoNotOptimize (kept.getHigh (100));
        }
    }
}
BENCHMARK (BM_WaveformEnvelopeFrame)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// A frame of the motion preview (422 x 106, the full view's motion bay) while a gesture plays:
// the marker moves at every frame. Arg 0: the motion stays (only the marker's old and new
// place are painted); 1: the shape changes at every frame (all of it is painted, the curve
// stroked again); 2: as 0 with the target module off (the strips cross the warning).
static void BM_MotionPreviewFrame (benchmark::State& state)
{
    EditorLook editor;
    auto processor = bench_support::makeProcessor (512);
    GestureEngine engine;
    MotionCurvePreview preview (processor->apvts, engine);
    preview.setBounds (0, 0, 422, 106);
    juce::Image canvas (juce::Image::ARGB, 422, 106, true, juce::SoftwareImageType());

    const auto mode = state.range (0);
    bench_support::setParam (*processor, "motion.target", mode == 2 ? 1.0f : 6.0f);
    bench_support::setParam (*processor, "motion.shape", 3.0f);
    float progress = 0.0f;
    int frame = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        publishPlaying (engine, progress);
        progress = progress < 0.97f ? progress + 0.03f : 0.0f;
        if (mode == 1)
            bench_support::setParam (*processor, "motion.shape", (float) (++frame % 6));
        state.ResumeTiming();

        juce::Graphics g (canvas);
        g.reduceClipRegion (preview.frameRepaintArea());
        preview.paintEntireComponent (g, false);
    }

    benchmark::DoNotOptimize (canvas.getPixelAt (100, 50));
}
BENCHMARK (BM_MotionPreviewFrame)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
