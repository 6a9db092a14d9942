// Restores a state on another thread and destroys the processor at once, before the
// message thread has run the second half of the restore. Built with AddressSanitizer:
// any use of the destroyed processor by that deferred work is reported and fails the run.

#include "QuorvaneProcessor.h"

#include <cstdio>
#include <memory>
#include <thread>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
        do
        {
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
            juce::Thread::sleep (1);
        } while (juce::Time::getMillisecondCounterHiRes() < end);
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::MemoryBlock state;
    {
        QuorvaneProcessor source;
        source.setActiveBank (2);
        source.getStateInformation (state);
    }

    for (int i = 0; i < 20; ++i)
    {
        auto processor = std::make_unique<QuorvaneProcessor>();
        std::thread restorer ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
        restorer.join();
        processor.reset();
        pumpMessages (5);
    }

    // A processor that stays alive still completes its restore.
    QuorvaneProcessor survivor;
    std::thread restorer ([&] { survivor.setStateInformation (state.getData(), (int) state.getSize()); });
    restorer.join();
    pumpMessages (20);

    if (survivor.gestureBank.currentBank.load() != 2)
    {
        std::fprintf (stderr, "the deferred half of the restore did not run\n");
        return 1;
    }

    std::printf ("restore then destroy: clean\n");
    return 0;
}
