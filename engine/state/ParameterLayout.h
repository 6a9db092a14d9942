#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Builds the 71 parameters of the plug-in, in the order hosts list them: the eleven of
    state/GlobalParameters.h and the 60 per-gesture values of gesture/GestureRecord.h's table. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
