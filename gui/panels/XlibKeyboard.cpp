// JUCE's X declarations (its window system and the Xlib functions it loaded), which its own
// window code sees, and with them the X headers: before any other JUCE header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/XlibKeyboard.h"

#if JUCE_LINUX || JUCE_BSD

namespace
{
    ::Display* juceDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }
}

void* xlib_keyboard::function (const char* name)
{
    // Opened once and kept: JUCE holds the same library open for as long as it has windows.
    static juce::DynamicLibrary xlib ("libX11.so.6");
    return xlib.getFunction (name);
}

bool xlib_keyboard::repeatHeldKeysAsPressesOnly()
{
    using SetDetectableAutoRepeat = Bool (*) (::Display*, Bool, Bool*);
    const auto setDetectableAutoRepeat = (SetDetectableAutoRepeat) function ("XkbSetDetectableAutoRepeat");
    auto* display = juceDisplay();

    if (setDetectableAutoRepeat == nullptr || display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    Bool supported = False;
    return setDetectableAutoRepeat (display, True, &supported) && supported;
}

bool xlib_keyboard::isKeyHeld (int keyCode)
{
    using QueryKeymap = int (*) (::Display*, char[32]);
    const auto queryKeymap = (QueryKeymap) function ("XQueryKeymap");
    auto* display = juceDisplay();

    // Special keys (JUCE's extended-key bit) are not polled; characters go to X as key symbols,
    // as JUCE looks them up.
    if (queryKeymap == nullptr || display == nullptr || keyCode < 0 || keyCode >= 0x10000)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto key = juce::X11Symbols::getInstance()->xKeysymToKeycode (display, (KeySym) keyCode);

    if (key == 0)
        return false;

    char keys[32] = {};
    queryKeymap (display, keys);
    return (keys[key >> 3] & (1 << (key & 7))) != 0;
}

std::vector<bool> xlib_keyboard::findKeys (const std::vector<int>& keyCodes)
{
    auto* display = juceDisplay();

    if (display == nullptr)
        return {};

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    std::vector<bool> answers;
    answers.reserve (keyCodes.size());

    for (const int keyCode : keyCodes)
    {
        // Special keys (JUCE's extended-key bit) are not polled by the editor and always have a
        // key; characters go to X as key symbols.
        const bool special = keyCode < 0 || keyCode >= 0x10000;
        answers.push_back (special || x->xKeysymToKeycode (display, (KeySym) keyCode) != 0);
    }

    return answers;
}

bool xlib_keyboard::isPointerOverVisiblePartOf (void* nativeWindow)
{
    auto* display = juceDisplay();

    if (display == nullptr || nativeWindow == nullptr)
        return true;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    const auto target = (::Window) nativeWindow;

    // From the screen down, the window under the pointer at each level: a window manager's
    // frame, then the program's window, then any inside it. A window lying on top of ours is
    // found in its place.
    ::Window window = x->xDefaultRootWindow (display);

    while (window != None)
    {
        if (window == target)
            return true;

        ::Window root = None, child = None;
        int rootX = 0, rootY = 0, x0 = 0, y0 = 0;
        unsigned int buttons = 0;

        if (! x->xQueryPointer (display, window, &root, &child, &rootX, &rootY, &x0, &y0, &buttons))
            return false; // the pointer is on another screen

        window = child;
    }

    return false;
}

#else

void* xlib_keyboard::function (const char*)
{
    return nullptr;
}

bool xlib_keyboard::repeatHeldKeysAsPressesOnly()
{
    return false;
}

bool xlib_keyboard::isKeyHeld (int)
{
    return false;
}

std::vector<bool> xlib_keyboard::findKeys (const std::vector<int>&)
{
    return {};
}

bool xlib_keyboard::isPointerOverVisiblePartOf (void*)
{
    return true;
}

#endif
