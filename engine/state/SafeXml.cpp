#include "state/SafeXml.h"

#include <cstring>

namespace
{
    /** Whether a processing instruction follows the start of the root element. The text is
        scanned byte by byte: '<', '?' and '!' never occur inside a multi-byte character. */
    bool hasInstructionInsideDocument (const char* text)
    {
        bool inRoot = false;

        for (; *text != 0; ++text)
        {
            if (*text != '<')
                continue;

            const char next = text[1];
            if (next == '?')
            {
                if (inRoot)
                    return true;
            }
            else if (next != '!')
            {
                inRoot = true;
            }
        }

        return false;
    }
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    // Text that is not valid UTF-8 (a character cut off at the end, say) would make JUCE's
    // character stepping run past the end of the string.
    const char* const raw = text.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return {};

    if (hasInstructionInsideDocument (raw))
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

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};

    return parseXmlSafely (
        juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length)));
}
