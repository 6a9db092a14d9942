/*
 * Paints popup menus in two passes: drawPopupMenuBackground fills the whole menu with the list
 * background inside a 1-px dark frame, then drawPopupMenuItem paints each row. A row is either a
 * separator line or text on the left with its shortcut on the right, both in one text area inset
 * 12 px each side. The highlight veil comes from the held accent and the other colours from
 * lookColours. Tick marks, submenu arrows, icons and custom text colours are ignored.
 */
#include "ContextMenuLookAndFeel.h"

#include "EditorFonts.h"

ContextMenuLookAndFeel::ContextMenuLookAndFeel (const AccentTheme& accentToHold)
    : MaelricLookAndFeel (accentToHold)
{
}

void ContextMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (lookColours.listBackground);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRect (0, 0, width, height, 1);
}

void ContextMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                bool isSeparator, bool isActive, bool isHighlighted, bool,
                                                bool, const juce::String& text, const juce::String& shortcutKeyText,
                                                const juce::Drawable*, const juce::Colour*)
{
    const auto& palette = lookColours;

    if (isSeparator)
    {
        // The middle of the row in whole pixels, from integer division: a 7-px row at y 40 gives
        // 43.
        const auto my = (float) (area.getY() + area.getHeight() / 2);
        g.setColour (palette.text.withAlpha (0.2f));
        g.drawLine ((float) area.getX() + 8.0f, my, (float) area.getRight() - 8.0f, my, 1.0f);
        return;
    }

    // Disabled rows get no veil, even under the mouse.
    if (isHighlighted && isActive)
    {
        g.setColour (accent.accent.withAlpha (0.18f));
        g.fillRect (area);
    }

    // jmax keeps the width at zero rather than negative for rows narrower than 24 px.
    const juce::Rectangle<int> textArea (area.getX() + 12, area.getY(), juce::jmax (0, area.getWidth() - 24), area.getHeight());

    g.setColour (isActive ? palette.text : palette.buttonText.withAlpha (0.4f));
    g.setFont (editorFont (13.0f));
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (palette.buttonText.withAlpha (isActive ? 0.75f : 0.3f));
        g.setFont (editorFont (11.0f));
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}
