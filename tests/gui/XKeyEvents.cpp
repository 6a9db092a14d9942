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
        // Uses the display connection JUCE already has open, so the events and mapping changes go
        // through the connection the editor reads from. Every caller checks it for null.
        return juce::XWindowSystem::getInstance()->getDisplay();
    }
}

// The character is passed to X as a keysym, and X maps it to the keycode that currently produces
// it. The event is built by hand, addressed to the component peer's native window, sent, and
// flushed at once.
bool x_key_events::send (juce::Component& onDesktop, int character, bool press, unsigned long serverTime)
{
    auto* peer = onDesktop.getPeer();
    auto* display = juceDisplay();

    if (peer == nullptr || display == nullptr)
        return false;

    // Holds JUCE's X lock for the rest of the function, so these requests do not interleave with
    // JUCE's own use of the display.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    const auto window = (::Window) peer->getNativeHandle();
    const auto keycode = x->xKeysymToKeycode (display, (KeySym) character);

    // Keycode 0 means the current keyboard mapping has no key for that keysym, so nothing is sent.
    if (keycode == 0)
        return false;

    // Zero-initialised, so state has no modifier bits and the pointer coordinates are zero.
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

    // With propagate False and the mask matching the event type, the event goes only to this
    // window. XSendEvent's nonzero status becomes true, and the flush sends the request now rather
    // than at the next Xlib call.
    const auto sent = x->xSendEvent (display, window, False, press ? KeyPressMask : KeyReleaseMask, &event) != 0;
    x->xFlush (display);
    return sent;
}

