// Renders the editor to PNG files for people to look at, each with a gesture playing over a
// drum loop: the pad lit, the waveform display and the playing position moving.
//
//     quorvane_editor_snapshots OUTPUT_FOLDER
//         both views (LITE with and without the spectrum, full with and without the motion
//         panel), both colour schemes, both accents, at the smallest and the largest window
//     quorvane_editor_snapshots --readme OUTPUT_FOLDER
//         the README's pictures: the full view and the LITE view, both schemes, both accents,
//         at the default window size ("editor-full-dark-green.png" ...)
//
// The images are painted by JUCE's software renderer, not grabbed from a screen; JUCE still
// needs a display, so run it on a virtual one (`make screenshots` does). Not a test: it checks
// nothing. The editor tests probe the pixels.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

#include "MessageLoop.h"
#include "QuorvaneProcessor.h"
#include "ScopedConfigFolder.h"
#include "state/StateProperties.h"
#include "editor/QuorvaneEditor.h"

namespace
{
    struct View
    {
        const char* name;
        bool lite, spectrum, motion;
    };

    struct Shot
    {
        View view;
        bool dark, green;
        int width; // the window width asked for; 0 leaves the default
        juce::String fileName;
    };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr const char* presetName = "Chaos Engine";
    constexpr int playedPad = 0;
    constexpr float shownProgress = 0.45f; // how far the gesture has played when the picture is taken

    /** One block of a drum loop at 120 BPM, from sample `start` on: a kick on one, on the
        "and" of two and on three, a snare on two and four, a hi-hat on every eighth, over a
        quiet bass note. The noise is seeded, so every run draws the same waveform. */
    void fillDrumLoop (juce::AudioBuffer<float>& buffer, juce::int64 start, juce::Random& noise)
    {
        constexpr int eighth = (int) (sampleRate / 4.0); // 120 BPM
        constexpr auto twoPi = juce::MathConstants<float>::twoPi;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto n = start + i;
            const auto step = (int) ((n / eighth) % 8);
            const auto t = (float) (n % eighth) / (float) sampleRate; // seconds into this eighth
            const auto hiss = noise.nextFloat() * 2.0f - 1.0f;

            auto s = 0.12f * std::sin (twoPi * 55.0f * (float) n / (float) sampleRate);
            if (step == 0 || step == 3 || step == 4) // the kick's pitch falls from 120 to 50 Hz
                s += 0.75f * std::exp (-t * 14.0f)
                     * std::sin (twoPi * (50.0f * t + 3.5f * (1.0f - std::exp (-t * 20.0f))));
            if (step == 2 || step == 6)
                s += 0.6f * std::exp (-t * 16.0f) * hiss;
            s += 0.2f * std::exp (-t * 40.0f) * hiss;

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, s);
        }
    }

    /** Runs the drum loop through the processor for two bars, holds a pad and keeps playing
        until the gesture is under way, as a host's audio thread would. False when it never got
        under way. */
    bool playGesture (QuorvaneProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random noise (20240611);
        juce::int64 position = 0;

        auto play = [&]
        {
            fillDrumLoop (buffer, position, noise);
            processor.processBlock (buffer, midi);
            midi.clear();
            position += blockSize;
        };

        while (position < (juce::int64) (4.0 * sampleRate))
            play();

        processor.engine.pushPadEvent (playedPad, true);

        auto progress = [&processor]
        {
            const auto& engine = processor.engine;
            if (engine.activePad.load() != playedPad)
                return 0.0f;
            return engine.voices[(size_t) engine.activeVoice.load()].progress.load();
        };

        for (int block = 0; block < (int) (60.0 * sampleRate / blockSize) && progress() < shownProgress; ++block)
            play();

        if (progress() >= shownProgress)
            return true;

        std::cerr << "the gesture did not get under way\n";
        return false;
    }

    bool writeSnapshot (const juce::File& folder, const Shot& shot)
    {
        namespace ids = state_properties;
        QuorvaneProcessor processor;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.presetManager.loadPreset (presetName);
        processor.getRootProperties().set (ids::currentPresetName, juce::String (presetName));

        auto& root = processor.getRootProperties();
        root.set (ids::uiLiteMode, shot.view.lite);
        root.set (ids::uiLiteSpectrum, shot.view.spectrum);
        root.set (ids::uiDarkMode, shot.dark);
        root.set (ids::uiGreenAccent, shot.green);
        root.set (ids::uiMotionEnabled, shot.view.motion);
        if (shot.width > 0)
            root.set (shot.view.lite ? ids::uiLiteWidth : ids::uiWidth, shot.width);

        QuorvaneEditor editor (processor);
        if (! playGesture (processor))
            return false;

        // The editor's timers light the pad, follow the playing gesture and take the displays'
        // new frames; the slowest runs at 8 Hz.
        testing_support::pumpMessages (400);

        // The editor is opaque: without an alpha channel the files are smaller.
        const auto image =
            editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::RGB);

        const auto file = folder.getChildFile (shot.fileName);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    juce::String schemeAndAccent (bool dark, bool green)
    {
        return juce::String (dark ? "-dark" : "-light") + (green ? "-green" : "-orange");
    }

    /** The README's pictures: the views as they open, at the default size. */
    juce::Array<Shot> readmeShots()
    {
        const View views[] = { { "full", false, true, true }, { "lite", true, true, false } };
        juce::Array<Shot> shots;

        for (const auto& view : views)
            for (bool dark : { false, true })
                for (bool green : { false, true })
                    shots.add ({ view, dark, green, 0,
                                 juce::String ("editor-") + view.name + schemeAndAccent (dark, green) + ".png" });
        return shots;
    }

    /** Every view at both ends of its size range. */
    juce::Array<Shot> allShots()
    {
        const View views[] = { { "full", false, true, true },
                               { "full-nomotion", false, true, false },
                               { "lite-spectrum", true, true, false },
                               { "lite", true, false, false } };
        juce::Array<Shot> shots;

        for (const auto& view : views)
            for (bool dark : { false, true })
                for (bool green : { false, true })
                    for (bool largest : { false, true })
                        shots.add ({ view, dark, green, largest ? 100000 : 1,
                                     juce::String (view.name) + schemeAndAccent (dark, green)
                                         + (largest ? "-largest" : "-smallest") + ".png" });
        return shots;
    }
}

int main (int argc, char* argv[])
{
    const bool readme = argc == 3 && juce::String (argv[1]) == "--readme";
    if (argc != 2 && ! readme)
    {
        std::cerr << "usage: quorvane_editor_snapshots [--readme] OUTPUT_FOLDER\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]);
    folder.createDirectory();

    // The user's own presets, favourites and MIDI mappings stay out of the pictures.
    const testing_support::ScopedConfigFolder config;

    bool ok = true;
    for (const auto& shot : readme ? readmeShots() : allShots())
        ok = writeSnapshot (folder, shot) && ok;

    std::cout << (ok ? "snapshots written to " : "could not write all snapshots to ") << folder.getFullPathName()
              << "\n";
    return ok ? 0 : 1;
}
