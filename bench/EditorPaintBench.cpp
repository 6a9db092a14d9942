// What painting the whole editor costs the message thread: the editor of a real processor
// painted with JUCE's software renderer into an image, as the window's peer paints it, and one
// 30 Hz frame of its live displays inside it.

#include "EditorBenchSupport.h"

#include "editor/QuorvaneEditor.h"
#include "panels/BufferVisualizer.h"
#include "panels/MotionPanel.h"

using namespace bench_support;

namespace
{
    juce::Image makeCanvas (const juce::Component& component)
    {
        return juce::Image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true,
                            juce::SoftwareImageType());
    }

    double millisecondsSince (double startMs)
    {
        return juce::Time::getMillisecondCounterHiRes() - startMs;
    }
}

// A paint of the whole editor. Args: largest (0 the view's default window, 1 its largest),
// lite (0 the full view, 1 the LITE view with its spectrum), dark (0 light, 1 dark). The
// first paint of a new editor also scales the sprites for its size (counter first_ms).
static void BM_EditorFullPaint (benchmark::State& state)
{
    const EditorSetup setup { state.range (1) != 0, state.range (2) != 0, state.range (0) != 0 };
    auto processor = makeEditorProcessor (setup);
    QuorvaneEditor editor (*processor);
    auto canvas = makeCanvas (editor);

    const auto firstStart = juce::Time::getMillisecondCounterHiRes();
    {
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, true);
    }
    const auto firstMs = millisecondsSince (firstStart);

    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, true);
    }

    benchmark::DoNotOptimize (canvas.getPixelAt (100, 100));
    state.counters["width"] = editor.getWidth();
    state.counters["height"] = editor.getHeight();
    state.counters["first_ms"] = firstMs;
}
BENCHMARK (BM_EditorFullPaint)
    ->ArgNames ({ "largest", "lite", "dark" })
    ->ArgsProduct ({ { 0, 1 }, { 0, 1 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

// A 30 Hz frame of the waveform display and the motion preview inside the editor at its
// default size, with a held pad playing: a frame's worth of audio goes through the processor
// (not timed), then each display's timer tick gives what it repaints, and the editor is
// painted within that area, everything under it included, as the window's peer paints it.
// Arg: lite (0 the full view with both displays, 1 the LITE view with the waveform only).
static void BM_EditorDisplayFrame (benchmark::State& state)
{
    const EditorSetup setup { state.range (0) != 0, false, false };
    constexpr int blockSize = 512, samplesPerFrame = 48000 / 30;
    auto processor = makeEditorProcessor (setup, blockSize);
    QuorvaneEditor editor (*processor);
    editor.setVisible (true); // as in its window, which this paints in place of the window's peer
    auto canvas = makeCanvas (editor);
    {
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, true);
    }

    auto* waveform = findDescendant<BufferVisualizer> (editor);
    auto* motion = findDescendant<MotionCurvePreview> (editor);
    if (waveform == nullptr || motion == nullptr)
    {
        state.SkipWithError ("the editor has no waveform display or motion preview");
        return;
    }

    // The displays are ticked here rather than by their own timers.
    waveform->stopTimer();
    motion->stopTimer();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    MovingInput input;
    processor->engine.pushPadEvent (0, true);
    double pixelsPainted = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int done = 0; done < samplesPerFrame; done += blockSize)
        {
            input.fill (buffer);
            processor->processBlock (buffer, midi);
        }
        state.ResumeTiming();

        juce::RectangleList<int> area;
        for (juce::Component* display : { (juce::Component*) waveform, (juce::Component*) motion })
        {
            if (! isVisibleInTree (*display))
                continue;

            auto ownArea = display == waveform ? waveform->frameRepaintArea() : motion->frameRepaintArea();
            for (const auto& r : ownArea)
                area.add (editor.getLocalArea (display, r));
        }

        if (! area.isEmpty())
        {
            juce::Graphics g (canvas);
            g.reduceClipRegion (area);
            editor.paintEntireComponent (g, true);
        }

        for (const auto& r : area)
            pixelsPainted += (double) r.getWidth() * r.getHeight();
    }

    if (processor->engine.activePad.load() != 0)
        state.SkipWithError ("the pad did not play");

    benchmark::DoNotOptimize (canvas.getPixelAt (100, 100));
    state.counters["px_per_frame"] = benchmark::Counter (pixelsPainted, benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_EditorDisplayFrame)->ArgName ("lite")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
