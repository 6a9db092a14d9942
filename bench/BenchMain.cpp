// The benchmark program: JUCE's message manager and desktop in place on the main thread (the
// editor benchmarks open editors; `make bench` runs the program on a virtual display), and a
// private per-user folder, so that the presets a new editor writes never reach the user's own.

#include <juce_gui_basics/juce_gui_basics.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    struct ScopedBenchConfigFolder
    {
        ScopedBenchConfigFolder()
        {
            folder.createDirectory();
            ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedBenchConfigFolder() { folder.deleteRecursively(); }

        juce::File folder = juce::File::createTempFile ("quorvane-bench-config");
    };
}

int main (int argc, char** argv)
{
    const ScopedBenchConfigFolder configFolder;
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
