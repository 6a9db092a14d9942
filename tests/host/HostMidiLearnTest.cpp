#include "HostTestSupport.h"
#include "../MessageLoop.h"
#include "../ScopedConfigFolder.h"

#include <cmath>
#include <functional>
#include <thread>

using namespace host_support;

namespace
{
    /** Runs one block on a thread of its own, as a host's audio thread would, then runs the
        message thread (the plug-in applies learned values there, on a 30 Hz timer): until
        `applied` holds, or, where nothing may change, for a few of the timer's periods. */
    void processOnAudioThread (juce::AudioPluginInstance& plugin,
                               std::initializer_list<std::pair<juce::MidiMessage, int>> events,
                               const std::function<bool()>& applied = {})
    {
        juce::MidiBuffer midi;
        for (const auto& [message, offset] : events)
            midi.addEvent (message, offset);

        std::thread audio (
            [&plugin, &midi]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                buffer.clear();
                plugin.processBlock (buffer, midi);
            });
        audio.join();

        if (applied)
            EXPECT_TRUE (testing_support::pumpMessagesUntil (applied)) << "the learned values were not applied";
        else
            testing_support::pumpMessages (400);
    }

    /** Whether the named parameters of the plug-in hold the given normalised values. */
    bool holds (juce::AudioPluginInstance& plugin, std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [name, value] : values)
        {
            auto* parameter = findParameter (plugin, name);
            if (parameter == nullptr || std::abs (parameter->getValue() - value) > 1e-3f)
                return false;
        }
        return true;
    }

    /** The normalised values the plug-in saves for the named parameters, read back through a second instance
        restored from its state (what a host's project would hold). */
    std::vector<float> savedValues (juce::AudioPluginInstance& plugin, std::initializer_list<const char*> names)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        auto restored = loadPlugin();
        std::vector<float> values;
        if (restored == nullptr)
            return values;

        restored->setStateInformation (state.getData(), (int) state.getSize());
        for (auto* name : names)
        {
            auto* parameter = findParameter (*restored, name);
            EXPECT_NE (parameter, nullptr) << name;
            values.push_back (parameter != nullptr ? parameter->getValue() : -1.0f);
        }
        return values;
    }
}

// A VST3 host delivers MIDI controllers as changes of the MIDI-CC parameters that JUCE's wrapper
// offers through IMidiMapping; JUCE's hosting code does that conversion for a MidiBuffer, and the
// wrapper turns the change back into a controller event (value = normalised x 128, clamped to 127).
TEST (VST3Host, LearnedControllersAndNotesMoveTheirParameters)
{
    if (! testing_support::ScopedConfigFolder::redirectsPluginFolder())
        GTEST_SKIP() << "the plug-in's per-user folder can be pointed at a test folder on Linux only";

    testing_support::ScopedConfigFolder config;
    ASSERT_TRUE (config.presetsFolder().createDirectory());
    ASSERT_TRUE (
        config.midiMappingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                   "<QUORVANE_MIDIMAPPINGS>\n"
                                                   "  <TARGET index=\"0\" name=\"REPEAT\" mapping=\"7\"/>\n"
                                                   "  <TARGET index=\"5\" name=\"PITCH\" mapping=\"74\"/>\n"
                                                   "  <TARGET index=\"7\" name=\"FILTER CUT\" mapping=\"188\"/>\n"
                                                   "</QUORVANE_MIDIMAPPINGS>\n"));

    auto plugin = loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    const auto before = savedValues (*plugin, { "Repeat", "Pitch", "Filter Cutoff", "Movement" });
    ASSERT_EQ (before.size(), 4u);
    ASSERT_GT (before[0], 0.1f);
    ASSERT_LT (before[1], 0.9f);
    ASSERT_LT (before[2], 0.9f);

    // Controllers on two channels and a note: each moves its learned parameter to the end of its range.
    processOnAudioThread (
        *plugin,
        { { juce::MidiMessage::controllerEvent (1, 7, 0), 0 },
          { juce::MidiMessage::controllerEvent (5, 74, 127), 0 },
          { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 100 } },
        [&] {
            return holds (*plugin, { { "Repeat", 0.0f }, { "Pitch", 1.0f }, { "Filter Cutoff", 1.0f } });
        });
    auto after = savedValues (*plugin, { "Repeat", "Pitch", "Filter Cutoff", "Movement" });
    ASSERT_EQ (after.size(), 4u);
    EXPECT_FLOAT_EQ (after[0], 0.0f);
    EXPECT_FLOAT_EQ (after[1], 1.0f);
    EXPECT_FLOAT_EQ (after[2], 1.0f);
    EXPECT_FLOAT_EQ (after[3], before[3]); // nothing learned for it

    // A middle value survives the trip through the controller parameter; a note-off changes nothing.
    processOnAudioThread (
        *plugin, { { juce::MidiMessage::controllerEvent (1, 7, 64), 0 }, { juce::MidiMessage::noteOff (1, 60), 10 } },
        [&] {
            return holds (*plugin, { { "Repeat", 64.0f / 127.0f } });
        });
    after = savedValues (*plugin, { "Repeat", "Filter Cutoff" });
    ASSERT_EQ (after.size(), 2u);
    EXPECT_NEAR (after[0], 64.0f / 127.0f, 1e-3f);
    EXPECT_FLOAT_EQ (after[1], 1.0f);

    // An unlearned controller moves nothing.
    processOnAudioThread (*plugin, { { juce::MidiMessage::controllerEvent (1, 8, 127), 0 } });
    after = savedValues (*plugin, { "Repeat", "Movement" });
    ASSERT_EQ (after.size(), 2u);
    EXPECT_NEAR (after[0], 64.0f / 127.0f, 1e-3f);
    EXPECT_FLOAT_EQ (after[1], before[3]);

    plugin->releaseResources();
}
