// The waveform display and the motion preview paint on the message thread while the audio
// side prepares the processor again and again (another sample rate: the capture rows are
// replaced) and plays blocks in between. Under ThreadSanitizer (`make tsan`) any read of rows
// that a prepare frees, or of audio-thread state that is not published, fails the run; in
// the normal build the envelope never shows more than the input's level.

#include "TestHelpers.h"

#include "panels/BufferVisualizer.h"
#include "panels/MotionPanel.h"

#include <atomic>
#include <thread>

using namespace testing_support;

TEST (Concurrency, DisplaysPaintWhileTheProcessorPreparesAgain)
{
    PreparedProcessor p (48000.0, 256);
    auto& processor = *p;
    setParam (processor.apvts, "motion.target", 1.0f);
    setParam (processor.apvts, global_parameters::quantize, 0.0f);

    constexpr float amplitude = 0.5f;
    std::atomic<bool> running { true };
    std::atomic<int> prepares { 0 };

    // The audio side: prepare at another rate, then play a few dozen blocks of a sine with
    // pad presses, and again.
    std::thread audio (
        [&]
        {
            const double rates[] = { 44100.0, 48000.0, 96000.0, 22050.0 };
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            std::uint64_t position = 0;

            for (int round = 0; running.load() && round < 400; ++round)
            {
                processor.prepareToPlay (rates[round % 4], 256);
                prepares.fetch_add (1);

                for (int block = 0; block < 16; ++block)
                {
                    for (int i = 0; i < 256; ++i, ++position)
                        for (int ch = 0; ch < 2; ++ch)
                            buffer.setSample (ch, i, amplitude * std::sin (0.005f * (float) (position % 125664)));

                    midi.clear();
                    if (block == 2)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + round % 16, (juce::uint8) 100), 5);
                    processor.processBlock (buffer, midi);
                }
            }
        });

    BufferVisualizer visualizer (processor);
    visualizer.setBounds (0, 0, 360, 192);
    MotionCurvePreview preview (processor);
    preview.setBounds (0, 0, 422, 106);

    juce::Image image (juce::Image::ARGB, 422, 192, true, juce::SoftwareImageType());
    int frames = 0;
    float loudest = 0.0f;

    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while ((prepares.load() < 12 || frames < 20) && juce::Time::getMillisecondCounter() < deadline)
    {
        visualizer.frameRepaintArea();
        preview.frameRepaintArea();
        {
            juce::Graphics g (image);
            visualizer.paintEntireComponent (g, false);
            preview.paintEntireComponent (g, false);
        }

        const auto& envelope = visualizer.getEnvelope();
        for (int i = 0; i < envelope.getNumColumns(); ++i)
            loudest = std::max ({ loudest, envelope.getHigh (i), -envelope.getLow (i) });

        ++frames;
        std::this_thread::yield();
    }

    running.store (false);
    audio.join();

    EXPECT_GE (prepares.load(), 12);
    EXPECT_GE (frames, 20);
    EXPECT_LE (loudest, amplitude);
    EXPECT_GT (loudest, 0.0f);
}
