#include "HostTestSupport.h"

using namespace host_support;

TEST (VST3HostState, ComponentStateIsTheXmlBlobOfTheStateTree)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Gate Depth")->setValueNotifyingHost (0.42f);

    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto blob = componentState (hostState);
    ASSERT_GT (blob.getSize(), 9u);

    const auto* bytes = static_cast<const uint8_t*> (blob.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_LE ((size_t) length + 9, blob.getSize());
    EXPECT_EQ (bytes[8 + length], 0); // JUCE's wrapper appends its own private data after it

    auto xml = juce::parseXML (juce::String (juce::CharPointer_UTF8 ((const char*) bytes + 8), (size_t) length));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BrevatoneState");
    EXPECT_EQ (xml->getIntAttribute ("uiActiveBank", -1), 0);
    auto* gestures = xml->getChildByName ("GESTURES");
    ASSERT_NE (gestures, nullptr);
    EXPECT_EQ (gestures->getNumChildElements(), 64);
    EXPECT_NEAR (gestures->getChildElement (0)->getDoubleAttribute ("gate_depth"), 42.0, 0.05);
    EXPECT_NEAR (gestures->getChildElement (1)->getDoubleAttribute ("gate_depth"), 100.0, 1e-9);
}

TEST (VST3HostState, GestureEditsRoundTripExactly)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Gate Depth")->setValueNotifyingHost (0.42f);
    findParameter (*plugin, "Flanger Rate")->setValueNotifyingHost (0.7f);
    findParameter (*plugin, "Dry/Wet")->setValueNotifyingHost (0.25f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    auto other = loadPlugin();
    ASSERT_NE (other, nullptr);
    other->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (findParameter (*other, "Gate Depth")->getValue(), findParameter (*plugin, "Gate Depth")->getValue(),
                 1e-6f);
    // The host remembers the value it sent; the plug-in reports it snapped to the parameter's 0.01 Hz steps.
    EXPECT_NEAR (findParameter (*other, "Flanger Rate")->getValue(), 0.7f, 2e-4f);
    EXPECT_NEAR (findParameter (*other, "Dry/Wet")->getValue(), 0.25f, 1e-4f);

    juce::MemoryBlock again;
    other->getStateInformation (again);
    EXPECT_EQ (componentState (again), componentState (state));
    EXPECT_EQ (again, state);
}

TEST (VST3HostState, DamagedStateLeavesThePluginAsItWas)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Filter Cutoff")->setValueNotifyingHost (0.3f);
    juce::MemoryBlock before;
    plugin->getStateInformation (before);

    juce::MemoryBlock garbage (1000);
    juce::Random (3).fillBitsRandomly (garbage.getData(), garbage.getSize());
    plugin->setStateInformation (garbage.getData(), (int) garbage.getSize());

    juce::MemoryBlock after;
    plugin->getStateInformation (after);
    EXPECT_EQ (componentState (after), componentState (before));
}

namespace
{
    // The section JUCE's wrapper appends to our blob: a zero int64, its private data (a ValueTree
    // holding the bypass flag), that data's size as an int64, then this marker.
    const juce::String privateDataMarker ("JUCEPrivateData");
    constexpr size_t sizeFieldBytes = 8;

    juce::uint64 sizeField (const juce::MemoryBlock& blob)
    {
        const auto at = blob.getSize() - (size_t) privateDataMarker.length() - sizeFieldBytes;
        return juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (blob.getData()) + at);
    }

    /** The blob with the section's size field replaced. */
    juce::MemoryBlock withSizeField (juce::MemoryBlock blob, juce::uint64 size)
    {
        const auto at = blob.getSize() - (size_t) privateDataMarker.length() - sizeFieldBytes;
        for (size_t i = 0; i < sizeFieldBytes; ++i)
            blob[at + i] = (char) ((size >> (8 * i)) & 0xff);
        return blob;
    }

    /** Our own part of a blob the wrapper wrote, and its private data. */
    struct SplitBlob
    {
        juce::MemoryBlock own, privateData;
    };

    SplitBlob split (const juce::MemoryBlock& blob)
    {
        const auto privateSize = (size_t) sizeField (blob);
        const auto privateStart = blob.getSize() - (size_t) privateDataMarker.length() - sizeFieldBytes - privateSize;
        const auto* bytes = static_cast<const char*> (blob.getData());
        return { juce::MemoryBlock (bytes, privateStart - sizeFieldBytes),
                 juce::MemoryBlock (bytes + privateStart, privateSize) };
    }

    /** A blob laid out as the wrapper writes it. */
    juce::MemoryBlock joined (const juce::MemoryBlock& own, const juce::MemoryBlock& privateData)
    {
        juce::MemoryOutputStream out;
        out << own;
        out.writeInt64 (0);
        out << privateData;
        out.writeInt64 ((juce::int64) privateData.getSize());
        out << privateDataMarker;
        return out.getMemoryBlock();
    }

    /** The bypass flag the plug-in's saved state carries (read from a blob the wrapper wrote). */
    bool savedBypass (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto data = split (componentState (hostState)).privateData;
        return (bool) juce::ValueTree::readFromData (data.getData(), data.getSize()).getProperty ("Bypass", false);
    }

    /** Private data that reads as the wrapper's tree, with "Bypass" false and under it a chain of
        children `depth` deep, or one child count of `childCount` and nothing after it. */
    juce::MemoryBlock privateTree (int depth, int childCount = 1)
    {
        juce::MemoryOutputStream out;
        out.writeString (privateDataMarker);
        out.writeCompressedInt (1);
        out.writeString ("Bypass");
        juce::var (false).writeToStream (out);
        out.writeCompressedInt (childCount);
        if (childCount == 1)
        {
            for (int i = 0; i < depth; ++i)
            {
                out.writeString ("a");
                out.writeCompressedInt (0);
                out.writeCompressedInt (i + 1 < depth ? 1 : 0);
            }
        }
        return out.getMemoryBlock();
    }

    /** Plays a few blocks of noise through the plug-in and checks the output and the saved state. */
    void expectAlive (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        for (int block = 0; block < 20; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
            plugin.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
        }
        plugin.releaseResources();

        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto blob = componentState (hostState);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "BrevatoneState");
    }
}

