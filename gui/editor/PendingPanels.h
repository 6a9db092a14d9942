#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** TEMPORARY stand-ins for the editor's panels (pad grid, module panel, motion panel,
    waveform display, preset browser) until each is built. They are empty components that
    hold their place on the canvas and take the calls the editor makes on the real panels,
    so that the editor's wiring stays as it will be. Used by QuorvaneEditor only. */
namespace pendingPanels
{
    class Panel : public juce::Component
    {
    public:
        explicit Panel (const juce::String& name)
            : juce::Component (name)
        {
            setInterceptsMouseClicks (false, false);
        }

        void setDark (bool shouldBeDark) { dark = shouldBeDark; }
        bool isDark() const noexcept { return dark; }

    private:
        bool dark = false;
    };
}
