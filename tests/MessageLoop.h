#pragma once

// Runs the message loop from a test, for the unit tests and the VST3 host tests alike.

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
    // JUCE's own message-loop step (Linux): dispatches one pending message, or returns
    // false at once when there is none and `returnIfNoPendingMessages` is set.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testing_support
{
    /** Runs the message loop of the test's main thread for a while: timers, async
        updates and callAsync messages are delivered. */
    inline void pumpMessages (int milliseconds)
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

    /** Runs the message loop until `done` returns true or `timeoutMilliseconds` have passed;
        returns whether it became true. Timers fire late on a loaded machine, so tests wait
        for what they expect instead of for a fixed time. */
    inline bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
        while (! done())
        {
            if (juce::Time::getMillisecondCounterHiRes() >= end)
                return false;
            pumpMessages (5);
        }
        return true;
    }
}