// Does nothing unless Xlib already holds events. In that case the ClientMessage's arrival gives
// JUCE's connection data to read, so JUCE drains the waiting queue.
void x_key_events::wakeForQueuedEvents (juce::Component& onDesktop)
{
    auto* peer = onDesktop.getPeer();
    auto* display = juceDisplay();

    if (peer == nullptr || display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();

    // QueuedAlready counts what is in Xlib's queue without reading from the connection.
    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return;

    XEvent event {};
    auto& message = event.xclient;
    message.type = ClientMessage;
    message.display = display;
    message.window = (::Window) peer->getNativeHandle();
    // Passing False interns the atom, creating it on the server if it does not exist yet.
    message.message_type = x->xInternAtom (display, "_QUORVANE_TEST_WAKE", False);
    message.format = 8;

    // With an empty event mask, X delivers the event to the client that created the window, which
    // is this test program.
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
    // Looked up at run time; when the function is not found, the window is left where it is.
    const auto raiseWindow = (RaiseWindow) xlib_keyboard::function ("XRaiseWindow");

    if (raiseWindow == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    raiseWindow (display, (::Window) peer->getNativeHandle());
    juce::X11Symbols::getInstance()->xFlush (display);
}

// XSync makes a round trip, so every event the server sent before it is in Xlib's queue
// afterwards. An empty queue means all have been read.
bool x_key_events::allEventsHandled (juce::Component& onDesktop)
{
    auto* display = juceDisplay();

    // Without a display nothing can be waiting, so this counts as handled.
    if (display == nullptr)
        return true;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = juce::X11Symbols::getInstance();
        x->xSync (display, False);

        if (x->xEventsQueued (display, QueuedAlready) == 0)
            return true;
    }

    // The lock's block has ended before this call, which takes the lock itself. Returning false
    // tells the caller to pump the message loop and ask again.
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
    // True only when the call succeeds and reports that detectable auto-repeat is set.
    return getDetectableAutoRepeat (display, &supported) && supported;
}

bool x_key_events::typeOnServer (int character, bool press)
{
    using FakeKeyEvent = int (*) (::Display*, unsigned int, Bool, unsigned long);
    // Static, so libXtst is opened once on the first call and kept open. If it is missing,
    // getFunction yields null and the function returns false.
    static juce::DynamicLibrary xtest ("libXtst.so.6");
    const auto fakeKeyEvent = (FakeKeyEvent) xtest.getFunction ("XTestFakeKeyEvent");
    auto* display = juceDisplay();

    if (fakeKeyEvent == nullptr || display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    const auto keycode = x->xKeysymToKeycode (display, (KeySym) character);

    if (keycode == 0)
        return false;

    // The last argument is XTest's delay; CurrentTime, which is 0, asks for none.
    const auto sent = fakeKeyEvent (display, keycode, press ? True : False, CurrentTime) != 0;
    x->xFlush (display);
    return sent;
}

int x_key_events::mapSpareKeyTo (int character)
{
    using DisplayKeycodes = int (*) (::Display*, int*, int*);
    using GetKeyboardMapping = KeySym* (*) (::Display*, KeyCode, int, int*);
    using ChangeKeyboardMapping = int (*) (::Display*, int, int, KeySym*, int);
    using Free = int (*) (void*);
    const auto displayKeycodes = (DisplayKeycodes) xlib_keyboard::function ("XDisplayKeycodes");
    const auto getKeyboardMapping = (GetKeyboardMapping) xlib_keyboard::function ("XGetKeyboardMapping");
    const auto changeKeyboardMapping = (ChangeKeyboardMapping) xlib_keyboard::function ("XChangeKeyboardMapping");
    const auto xfree = (Free) xlib_keyboard::function ("XFree");
    auto* display = juceDisplay();

    if (displayKeycodes == nullptr || getKeyboardMapping == nullptr || changeKeyboardMapping == nullptr
        || xfree == nullptr || display == nullptr)
        return 0;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    int first = 0, last = 0;
    // first and last bound the keycodes this server uses.
    displayKeycodes (display, &first, &last);

    // The highest key without any symbol: no keyboard sends it, so nothing typed changes.
    for (int keycode = last; keycode >= first; --keycode)
    {
        int perKey = 0;
        auto* symbols = getKeyboardMapping (display, (KeyCode) keycode, 1, &perKey);
        bool unused = true;

        // A key whose mapping comes back null, or with zero symbols per key, counts as unused.
        for (int i = 0; symbols != nullptr && i < perKey; ++i)
            unused = unused && symbols[i] == NoSymbol;

        if (symbols != nullptr)
            xfree (symbols);

        if (! unused)
            continue;

        // Two keysyms fill the unshifted and shifted levels, so Shift gives the upper case. For
        // example, 'a' maps to 'a' and 'A'; a character without case gets itself twice.
        KeySym both[] = { (KeySym) character,
                          (KeySym) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) character) };
        // One keycode with two keysyms per code. The key is returned so unmapKey can clear it
        // later.
        changeKeyboardMapping (display, keycode, 2, both, 1);
        juce::X11Symbols::getInstance()->xFlush (display);
        return keycode;
    }

    return 0;
}

void x_key_events::unmapKey (int keyCode)
{
    using ChangeKeyboardMapping = int (*) (::Display*, int, int, KeySym*, int);
    const auto changeKeyboardMapping = (ChangeKeyboardMapping) xlib_keyboard::function ("XChangeKeyboardMapping");
    auto* display = juceDisplay();

    // Keycode 0 is mapSpareKeyTo's "no key free" result, so there is nothing to clear.
    if (changeKeyboardMapping == nullptr || display == nullptr || keyCode == 0)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    KeySym none[] = { NoSymbol, NoSymbol };
    // Writes NoSymbol into both levels, so the key counts as unused again in mapSpareKeyTo's scan.
    changeKeyboardMapping (display, keyCode, 2, none, 1);
    juce::X11Symbols::getInstance()->xFlush (display);
}

bool x_key_events::juceHasKeyFor (int character)
{
    auto* display = juceDisplay();

    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Asks JUCE's own connection, which answers from the mapping that connection holds.
    return juce::X11Symbols::getInstance()->xKeysymToKeycode (display, (KeySym) character) != 0;
}
