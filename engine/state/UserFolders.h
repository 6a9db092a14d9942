#pragma once

#include <juce_core/juce_core.h>

/** The per-user folder that holds the user presets, "favorites.txt" and
    "midi-mappings.xml": the user's application-data folder followed by
    "Maelricplug/Quorvane/Presets". It is not created here. */
juce::File userPresetsFolder();
