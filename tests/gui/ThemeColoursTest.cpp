#include "EditorTestSupport.h"

#include "look/ThemeColours.h"

using namespace editor_testing;

namespace
{
    juce::uint32 argb (juce::Colour c) { return c.getARGB(); }

    void expectLiveAccentIs (juce::uint32 expected)
    {
        EXPECT_EQ (argb (currentAccent.accent), expected);
        EXPECT_EQ (argb (currentAccent.accentOn), expected);
        EXPECT_EQ (argb (currentAccent.accentTrack), expected);
        EXPECT_EQ (argb (currentAccent.accentFace), expected);
    }
}

// The constants are initialised from one another in order: those copied from the orange
// record hold its values, not zero, when the first editor exists.
TEST (ThemeColours, CopiedConstantsHoldTheOrangeRecordsValues)
{
    EXPECT_EQ (argb (ThemePalette::screenShade), 0xff3d3d3du);
    EXPECT_EQ (argb (ThemePalette::screenBase), 0xff12151bu);
    EXPECT_EQ (argb (orangeAccent.accentFace), 0xfffd3d01u);
    EXPECT_EQ (argb (greenAccent.accentFace), 0xff3f6f68u);
    EXPECT_EQ (argb (padLabelGrey), 0xbf9d9e9bu);
}

TEST (ThemeColours, LiveAccentStartsOrange)
{
    expectLiveAccentIs (0xfffd3d01u);
}

TEST (ThemeColours, GreenThenOrangeLeavesAllFourLiveColoursOrange)
{
    ScopedLiveAccent restore;
    MaelricLookAndFeel lookAndFeel { orangeAccent };

    lookAndFeel.setAccent (true);
    expectLiveAccentIs (0xff3f6f68u);

    lookAndFeel.setAccent (false);
    expectLiveAccentIs (0xfffd3d01u);
}

TEST (ThemeColours, ScreenShadeAndBaseKeepTheirValuesWhenTheAccentTurnsGreen)
{
    ScopedLiveAccent restore;
    MaelricLookAndFeel lookAndFeel { orangeAccent };
    lookAndFeel.setAccent (true);

    EXPECT_EQ (argb (ThemePalette::screenShade), 0xff3d3d3du);
    EXPECT_EQ (argb (ThemePalette::screenBase), 0xff12151bu);
}

// The last setAccent wins for the live accent, and a later look-and-feel does not reset it.
TEST (ThemeColours, LiveAccentFollowsTheLastSetAccentOfAnyLookAndFeel)
{
    ScopedLiveAccent restore;
    {
        MaelricLookAndFeel first { orangeAccent };
        first.setAccent (true);
    }
    MaelricLookAndFeel second { orangeAccent };
    expectLiveAccentIs (0xff3f6f68u);

    second.setAccent (false);
    expectLiveAccentIs (0xfffd3d01u);
}
