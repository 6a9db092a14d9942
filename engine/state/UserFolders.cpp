#include "state/UserFolders.h"

#include <cstdlib>

namespace
{
    juce::File userApplicationDataFolder()
    {
#if JUCE_LINUX || JUCE_BSD
        // JUCE only looks at ~/.config/user-dirs.dirs; the XDG base-directory rules
        // put an absolute $XDG_CONFIG_HOME first.
        if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"))
        {
            const juce::String path = juce::CharPointer_UTF8 (xdg);
            if (juce::File::isAbsolutePath (path))
                return juce::File (path);
        }
#endif

        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }
}

juce::File userPresetsFolder()
{
    return userApplicationDataFolder().getChildFile ("Maelricplug").getChildFile ("Quorvane").getChildFile ("Presets");
}
