#include "DisplayTestSupport.h"

#include "capture/CaptureBuffer.h"
#include "QuorvaneProcessor.h"
#include "ScopedConfigFolder.h"
#include "state/GlobalParameters.h"
#include "panels/BufferVisualizer.h"
#include "panels/WaveformEnvelope.h"

#include <cmath>
#include <random>
#include <vector>

using namespace editor_testing;
using namespace display_testing;

namespace
{
    constexpr int capacity12s = 12 * 48000;
    constexpr double twoPi = 6.283185307179586;

    /** Writes samples of a signal at absolute positions, in blocks, into every row. */
    template <typename Signal>
    void writeSignal (CaptureBuffer& capture, std::uint64_t count, Signal&& signalAt, int block = 480)
    {
        std::vector<float> samples ((size_t) block);
        const float* channels[] = { samples.data() };

        for (std::uint64_t done = 0; done < count;)
        {
            const int n = (int) std::min<std::uint64_t> ((std::uint64_t) block, count - done);
            const auto start = capture.totalWritten.load();
            for (int i = 0; i < n; ++i)
                samples[(size_t) i] = signalAt (start + (std::uint64_t) i);
            capture.write (channels, 1, n);
            done += (std::uint64_t) n;
        }
    }

    /** A display of a capture buffer and an engine whose status the test sets. */
    struct Display
    {
        explicit Display (int width = 360, int height = 192)
        {
            capture.prepare (2, capacity12s);
            visualizer.setBounds (0, 0, width, height);
        }

        /** A frame, then a paint of the whole display. */
        juce::Image paint()
        {
            visualizer.frameRepaintArea();
            return paintComponent (visualizer);
        }

        /** The bare screen: the same display before anything is recorded. */
        juce::Image background()
        {
            CaptureBuffer empty;
            empty.prepare (1, capacity12s);
            BufferVisualizer blank (empty, status.engine);
            blank.setDark (visualizer.isDark());
            blank.setBounds (visualizer.getBounds());
            return paintComponent (blank);
        }

        CaptureBuffer capture;
        PublishedStatus status;
        BufferVisualizer visualizer { capture, status.engine };
    };
}

//==============================================================================
// A sine whose cycles fill the window exactly: the envelope reaches its amplitude (0.48 of
// the height at full scale, never beyond) and shows as many cycles as the window holds.
TEST (BufferVisualizer, SineEnvelopePeaksAtItsAmplitudeWithTheRightNumberOfCycles)
{
    struct Case
    {
        int width, height;
        float amplitude;
        int cycles;
        bool dark;
    };

    const Case cases[] = {
        { 360, 192, 0.5f, 8, false }, // the full view's display
        { 498, 90, 1.0f, 5, true },   // the compact view's, at full scale
        { 360, 192, 1.5f, 3, false }, // beyond full scale: clamped to the same height
        { 200, 120, 0.25f, 12, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height << ", amplitude " << c.amplitude);
        Display display (c.width, c.height);
        display.visualizer.setDark (c.dark);

        // The last 2.4 s in whole columns end at a column boundary; the sine starts a cycle there.
        const auto perColumn = (std::uint64_t) (capacity12s / 5 / c.width);
        const auto total = perColumn * 1000;
        const double period = (double) (perColumn * (std::uint64_t) c.width) / c.cycles;
        writeSignal (display.capture, total,
                     [&] (std::uint64_t p)
                     { return c.amplitude * (float) std::sin (twoPi * ((double) p - (double) total) / period); });

        const auto image = display.paint();
        const auto background = display.background();
        const auto& envelope = display.visualizer.getEnvelope();

        // The envelope itself: the exact peaks.
        float highest = 0.0f, lowest = 0.0f;
        for (int i = 0; i < envelope.getNumColumns(); ++i)
        {
            highest = std::max (highest, envelope.getHigh (i));
            lowest = std::min (lowest, envelope.getLow (i));
        }
        EXPECT_NEAR (highest, c.amplitude, 1.0e-3f);
        EXPECT_NEAR (lowest, -c.amplitude, 1.0e-3f);

        // The picture: peaks at the amplitude's height, one hump above the centre per cycle.
        const float centre = (float) c.height / 2.0f;
        const float reach = std::min (c.amplitude, 1.0f) * (float) c.height * 0.48f;
        int topmost = c.height, bottommost = 0, humps = 0;
        bool inHump = false;

        for (int x = 0; x < c.width; ++x)
        {
            const auto extent = drawnExtent (image, background, x);
            ASSERT_FALSE (extent.empty()) << "column " << x; // every column reaches the centre at least
            topmost = std::min (topmost, extent.top);
            bottommost = std::max (bottommost, extent.bottom);

            const bool high = (float) extent.top < centre - reach / 2.0f;
            humps += (high && ! inHump) ? 1 : 0;
            inHump = high;
        }

        EXPECT_NEAR ((float) topmost, centre - reach, 1.5f);
        EXPECT_NEAR ((float) bottommost, centre + reach, 1.5f);
        EXPECT_EQ (humps, c.cycles);
    }
}

