#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Makes a look-and-feel JUCE's default one for as long as this object lives.

    JUCE has one default look-and-feel per process, and it is the one asked for every
    typeface. With two editors open (two plug-in instances), the editor that closes must
    not leave the other without its embedded fonts: so every open editor holds one of these,
    the newest one's look-and-feel is the default, and when that one goes the default passes
    to the newest look-and-feel still held. Only when the last one goes is the default
    cleared. The typeface cache is cleared at each change, so no face chosen by a previous
    default sticks.

    Message thread only. Declare it after the look-and-feel it names, so it goes first. */
class ScopedDefaultLookAndFeel
{
public:
    explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeelToInstall);
    ~ScopedDefaultLookAndFeel();

private:
    juce::LookAndFeel& lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (ScopedDefaultLookAndFeel)
};
