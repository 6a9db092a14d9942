/*
 * Reads back and drives the host tests' editor windows through the window system. The host_editor
 * functions take a JUCE component, find the native handle of its peer and pass it to the platform
 * functions below. Those are written against X11 with the XTest extension on Linux, and against
 * GDI and Win32 input on Windows; on other systems they read nothing and send nothing. A grab is
 * kept only when the window is uncovered both before and after the read. On Linux every request
 * goes through one X connection, and each call traps X errors so that a window vanishing mid-call
 * does not end the program.
 */
#include "HostEditorSupport.h"

// The window system's side, written against its own headers at the end of this file (X11's
// macros would clash with JUCE's names).
namespace host_editor::platform
{
    ScreenImage grab (void* window, juce::Rectangle<int> area);
    // Whether no viewable top-level window above the given one overlaps the area, which is given
    // in the window's own coordinates.
    bool isUncovered (void* window, juce::Rectangle<int> area);
    bool reachable();
    juce::StringArray ownTopLevelWindowNames();
    void raise (void* window);
    void click (void* window, juce::Point<int> position, bool rightButton, bool release);
}

namespace host_editor
{
    ScreenImage grabWindow (juce::Component& window, juce::Rectangle<int> area)
    {
        // Only what lies on the screen can be read back.
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        // The displays' total bounds are converted into the window's coordinates, which clips the
        // area to what lies on screen; for example, a window at screen x = -50 keeps only local x
        // ≥ 50.
        area = area.getIntersection (window.getLocalArea (nullptr, screen));
        auto* peer = window.getPeer();
        // A component without a peer has no native window to read.
        if (peer == nullptr || area.isEmpty())
            return {};

        // Where another window lies over it (another test's, on the same display), the screen
        // shows that window: such an image is no image of ours.
        const auto handle = peer->getNativeHandle();
        if (! platform::isUncovered (handle, area))
            return {};
        auto image = platform::grab (handle, area);
        // The check is repeated after the grab, because a window that came over during the read
        // would leave pixels that are not ours in the image.
        if (! platform::isUncovered (handle, area))
            return {};
        return image;
    }

    bool screenIsReachable()
    {
        return platform::reachable();
    }

    juce::StringArray ownTopLevelWindowNames()
    {
        return platform::ownTopLevelWindowNames();
    }

    void raiseWindow (juce::Component& window)
    {
        // A component not on the desktop has no peer, and then nothing is raised.
        if (auto* peer = window.getPeer())
            platform::raise (peer->getNativeHandle());
    }

    void clickAt (juce::Component& window, juce::Point<int> position, bool rightButton, bool release)
    {
        if (auto* peer = window.getPeer())
            platform::click (peer->getNativeHandle(), position, rightButton, release);
    }
}

#if JUCE_LINUX

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

namespace host_editor::platform
{
    namespace
    {
        /** A connection of the tests' own, beside the two of JUCE's (the host's and the plug-in's). */
        Display* display()
        {
            // The connection is opened on first use from the DISPLAY environment variable and
            // never closed. It is nullptr when no display opens, and then each platform function
            // returns early.
            static Display* const connection = XOpenDisplay (nullptr);
            return connection;
        }

        // The handler for the trap below: it drops every X error.
        int ignoreErrors (Display*, XErrorEvent*)
        {
            return 0;
        }

        /** A window may go away between two requests: its errors are not fatal here. */
        struct ScopedErrorTrap
        {
            // Installs ignoreErrors for the trap's lifetime and keeps the previous handler. Xlib's
            // handler is process-wide, so JUCE's connections are covered while the trap lives.
            ScopedErrorTrap() : previous (XSetErrorHandler (ignoreErrors)) {}
            ~ScopedErrorTrap()
            {
                // The XSync comes first so that errors from requests sent during the trap arrive
                // while they are still ignored; restoring the handler before it would hand late
                // errors to the previous handler.
                XSync (display(), False);
                XSetErrorHandler (previous);
            }
            int (*previous) (Display*, XErrorEvent*);
        };

        Window windowOf (void* handle)
        {
            // The peer's native handle holds the X window ID as its pointer value.
            return (Window) (juce::pointer_sized_uint) handle;
        }

        bool isViewable (Window window)
        {
            XWindowAttributes attributes {};
            // The check succeeds only for IsViewable, which requires the window and all its
            // ancestors to be mapped.
            return XGetWindowAttributes (display(), window, &attributes) != 0 && attributes.map_state == IsViewable;
        }

