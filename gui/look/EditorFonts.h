#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The one place where the editor makes its fonts. Every font request goes through the
    default look-and-feel's typeface mapping (MaelricLookAndFeel::getTypefaceForFont), which
    turns it into one of the embedded faces: the name and style given here only pick which.
    Keeping the construction here means a change of font API touches one file. */

/** The editor's default face at this height (ascent plus descent, in pixels) and style
    (juce::Font::plain, bold, italic or a combination). */
juce::Font editorFont (float height, int styleFlags = juce::Font::plain);

/** A font asked for by typeface name ("Courier New" gives the embedded monospaced face),
    height and style. */
juce::Font editorFont (const juce::String& typefaceName, float height, int styleFlags = juce::Font::plain);
