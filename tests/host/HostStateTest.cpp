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
