// The plug-in as a careless host treats it: rates and block sizes that change under it,
// prepares in the middle of a stream, parameters moved from another thread, states swapped
// between blocks, bypass toggled, instances created and destroyed in quick succession.
// Whatever happens, every sample that comes out is finite.

#include "HostTestSupport.h"
#include "../MessageLoop.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace host_support;

namespace
{
    constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    /** Fills the buffer with a loud, busy signal: a sine with a little noise, different per channel. */
    void fillSignal (juce::AudioBuffer<float>& buffer, juce::Random& random, std::int64_t& phase)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++phase)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i,
                                  0.8f * std::sin (0.013f * (float) phase * (float) (ch + 1))
                                      + 0.1f * (random.nextFloat() - 0.5f));
    }

    /** The first non-finite sample of a block, or -1. */
    int firstNonFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return i;
        return -1;
    }

    /** A block size from the whole range a host may send: 0, a few samples, anything up to the
        size it prepared (1 to 4096).

        Blocks longer than prepared are tried on the processor directly (ProcessorTortureTest):
        a VST3 host must not send them, and JUCE 7.0.5's VST3 wrapper copies such a block into
        its scratch buffer, sized at the prepare, before our code sees it. */
    int hostileBlockSize (juce::Random& random, int prepared)
    {
        switch (random.nextInt (6))
        {
            case 0: return 0;
            case 1: return juce::jmin (prepared, 1 + random.nextInt (3));
            case 2: return prepared;
            default: return 1 + random.nextInt (prepared);
        }
    }

    /** A maximum block size between 1 and 4096 samples. */
    int preparedBlockSize (juce::Random& random)
    {
        return random.nextInt (4) == 0 ? 1 + random.nextInt (4096) : 1 << random.nextInt (13);
    }

    /** MIDI a player sends while the host runs: pad notes on and off, a learned-looking controller. */
    void addRandomMidi (juce::MidiBuffer& midi, juce::Random& random, int numSamples)
    {
        if (numSamples <= 0 || random.nextInt (3) != 0)
            return;
        const int offset = random.nextInt (numSamples);
        const int note = 36 + random.nextInt (16);
        if (random.nextBool())
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), offset);
        else
            midi.addEvent (juce::MidiMessage::noteOff (1, note), offset);
    }

    /** Moves every parameter of the plug-in (its own and the wrapper's) to random values until stopped. */
    class ParameterMover
    {
    public:
        explicit ParameterMover (juce::AudioPluginInstance& plugin)
            : parameters (plugin.getParameters()), thread ([this] { run(); })
        {
        }

        ~ParameterMover()
        {
            stop.store (true);
            thread.join();
        }

        int passes() const { return completedPasses.load(); }

    private:
        void run()
        {
            juce::Random random (99);
            while (! stop.load())
            {
                for (auto* p : parameters)
                    if (p != nullptr)
                        p->setValue (random.nextFloat());
                completedPasses.fetch_add (1);
                std::this_thread::yield();
            }
        }

        juce::Array<juce::AudioProcessorParameter*> parameters;
        std::atomic<bool> stop { false };
        std::atomic<int> completedPasses { 0 };
        std::thread thread;
    };

    /** Turns every module of the selected gesture on, so that the engine has real work. */
    void switchEveryModuleOn (juce::AudioPluginInstance& plugin)
    {
        for (auto* p : ownParameters (plugin))
            if (p->getName (100).endsWith (" On"))
                p->setValueNotifyingHost (1.0f);
    }
}

// Rates from 22050 to 192000 Hz and a block size that changes on every call, with a prepare
// at a new rate now and then in the middle of the stream, parameters moving on another
// thread, states saved and restored between blocks and the bypass toggled.
TEST (VST3HostTorture, SurvivesChangingRatesBlocksParametersStatesAndBypass)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    switchEveryModuleOn (*plugin);

    juce::MemoryBlock savedState;
    plugin->getStateInformation (savedState);
    ASSERT_GT (savedState.getSize(), 8u);

    auto* bypass = plugin->getBypassParameter();
    juce::Random random (1234);
    std::int64_t phase = 0;
    int blocksRun = 0, restores = 0, prepares = 0, bypassToggles = 0;

    {
        ParameterMover mover (*plugin);

        for (const auto rate : sampleRates)
        {
            int prepared = preparedBlockSize (random);
            plugin->prepareToPlay (rate, prepared);
            ++prepares;

            for (int block = 0; block < 40; ++block)
            {
                const int numSamples = hostileBlockSize (random, prepared);
                juce::AudioBuffer<float> buffer (2, numSamples);
                fillSignal (buffer, random, phase);
                juce::MidiBuffer midi;
                addRandomMidi (midi, random, numSamples);

                plugin->processBlock (buffer, midi);
                ++blocksRun;
                ASSERT_EQ (firstNonFinite (buffer), -1)
                    << "rate " << rate << ", block " << block << " of " << numSamples << " samples";

                switch (random.nextInt (12))
                {
                    case 0:
                    {
                        // Save the current state and restore an older one between two blocks.
                        juce::MemoryBlock current;
                        plugin->getStateInformation (current);
                        plugin->setStateInformation (savedState.getData(), (int) savedState.getSize());
                        savedState = current;
                        ++restores;
                        break;
                    }
                    case 1:
                        // Prepare again mid-stream, without a release, at a nearby rate.
                        prepared = preparedBlockSize (random);
                        plugin->prepareToPlay (rate * (random.nextBool() ? 1.0 : 0.5), prepared);
                        ++prepares;
                        break;
                    case 2:
                    {
                        // A host bypasses either through the parameter or by calling the bypassed
                        // process in place of the normal one.
                        juce::AudioBuffer<float> bypassed (2, numSamples);
                        fillSignal (bypassed, random, phase);
                        plugin->processBlockBypassed (bypassed, midi);
                        ASSERT_EQ (firstNonFinite (bypassed), -1);
                        break;
                    }
                    case 3:
                        if (bypass != nullptr)
                        {
                            bypass->setValue (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
                            ++bypassToggles;
                        }
                        break;
                    default: break;
                }
            }
        }

        // The mover has had time to sweep every parameter more than once.
        EXPECT_GT (mover.passes(), 2);
    }

    plugin->releaseResources();
    testing_support::pumpMessages (20);

    EXPECT_EQ (blocksRun, 40 * (int) std::size (sampleRates));
    EXPECT_GT (restores, 3);
    EXPECT_GT (prepares, (int) std::size (sampleRates));
    EXPECT_NE (bypass, nullptr);
    EXPECT_GT (bypassToggles, 3);
}