        /** A 32-bit or 8-bit property of a window, read as bytes. */
        std::vector<unsigned char> propertyOf (Window window, const char* name, int expectedFormat)
        {
            const auto atom = XInternAtom (display(), name, False);
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            std::vector<unsigned char> result;
            // Reads up to 256 units from offset 0 without deleting the property, whatever its
            // type.
            if (XGetWindowProperty (display(), window, atom, 0, 256, False, AnyPropertyType, &type, &format, &count,
                                    &remaining, &data)
                    == Success
                && data != nullptr)
            {
                if (format == expectedFormat)
                    result.assign (data, data + count * (format == 32 ? sizeof (long) : 1));
                XFree (data);
            }
            return result;
        }

        long processOf (Window window)
        {
            const auto pid = propertyOf (window, "_NET_WM_PID", 32);
            // Exactly one long is expected; anything else gives -1, which no getpid() result
            // equals.
            return pid.size() == sizeof (long) ? *reinterpret_cast<const long*> (pid.data()) : -1;
        }

        juce::String nameOf (Window window)
        {
            const auto name = propertyOf (window, "WM_NAME", 8);
            // WM_NAME is not null-terminated, so its length is passed explicitly.
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (name.data()), (int) name.size());
        }
    }

    ScreenImage grab (void* handle, juce::Rectangle<int> area)
    {
        if (display() == nullptr)
            return {};
        ScopedErrorTrap trap;
        const auto window = windowOf (handle);
        // XSync brings the server up to date before the window's state is checked.
        XSync (display(), False);
        if (! isViewable (window))
            return {};

        auto* image = XGetImage (display(), window, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                 (unsigned) area.getHeight(), AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};

        ScreenImage result (area.getWidth(), area.getHeight());
        for (int y = 0; y < result.height; ++y)
            for (int x = 0; x < result.width; ++x)
                result.pixels[(size_t) (y * result.width + x)] = (std::uint32_t) (XGetPixel (image, x, y) & 0xffffff);
        XDestroyImage (image);
        return result;
    }

    bool isUncovered (void* handle, juce::Rectangle<int> area)
    {
        if (display() == nullptr)
            return false;
        ScopedErrorTrap trap;
        const auto target = windowOf (handle);
        const auto root = DefaultRootWindow (display());
        int x = 0, y = 0;
        Window child = 0;
        // Translates the area's top-left corner into root coordinates; a zero return means the two
        // windows are on different screens.
        if (XTranslateCoordinates (display(), target, root, area.getX(), area.getY(), &x, &y, &child) == 0)
            return false;
        const juce::Rectangle<int> onScreen (x, y, area.getWidth(), area.getHeight());

        // The root's children come bottom to top: none above ours may overlap the area.
        Window rootReturned = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display(), root, &rootReturned, &parent, &children, &count) == 0)
            return false;
        bool above = false, uncovered = true;
        for (unsigned int i = 0; i < count && uncovered; ++i)
        {
            // If the target is never found among the root's direct children, above stays false and
            // the area counts as covered.
            if (children[i] == target)
            {
                above = true;
                continue;
            }
            XWindowAttributes attributes {};
            if (above && XGetWindowAttributes (display(), children[i], &attributes) != 0
                && attributes.map_state == IsViewable
                && juce::Rectangle<int> (attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                                         attributes.height + 2 * attributes.border_width)
                       .intersects (onScreen))
                uncovered = false;
        }
        if (children != nullptr)
            XFree (children);
        return above && uncovered;
    }

    bool reachable()
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // A display alone is not enough: clicks are faked through XTest, so the extension must be
        // present.
        return display() != nullptr && XTestQueryExtension (display(), &eventBase, &errorBase, &major, &minor);
    }

    juce::StringArray ownTopLevelWindowNames()
    {
        juce::StringArray names;
        if (display() == nullptr)
            return names;

        ScopedErrorTrap trap;
        XSync (display(), False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display(), DefaultRootWindow (display()), &root, &parent, &children, &count) == 0)
            return names;

        for (unsigned int i = 0; i < count; ++i)
        {
            // Compares each window's _NET_WM_PID with this process; windows without that property
            // give -1 and are skipped.
            if (! isViewable (children[i]) || processOf (children[i]) != (long) getpid())
                continue;
            names.add (nameOf (children[i]));
        }
        if (children != nullptr)
            XFree (children);
        return names;
    }

    void raise (void* handle)
    {
        if (display() == nullptr)
            return;
        ScopedErrorTrap trap;
        XRaiseWindow (display(), windowOf (handle));
    }

    void click (void* handle, juce::Point<int> position, bool rightButton, bool release)
    {
        if (display() == nullptr)
            return;
        ScopedErrorTrap trap;
        int x = 0, y = 0;
        Window child = 0;
        // XTest motion with screen -1 takes root coordinates, so the position is translated from
        // the window first.
        XTranslateCoordinates (display(), windowOf (handle), DefaultRootWindow (display()), position.x, position.y, &x,
                               &y, &child);
        const unsigned int button = rightButton ? 3 : 1;
        XTestFakeMotionEvent (display(), -1, x, y, CurrentTime);
        // Each event is flushed and followed by a 30 ms pause, so that the pointer reaches the
        // position before the press, and the press arrives before the release.
        XSync (display(), False);
        juce::Thread::sleep (30);
        XTestFakeButtonEvent (display(), button, True, CurrentTime);
        if (release)
        {
            XSync (display(), False);
            juce::Thread::sleep (30);
            XTestFakeButtonEvent (display(), button, False, CurrentTime);
        }
    }
}

