#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Builds the 71 parameters of the plug-in, in the order hosts list them. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The texts of the seven note divisions shared by stutter, gate and delay. */
const juce::StringArray& divisionChoiceTexts();
