#pragma once

// Key events as an X server sends them, straight to one window of the test program, whatever
// window has the display's keyboard focus; and what the test program's X connection was told.

#include <juce_gui_basics/juce_gui_basics.h>

namespace x_key_events
{
    /** Sends a key press or release of the key that produces the character to the component's
        window, stamped with the X server time given, and sends it off at once. False when
        there is no X window to send to, or no key for the character. */
    bool send (juce::Component& onDesktop, int character, bool press, unsigned long serverTime);

    /** JUCE reads X events when its connection to the server has data to read; events that an
        earlier request's reply brought along wait in Xlib's queue until more data comes. This
        sends the component's window an event that JUCE ignores when such events wait. */
    void wakeForQueuedEvents (juce::Component& onDesktop);

    /** Whether JUCE's X connection has held keys repeated as presses alone (XKB's detectable
        auto-repeat). */
    bool heldKeysRepeatAsPressesOnly();
}
