// Two instances of the plug-in with their editors open side by side in one host, as a musician
// has them: closing either editor leaves the other one live.
//
// On Linux the plug-in's messages (its timers, repaints and X events) are dispatched by the
// host's run loop once an editor is attached. JUCE 7.0.5's VST3 wrapper keeps one entry per
// attached editor and, when an editor closed, removed every entry of that run loop: the editor
// still open stopped repainting and its timer stopped until it was closed too.

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX

#include "HostEditorSupport.h"

#include <array>

using namespace host_support;
using namespace host_editor;

namespace
{
    /** One instance with its editor in a top-level window of the host's. */
    struct HostedEditor
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<EditorWindow> window;

        void open (juce::Point<int> position)
        {
            plugin = loadPlugin();
            ASSERT_NE (plugin, nullptr);
            window = std::make_unique<EditorWindow> (*plugin, position);
            ASSERT_NE (window->getEditor(), nullptr);
        }

        void close() { window = nullptr; }

        std::vector<std::uint32_t> pixels() { return grabWindow (*window, window->getEditor()->getBounds()).pixels; }

        /** The pixels once the editor has stopped changing (it settles within a few of its frames). */
        std::vector<std::uint32_t> settledPixels()
        {
            auto last = pixels();
            for (int attempt = 0; attempt < 20; ++attempt)
            {
                testing_support::pumpMessages (150);
                auto now = pixels();
                if (now == last)
                    break;
                last = std::move (now);
            }
            return last;
        }
    };
}

TEST (VST3Host, ClosingOneOfTwoEditorsLeavesTheOtherLive)
{
    // Host edits that the editor must show: the output fader follows its parameter, and the
    // tempo label is rewritten by the editor's timer (nothing else shows the clock's tempo).
    struct Change
    {
        const char* parameter;
        float value;
    };
    const Change changes[] = { { "Output", 1.0f }, { "Clock BPM", 0.9f } };

    ASSERT_TRUE (screenIsReachable());
    const ScreenTurn turn;

    for (const int closedFirst : { 0, 1 })
    {
        SCOPED_TRACE (closedFirst == 0 ? "the first editor opened is closed first"
                                       : "the second editor opened is closed first");
        std::array<HostedEditor, 2> editors;
        editors[0].open ({ 0, 0 });
        editors[1].open ({ 300, 300 });
        if (HasFatalFailure())
            return;

        for (auto& hosted : editors)
            ASSERT_GT (paintedShare (waitForPaintedView (*hosted.window)), 0.97) << "an editor did not show";

        editors[(size_t) closedFirst].close();
        auto& remaining = editors[(size_t) (1 - closedFirst)];

        for (const auto& change : changes)
        {
            const auto before = remaining.settledPixels();
            ASSERT_FALSE (before.empty());

            auto* parameter = findParameter (*remaining.plugin, change.parameter);
            ASSERT_NE (parameter, nullptr) << change.parameter;
            parameter->setValueNotifyingHost (change.value);

            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return remaining.pixels() != before; }))
                << "the editor still open did not show the new " << change.parameter;
        }
    }
}

#endif