// Frame after frame, with blocks of every size, the envelope kept up to date from the new
// samples alone is the same as one computed afresh, and reads no more than those samples.
TEST (BufferVisualizer, IncrementalEnvelopeEqualsAFreshOneAndReadsOnlyNewSamples)
{
    CaptureBuffer capture;
    capture.prepare (1, 48000); // a window of 9600 samples
    constexpr int width = 300;

    std::mt19937 random (11);
    std::uniform_real_distribution<float> level (-1.0f, 1.0f);
    auto noise = [&] (std::uint64_t) { return level (random); };

    WaveformEnvelope kept;
    const std::uint64_t writes[] = { 7, 250, 40, 1600, 1600, 3000, 1, 5000, 1600, 1600, 31, 20000, 1600, 1599, 2 };

    for (const auto count : writes)
    {
        const auto before = capture.totalWritten.load();
        writeSignal (capture, count, noise, 64);
        kept.update (capture, width);

        WaveformEnvelope fresh;
        fresh.update (capture, width);

        SCOPED_TRACE (testing::Message() << "after " << capture.totalWritten.load() << " samples");
        ASSERT_EQ (kept.getNumColumns(), width);
        for (int i = 0; i < width; ++i)
        {
            ASSERT_EQ (kept.getLow (i), fresh.getLow (i)) << "column " << i;
            ASSERT_EQ (kept.getHigh (i), fresh.getHigh (i)) << "column " << i;
        }

        // Once the window is full (9600 samples written), only the new samples are read.
        if (before >= 9600)
        {
            EXPECT_LE (kept.getSamplesReadLastUpdate(), count + kept.getSamplesPerColumn());
        }
    }

    // Nothing new: nothing read.
    kept.update (capture, width);
    EXPECT_EQ (kept.getSamplesReadLastUpdate(), 0u);
}

// A prepare clears the history: the display shows what was written since, never the old signal.
TEST (BufferVisualizer, PrepareAgainDropsTheOldPicture)
{
    CaptureBuffer capture;
    capture.prepare (1, 48000);
    WaveformEnvelope envelope;

    writeSignal (capture, 20000, [] (std::uint64_t) { return 0.9f; });
    envelope.update (capture, 100);
    ASSERT_NEAR (envelope.getHigh (50), 0.9f, 1.0e-6f);

    for (const int newCapacity : { 48000, 24000 }) // the same size, and another one
    {
        capture.prepare (1, newCapacity);
        writeSignal (capture, 12000, [] (std::uint64_t) { return -0.2f; });
        envelope.update (capture, 100);

        for (int i = 0; i < 100; ++i)
        {
            ASSERT_EQ (envelope.getHigh (i), 0.0f) << "capacity " << newCapacity << ", column " << i;
            ASSERT_FLOAT_EQ (envelope.getLow (i), -0.2f) << "capacity " << newCapacity << ", column " << i;
        }
        writeSignal (capture, 20000, [] (std::uint64_t) { return 0.9f; }); // back to the old level
        envelope.update (capture, 100);
    }
}

