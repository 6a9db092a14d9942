// A restore is finished when setStateInformation returns: the host reads the saved values back
// at once, nothing arrives from the plug-in's own thread afterwards, and a host edit made after
// the restore sticks.

#include "HostTestSupport.h"
#include "../MessageLoop.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace host_support;

namespace
{
    /** The state tree inside the plug-in's own blob. */
    std::unique_ptr<juce::XmlElement> stateTree (const juce::MemoryBlock& hostState)
    {
        const auto blob = componentState (hostState);
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    }

    /** Watches every parameter of the host's side of the plug-in: counts the reports that arrive
        on a thread other than the host's, and can hold the first such report until released. */
    class ReportWatcher final : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit ReportWatcher (juce::AudioPluginInstance& p) : plugin (p)
        {
            for (auto* parameter : plugin.getParameters())
                parameter->addListener (this);
        }

        ~ReportWatcher() override
        {
            release();
            for (auto* parameter : plugin.getParameters())
                parameter->removeListener (this);
        }

        int reportsFromOtherThreads() const { return foreignReports.load(); }
        bool isHolding() const { return holding.load(); }

        void holdFirstForeignReport() { holdNext.store (true); }

        void release()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            released = true;
            wake.notify_all();
        }

    private:
        void parameterValueChanged (int, float) override
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                return;

            foreignReports.fetch_add (1);

            if (holdNext.exchange (false))
            {
                std::unique_lock<std::mutex> lock (mutex);
                holding.store (true);
                wake.wait_for (lock, std::chrono::seconds (5), [this] { return released; });
                holding.store (false);
            }
        }

        void parameterGestureChanged (int, bool) override {}

        juce::AudioPluginInstance& plugin;
        std::atomic<int> foreignReports { 0 };
        std::atomic<bool> holdNext { false }, holding { false };
        std::mutex mutex;
        std::condition_variable wake;
        bool released = false;
    };

    void setAll (const std::vector<juce::AudioProcessorParameter*>& parameters, const std::vector<float>& values)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (values[i]);
    }

    std::vector<float> valuesOf (const std::vector<juce::AudioProcessorParameter*>& parameters)
    {
        std::vector<float> values;
        for (auto* p : parameters)
            values.push_back (p->getValue());
        return values;
    }

    /** Random settings that the plug-in holds exactly as given (values on each parameter's own
        steps): found by setting random values on a scratch instance and reading back what it
        restores from its own state. */
    std::vector<std::vector<float>> heldExactlySettings (int count, juce::Random& random)
    {
        std::vector<std::vector<float>> settings;
        auto scratch = loadPlugin();
        if (scratch == nullptr)
            return settings;

        const auto parameters = ownParameters (*scratch);
        for (int k = 0; k < count; ++k)
        {
            for (auto* p : parameters)
                p->setValueNotifyingHost (random.nextFloat());

            juce::MemoryBlock state;
            scratch->getStateInformation (state);
            scratch->setStateInformation (state.getData(), (int) state.getSize());
            testing_support::pumpMessages (20);
            settings.push_back (valuesOf (parameters));
        }
        return settings;
    }
}

TEST (VST3HostRestore, NothingArrivesFromThePluginsThreadAfterARestore)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Crush Rate")->setValueNotifyingHost (0.2f);
    findParameter (*plugin, "Flanger On")->setValueNotifyingHost (1.0f);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    findParameter (*plugin, "Crush Rate")->setValueNotifyingHost (0.8f);
    testing_support::pumpMessages (50);

    ReportWatcher watcher (*plugin);
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    testing_support::pumpMessages (300);

    EXPECT_EQ (watcher.reportsFromOtherThreads(), 0);
}

TEST (VST3HostRestore, AHostEditAfterTheRestoreSticks)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* crushOn = findParameter (*plugin, "Crush On");
    auto* gateDepth = findParameter (*plugin, "Gate Depth");
    ASSERT_NE (crushOn, nullptr);
    ASSERT_NE (gateDepth, nullptr);

    gateDepth->setValueNotifyingHost (0.3f);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    gateDepth->setValueNotifyingHost (0.9f);
    testing_support::pumpMessages (50);

    for (int round = 0; round < 20; ++round)
    {
        crushOn->setValueNotifyingHost (0.0f);
        ReportWatcher watcher (*plugin);
        watcher.holdFirstForeignReport();

        plugin->setStateInformation (saved.getData(), (int) saved.getSize());

        // Whatever the plug-in's thread would report because of the restore is held back until
        // after the host's own edit (a report from a thread the host does not expect it on).
        testing_support::pumpMessagesUntil ([&] { return watcher.isHolding(); }, 20);
        crushOn->setValueNotifyingHost (1.0f);
        watcher.release();
        testing_support::pumpMessages (100);

        EXPECT_EQ (crushOn->getValue(), 1.0f) << "round " << round;
        juce::MemoryBlock after;
        plugin->getStateInformation (after);
        auto tree = stateTree (after);
        ASSERT_NE (tree, nullptr);
        auto* param = tree->getChildByAttribute ("id", "crush.on");
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getDoubleAttribute ("value"), 1.0) << "round " << round;
        const auto* gestures = tree->getChildByName ("GESTURES");
        ASSERT_NE (gestures, nullptr);
        const int selected = gestures->getIntAttribute ("selectedGesture");
        EXPECT_EQ (gestures->getChildElement (selected)->getDoubleAttribute ("crush_on"), 1.0) << "round " << round;
        EXPECT_NEAR (gateDepth->getValue(), 0.3f, 1e-6f) << "round " << round;
    }
}

// A validator's check: random values, save, other random values, restore, read back at once.
TEST (VST3HostRestore, ReadBackAtOnceEqualsTheSavedValues)
{
    juce::Random random (1234);
    const auto settings = heldExactlySettings (16, random);
    ASSERT_EQ (settings.size(), 16u);

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto parameters = ownParameters (*plugin);

    int misses = 0;
    for (int repetition = 0; repetition < 200; ++repetition)
    {
        const auto& first = settings[(size_t) random.nextInt ((int) settings.size())];
        const auto& second = settings[(size_t) random.nextInt ((int) settings.size())];

        setAll (parameters, first);
        testing_support::pumpMessages (2);
        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);

        setAll (parameters, second);
        testing_support::pumpMessages (2);
        plugin->setStateInformation (saved.getData(), (int) saved.getSize());

        const auto readBack = valuesOf (parameters);
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            if (std::abs (readBack[i] - first[i]) > 1.0e-5f)
            {
                ++misses;
                ADD_FAILURE() << parameters[i]->getName (100) << " not restored (repetition " << repetition
                              << "): expected " << first[i] << ", read " << readBack[i];
            }
        }

        juce::MemoryBlock again;
        plugin->getStateInformation (again);
        EXPECT_EQ (componentState (again), componentState (saved)) << "repetition " << repetition;

        if (misses > 10)
            break;
    }
    EXPECT_EQ (misses, 0);
}
