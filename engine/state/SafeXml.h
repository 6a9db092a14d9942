#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parses XML text that comes from outside (a state blob, a preset file, the MIDI mappings
    file). JUCE 7.0.5's parser never returns from a processing instruction followed by text
    inside an element (for example `<a><?x?>y</a>`): it steps back over the instruction on
    every pass. Nothing we write contains a processing instruction after the declaration, so
    such text is refused as not parsing. */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);

/** The file's text through parseXmlSafely; nullptr when it cannot be read or does not parse. */
std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file);

/** The XML of a state blob (JUCE's framing: magic number, length, text), through parseXmlSafely. */
std::unique_ptr<juce::XmlElement> parseXmlBlobSafely (const void* data, int sizeInBytes);
