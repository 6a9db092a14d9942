#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The deepest nesting of elements that XML from outside may have, the root element counting
    as 1. Our own files nest 3 deep (state and presets: the root, GESTURES, GESTURE) or 2 (the MIDI
    mappings file). */
constexpr int maxXmlNesting = 32;

/** Parses XML text that comes from outside (a state blob, a preset file, the MIDI mappings
    file). Before JUCE's parser sees the text, one pass over its bytes refuses, as not parsing:
    text that is not valid UTF-8; documents nested deeper than maxXmlNesting (the parser
    recurses once per level: deep nesting overflows the stack, and is slow well before that);
    a processing instruction inside the document (JUCE 7.0.5's parser never returns from one
    followed by text inside an element, for example `<a><?x?>y</a>`); and any form that JUCE's
    writer does not produce and that the pass cannot follow exactly as the parser would (a
    document type, other entities, a space after '<', an attribute without a quoted value). */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);

/** The file's text through parseXmlSafely; nullptr when it cannot be read or does not parse. */
std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file);

/** The XML of a state blob (JUCE's framing: magic number, length, text), through parseXmlSafely. */
std::unique_ptr<juce::XmlElement> parseXmlBlobSafely (const void* data, int sizeInBytes);
