#pragma once

// The per-user folder of a test run. Shared by the unit tests and the VST3 host tests
// (the hosted plug-in runs in the host's process, so it sees the same environment).

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support
{
    /** Points the per-user folders at a private temporary folder for the whole test run. */
    inline juce::File testConfigFolder()
    {
        auto* xdg = std::getenv ("XDG_CONFIG_HOME");
        return xdg != nullptr
                   ? juce::File (xdg)
                   : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quorvane-test-config");
    }

    /** Points XDG_CONFIG_HOME at a fresh folder of its own while it lives, so that the presets
        folder and the MIDI mappings file a test writes reach no other test (CTest runs the tests
        as separate processes in parallel, all under the same test-config folder). */
    struct ScopedConfigFolder
    {
        ScopedConfigFolder()
        {
            if (auto* old = std::getenv ("XDG_CONFIG_HOME"))
                previous = old;

            folder = testConfigFolder().getChildFile ("scoped-" + juce::Uuid().toString());
            folder.createDirectory();
            setVariable (folder.getFullPathName().toStdString());
        }

        ~ScopedConfigFolder()
        {
            setVariable (previous);
            folder.deleteRecursively();
        }

        /** Whether the plug-in's per-user folder follows XDG_CONFIG_HOME on this platform. */
        static constexpr bool redirectsPluginFolder()
        {
#if JUCE_LINUX || JUCE_BSD
            return true;
#else
            return false;
#endif
        }

        juce::File presetsFolder() const
        {
            return folder.getChildFile ("Maelricplug/Quorvane/Presets");
        }
        juce::File midiMappingsFile() const
        {
            return presetsFolder().getChildFile ("midi-mappings.xml");
        }

        juce::File folder;
        std::optional<std::string> previous;

    private:
        static void setVariable (const std::optional<std::string>& value)
        {
#if JUCE_WINDOWS
            ::_putenv_s ("XDG_CONFIG_HOME", value.has_value() ? value->c_str() : "");
#else
            if (value.has_value())
                ::setenv ("XDG_CONFIG_HOME", value->c_str(), 1);
            else
                ::unsetenv ("XDG_CONFIG_HOME");
#endif
        }

        JUCE_DECLARE_NON_COPYABLE (ScopedConfigFolder)
    };
}
