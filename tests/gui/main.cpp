#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

// Components need JUCE's message manager and desktop: every editor test runs with them in
// place on the main thread (on the virtual display the test script provides).
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
