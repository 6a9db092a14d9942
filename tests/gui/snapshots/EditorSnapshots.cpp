// Renders the editor to PNG files for people to look at: both views (LITE with and without
// the spectrum), both colour schemes, both accents, at the smallest and the largest window.
//
//     quorvane_editor_snapshots OUTPUT_FOLDER
//
// Not a test: it checks nothing. The editor tests probe the pixels.

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

#include "QuorvaneProcessor.h"
#include "state/StateProperties.h"
#include "editor/EditorLayout.h"
#include "editor/QuorvaneEditor.h"

namespace
{
    struct View
    {
        const char* name;
        bool lite, spectrum, motion;
    };

    bool writeSnapshot (const juce::File& folder, const View& view, bool dark, bool green, bool largest)
    {
        namespace ids = state_properties;
        QuorvaneProcessor processor;
        auto& state = processor.apvts.state;
        state.setProperty (ids::uiLiteMode, view.lite, nullptr);
        state.setProperty (ids::uiLiteSpectrum, view.spectrum, nullptr);
        state.setProperty (ids::uiDarkMode, dark, nullptr);
        state.setProperty (ids::uiGreenAccent, green, nullptr);
        state.setProperty (ids::uiMotionEnabled, view.motion, nullptr);
        state.setProperty (view.lite ? ids::uiLiteWidth : ids::uiWidth, largest ? 100000 : 0, nullptr);

        QuorvaneEditor editor (processor);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

        const auto file =
            folder.getChildFile (juce::String (view.name) + (dark ? "-dark" : "-light") + (green ? "-green" : "-orange")
                                 + (largest ? "-largest" : "-smallest") + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quorvane_editor_snapshots OUTPUT_FOLDER\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();

    const View views[] = { { "full", false, true, true },
                           { "full-nomotion", false, true, false },
                           { "lite-spectrum", true, true, false },
                           { "lite", true, false, false } };
    bool ok = true;

    for (const auto& view : views)
        for (bool dark : { false, true })
            for (bool green : { false, true })
                for (bool largest : { false, true })
                    ok = writeSnapshot (folder, view, dark, green, largest) && ok;

    std::cout << (ok ? "snapshots written to " : "could not write all snapshots to ") << folder.getFullPathName()
              << "\n";
    return ok ? 0 : 1;
}