//==============================================================================
// Before anything is recorded only the screen shows, even while a gesture plays; with fewer
// samples than columns, the columns not yet recorded are a flat line at the centre.
TEST (BufferVisualizer, EmptyAndShortRecordings)
{
    Display display;
    display.status.playing (0.5f);
    const auto background = display.background();
    EXPECT_TRUE (imagesEqual (display.paint(), background));

    writeSignal (display.capture, 100, [] (std::uint64_t) { return 0.5f; });
    display.status.silent();
    const auto image = display.paint();

    const int centre = 192 / 2;
    for (int x = 0; x < 360; ++x)
    {
        const auto extent = drawnExtent (image, background, x);
        ASSERT_FALSE (extent.empty()) << "column " << x;
        if (x < 100)
            EXPECT_NEAR (extent.top, centre - 46, 1) << "column " << x;
        else
            EXPECT_TRUE (extent.top >= centre - 1 && extent.bottom <= centre + 1) << "column " << x;
    }
}

// The marker shows the playing gesture's position over the full height, from x - 1 at
// progress 0 to the right edge at 1; none while nothing plays, and none while a released
// gesture only fades out or rings its tails (its voice reports 0 then). The envelope is
// brighter while anything sounds.
TEST (BufferVisualizer, MarkerFollowsThePlayingGestureOnly)
{
    Display display;
    writeSignal (display.capture, 48000, [] (std::uint64_t) { return 0.0f; });

    struct Case
    {
        float progress;
        int voice;
    };

    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.25f, 1 }, Case { 0.5f, 0 }, Case { 1.0f, 1 } })
    {
        display.status.playing (c.progress, c.voice);
        const auto image = display.paint();
        for (const int y : { 0, 40, 191 })
        {
            const auto centre = markerCentre (image, y);
            ASSERT_TRUE (centre.has_value()) << "progress " << c.progress << ", row " << y;
            EXPECT_NEAR (*centre, 360.0f * c.progress, c.progress == 0.0f || c.progress == 1.0f ? 0.6f : 0.2f)
                << "progress " << c.progress << ", row " << y; // half the bar lies outside at the edges
        }
    }

    const auto accent = MaelricLookAndFeel::accentOf (display.visualizer).accent;
    const auto background = display.background();
    auto centreLine = [] (const juce::Image& image) { return image.getPixelAt (200, 96); };

    display.status.playing (0.3f);
    EXPECT_TRUE (coloursClose (centreLine (display.paint()), accent, 6));

    display.status.ringingOut();
    auto image = display.paint();
    EXPECT_FALSE (markerCentre (image, 40).has_value());
    EXPECT_TRUE (coloursClose (centreLine (image), accent, 6)); // still sounding

    display.status.silent();
    image = display.paint();
    EXPECT_FALSE (markerCentre (image, 40).has_value());
    EXPECT_TRUE (
        coloursClose (centreLine (image), background.getPixelAt (200, 96).overlaidWith (accent.withAlpha (0.45f)), 6));
}

// Dark mode changes the screen only: the envelope and the marker are drawn the same.
TEST (BufferVisualizer, DarkModeChangesOnlyTheScreen)
{
    Display display;
    writeSignal (display.capture, 60000, [] (std::uint64_t p) { return 0.7f * (float) std::sin (0.001 * (double) p); });
    display.status.playing (0.6f);

    const auto light = display.paint();
    const auto lightBackground = display.background();
    display.visualizer.setDark (true);
    const auto dark = display.paint();
    const auto darkBackground = display.background();

    EXPECT_FALSE (imagesEqual (lightBackground, darkBackground));
    for (int x = 0; x < 360; x += 7)
    {
        const auto a = drawnExtent (light, lightBackground, x);
        const auto b = drawnExtent (dark, darkBackground, x);
        EXPECT_NEAR (a.top, b.top, 1) << "column " << x;
        EXPECT_NEAR (a.bottom, b.bottom, 1) << "column " << x;
    }
    EXPECT_NEAR (*markerCentre (dark, 40), *markerCentre (light, 40), 0.2f);
}

