// JUCE's X declarations and with them the X headers: before any other JUCE header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XKeyEvents.h"

#include "panels/XlibKeyboard.h"

namespace
{
    constexpr int keyPressEvent = 2; // X's KeyPress, a name that JUCE's headers take back for juce::KeyPress

    ::Display* juceDisplay()
    {
        return juce::XWindowSystem::getInstance()->getDisplay();
    }
}

bool x_key_events::send (juce::Component& onDesktop, int character, bool press, unsigned long serverTime)
{
    auto* peer = onDesktop.getPeer();
    auto* display = juceDisplay();

    if (peer == nullptr || display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    const auto window = (::Window) peer->getNativeHandle();
    const auto keycode = x->xKeysymToKeycode (display, (KeySym) character);

    if (keycode == 0)
        return false;

    XEvent event {};
    auto& key = event.xkey;
    key.type = press ? keyPressEvent : KeyRelease;
    key.display = display;
    key.window = window;
    key.root = x->xDefaultRootWindow (display);
    key.subwindow = None;
    key.time = (Time) serverTime;
    key.keycode = keycode;
    key.same_screen = True;

    const auto sent = x->xSendEvent (display, window, False, press ? KeyPressMask : KeyReleaseMask, &event) != 0;
    x->xFlush (display);
    return sent;
}

void x_key_events::wakeForQueuedEvents (juce::Component& onDesktop)
{
    auto* peer = onDesktop.getPeer();
    auto* display = juceDisplay();

    if (peer == nullptr || display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();

    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return;

    XEvent event {};
    auto& message = event.xclient;
    message.type = ClientMessage;
    message.display = display;
    message.window = (::Window) peer->getNativeHandle();
    message.message_type = x->xInternAtom (display, "_QUORVANE_TEST_WAKE", False);
    message.format = 8;

    x->xSendEvent (display, message.window, False, NoEventMask, &event);
    x->xFlush (display);
}

void x_key_events::raise (juce::Component& onDesktop)
{
    auto* peer = onDesktop.getPeer();
    auto* display = juceDisplay();

    if (peer == nullptr || display == nullptr)
        return;

    using RaiseWindow = int (*) (::Display*, ::Window);
    const auto raiseWindow = (RaiseWindow) xlib_keyboard::function ("XRaiseWindow");

    if (raiseWindow == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    raiseWindow (display, (::Window) peer->getNativeHandle());
    juce::X11Symbols::getInstance()->xFlush (display);
}

bool x_key_events::allEventsHandled (juce::Component& onDesktop)
{
    auto* display = juceDisplay();

    if (display == nullptr)
        return true;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = juce::X11Symbols::getInstance();
        x->xSync (display, False);

        if (x->xEventsQueued (display, QueuedAlready) == 0)
            return true;
    }

    wakeForQueuedEvents (onDesktop);
    return false;
}

bool x_key_events::heldKeysRepeatAsPressesOnly()
{
    using GetDetectableAutoRepeat = Bool (*) (::Display*, Bool*);
    const auto getDetectableAutoRepeat =
        (GetDetectableAutoRepeat) xlib_keyboard::function ("XkbGetDetectableAutoRepeat");
    auto* display = juceDisplay();

    if (getDetectableAutoRepeat == nullptr || display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    Bool supported = False;
    return getDetectableAutoRepeat (display, &supported) && supported;
}
