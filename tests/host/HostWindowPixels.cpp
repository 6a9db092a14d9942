#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX

#include "HostWindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <set>

namespace host_support
{
    namespace
    {
        /** Xlib, loaded at run time as JUCE loads it. Linked into the program instead, it makes
            LeakSanitizer report the dynamic loader's own bookkeeping of the plug-in's libraries. */
        struct Xlib
        {
            void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            template <typename Function>
            Function* find (const char* name) const
            {
                return library != nullptr ? reinterpret_cast<Function*> (dlsym (library, name)) : nullptr;
            }

            decltype (&XOpenDisplay) openDisplay = find<decltype (XOpenDisplay)> ("XOpenDisplay");
            decltype (&XGetWindowAttributes) getWindowAttributes =
                find<decltype (XGetWindowAttributes)> ("XGetWindowAttributes");
            decltype (&XTranslateCoordinates) translateCoordinates =
                find<decltype (XTranslateCoordinates)> ("XTranslateCoordinates");
            decltype (&XGetImage) getImage = find<decltype (XGetImage)> ("XGetImage");

            bool isComplete() const
            {
                return openDisplay != nullptr && getWindowAttributes != nullptr && translateCoordinates != nullptr
                       && getImage != nullptr;
            }
        };

        const Xlib& xlib()
        {
            static const Xlib loaded;
            return loaded;
        }

        /** A connection of the test's own, apart from the one JUCE's windowing keeps. */
        Display* testDisplay()
        {
            static Display* display = xlib().isComplete() ? xlib().openDisplay (nullptr) : nullptr;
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
        if (xlib().getWindowAttributes (display, window, &attributes) == 0)
            return {};

        const auto root = DefaultRootWindow (display);
        int x = 0, y = 0;
        Window child = 0;
        xlib().translateCoordinates (display, window, root, 0, 0, &x, &y, &child);

        const auto area = juce::Rectangle<int> (x, y, attributes.width, attributes.height)
                              .getIntersection ({ DisplayWidth (display, DefaultScreen (display)),
                                                  DisplayHeight (display, DefaultScreen (display)) });
        if (area.isEmpty())
            return {};

        auto* image = xlib().getImage (display, root, area.getX(), area.getY(), (unsigned int) area.getWidth(),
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
