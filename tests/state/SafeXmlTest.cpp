#include "TestHelpers.h"

#include "state/SafeXml.h"
#include "state/GlobalParameters.h"

#include <chrono>

using namespace testing_support;

namespace
{
    /** `open` (a root start tag), `inside`, then a chain of elements under the root, so that the
        document nests `depth` levels deep. */
    juce::String nestedDocument (const juce::String& open, const juce::String& inside, int depth)
    {
        const auto root = open.fromFirstOccurrenceOf ("<", false, false)
                              .upToFirstOccurrenceOf (" ", false, false)
                              .upToFirstOccurrenceOf (">", false, false);
        juce::MemoryOutputStream text;
        text << open << inside;
        for (int i = 1; i < depth; ++i)
            text << "<X>";
        for (int i = 1; i < depth; ++i)
            text << "</X>";
        text << "</" << root << ">";
        return text.toString();
    }

    /** The text as a state blob (JUCE's framing, with its terminating zero). */
    juce::MemoryBlock stateBlob (const juce::String& xml)
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
        out << xml;
        out.writeByte (0);
        out.flush();
        return blob;
    }

    /** Runs `call` and fails when it takes longer than a bound far above what any of these
        documents needs (deep nesting used to take seconds or overflow the stack). */
    template <typename Call>
    void expectPrompt (Call&& call, const juce::String& what)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (elapsed).count(), 2000) << what;
    }

    const int depthsToTry[] = {
        3, maxXmlNesting - 1, maxXmlNesting, maxXmlNesting + 1, 2 * maxXmlNesting, 35000, 100000
    };
}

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
    EXPECT_EQ (processor.getMidiLearn().getMacroMapping (0), -1);

    // The same files without the instruction are read.
    ASSERT_TRUE (processor.getMidiMappingsFile().replaceWithText (
        "<QUORVANE_MIDIMAPPINGS><TARGET index=\"0\" mapping=\"5\"/></QUORVANE_MIDIMAPPINGS>"));
    processor.loadMidiMappings();
    EXPECT_EQ (processor.getMidiLearn().getMacroMapping (0), 5);
}

// Nesting is counted as the parser nests, whatever the markup around it holds: quotes, comments,
// CDATA sections and instructions before the root are stepped over, self-closing elements and
// end tags end their level.
TEST (SafeXml, CountsNestingAsTheParserDoes)
{
    const auto chain = [] (const juce::String& open, const juce::String& inside, const juce::String& close, int depth)
    {
        juce::String text;
        for (int i = 0; i < depth; ++i)
            text << open << inside;
        for (int i = 0; i < depth; ++i)
            text << close;
        return text;
    };
    const auto repeated = [] (const juce::String& piece, int times)
    { return juce::String::repeatedString (piece, times); };

    for (const int depth : { maxXmlNesting, maxXmlNesting + 1 })
    {
        const bool parses = depth <= maxXmlNesting;
        const juce::String cases[] = {
            chain ("<a>", {}, "</a>", depth),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                + chain ("<a>", "\r\n  <b c=\"1\"/>", "</a>\r\n", depth),
            // Attribute values holding '>', "/>" and "</a>" neither end the tag nor close it.
            chain ("<a x=\"/>\" y='>' z=\"</a>\">", {}, "</a>", depth),
            chain ("<a x='&lt;a&gt;&#10;&#x41;&amp;&QUOT;&apos;'>", "t&lt;u&gt;", "</a>", depth),
            // Comments, CDATA and self-closing siblings hold no levels.
            chain ("<a>", "<!-- <b><b><b> -->" + repeated ("<s/>", 50), "</a>", depth),
            chain ("<a>", "<![CDATA[<b><b><b>]]>", "</a>", depth),
            "<!-- " + repeated ("<b>", 100) + " --><?x " + repeated ("<b>", 100) + "?>"
                + chain ("<a>", {}, "</a>", depth),
            // End tags inside comments, CDATA and attributes close nothing.
            chain ("<a q=\"</a>\">", "<!-- </a></a> --><![CDATA[</a></a>]]>", "</a>", depth),
        };

        for (const auto& text : cases)
            EXPECT_EQ (parseXmlSafely (text) != nullptr, parses) << depth << " levels: " << text.substring (0, 200);
    }
}

// Forms our files never have, whose reading by the parser a single pass cannot follow: each
// hides elements from a simple count (a document type's entities, text read as an entity name
// up to the next ';', a quote without '=' before it). Refused however shallow.
TEST (SafeXml, RefusesFormsWhoseNestingCannotBeFollowed)
{
    const auto deep = juce::String::repeatedString ("<b>", 50000);
    const juce::String cases[] = {
        "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
        "<r>&" + deep + ";</r>",
        "<r><a b\"" + deep + "\"/></r>",
        "<r><a b=" + deep + "/></r>",
        "< r/>",
        "<r><!x " + deep + "></r>",
        "<r>&#x;</r>",
        "<r>&unknown;</r>",
        "<r a=\"&#1234567890123;\"/>",
    };

    for (const auto& text : cases)
        expectPrompt ([&] { EXPECT_EQ (parseXmlSafely (text), nullptr) << text.substring (0, 60); },
                      text.substring (0, 60));
}

// State blobs, preset files and the MIDI mappings file alike: nested up to the limit they load,
// deeper they are refused at once, and what was loaded stays.
TEST (SafeXml, StatePresetAndMappingsFileRefuseDeepNesting)
{
    ScopedConfigFolder config;
    QuorvaneProcessor processor;
    const auto folder = processor.presetManager.presetsFolder();

    for (const int depth : depthsToTry)
    {
        const bool loads = depth <= maxXmlNesting;
        const juce::String what (juce::String (depth) + " levels");

        setParam (processor.apvts, global_parameters::dryWet, 50.0f);
        const auto state =
            stateBlob (nestedDocument ("<BrevatoneState>", "<PARAM id=\"global.dryWet\" value=\"30\"/>", depth));
        expectPrompt ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); },
                      "state, " + what);
        EXPECT_NEAR (getParam (processor.apvts, global_parameters::dryWet), loads ? 30.0f : 50.0f, 0.01f)
            << "state, " << what;

        setParam (processor.apvts, global_parameters::dryWet, 50.0f);
        ASSERT_TRUE (folder.getChildFile ("Deep.brevatone")
                         .replaceWithText (nestedDocument ("<BrevatoneState presetCategory=\"Ambient\">",
                                                           "<PARAM id=\"global.dryWet\" value=\"70\"/>", depth)));
        expectPrompt ([&] { EXPECT_EQ (processor.presetManager.loadPreset ("Deep"), loads) << "preset, " << what; },
                      "preset, " + what);
        EXPECT_NEAR (getParam (processor.apvts, global_parameters::dryWet), loads ? 70.0f : 50.0f, 0.01f)
            << "preset, " << what;

        processor.getMidiLearn().setMacroMapping (0, -1);
        ASSERT_TRUE (processor.getMidiMappingsFile().replaceWithText (
            nestedDocument ("<QUORVANE_MIDIMAPPINGS>", "<TARGET index=\"0\" name=\"REPEAT\" mapping=\"5\"/>", depth)));
        expectPrompt ([&] { processor.loadMidiMappings(); }, "mappings file, " + what);
        EXPECT_EQ (processor.getMidiLearn().getMacroMapping (0), loads ? 5 : -1) << "mappings file, " << what;
    }
}
