// The plug-in's editor in our host, on a real window of the (virtual) display: opened and
// closed again and again, closed with a popup menu or the Save Preset dialog open, resized by
// the host, two instances side by side, and open while audio and parameter changes arrive
// from other threads. What the view shows is read back from the screen.

#include "HostEditorSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace host_support;
using namespace host_editor;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

namespace
{
    constexpr int defaultWidth = 1237, defaultHeight = 670;
    constexpr int minWidth = 1108, minHeight = 600, maxWidth = 1778, maxHeight = 963;
    constexpr double fullAspect = 1396.0 / 756.0;

    /** Where a point of the full view's design canvas (1396 x 756) lies in an editor this wide. */
    juce::Point<int> designToWindow (juce::Point<int> design, int editorWidth)
    {
        const auto scale = (float) editorWidth / 1396.0f;
        return (design.toFloat() * scale).roundToInt();
    }

    std::unique_ptr<juce::AudioPluginInstance> loadForEditor()
    {
        auto plugin = loadPlugin();
        if (plugin != nullptr)
            plugin->prepareToPlay (48000.0, 512);
        return plugin;
    }
}

// Each time, the view attaches to the host's window and paints all of it, at the editor's
// size for a fresh state.
TEST (VST3HostEditor, OpensAttachesAndClosesFiftyTimes)
{
    ScreenTurn screenTurn;
    auto plugin = loadForEditor();
    ASSERT_NE (plugin, nullptr);
    const bool screen = screenIsReachable();

    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        {
            EditorWindow window (*plugin, { 20, 20 });
            auto* editor = window.getEditor();
            ASSERT_NE (editor, nullptr);
            ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getWidth() == defaultWidth; }, 5000));
            EXPECT_EQ (editor->getHeight(), defaultHeight);

            if (screen)
                ASSERT_GT (paintedShare (waitForPaintedView (window)), 0.97);
        }
        pumpMessages (5);
    }
}

// A popup menu of a pad (right-click) or the Save Preset dialog (the "SAVE" button) is open
// when the host closes the editor. Nothing may be left of them on screen, and the plug-in
// opens its editor again afterwards.
TEST (VST3HostEditor, ClosesWithAPopupMenuOrTheSavePresetDialogOpen)
{
    ScreenTurn screenTurn;
    if (! screenIsReachable())
        GTEST_SKIP() << "no screen to click on";

    struct Case
    {
        const char* what;
        juce::Point<int> designPosition;
        bool rightButton;
        const char* windowName;
    };
    const Case cases[] = {
        { "a pad's menu", { 91, 225 }, true, "menu" },
        { "the Save Preset dialog", { 894, 29 }, false, "Save Preset" },
    };

    auto plugin = loadForEditor();
    ASSERT_NE (plugin, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            EditorWindow window (*plugin, { 20, 20 });
            ASSERT_NE (window.getEditor(), nullptr);
            ASSERT_GT (paintedShare (waitForPaintedView (window)), 0.97);
            ASSERT_FALSE (ownTopLevelWindowNames().contains (c.windowName));

            // Another test's window may cover ours for a moment, or take the focus from the menu
            // (which closes it): raise the window and click again. It must stay open until closed.
            const auto isOpen = [&] { return ownTopLevelWindowNames().contains (c.windowName); };
            bool opened = false;
            for (int attempt = 0; attempt < 5 && ! opened; ++attempt)
            {
                waitForPaintedView (window); // uncovered when it returns
                clickAt (window, designToWindow (c.designPosition, window.getEditor()->getWidth()), c.rightButton);
                opened = pumpMessagesUntil (isOpen, 3000);
                pumpMessages (300);
                opened = opened && isOpen();
            }
            ASSERT_TRUE (opened) << ownTopLevelWindowNames().joinIntoString (", ").toStdString();
        }

        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! ownTopLevelWindowNames().contains (c.windowName); }, 3000))
            << ownTopLevelWindowNames().joinIntoString (", ").toStdString();

        EditorWindow again (*plugin, { 20, 20 });
        ASSERT_NE (again.getEditor(), nullptr);
        EXPECT_GT (paintedShare (waitForPaintedView (again)), 0.97);
    }
}

