/*
 * Keeps a process-wide list of the installed look-and-feels, oldest first: each constructor
 * appends its own and makes it the default, and each destructor removes its entry and, only if its
 * look-and-feel was still the default, installs the newest one left, or none.
 */
#include "ScopedDefaultLookAndFeel.h"

#include <algorithm>
#include <vector>

namespace
{
    // The look-and-feels held, oldest first. Message thread only.
    std::vector<juce::LookAndFeel*>& heldLookAndFeels()
    {
        static std::vector<juce::LookAndFeel*> held;
        return held;
    }

    void installDefault (juce::LookAndFeel* lookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);

        // Fonts made while another default was in place keep its faces in JUCE's cache.
        juce::Typeface::clearTypefaceCache();
    }
}

ScopedDefaultLookAndFeel::ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeelToInstall)
    : lookAndFeel (lookAndFeelToInstall)
{
    JUCE_ASSERT_MESSAGE_THREAD
    heldLookAndFeels().push_back (&lookAndFeel);
    installDefault (&lookAndFeel);
}

ScopedDefaultLookAndFeel::~ScopedDefaultLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& held = heldLookAndFeels();
    const auto wasDefault = &juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel;

    // Searching from the back removes the newest entry, so a look-and-feel held twice stays held
    // once; std::next(newest).base() is the forward iterator at that same element.
    const auto newest = std::find (held.rbegin(), held.rend(), &lookAndFeel);
    jassert (newest != held.rend());
    if (newest != held.rend())
        held.erase (std::next (newest).base());

    if (wasDefault)
        installDefault (held.empty() ? nullptr : held.back());
}
