#pragma once

// What the X server shows of one of the host's windows, the plug-in's own child windows inside
// it included: the only way a host sees that a plug-in's editor repaints, since the editor
// lives in the plug-in's own copy of JUCE.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace host_support
{
    /** The pixels of the window's area on screen, row by row; empty when the window is not on
        the desktop or the display cannot be read. Linux (X11) only. */
    std::vector<std::uint32_t> windowPixels (juce::Component& topLevelWindow);

    /** True when the pixels hold a drawn editor rather than an empty window (a few flat colours). */
    bool showsDrawing (const std::vector<std::uint32_t>& pixels);
}