// A click on BANK 2 leaves that button with the keyboard focus; the host then closes the view
// with its window still on the desktop. The view ends cleanly (the sanitizer build reports any
// read of a part already gone), the bank change is kept, and the view opens again.
TEST (VST3HostEditor, ClosesWhileAClickedControlHoldsTheFocus)
{
    ScreenTurn screenTurn;
    if (! screenIsReachable())
        GTEST_SKIP() << "no screen to click on";

    auto plugin = loadForEditor();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (rootProperty (*plugin, "uiActiveBank"), "0");

    {
        EditorWindow window (*plugin, { 20, 20 });
        ASSERT_NE (window.getEditor(), nullptr);

        // Another test's window may cover ours for a moment: raise it and click again.
        const auto bankChanged = [&] { return rootProperty (*plugin, "uiActiveBank") == "1"; };
        bool clicked = false;
        for (int attempt = 0; attempt < 5 && ! clicked; ++attempt)
        {
            ASSERT_GT (paintedShare (waitForPaintedView (window)), 0.97);
            clickAt (window, designToWindow ({ 215, 78 }, window.getEditor()->getWidth()), false);
            clicked = pumpMessagesUntil (bankChanged, 3000);
        }
        ASSERT_TRUE (clicked);
    }
    pumpMessages (50);

    EXPECT_EQ (rootProperty (*plugin, "uiActiveBank"), "1");
    EditorWindow again (*plugin, { 20, 20 });
    ASSERT_NE (again.getEditor(), nullptr);
    EXPECT_GT (paintedShare (waitForPaintedView (again)), 0.97);
}

// The host asks for sizes beyond the limits and off the editor's shape: the plug-in's view
// answers with a size inside its limits, of its own aspect ratio, takes it (the size it
// stores in its state), and paints all of it.
TEST (VST3HostEditor, ResizedByTheHostStaysWithinItsLimitsAndAspect)
{
    ScreenTurn screenTurn;
    const juce::Point<int> requests[] = { { 5000, 5000 }, { 100, 100 }, { 1500, 700 }, { 1300, 1000 }, { 1400, 758 } };

    auto plugin = loadForEditor();
    ASSERT_NE (plugin, nullptr);
    EditorWindow window (*plugin, { 0, 0 });
    auto* editor = window.getEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getWidth() == defaultWidth; }, 5000));

    for (const auto request : requests)
    {
        SCOPED_TRACE (request.toString().toStdString());
        editor->setSize (request.x, request.y);
        pumpMessages (20);

        const auto width = editor->getWidth(), height = editor->getHeight();
        EXPECT_GE (width, minWidth);
        EXPECT_LE (width, maxWidth);
        EXPECT_GE (height, minHeight);
        EXPECT_LE (height, maxHeight);
        EXPECT_NEAR ((double) height, (double) width / fullAspect, 1.0) << width << " x " << height;
        EXPECT_EQ (rootProperty (*plugin, "uiWidth"), juce::String (width));
        EXPECT_EQ (rootProperty (*plugin, "uiHeight"), juce::String (height));

        if (screenIsReachable())
            EXPECT_GT (paintedShare (waitForPaintedView (window)), 0.97);
    }

    editor->setSize (5000, 5000);
    pumpMessages (20);
    EXPECT_EQ (editor->getWidth(), maxWidth);
    EXPECT_EQ (editor->getHeight(), maxHeight);
    editor->setSize (100, 100);
    pumpMessages (20);
    EXPECT_EQ (editor->getWidth(), minWidth);
}

namespace
{
    struct Rgb
    {
        int r, g, b;
    };

    Rgb rgbOf (std::uint32_t pixel)
    {
        return { (int) (pixel >> 16) & 0xff, (int) (pixel >> 8) & 0xff, (int) pixel & 0xff };
    }

    /** The mean of a pixel area around a point, so that one stray pixel decides nothing. */
    Rgb meanAround (const ScreenImage& image, juce::Point<int> centre, int radius = 4)
    {
        int r = 0, g = 0, b = 0, n = 0;
        for (int y = centre.y - radius; y <= centre.y + radius; ++y)
            for (int x = centre.x - radius; x <= centre.x + radius; ++x)
            {
                const auto c = rgbOf (image.at (x, y));
                r += c.r, g += c.g, b += c.b, ++n;
            }
        return { r / n, g / n, b / n };
    }

    double meanBrightness (const ScreenImage& image)
    {
        double sum = 0.0;
        for (auto pixel : image.pixels)
        {
            const auto c = rgbOf (pixel);
            sum += (c.r + c.g + c.b) / 3.0;
        }
        return sum / (double) image.pixels.size();
    }
}

