#include "KeyboardLayout.h"

void KeyboardLayout::update (const std::vector<int>& keyCodes)
{
    const auto answers = lookup (keyCodes);
    withoutKey.clear();

    if (answers.size() != keyCodes.size())
        return;

    for (size_t i = 0; i < keyCodes.size(); ++i)
        if (! answers[i])
            withoutKey.add (keyCodes[i]);
}

#if JUCE_LINUX || JUCE_BSD

std::vector<bool> KeyboardLayout::systemLookup (const std::vector<int>& keyCodes)
{
    // Xlib is loaded when it is needed, as JUCE loads it: the plug-in links no X library.
    juce::DynamicLibrary x11;

    if (! x11.open ("libX11.so.6"))
        return {};

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using KeysymToKeycode = unsigned char (*) (void*, unsigned long);

    const auto openDisplay = (OpenDisplay) x11.getFunction ("XOpenDisplay");
    const auto closeDisplay = (CloseDisplay) x11.getFunction ("XCloseDisplay");
    const auto keysymToKeycode = (KeysymToKeycode) x11.getFunction ("XKeysymToKeycode");

    if (openDisplay == nullptr || closeDisplay == nullptr || keysymToKeycode == nullptr)
        return {};

    // The display JUCE opens: the one DISPLAY names, else the local one. A connection of our
    // own reads the server's current mapping.
    auto* display = openDisplay (nullptr);

    if (display == nullptr)
        display = openDisplay (":0.0");

    if (display == nullptr)
        return {};

    std::vector<bool> answers;
    answers.reserve (keyCodes.size());

    for (const int keyCode : keyCodes)
    {
        // JUCE passes a character's code to X as its key symbol; special keys (with JUCE's
        // extended-key bit) are not polled by the editor and always have a key.
        const bool special = keyCode < 0 || keyCode >= 0x10000;
        answers.push_back (special || keysymToKeycode (display, (unsigned long) keyCode) != 0);
    }

    closeDisplay (display);
    return answers;
}

#else

std::vector<bool> KeyboardLayout::systemLookup (const std::vector<int>&)
{
    return {};
}

#endif
