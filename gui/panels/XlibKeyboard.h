#pragma once

#include <vector>

/** The X server's own view of the keyboard (and of the pointer), for the computer keyboard. Xlib
    is reached as JUCE reaches it, loaded at run time (the plug-in links no X library), and the
    requests go over the connection that JUCE's windows use. Elsewhere than on X each function
    says what it answers. Message thread only. */
namespace xlib_keyboard
{
    /** A function of Xlib by its name, or nullptr when there is none (or no Xlib). */
    void* function (const char* name);

    /** An X server repeats a held key as a release and a press with the same time stamp; JUCE 7
        takes the pair for a repeat only when the press has already reached it, so a held key
        can read as up and down again. This asks the server to repeat held keys as presses
        alone (XKB's detectable auto-repeat) on JUCE's connection. Returns whether it does. */
    bool repeatHeldKeysAsPressesOnly();

    /** Whether the key that produces the character (a JUCE key code) is held down now, as the
        server sees it: a release of a key that is still held is one half of a repeat. False
        when the server cannot be asked. One round trip to the server. */
    bool isKeyHeld (int keyCode);

    /** Whether some key of the keyboard mapping produces each character (JUCE key codes), as
        JUCE's connection looks a character up to read its key state. Xlib keeps the mapping on
        the client and takes up a change when JUCE reads the server's notice of it, which comes
        before any key event typed after the change; no round trip once it has the mapping. No
        answer at all (an empty list) when JUCE has no connection, and elsewhere than on X. */
    std::vector<bool> findKeys (const std::vector<int>& keyCodes);

    /** Whether the pointer is over the window (a peer's native handle) where it shows: the
        window, or one inside it, is the one the server finds under the pointer, not a window
        lying on top of it. True when the server cannot be asked (and elsewhere than on X, where
        the window system reports the pointer only where a window shows). A round trip to the
        server for each level of windows from the screen down to the pointer. */
    bool isPointerOverVisiblePartOf (void* nativeWindow);
}
