#include "TestHelpers.h"

#include "state/SafeXml.h"

using namespace testing_support;

// JUCE 7.0.5's parser loops for ever on a processing instruction followed by text inside an
// element; such text is refused, everything we write still parses.
TEST (SafeXml, RefusesInstructionsInsideTheDocumentAndParsesOurOwn)
{
    const struct
    {
        const char* text;
        bool parses;
    } cases[] = {
        { "<a><?x?>y</a>", false },
        { "<?xml version=\"1.0\"?>\n<a b=\"1\"><c/><?x?> y</a>", false },
        { "<a><b/><?x?>", false },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a b=\"1\"><c d=\"e\"/></a>", true },
        { "<!-- note --><a/>", true },
        { "<a><!-- <b> --><c/></a>", true },
        { "<a b=\"\xc3\xa9\xe2\x82\xac\"/>", true }, // two- and three-byte characters
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseXmlSafely (c.text) != nullptr, c.parses) << c.text;
}

// Bytes that are not UTF-8 (a cut-off character at the very end, a stray continuation byte)
// are refused before anything steps through them character by character; under
// AddressSanitizer a read past the end fails here.
TEST (SafeXml, RefusesTextThatIsNotUtf8)
{
    const char* const cases[] = { "<a/>\xf0", "<a/>\xe2\x82", "<a>\x80</a>", "<a b=\"\xff\"/>" };

    for (const auto* bytes : cases)
    {
        EXPECT_EQ (parseXmlSafely (juce::String::fromUTF8 (bytes, (int) std::strlen (bytes))), nullptr) << bytes;

        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (bytes));
        out.write (bytes, std::strlen (bytes));
        out.flush();
        EXPECT_EQ (parseXmlBlobSafely (blob.getData(), (int) blob.getSize()), nullptr) << bytes;
    }
}

// The three ways outside XML reaches the processor: a host's state, a preset file, the MIDI
// mappings file. Each refuses the text at once and leaves what it had.
TEST (SafeXml, StatePresetAndMappingsFileRefuseTheLoopingForm)
{
    ScopedConfigFolder config;
    QuorvaneProcessor processor;
    setParam (processor.apvts, "filter.cutoff", 3000.0f);

    const juce::String looping (
        "<?xml version=\"1.0\"?><BrevatoneState><PARAM id=\"filter.cutoff\" value=\"500\"/><?x?>y</BrevatoneState>");

    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt (looping.getNumBytesAsUTF8() + 1);
        out << looping;
        out.writeByte (0);
    }
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_NEAR (getParam (processor.apvts, "filter.cutoff"), 3000.0f, 1.0f);

    const auto folder = processor.presetManager.presetsFolder();
    ASSERT_TRUE (folder.getChildFile ("Looping.brevatone").replaceWithText (looping));
    EXPECT_FALSE (processor.presetManager.loadPreset ("Looping"));
    EXPECT_NEAR (getParam (processor.apvts, "filter.cutoff"), 3000.0f, 1.0f);

    ASSERT_TRUE (processor.getMidiMappingsFile().replaceWithText (
        "<QUORVANE_MIDIMAPPINGS><TARGET index=\"0\" mapping=\"5\"/><?x?>y</QUORVANE_MIDIMAPPINGS>"));
    processor.loadMidiMappings();
    EXPECT_EQ (processor.macroMappings[0].load(), -1);

    // The same files without the instruction are read.
    ASSERT_TRUE (processor.getMidiMappingsFile().replaceWithText (
        "<QUORVANE_MIDIMAPPINGS><TARGET index=\"0\" mapping=\"5\"/></QUORVANE_MIDIMAPPINGS>"));
    processor.loadMidiMappings();
    EXPECT_EQ (processor.macroMappings[0].load(), 5);
}
