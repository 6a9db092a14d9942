#pragma once

#include "MaelricLookAndFeel.h"

/** The look-and-feel of the editor's and the pad grid's popup menus: flat rows on the list
    background, an accent veil on the highlighted row. */
class ContextMenuLookAndFeel : public MaelricLookAndFeel
{
public:
    explicit ContextMenuLookAndFeel (const AccentTheme& accentToHold);

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextMenuLookAndFeel)
};