// A host that scans, tries and drops the plug-in over and over (at modest rates: the first test
// has the whole range, and a prepare at 192 kHz clears twelve seconds of capture).
TEST (VST3HostTorture, HundredCreateProcessDestroyCycles)
{
    auto description = describePlugin();
    ASSERT_NE (description, nullptr);
    juce::VST3PluginFormat format;
    juce::Random random (5);
    std::int64_t phase = 0;

    for (int cycle = 0; cycle < 100; ++cycle)
    {
        const double rate = cycle % 2 == 0 ? 22050.0 : 44100.0;
        const int blockSize = 1 << (cycle % 10);
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*description, rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << "cycle " << cycle << ": " << error;

        plugin->prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int block = 0; block < 3; ++block)
        {
            fillSignal (buffer, random, phase);
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + cycle % 16, (juce::uint8) 100), 0);
            plugin->processBlock (buffer, midi);
            ASSERT_EQ (firstNonFinite (buffer), -1) << "cycle " << cycle;
        }
        plugin->releaseResources();
    }
    testing_support::pumpMessages (20);
}

// Two instances in one process, each on its own audio thread at the same time, against a third
// run alone: nothing is shared between instances, so each plays exactly what it would alone,
// and a setting of one does not reach the other.
TEST (VST3HostTorture, TwoInstancesRunSideBySideIndependently)
{
    constexpr int blockSize = 256, numBlocks = 200;
    constexpr float quieterDb = -24.0f;

    auto makeInstance = [] (bool quieter)
    {
        auto plugin = loadPlugin (44100.0, blockSize);
        if (plugin == nullptr)
            return plugin;
        // Gestures start at the note itself; no limiter, so the output gain is a plain factor.
        findParameter (*plugin, "Quantize")->setValueNotifyingHost (0.0f);
        findParameter (*plugin, "Limiter")->setValueNotifyingHost (0.0f);
        switchEveryModuleOn (*plugin);
        if (quieter)
        {
            auto* gain = findParameter (*plugin, "Output");
            gain->setValueNotifyingHost (gain->getValueForText (juce::String (quieterDb)));
        }
        // JUCE's hosting code prepares on the message thread (it takes the message manager's lock).
        plugin->prepareToPlay (44100.0, blockSize);
        return plugin;
    };

    auto run = [] (juce::AudioPluginInstance& plugin, std::vector<float>& output)
    {
        juce::Random random (77);
        std::int64_t phase = 0;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int block = 0; block < numBlocks; ++block)
        {
            fillSignal (buffer, random, phase);
            juce::MidiBuffer midi;
            const int note = 36 + (block / 40) % 16;
            if (block % 40 == 5)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 17);
            if (block % 40 == 30)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 3);
            plugin.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                output.insert (output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        }
    };

    std::vector<float> alone, first, second;
    {
        auto reference = makeInstance (false);
        ASSERT_NE (reference, nullptr);
        run (*reference, alone);
        reference->releaseResources();
    }

    auto a = makeInstance (false);
    auto b = makeInstance (true);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    std::thread threadA ([&] { run (*a, first); });
    std::thread threadB ([&] { run (*b, second); });
    threadA.join();
    threadB.join();
    a->releaseResources();
    b->releaseResources();

    ASSERT_EQ (first.size(), alone.size());
    ASSERT_EQ (second.size(), alone.size());
    for (auto x : first)
        ASSERT_TRUE (std::isfinite (x));

    // Side by side with another instance, the first plays exactly what it plays alone.
    EXPECT_EQ (first, alone);

    // Once its gain ramp is over (block 10), the quieter instance is the reference turned down.
    const float factor = std::pow (10.0f, quieterDb / 20.0f);
    const size_t from = 10 * 2 * blockSize;
    size_t differing = 0;
    for (size_t i = from; i < alone.size(); ++i)
        if (std::abs (second[i] - alone[i] * factor) > 1e-5f)
            ++differing;
    EXPECT_EQ (differing, 0u);
}