// Two instances, each with its own scheme and accent in its state, both editors open at once:
// each paints in its own colours (one copy of our code per instance in the plug-in's module,
// whose accent is program-wide state of the editor code).
TEST (VST3HostEditor, TwoInstancesSideBySideKeepTheirOwnSchemeAndAccent)
{
    ScreenTurn screenTurn;
    auto light = loadForEditor();
    auto dark = loadForEditor();
    ASSERT_NE (light, nullptr);
    ASSERT_NE (dark, nullptr);
    ASSERT_TRUE (setRootProperties (*light, { { "uiDarkMode", false }, { "uiGreenAccent", true } }));
    ASSERT_TRUE (setRootProperties (*dark, { { "uiDarkMode", true }, { "uiGreenAccent", false } }));
    pumpMessages (100);

    EditorWindow lightWindow (*light, { 0, 0 });
    EditorWindow darkWindow (*dark, { 40, 320 }); // on screen at 1280 x 1000 too (Wine's display)
    ASSERT_NE (lightWindow.getEditor(), nullptr);
    ASSERT_NE (darkWindow.getEditor(), nullptr);

    if (! screenIsReachable())
        return;

    // The lit button of the module page shown (the first, in a fresh state) shows the accent: it
    // is lit from the first paint on. (Under Wine only paints that the window system asks for
    // reach the screen: JUCE 7 on Windows holds the editor's own repaints for the display's
    // vertical blank, which Wine's virtual display never reports.)
    const auto moduleButton = designToWindow ({ 993, 180 }, defaultWidth);

    for (int pass = 0; pass < 2; ++pass) // the first opened is painted over by the second, then raised again
    {
        double brightness[2] = {};
        for (auto* window : { &lightWindow, &darkWindow })
        {
            const bool isLight = window == &lightWindow;
            SCOPED_TRACE (isLight ? "light, green" : "dark, orange");
            raiseWindow (*window);
            pumpMessages (300);
            const auto image = waitForPaintedView (*window); // raised again while another covers it
            ASSERT_GT (paintedShare (image), 0.97);

            brightness[isLight ? 0 : 1] = meanBrightness (image);
            const auto accent = meanAround (image, moduleButton);
            if (isLight)
            {
                EXPECT_GT (accent.g, accent.r + 40) << accent.r << " " << accent.g << " " << accent.b;
            }
            else
            {
                EXPECT_GT (accent.r, accent.g + 80) << accent.r << " " << accent.g << " " << accent.b;
                EXPECT_GT (accent.r, accent.b + 80) << accent.r << " " << accent.g << " " << accent.b;
            }
        }
        EXPECT_GT (brightness[0], brightness[1] + 20.0) << "light " << brightness[0] << ", dark " << brightness[1];
    }
}

// While the editor is open and repainting (a gesture plays, so its displays move), the audio
// runs on one thread and a parameter storm comes from another, as a host's automation does,
// for a few seconds. Built with ThreadSanitizer this finds the races between them and the
// editor on the message thread; everywhere it shows that the editor keeps painting and
// nothing but finite samples comes out.
TEST (VST3HostEditor, AudioAndAParameterStormWhileTheEditorRepaints)
{
    ScreenTurn screenTurn;
    constexpr int blockSize = 256;
    auto plugin = loadPlugin (48000.0, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, blockSize);
    auto parameters = ownParameters (*plugin);
    // The storm leaves the switch that mutes the plug-in alone, so the gestures keep playing.
    parameters.erase (std::remove (parameters.begin(), parameters.end(), findParameter (*plugin, "On/Off")),
                      parameters.end());

    EditorWindow window (*plugin, { 20, 20 });
    ASSERT_NE (window.getEditor(), nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, storms { 0 }, nonFinite { 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            std::int64_t phase = 0;
            for (int block = 0; ! stop.load(); ++block)
            {
                for (int i = 0; i < blockSize; ++i, ++phase)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, 0.5f * std::sin (0.02f * (float) phase));
                juce::MidiBuffer midi;
                if (block % 50 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block / 50) % 16, (juce::uint8) 100), 0);
                plugin->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                            nonFinite.fetch_add (1);
                blocks.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    std::thread storm (
        [&]
        {
            juce::Random random (7);
            while (! stop.load())
            {
                for (auto* p : parameters)
                    p->setValue (random.nextFloat());
                storms.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    // A few seconds of it, and at least the blocks and storms counted below (fewer run in that
    // time on a busy machine).
    pumpMessages (3000);
    pumpMessagesUntil ([&] { return blocks.load() > 100 && storms.load() > 10; }, 60000);
    const bool paintedWhileBusy = ! screenIsReachable() || paintedShare (waitForPaintedView (window)) > 0.97;
    stop.store (true);
    audio.join();
    storm.join();

    EXPECT_TRUE (paintedWhileBusy);
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (storms.load(), 10);
    EXPECT_EQ (nonFinite.load(), 0);
}
