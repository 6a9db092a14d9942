// The processor with its audio thread running while the message thread (and, for a restore,
// a third thread) does what the editor and a host do at the same time. Meaningful in the
// normal build (finite output, the bank and the parameters in step, exact capture reads) and
// the tests `make tsan` runs under ThreadSanitizer.

#include "TestHelpers.h"

#include <atomic>
#include <thread>

using namespace testing_support;

namespace
{
    /** Runs processBlock on a thread of its own, block after block, until stopped. Each block
        carries a sine and, now and then, a pad note. */
    class AudioThread
    {
    public:
        explicit AudioThread (PreparedProcessor& p, std::function<float (std::uint64_t)> signal = {})
            : processor (p), signalAt (std::move (signal)), thread ([this] { run(); })
        {
        }

        ~AudioThread() { stop(); }

        void stop()
        {
            running.store (false);
            if (thread.joinable())
                thread.join();
        }

        int blocks() const { return blocksDone.load(); }
        bool allOutputFinite() const { return finite.load(); }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, processor.blockSize);
            std::uint64_t position = 0;
            int block = 0;
            while (running.load())
            {
                for (int i = 0; i < processor.blockSize; ++i, ++position)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i,
                                          signalAt ? signalAt (position)
                                                   : 0.5f * std::sin (0.01f * (float) (position % 62832)));

                juce::MidiBuffer midi;
                if (block % 16 == 3)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block / 16) % 16, (juce::uint8) 100), 7);
                if (block % 16 == 11)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (block / 16) % 16), 3);

                processRealtimeChecked (*processor, buffer, midi);
                if (! allFinite (buffer))
                    finite.store (false);
                ++block;
                blocksDone.store (block);
            }
        }

        PreparedProcessor& processor;
        std::function<float (std::uint64_t)> signalAt;
        std::atomic<bool> running { true };
        std::atomic<bool> finite { true };
        std::atomic<int> blocksDone { 0 };
        std::thread thread;
    };

    void waitForBlocks (const AudioThread& audio, int count)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (audio.blocks() < count && juce::Time::getMillisecondCounter() < deadline)
            pumpMessages (2);
    }
}

// The editor's side while audio runs: knobs move, pads are selected and pressed, banks switch,
// stops are requested. Afterwards the parameters show the selected gesture's slot exactly.
TEST (Concurrency, ParameterEditsAndGestureSelectionWhileAudioRuns)
{
    PreparedProcessor p (48000.0, 128);
    p.set (global_parameters::quantize, 0.0f);
    auto& processor = *p;

    const char* const edited[] = { "stutter.on",      "filter.on",      "filter.cutoff",
                                   "delay.on",        "delay.feedback", "reverb.on",
                                   "pitch.semitones", "macro.destroy",  global_parameters::dryWet,
                                   "motion.amount" };
    juce::Random random (3);
    {
        AudioThread audio (p);
        for (int round = 0; round < 150; ++round)
        {
            for (auto* id : edited)
                if (auto* parameter = processor.apvts.getParameter (id))
                    parameter->setValueNotifyingHost (random.nextFloat());

            processor.gestureBank.selectGesture (random.nextInt (numPads));
            processor.engine.pushPadEvent (random.nextInt (numPads), random.nextBool());
            if (round % 20 == 7)
                processor.setActiveBank (random.nextInt (numBanks));
            if (round % 25 == 13)
                processor.engine.requestStop (-1);
            pumpMessages (1);
        }
        waitForBlocks (audio, 200);
        audio.stop();
        EXPECT_GE (audio.blocks(), 200);
        EXPECT_TRUE (audio.allOutputFinite());
    }

    // The bank and the parameters are in step: every per-gesture parameter shows the selected slot.
    pumpMessages (20);
    const int slot = processor.gestureBank.currentBank.load() * numPads + processor.gestureBank.selectedPad.load();
    for (int k = 0; k < numGestureValues; ++k)
    {
        const auto id = juce::String (gestureParameterTable[(size_t) k].id);
        EXPECT_FLOAT_EQ (getParam (processor.apvts, id), processor.gestureBank.slots[(size_t) slot].get (k)) << id;
    }
}

