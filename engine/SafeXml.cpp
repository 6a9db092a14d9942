/*
 * Parses XML from text, a file or a host state blob, refusing any document in which a processing
 * instruction appears after the root element has begun; the file and blob readers both go through
 * the text parser.
 */
#include "SafeXml.h"

namespace
{
    /** Whether a processing instruction follows the start of the root element. */
    bool hasInstructionInsideDocument (const juce::String& text)
    {
        auto p = text.getCharPointer();
        bool inRoot = false;

        for (; ! p.isEmpty(); ++p)
        {
            if (*p != '<')
                continue;

            // The character after '<'; at the end of the text it is the string terminator, which
            // counts as an element start.
            const auto next = p[1];
            if (next == '?')
            {
                if (inRoot)
                    return true;
            }
            else if (next != '!')
            {
                // Any tag other than '<?' and '<!' marks the root as begun, so only instructions
                // before it, such as the XML declaration, pass.
                inRoot = true;
            }
        }

        return false;
    }
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    if (hasInstructionInsideDocument (text))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return parseXmlSafely (file.loadFileAsString());
}

std::unique_ptr<juce::XmlElement> parseXmlBlobSafely (const void* data, int sizeInBytes)
{
    // The framing of juce::AudioProcessor::copyXmlToBinary.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    // The blob needs more than its 8-byte header: a little-endian magic number, then a
    // little-endian text length.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};

    // Reads the smaller of the stated length and the bytes present; e.g. 100 bytes with a stated
    // length of 500 gives 92 characters' worth.
    return parseXmlSafely (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length)));
}
