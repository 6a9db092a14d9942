#include "KeyboardLayout.h"

#include "panels/XlibKeyboard.h"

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
    // The connection JUCE reads the key state through, and the mapping it has taken up.
    if (auto answers = xlib_keyboard::findKeys (keyCodes); ! answers.empty() || keyCodes.empty())
        return answers;

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using KeysymToKeycode = unsigned char (*) (void*, unsigned long);

    const auto openDisplay = (OpenDisplay) xlib_keyboard::function ("XOpenDisplay");
    const auto closeDisplay = (CloseDisplay) xlib_keyboard::function ("XCloseDisplay");
    const auto keysymToKeycode = (KeysymToKeycode) xlib_keyboard::function ("XKeysymToKeycode");

    if (openDisplay == nullptr || closeDisplay == nullptr || keysymToKeycode == nullptr)
        return {};

    // Before JUCE has a connection: the display it would open, the one DISPLAY names, else the
    // local one.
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