// The waveform display reads the capture buffer on the message thread while the audio thread
// writes it: whatever it reads well behind the write position is exactly the input.
TEST (Concurrency, CaptureBufferReadsWhileAudioRuns)
{
    PreparedProcessor p (48000.0, 256);
    auto& capture = p->captureBuffer;
    auto inputAt = [] (std::uint64_t position) { return (float) (position % 1000) / 1000.0f - 0.5f; };

    std::vector<float> window (2048);
    int checkedReads = 0;
    long wrongSamples = 0;
    {
        AudioThread audio (p, inputAt);
        waitForBlocks (audio, 40); // more than 8192 samples written

        // A fixed number of reads, however slowly the audio thread runs (sanitizer builds).
        for (int pass = 0; pass < 300; ++pass)
        {
            const auto total = capture.totalWritten.load (std::memory_order_acquire);
            if (total < 8192)
                break;

            // Half a second behind the writer: far from anything it overwrites.
            const auto first = total - 4096;
            for (int ch = 0; ch < 2; ++ch)
            {
                capture.readSamples (ch, first, window.data(), (int) window.size());
                for (size_t i = 0; i < window.size(); ++i)
                    wrongSamples += window[i] != inputAt (first + i) ? 1 : 0;
            }
            wrongSamples += capture.getSample (1, first + 7) != inputAt (first + 7) ? 1 : 0;
            ++checkedReads;
            std::this_thread::yield();
        }
        audio.stop();
        EXPECT_TRUE (audio.allOutputFinite());
    }

    EXPECT_GT (checkedReads, 100);
    EXPECT_EQ (wrongSamples, 0);
}

// A host restores states from a thread of its own while audio runs and the message thread
// serves the editor. The last state restored is the one that stays.
TEST (Concurrency, StateRestoresFromAnotherThreadWhileAudioRuns)
{
    PreparedProcessor p (48000.0, 128);
    auto& processor = *p;

    auto stateWith = [&] (float cutoff, float feedback)
    {
        p.set ("filter.cutoff", cutoff);
        p.set ("delay.feedback", feedback);
        pumpMessages (5);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    };
    const auto first = stateWith (400.0f, 20.0f);
    const auto second = stateWith (5000.0f, 70.0f);

    {
        AudioThread audio (p);
        std::atomic<bool> restoring { true };
        std::thread host (
            [&]
            {
                for (int k = 0; k < 40; ++k)
                {
                    const auto& state = k % 2 == 0 ? second : first;
                    processor.setStateInformation (state.getData(), (int) state.getSize());
                    juce::MemoryBlock saved;
                    processor.getStateInformation (saved);
                    EXPECT_GT (saved.getSize(), 8u);
                }
                // The last restore: the first state.
                processor.setStateInformation (first.getData(), (int) first.getSize());
                restoring.store (false);
            });

        while (restoring.load())
        {
            processor.gestureBank.selectGesture (0);
            pumpMessages (1);
        }
        host.join();
        waitForBlocks (audio, 50);
        audio.stop();
        EXPECT_TRUE (audio.allOutputFinite());
    }

    pumpMessages (50);
    EXPECT_NEAR (getParam (processor.apvts, "filter.cutoff"), 400.0f, 1.0f);
    EXPECT_NEAR (getParam (processor.apvts, "delay.feedback"), 20.0f, 0.5f);
}

// A host saves from a thread of its own while the message thread edits gestures and the
// parameter store writes its values into the tree. A save must not write the live tree: two
// threads changing one tree at once, even on different branches, corrupt the list of its
// root's listeners (a crash much later, when the processor is destroyed).
TEST (Concurrency, StateSavesFromAnotherThreadWhileTheMessageThreadWritesTheTree)
{
    auto processor = std::make_unique<QuorvaneProcessor>();
    auto& bank = processor->gestureBank;
    std::atomic<bool> editing { true };
    std::atomic<int> saves { 0 };
    float lastDepth = 0.0f;
    int editedSlot = 0;

    {
        std::thread host (
            [&]
            {
                while (editing.load())
                {
                    juce::MemoryBlock saved;
                    processor->getStateInformation (saved);
                    EXPECT_GT (saved.getSize(), 8u);
                    saves.fetch_add (1);
                }
            });

        juce::Random random (11);
        const auto end = juce::Time::getMillisecondCounter() + 1500;
        while (juce::Time::getMillisecondCounter() < end || saves.load() < 40)
        {
            // Gesture edits wait for their write-back (a save takes them), and a new selection
            // changes some sixty parameters at once, which the store writes into its tree.
            bank.selectGesture (random.nextInt (numPads));
            lastDepth = (float) random.nextInt (101);
            setParam (processor->apvts, "gate.depth", lastDepth);
            editedSlot = bank.currentBank.load() * numPads + bank.selectedPad.load();
            setParam (processor->apvts, global_parameters::outputGain, -12.0f * random.nextFloat());
            const auto snapshot = processor->apvts.copyState();
        }
        editing.store (false);
        host.join();
    }

    // The last edit reaches a save, and the processor goes away cleanly.
    QuorvaneProcessor check;
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    check.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (check.gestureBank.slots[(size_t) editedSlot].get (gestureValueIndex ("gate.depth")), lastDepth);
    processor.reset();
}
