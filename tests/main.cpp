#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

// The processor needs JUCE's message manager (parameter listeners, async updates),
// so every test runs with one in place on the main thread.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
