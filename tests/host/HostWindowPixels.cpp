#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX

#include "HostWindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <set>

namespace host_support
{
    namespace
    {
        /** A connection of the test's own, apart from the one JUCE's windowing keeps. */
        Display* testDisplay()
        {
            static Display* display = XOpenDisplay (nullptr);
            return display;
        }
    }

    std::vector<std::uint32_t> windowPixels (juce::Component& topLevelWindow)
    {
        auto* peer = topLevelWindow.getPeer();
        auto* display = testDisplay();
        if (peer == nullptr || display == nullptr)
            return {};

        // Read the root window over the window's area: the root is always viewable, so the read
        // cannot fail with an X error (which would end the program) while windows come and go.
        const auto window = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) == 0)
            return {};

        const auto root = DefaultRootWindow (display);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child);

        const auto area = juce::Rectangle<int> (x, y, attributes.width, attributes.height)
                              .getIntersection ({ DisplayWidth (display, DefaultScreen (display)),
                                                  DisplayHeight (display, DefaultScreen (display)) });
        if (area.isEmpty())
            return {};

        auto* image = XGetImage (display, root, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                 (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};

        std::vector<std::uint32_t> pixels;
        pixels.reserve ((size_t) (area.getWidth() * area.getHeight()));
        for (int row = 0; row < area.getHeight(); ++row)
            for (int column = 0; column < area.getWidth(); ++column)
                pixels.push_back ((std::uint32_t) XGetPixel (image, column, row));

        XDestroyImage (image);
        return pixels;
    }

    bool showsDrawing (const std::vector<std::uint32_t>& pixels)
    {
        std::set<std::uint32_t> colours;
        for (auto pixel : pixels)
            if (colours.insert (pixel).second && colours.size() > 16)
                return true;
        return false;
    }
}

#endif
