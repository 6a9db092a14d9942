// The editor's share of one core while it is open: the editor on screen in a window of the
// display, its timers running on the message loop for 10 s, so that its repaints really reach
// the window. The share is the process's CPU time over those 10 s less what the audio thread
// used itself (its own thread CPU clock), against the 10 s: the message thread, JUCE's timer
// thread and the painting. Two cases: idle (no audio at all) and following a gesture held on a
// pad while an audio thread runs the processor at real-time pace.
//
// Counters: editor_pct (the share, % of one core), audio_pct (the audio thread's), wakeups_per_s
// (the times the process less the audio thread went to sleep and woke: on a shared machine a
// steadier figure than the CPU time, which each wake-up makes), paints_per_s (paints reaching a
// spot of the waveform display).

#include "EditorBenchSupport.h"

#include "editor/EditorLayout.h"
#include "editor/QuorvaneEditor.h"
#include "panels/BufferVisualizer.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

namespace juce
{
    // JUCE's message-loop step (Linux): dispatches one message, waiting for it when
    // `returnIfNoPendingMessages` is false, as the application's own loop does.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace bench_support;

namespace
{
    constexpr double measuredSeconds = 10.0;

    double cpuSeconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    double wallSeconds()
    {
        return juce::Time::getMillisecondCounterHiRes() * 0.001;
    }

    /** Runs the message loop as the application does (waiting for messages, not polling). */
    void runMessageLoop (double seconds)
    {
        const auto end = wallSeconds() + seconds;
        while (wallSeconds() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    /** Counts the paints of a small spot inside a display, so the run shows that the window
        was really repainted. It draws nothing and takes no clicks. */
    struct PaintProbe : juce::Component
    {
        PaintProbe() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    /** The times a thread (or the whole process) gave up the processor to wait: each one a wake-up. */
    long waitsSoFar (int who)
    {
        rusage usage {};
        getrusage (who, &usage);
        return usage.ru_nvcsw;
    }

    /** The processor's audio thread at real-time pace: one block every block's duration,
        with a moving tone as input. Its CPU time and its wake-ups can be read while it runs. */
    class RealTimeAudio
    {
    public:
        RealTimeAudio (QuorvaneProcessor& p, int blockSizeToUse)
            : processor (p), blockSize (blockSizeToUse), buffer (2, blockSizeToUse)
        {
            thread = std::thread ([this] { run(); });
        }

        ~RealTimeAudio()
        {
            keepRunning.store (false);
            thread.join();
        }

        /** The CPU seconds the thread has used so far, read from its own clock. */
        double cpuUsed()
        {
            clockid_t clock {};
            return pthread_getcpuclockid (thread.native_handle(), &clock) == 0 ? cpuSeconds (clock) : 0.0;
        }

        /** The wake-ups of the thread so far (as of its last block). */
        long wakeUps() const { return waits.load(); }

    private:
        void run()
        {
            const auto period = std::chrono::duration<double> ((double) blockSize / sampleRate);
            auto next = std::chrono::steady_clock::now();

            while (keepRunning.load())
            {
                input.fill (buffer);
                processor.processBlock (buffer, midi);
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                std::this_thread::sleep_until (next);
                waits.store (waitsSoFar (RUSAGE_THREAD));
            }
        }

        QuorvaneProcessor& processor;
        const int blockSize;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        MovingInput input;
        std::atomic<bool> keepRunning { true };
        std::atomic<long> waits { 0 };
        std::thread thread;
    };
}

namespace
{
    /** Runs the message loop for the measured time with the window on screen and reports
        the CPU share of the process less the audio thread's own. */
    void measureShare (benchmark::State& state, juce::Component& window, QuorvaneProcessor& processor, bool playing,
                       const PaintProbe* probe)
    {
        constexpr int blockSize = 512;
        window.setVisible (true);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);

        std::unique_ptr<RealTimeAudio> audio;
        if (playing)
        {
            audio = std::make_unique<RealTimeAudio> (processor, blockSize);
            processor.engine.pushPadEvent (0, true);
        }

        // The window maps, is painted a first time (sprites scaled for its size) and settles.
        runMessageLoop (1.0);

        if (! window.isShowing())
            state.SkipWithError ("the window did not open");

        for (auto _ : state)
        {
            const int paintsBefore = probe != nullptr ? probe->paints : 0;
            const auto audioStart = audio != nullptr ? audio->cpuUsed() : 0.0;
            const auto audioWaitsStart = audio != nullptr ? audio->wakeUps() : 0L;
            const auto processWaitsStart = waitsSoFar (RUSAGE_SELF);
            const auto processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
            const auto wallStart = wallSeconds();

            runMessageLoop (measuredSeconds);

            const auto wall = wallSeconds() - wallStart;
            const auto processCpu = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;
            const auto audioCpu = audio != nullptr ? audio->cpuUsed() - audioStart : 0.0;
            const auto processWaits = waitsSoFar (RUSAGE_SELF) - processWaitsStart;
            const auto audioWaits = audio != nullptr ? audio->wakeUps() - audioWaitsStart : 0L;
            const bool stillPlaying = processor.engine.activePad.load() == 0;

            state.counters["editor_pct"] = 100.0 * (processCpu - audioCpu) / wall;
            state.counters["audio_pct"] = 100.0 * audioCpu / wall;
            state.counters["wakeups_per_s"] = (double) (processWaits - audioWaits) / wall;
            if (probe != nullptr)
                state.counters["paints_per_s"] = (double) (probe->paints - paintsBefore) / wall;
            state.SetIterationTime (wall);

            if (playing && ! stillPlaying)
                state.SkipWithError ("the gesture stopped playing");
        }

        audio.reset();
        window.removeFromDesktop();
    }
}

// Both cases, idle and playing, each run once for the measured time.
static void idleAndPlaying (benchmark::internal::Benchmark* b)
{
    b->ArgName ("playing")->Arg (0)->Arg (1)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
}

// Arg: playing (0 idle, no audio; 1 a held pad played by a real-time audio thread). The editor
// opens in the full view at its default size, with the motion bay shown.
static void BM_EditorCpuShare (benchmark::State& state)
{
    auto processor = makeEditorProcessor ({});
    QuorvaneEditor editor (*processor);

    PaintProbe probe;
    if (auto* waveform = findDescendant<BufferVisualizer> (editor))
    {
        editor.addAndMakeVisible (probe);
        probe.setBounds (editor.getLocalArea (waveform, waveform->getLocalBounds()).withSizeKeepingCentre (1, 1));
    }

    measureShare (state, editor, *processor, state.range (0) != 0, &probe);
}
BENCHMARK (BM_EditorCpuShare)->Apply (idleAndPlaying);

// The floor under those figures: the same process with the processor (and its own message-thread
// timers) and a plain window of the editor's size that paints one colour, but no editor: what
// JUCE's window and timers cost on this machine before the editor adds anything.
static void BM_EditorCpuShareFloor (benchmark::State& state)
{
    struct PlainWindow : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    };

    auto processor = makeEditorProcessor ({});
    PlainWindow window;
    const auto size = editorLayout::fullSizeForWidth (editorLayout::defaultFullWidth);
    window.setSize (size.width, size.height);
    measureShare (state, window, *processor, state.range (0) != 0, nullptr);
}
BENCHMARK (BM_EditorCpuShareFloor)->Apply (idleAndPlaying);
