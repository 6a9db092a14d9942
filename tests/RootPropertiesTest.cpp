// The editor's way to the root properties of the live state: plain reads and writes, and the
// same while a host restores and saves states from a thread of its own (the Concurrency test
// also runs under ThreadSanitizer, `make tsan`).

#include "StateProperties.h"
#include "TestHelpers.h"

#include <atomic>
#include <thread>

using namespace testing_support;
namespace props = state_properties;

TEST (RootProperties, ReadsAndWritesTheLiveRootWithoutUndo)
{
    QuorvaneProcessor processor;
    auto& root = processor.getRootProperties();

    // Absent properties read as the fallback.
    EXPECT_FALSE ((bool) root.get (props::uiDarkMode, false));
    EXPECT_EQ ((int) root.get (props::uiWidth, 1237), 1237);
    EXPECT_TRUE (root.get (props::currentPresetName).isVoid());

    root.set (props::uiWidth, 900);
    root.set (props::uiDarkMode, true);
    root.set (props::currentPresetName, "Half Light");

    EXPECT_EQ ((int) root.get (props::uiWidth, 1237), 900);
    EXPECT_TRUE ((bool) root.get (props::uiDarkMode, false));
    EXPECT_EQ ((int) processor.apvts.state.getProperty (props::uiWidth), 900);
    EXPECT_EQ (processor.apvts.undoManager, nullptr);

    // The settings travel in the saved state.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    QuorvaneProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    auto& restoredRoot = restored.getRootProperties();
    EXPECT_EQ ((int) restoredRoot.get (props::uiWidth), 900);
    EXPECT_TRUE ((bool) restoredRoot.get (props::uiDarkMode));
    EXPECT_EQ (restoredRoot.get (props::currentPresetName).toString(), "Half Light");
}

// A host restores and saves from its own thread while the editor writes and reads UI settings
// on the message thread. Every read shows either the editor's last write or a restored state's
// value, and the last restore is what stays.
TEST (Concurrency, RootPropertiesWhileStatesAreRestoredOnAnotherThread)
{
    QuorvaneProcessor processor;
    auto& root = processor.getRootProperties();

    auto stateWith = [&] (int width, const juce::String& presetName)
    {
        root.set (props::uiWidth, width);
        root.set (props::currentPresetName, presetName);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    };
    const auto first = stateWith (1000, "First");
    const auto second = stateWith (2000, "Second");

    std::atomic<bool> editing { true };
    std::atomic<int> restores { 0 };
    std::thread host ([&]
    {
        for (int k = 0; editing.load(); ++k)
        {
            const auto& state = k % 2 == 0 ? second : first;
            processor.setStateInformation (state.getData(), (int) state.getSize());
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            EXPECT_GT (saved.getSize(), 8u);
            restores.fetch_add (1);
        }
    });

    int unexpectedReads = 0;
    for (int i = 0; restores.load() < 60 || i < 200; ++i)
    {
        const int written = 3000 + i;
        root.set (props::uiWidth, written);
        root.set (props::uiDarkMode, i % 2 == 0);
        root.set (props::generateIntensity, i % 3);

        const int width = root.get (props::uiWidth, -1);
        const auto name = root.get (props::currentPresetName).toString();
        unexpectedReads += (width == written || width == 1000 || width == 2000) ? 0 : 1;
        unexpectedReads += (name == "First" || name == "Second") ? 0 : 1;

        if (i % 8 == 0)
            pumpMessages (1);
    }
    editing.store (false);
    host.join();

    EXPECT_EQ (unexpectedReads, 0);

    // A last restore from the host's thread is what stays, and writes after it reach the next save.
    std::thread ([&] { processor.setStateInformation (first.getData(), (int) first.getSize()); }).join();
    pumpMessages (20);
    EXPECT_EQ ((int) root.get (props::uiWidth), 1000);
    EXPECT_EQ (root.get (props::currentPresetName).toString(), "First");

    root.set (props::uiLiteMode, true);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    QuorvaneProcessor check;
    check.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE ((bool) check.getRootProperties().get (props::uiLiteMode, false));
}
