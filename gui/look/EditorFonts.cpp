/*
 * Builds the fonts declared in EditorFonts.h directly from juce::Font constructors.
 */
#include "EditorFonts.h"

juce::Font editorFont (float height, int styleFlags)
{
    return juce::Font (height, styleFlags);
}

juce::Font editorFont (const juce::String& typefaceName, float height, int styleFlags)
{
    return juce::Font (typefaceName, height, styleFlags);
}