//==============================================================================
// With the processor running, the marker moves with the gesture's published progress, block
// after block, and goes when the gesture has played its length.
TEST (BufferVisualizer, MarkerFollowsProgressWhileBlocksAreProcessed)
{
    testing_support::ScopedConfigFolder config;
    QuorvaneProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto set = [&] (const char* id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    };
    set (global_parameters::gestureLength, 2.0f); // one beat: 0.5 s at 120 BPM
    set (global_parameters::quantize, 0.0f);      // starts at the next block

    BufferVisualizer visualizer (processor);
    visualizer.setBounds (0, 0, 360, 192);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto play = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.3f * std::sin (0.02f * (float) i));
        processor.processBlock (buffer, midi);
    };

    for (int i = 0; i < 8; ++i)
        play();
    processor.engine.pushPadEvent (0, true);

    float lastCentre = -1.0f;
    int blocksWithMarker = 0;
    for (int block = 0; block < 80; ++block)
    {
        play();
        visualizer.frameRepaintArea();
        const auto image = paintComponent (visualizer);
        const auto centre = markerCentre (image, 40);
        const auto published = processor.engine.voices[(size_t) processor.engine.activeVoice.load()].progress.load();

        if (processor.engine.activePad.load() >= 0)
        {
            ASSERT_TRUE (centre.has_value()) << "block " << block;
            EXPECT_NEAR (*centre, 360.0f * published, 0.6f) << "block " << block;
            EXPECT_GE (*centre, lastCentre) << "block " << block;
            lastCentre = *centre;
            ++blocksWithMarker;
        }
        else
        {
            EXPECT_FALSE (centre.has_value()) << "block " << block;
        }
    }

    EXPECT_GE (blocksWithMarker, 40); // 0.5 s of 512-sample blocks
    EXPECT_GT (lastCentre, 330.0f);   // it reached the end
}

// A frame repaints the whole display when new input arrived or the engine's status changed,
// and nothing when nothing did.
TEST (BufferVisualizer, FrameRepaintsOnlyWhenSomethingChanged)
{
    Display display;
    auto frame = [&] { return display.visualizer.frameRepaintArea(); };
    const juce::Rectangle<int> whole (0, 0, 360, 192);

    frame();
    EXPECT_TRUE (frame().isEmpty());

    writeSignal (display.capture, 480, [] (std::uint64_t) { return 0.1f; });
    EXPECT_EQ (frame().getBounds(), whole);
    EXPECT_TRUE (frame().isEmpty());

    display.status.playing (0.2f);
    EXPECT_EQ (frame().getBounds(), whole);
    display.status.playing (0.21f);
    EXPECT_EQ (frame().getBounds(), whole);
    EXPECT_TRUE (frame().isEmpty());

    display.status.ringingOut();
    EXPECT_EQ (frame().getBounds(), whole);
    display.status.silent();
    EXPECT_EQ (frame().getBounds(), whole);
    EXPECT_TRUE (frame().isEmpty());
}

// A new gesture's marker starts at the left edge, whatever position the gesture before it had
// reached: after a pad held past a bar (the marker stands at the right edge), its release and a
// new press of the same pad, a press of another pad while it is held, and two presses at once.
TEST (BufferVisualizer, ANewGesturesMarkerStartsAtTheLeftEdge)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, bool>> events; // pad events of one block, after pad 1 held past a bar
    };

    const Case cases[] = { { "release and press again", { { 1, false }, { 1, true } } },
                           { "another pad while held", { { 4, true } } },
                           { "two pads at once", { { 4, true }, { 6, true } } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testing_support::ScopedConfigFolder config;
        QuorvaneProcessor processor;
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        auto* quantize = processor.apvts.getParameter (global_parameters::quantize);
        quantize->setValueNotifyingHost (quantize->convertTo0to1 (0.0f)); // Hold, and starts at once

        BufferVisualizer visualizer (processor);
        visualizer.setBounds (0, 0, 360, 192);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        auto play = [&]
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.3f * std::sin (0.02f * (float) i));
            processor.processBlock (buffer, midi);
            visualizer.frameRepaintArea();
            return markerCentre (paintComponent (visualizer), 40);
        };

        processor.engine.pushPadEvent (1, true);
        for (int i = 0; i < 200; ++i) // 2.1 s: past one bar at 120 BPM
            play();
        const auto held = play();
        ASSERT_TRUE (held.has_value());
        EXPECT_GT (*held, 350.0f);

        for (const auto& [pad, down] : c.events)
            processor.engine.pushPadEvent (pad, down);

        const auto first = play();
        ASSERT_TRUE (first.has_value());
        EXPECT_LT (*first, 2.0f);
    }
}
