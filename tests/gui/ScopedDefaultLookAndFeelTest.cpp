#include "EditorTestSupport.h"

#include "look/EditorFonts.h"

using namespace editor_testing;

namespace
{
    /** What an editor does with its look-and-feel: its own, and JUCE's default while it lives. */
    struct FakeEditor : juce::Component
    {
        FakeEditor() { setLookAndFeel (&lookAndFeel); }
        ~FakeEditor() override { setLookAndFeel (nullptr); }

        MaelricLookAndFeel lookAndFeel { orangeAccent };
        ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    };

    juce::String boldFaceName()
    {
        return editorFont (12.0f, juce::Font::bold).getTypefacePtr()->getName();
    }
}

// Two editors open; whichever closes first, the other keeps the embedded fonts, and the
// default goes only when the last editor closes.
TEST (ScopedDefaultLookAndFeel, TheOtherEditorKeepsItsFontsWhicheverClosesFirst)
{
    for (const auto newestClosesFirst : { false, true })
    {
        SCOPED_TRACE (newestClosesFirst ? "newest closes first" : "oldest closes first");

        auto older = std::make_unique<FakeEditor>();
        auto newer = std::make_unique<FakeEditor>();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &newer->lookAndFeel);
        EXPECT_EQ (boldFaceName(), "Chakra Petch");

        auto& firstToClose = newestClosesFirst ? newer : older;
        auto& stillOpen = newestClosesFirst ? older : newer;

        firstToClose.reset();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &stillOpen->lookAndFeel);
        EXPECT_EQ (boldFaceName(), "Chakra Petch");

        auto* lastLookAndFeel = &stillOpen->lookAndFeel;
        stillOpen.reset();
        EXPECT_NE (dynamic_cast<MaelricLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), lastLookAndFeel);
        EXPECT_NE (boldFaceName(), "Chakra Petch");
    }
}

// Installing clears the typeface cache: a face that a font resolved before the editor
// opened (a system one) does not stick.
TEST (ScopedDefaultLookAndFeel, FontsResolvedBeforeInstallingDoNotStick)
{
    EXPECT_NE (boldFaceName(), "Chakra Petch");
    EXPECT_NE (juce::Font().getTypefacePtr()->getName(), "Chakra Petch");

    FakeEditor editor;
    EXPECT_EQ (boldFaceName(), "Chakra Petch");
    EXPECT_EQ (juce::Font().getTypefacePtr()->getName(), "Chakra Petch");
}