// The size field of the wrapper's section is read only when it fits inside the blob; otherwise
// the whole blob is ours, as if there were no section. A section that fits but does not read as
// the wrapper's tree is ignored: the bypass flag stays.
TEST (VST3HostState, PrivateDataSizeFieldIsTrustedOnlyWhenItFits)
{
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    findParameter (*source, "Filter Cutoff")->setValueNotifyingHost (0.3f);
    juce::MemoryBlock sourceState;
    source->getStateInformation (sourceState);
    const auto blob = componentState (sourceState);
    const auto parts = split (blob);
    ASSERT_EQ (joined (parts.own, parts.privateData), blob);
    const auto fits = (juce::uint64) (blob.getSize() - (size_t) privateDataMarker.length() - 2 * sizeFieldBytes);

    auto garbage = parts.privateData;
    juce::Random (5).fillBitsRandomly (garbage.getData(), garbage.getSize());
    auto unmarked = blob;
    unmarked[blob.getSize() - 1] = 'X';

    enum class Cutoff
    {
        source,
        unchanged
    };
    const struct
    {
        const char* name;
        juce::MemoryBlock blob;
        Cutoff cutoff;
        bool bypassed; // the target starts bypassed; the source's section says not bypassed
    } cases[] = {
        { "as written", blob, Cutoff::source, false },
        { "missing marker", unmarked, Cutoff::source, true },
        { "exactly fitting: the whole blob", withSizeField (blob, fits), Cutoff::unchanged, true },
        { "one byte too large", withSizeField (blob, fits + 1), Cutoff::source, true },
        { "too large", withSizeField (blob, (juce::uint64) blob.getSize()), Cutoff::source, true },
        { "a high byte flipped", withSizeField (blob, sizeField (blob) ^ 0x0100000000000000ull), Cutoff::source, true },
        { "negative", withSizeField (blob, (juce::uint64) -1), Cutoff::source, true },
        { "overflowing into a small size", withSizeField (blob, (juce::uint64) -16), Cutoff::source, true },
        { "fitting, contents that do not parse", joined (parts.own, garbage), Cutoff::source, true },
        { "fitting, a tree nested 300000 deep", joined (parts.own, privateTree (300000)), Cutoff::source, false },
        { "fitting, a tree claiming 2^31 - 1 children", joined (parts.own, privateTree (0, 0x7fffffff)), Cutoff::source,
          false },
    };

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        findParameter (*plugin, "Filter Cutoff")->setValueNotifyingHost (0.8f);
        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
        ASSERT_TRUE (savedBypass (*plugin));

        ASSERT_TRUE (setComponentState (*plugin, c.blob));
        EXPECT_NEAR (findParameter (*plugin, "Filter Cutoff")->getValue(), c.cutoff == Cutoff::source ? 0.3f : 0.8f,
                     1e-3f);
        EXPECT_EQ (savedBypass (*plugin), c.bypassed);
    }

    plugin->getBypassParameter()->setValueNotifyingHost (0.0f);
    expectAlive (*plugin);
}

// Hostile blobs as a host hands them over: the plug-in refuses each, keeps its state and plays on.
TEST (VST3HostState, HostileStatesLeaveThePluginAsItWas)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Filter Cutoff")->setValueNotifyingHost (0.3f);
    juce::MemoryBlock before;
    plugin->getStateInformation (before);
    const auto blob = componentState (before);
    const auto parts = split (blob);

    const auto nested = [] (int depth)
    {
        juce::MemoryOutputStream xml;
        xml << "<BrevatoneState><PARAM id=\"filter.cutoff\" value=\"500\"/>";
        for (int i = 1; i < depth; ++i)
            xml << "<X>";
        for (int i = 1; i < depth; ++i)
            xml << "</X>";
        xml << "</BrevatoneState>";
        juce::MemoryOutputStream own;
        own.writeInt (0x21324356);
        own.writeInt ((int) xml.getDataSize() + 1);
        own << xml.getMemoryBlock();
        own.writeByte (0);
        return own.getMemoryBlock();
    };

    const juce::MemoryBlock hostile[] = {
        joined (nested (33), parts.privateData),
        joined (nested (35000), parts.privateData),
        nested (1000000),
        withSizeField (joined (nested (35000), parts.privateData), (juce::uint64) -1),
        joined (nested (100), privateTree (300000)),
    };

    for (const auto& state : hostile)
    {
        ASSERT_TRUE (setComponentState (*plugin, state));
        juce::MemoryBlock after;
        plugin->getStateInformation (after);
        EXPECT_EQ (componentState (after), blob);
    }

    expectAlive (*plugin);
}