#elif JUCE_WINDOWS

#include <windows.h>

namespace host_editor::platform
{
    namespace
    {
        HWND windowOf (void* handle)
        {
            return static_cast<HWND> (handle);
        }
    }

    ScreenImage grab (void* handle, juce::Rectangle<int> area)
    {
        const auto window = windowOf (handle);
        if (! IsWindowVisible (window))
            return {};
        POINT origin { area.getX(), area.getY() };
        // The area is in client coordinates; BitBlt reads from the screen, so it is converted to
        // screen coordinates.
        ClientToScreen (window, &origin);

        auto* screen = GetDC (nullptr);
        auto* memory = CreateCompatibleDC (screen);
        auto* bitmap = CreateCompatibleBitmap (screen, area.getWidth(), area.getHeight());
        auto* previous = SelectObject (memory, bitmap);
        // Copies whatever the screen shows there, overlapping windows included, into the memory
        // bitmap.
        BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, origin.x, origin.y, SRCCOPY);
        SelectObject (memory, previous);

        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
        info.bmiHeader.biWidth = area.getWidth();
        info.bmiHeader.biHeight = -area.getHeight(); // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;

        ScreenImage result (area.getWidth(), area.getHeight());
        // GetDIBits returns the number of rows copied. Rows of 32-bit pixels need no padding, so
        // they fill pixels exactly; a short read gives an empty image.
        const auto rows =
            GetDIBits (memory, bitmap, 0, (UINT) area.getHeight(), result.pixels.data(), &info, DIB_RGB_COLORS);
        DeleteObject (bitmap);
        DeleteDC (memory);
        ReleaseDC (nullptr, screen);
        if (rows != area.getHeight())
            return {};
        for (auto& pixel : result.pixels)
            pixel &= 0xffffff; // BGRA in memory: 0x00RRGGBB as a number
        return result;
    }

    bool isUncovered (void*, juce::Rectangle<int>)
    {
        return true; // the Windows checks run one program at a time
    }

    bool reachable()
    {
        return true;
    }

    juce::StringArray ownTopLevelWindowNames()
    {
        juce::StringArray names;
        // EnumWindows visits top-level windows and passes the array through LPARAM. The lambda
        // captures nothing, so it converts to the callback pointer; returning TRUE keeps the
        // enumeration going.
        EnumWindows (
            [] (HWND window, LPARAM context) -> BOOL
            {
                DWORD process = 0;
                GetWindowThreadProcessId (window, &process);
                if (process == GetCurrentProcessId() && IsWindowVisible (window))
                {
                    wchar_t text[256] = {};
                    // Titles longer than 255 characters are cut there.
                    GetWindowTextW (window, text, 256);
                    reinterpret_cast<juce::StringArray*> (context)->add (juce::String (text));
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM> (&names));
        return names;
    }

    void raise (void* handle)
    {
        // SWP_NOMOVE and SWP_NOSIZE make HWND_TOP change only the window's place in the stacking
        // order.
        SetWindowPos (windowOf (handle), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }

    void click (void* handle, juce::Point<int> position, bool rightButton, bool release)
    {
        POINT point { position.x, position.y };
        ClientToScreen (windowOf (handle), &point);
        SetCursorPos (point.x, point.y);
        Sleep (30);

        INPUT input {};
        input.type = INPUT_MOUSE;
        // The input carries no coordinates, only a button flag, so the press lands where
        // SetCursorPos put the cursor.
        input.mi.dwFlags = rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
        SendInput (1, &input, sizeof (INPUT));
        if (release)
        {
            Sleep (30);
            input.mi.dwFlags = rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
            SendInput (1, &input, sizeof (INPUT));
        }
    }
}

#else

namespace host_editor::platform
{
    // On other systems grab returns an empty image and reachable returns false, so the
    // window-system checks do not run.
    ScreenImage grab (void*, juce::Rectangle<int>)
    {
        return {};
    }
    bool reachable()
    {
        return false;
    }
    juce::StringArray ownTopLevelWindowNames()
    {
        return {};
    }
    void raise (void*)
    {
    }
    void click (void*, juce::Point<int>, bool, bool)
    {
    }
}

#endif
