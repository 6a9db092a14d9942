#include "state/SafeXml.h"

#include <cstring>

namespace
{
    // The scan works on the bytes of valid UTF-8: the bytes of the markup it looks for never
    // occur inside a multi-byte character.

    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    /** The ASCII characters of JUCE's XML names; the names we write use nothing else. */
    bool isNameCharacter (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    }

    bool startsWith (const char* text, const char* prefix) noexcept
    {
        return std::strncmp (text, prefix, std::strlen (prefix)) == 0;
    }

    /** Just past the first `terminator` at or after text; nullptr when there is none. */
    const char* skipPast (const char* text, const char* terminator) noexcept
    {
        const char* const found = std::strstr (text, terminator);
        return found != nullptr ? found + std::strlen (terminator) : nullptr;
    }

    /** Just past the character reference or predefined entity at text (which points at the '&'),
        in the forms JUCE's writer uses and its parser steps over exactly; nullptr for any other.
        Other forms make the parser skip to the next ';' wherever it is, or past the end of the
        text, or read the skipped text as elements of its own. */
    const char* skipEntity (const char* text) noexcept
    {
        ++text;

        // The parser compares these names ignoring case.
        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const char* at = text;
            for (; *name != 0; ++at, ++name)
                if ((*at >= 'A' && *at <= 'Z' ? (char) (*at - 'A' + 'a') : *at) != *name)
                    break;

            if (*name == 0)
                return at;
        }

        if (*text != '#')
            return nullptr;

        ++text;
        const bool hex = *text == 'x' || *text == 'X';
        if (hex)
            ++text;

        int digits = 0;
        while (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *text) >= 0
                   : (*text >= '0' && *text <= '9'))
        {
            ++text;
            ++digits;
        }

        if (digits == 0 || digits > (hex ? 8 : 12) || *text != ';')
            return nullptr;

        return text + 1;
    }

    enum class StartTag
    {
        opened,
        selfClosed,
        refused
    };

    /** Steps over the start tag at text (which points at its '<'): a name, then attributes, each a
        name, '=' and a quoted value, separated by white space or nothing. */
    StartTag skipStartTag (const char*& text) noexcept
    {
        ++text;
        if (! isNameCharacter (*text))
            return StartTag::refused;

        while (isNameCharacter (*text))
            ++text;

        for (;;)
        {
            while (isSpace (*text))
                ++text;

            if (*text == '>')
            {
                ++text;
                return StartTag::opened;
            }

            if (text[0] == '/' && text[1] == '>')
            {
                text += 2;
                return StartTag::selfClosed;
            }

            if (! isNameCharacter (*text))
                return StartTag::refused;

            while (isNameCharacter (*text))
                ++text;
            while (isSpace (*text))
                ++text;
            if (*text != '=')
                return StartTag::refused;
            ++text;
            while (isSpace (*text))
                ++text;

            const char quote = *text;
            if (quote != '"' && quote != '\'')
                return StartTag::refused;

            for (++text; *text != quote;)
            {
                if (*text == 0)
                    return StartTag::refused;

                if (*text == '&')
                {
                    text = skipEntity (text);
                    if (text == nullptr)
                        return StartTag::refused;
                }
                else
                {
                    ++text;
                }
            }

            ++text;
        }
    }

    /** Whether the document is plain XML, nested no deeper than maxXmlNesting, in one pass over
        its bytes. JUCE 7.0.5's parser recurses once per level of nesting (35 000 levels overflow
        an 8 MiB stack, and 10 000 take most of a second), and it never returns from a processing
        instruction followed by text inside an element (for example `<a><?x?>y</a>`).

        Plain means the forms JUCE's writer produces and its parser reads exactly as this scan
        does: instructions and comments before the root element; elements with attributes as
        skipStartTag reads them; inside them text, comments, CDATA sections, predefined entities
        and character references. Anything else (a document type, an instruction inside the
        document, a misplaced quote, a space after '<', other entities) is refused: the parser's
        recovery from such text can read elements that this scan would have passed over. */
    bool isPlainAndShallow (const char* text) noexcept
    {
        // Before the root element.
        for (;;)
        {
            while (isSpace (*text))
                ++text;

            if (text[0] != '<')
                return false;

            if (text[1] == '?')
                text = skipPast (text + 2, "?>");
            else if (startsWith (text, "<!--"))
                text = skipPast (text + 4, "-->");
            else
                break;

            if (text == nullptr)
                return false;
        }

        int depth = 0;

        switch (skipStartTag (text))
        {
            case StartTag::refused: return false;
            case StartTag::selfClosed: break;
            case StartTag::opened: depth = 1; break;
        }

        while (depth > 0)
        {
            const char c = *text;

            if (c == 0)
                return false;

            if (c == '&')
            {
                text = skipEntity (text);
            }
            else if (c != '<')
            {
                ++text;
                continue;
            }
            else if (text[1] == '/')
            {
                text = std::strchr (text, '>');
                if (text != nullptr)
                    ++text;
                --depth;
            }
            else if (startsWith (text, "<!--"))
            {
                text = skipPast (text + 4, "-->");
            }
            else if (startsWith (text, "<![CDATA["))
            {
                text = skipPast (text + 9, "]]>");
            }
            else
            {
                switch (skipStartTag (text))
                {
                    case StartTag::refused: return false;
                    case StartTag::selfClosed: break;
                    case StartTag::opened:
                        if (++depth > maxXmlNesting)
                            return false;
                        break;
                }
            }

            if (text == nullptr)
                return false;
        }

        // The parser stops at the end of the root element; an instruction after it is refused
        // all the same, as nothing we write has one.
        return std::strstr (text, "<?") == nullptr;
    }
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    // Text that is not valid UTF-8 (a character cut off at the end, say) would make JUCE's
    // character stepping run past the end of the string.
    const char* const raw = text.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return {};

    if (! isPlainAndShallow (raw))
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
