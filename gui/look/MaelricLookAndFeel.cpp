/*
 * Implements the editor's base look-and-feel. The constructor loads five embedded typefaces once,
 * getTypefaceForFont maps every font request onto them, and applyColours pushes palette and accent
 * colours into JUCE colour ids; setAccent repeats applyColours after changing the accent. The draw
 * overrides paint buttons, switches, combo boxes, labels and sliders with gradients, black
 * outlines and faint white highlights. Flags read from each component's properties (StyleProperty
 * keys) pick the trigger, dim, star, LED and emboss variants. Neutral colours come from
 * lookColours and tinted ones from the held accent; drawComboBox builds on the drawWell helper.
 */
#include "MaelricLookAndFeel.h"

#include "EditorFonts.h"
#include "state/EmbeddedResources.h"

#include <cmath>

namespace
{
    // Turns a compiled-in font resource into a typeface from its bytes; the assert catches a
    // missing resource name in debug builds only.
    juce::Typeface::Ptr loadEmbeddedTypeface (const char* resourceName)
    {
        int size = 0;
        const auto* data = EmbeddedResources::findResource (resourceName, size);
        jassert (data != nullptr && size > 0); // the fonts are compiled in
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    // Reads a flag from the component's properties; an absent property is a void var, which
    // converts to false.
    bool propertyIsSet (const juce::Component& component, const juce::Identifier& name)
    {
        return (bool) component.getProperties()[name];
    }

    // True only when the text of the maelricStyle property equals triggerStyle.
    bool isTriggerButton (const juce::Component& component)
    {
        return component.getProperties()[StyleProperty::maelricStyle].toString() == StyleProperty::triggerStyle;
    }

    // (x + 0.5, y + 0.5, w - 1, h - 1): a 1-px outline drawn on it lies on whole pixels.
    juce::Rectangle<float> insetByHalfPixel (juce::Rectangle<float> area)
    {
        // jmax stops an area under 1 px wide or high from getting a negative size: a 0.6-px-wide
        // area becomes 0 wide.
        return { area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
                 juce::jmax (0.0f, area.getHeight() - 1.0f) };
    }

    // Used as a clip region so the gradients painted afterwards stay inside the rounded corners.
    juce::Path roundedOutline (juce::Rectangle<float> area, float cornerSize)
    {
        juce::Path path;
        path.addRoundedRectangle (area, cornerSize);
        return path;
    }

    // Opaque colours shared by the draw methods: offDot for unlit LEDs, the empty slider track and
    // the knob's dark end, thumbGrey and thumbShade for the switch and slider thumbs.
    const juce::Colour black { 0xff000000 };
    const juce::Colour white { 0xffffffff };
    const juce::Colour offDot { 0xff12151b };
    const juce::Colour thumbGrey { 0xff9d9e9b };
    const juce::Colour thumbShade { 0xff3d3d3d };
}

//==============================================================================
MaelricLookAndFeel::MaelricLookAndFeel (const AccentTheme& accentToHold) : accent (accentToHold)
{
    // All five faces are loaded before any drawing; getTypefaceForFont picks among these held
    // pointers instead of loading a face for each request.
    chakraPetch500 = loadEmbeddedTypeface ("chakrapetch500_ttf");
    chakraPetch600 = loadEmbeddedTypeface ("chakrapetch600_ttf");
    chakraPetch700 = loadEmbeddedTypeface ("chakrapetch700_ttf");
    shareTechMono400 = loadEmbeddedTypeface ("sharetechmono400_ttf");
    zillaSlab500Italic = loadEmbeddedTypeface ("zillaslab500italic_ttf");

    // Colour ids are first set from the accent passed in; setAccent calls applyColours again after
    // switching accents.
    applyColours();
}

MaelricLookAndFeel::~MaelricLookAndFeel() = default;

// Copies palette and accent colours into JUCE colour ids, so stock components and this class's
// findColour calls see them. The slider text box outline and background are made transparent.
void MaelricLookAndFeel::applyColours()
{
    const auto& palette = lookColours;

    setColour (juce::ResizableWindow::backgroundColourId, palette.windowBackground);
    setColour (juce::Slider::textBoxTextColourId, palette.sliderText);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, palette.text);
    setColour (juce::TextButton::buttonColourId, palette.buttonTop);
    setColour (juce::TextButton::textColourOffId, palette.buttonText);
    setColour (juce::TextButton::buttonOnColourId, accent.accentOn);
    setColour (juce::TextButton::textColourOnId, accent.accentText);
    setColour (juce::ToggleButton::textColourId, palette.toggleText);
    // Combo boxes take the well top as background and the accent as text; positionComboBoxText
    // copies that text colour to the inner label.
    setColour (juce::ComboBox::backgroundColourId, accent.wellTop);
    setColour (juce::ComboBox::textColourId, accent.accent);
    setColour (juce::ComboBox::outlineColourId, black);
    setColour (juce::ComboBox::arrowColourId, palette.toggleText);
    setColour (juce::PopupMenu::backgroundColourId, palette.menuBackground);
    setColour (juce::PopupMenu::textColourId, palette.text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.accent.withAlpha (0.3f));
    setColour (juce::PopupMenu::highlightedTextColourId, palette.text);
    setColour (juce::TooltipWindow::backgroundColourId, palette.tooltipBackground);
    setColour (juce::TooltipWindow::textColourId, palette.text);
    setColour (juce::ScrollBar::thumbColourId, accent.accent);
}

// Switches between the two preset accents, records the choice in greenSelected and copies the four
// tint colours into currentAccent, which accentOf falls back on. Colour ids are then set again,
// but nothing here repaints.
void MaelricLookAndFeel::setAccent (bool green)
{
    greenSelected = green;
    accent = green ? greenAccent : orangeAccent;
    currentAccent = { accent.accent, accent.accentOn, accent.accentTrack, accent.accentFace };
    applyColours();
}

AccentTheme MaelricLookAndFeel::accentOf (const juce::Component& component)
{
    // A component whose look-and-feel derives from MaelricLookAndFeel gets that object's accent.
    if (auto* maelric = dynamic_cast<const MaelricLookAndFeel*> (&component.getLookAndFeel()))
        return maelric->getAccent();

    // Any other component gets orangeAccent with only the four tint colours replaced from
    // currentAccent, so its remaining fields, such as the well colours and accent text, stay
    // orange's.
    auto live = orangeAccent;
    live.accent = currentAccent.accent;
    live.accentOn = currentAccent.accentOn;
    live.accentTrack = currentAccent.accentTrack;
    live.accentFace = currentAccent.accentFace;
    return live;
}

// The component is not consulted: every caller gets the same lookColours.
const LookAndFeelColours& MaelricLookAndFeel::getColours (const juce::Component&)
{
    return lookColours;
}

//==============================================================================
juce::Typeface::Ptr MaelricLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The checks run in order, so the typeface name wins over style: a bold "Courier New" request
    // still gets the monospaced face, and a bold italic request gets the italic face. Any other
    // request that is not bold, whatever its weight, gets chakraPetch600.
    const auto name = font.getTypefaceName();

    if (name.containsIgnoreCase ("Courier") || name.containsIgnoreCase ("Mono"))
        return shareTechMono400;

    // Italic is detected both from the style name and from the font's italic flag.
    if (font.getTypefaceStyle().containsIgnoreCase ("Italic") || font.isItalic())
        return zillaSlab500Italic;

    if (font.isBold())
        return chakraPetch700;

    return chakraPetch600;
}

//==============================================================================
void MaelricLookAndFeel::drawScreen (juce::Graphics& g, juce::Rectangle<float> area, bool dark, float cornerSize,
                                     juce::Colour fill)
{
    // A transparent fill means the chassis colour for the scheme; any other fill is used as given.
    const auto body = fill.isTransparent() ? (dark ? ThemePalette::chassisDark : ThemePalette::chassisLight) : fill;
    g.setColour (body);
    g.fillRoundedRectangle (area, cornerSize);

    {
        // Clipping to the rounded body keeps the inner shadow and bottom highlight inside the
        // corners; the saved state restores the clip before the outline is stroked.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (roundedOutline (area, cornerSize));

        // A 10-px inner shadow that fades from 55% black at the top edge to clear.
        g.setGradientFill (juce::ColourGradient (black.withAlpha (0.55f), 0.0f, area.getY(), black.withAlpha (0.0f),
                                                 0.0f, area.getY() + 10.0f, false));
        g.fillRect (juce::Rectangle<float> (area.getX(), area.getY(), area.getWidth(), 10.0f));

        // A 1-px faint white line along the bottom edge.
        g.setColour (white.withAlpha (0.04f));
        g.fillRect (juce::Rectangle<float> (area.getX(), area.getBottom() - 1.0f, area.getWidth(), 1.0f));
    }

    g.setColour (black.withAlpha (0.6f));
    // The outline uses the half-pixel inset so its 1-px stroke lands on whole pixels.
    g.drawRoundedRectangle (insetByHalfPixel (area), cornerSize, 1.0f);
}

void MaelricLookAndFeel::drawWell (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Fill, shadow and outline all use this one inset rectangle so they line up.
    const auto r = insetByHalfPixel (area);

    // Radial gradient (the final true) centred at the top middle with a radius of 0.75 of the
    // height; the stop at 0.75 holds wellBottom from there outward. For an inset height of 20 the
    // radius is 15, so full wellBottom is reached 11.25 px from the top centre.
    juce::ColourGradient glow (accent.wellTop, r.getCentreX(), r.getY(), accent.wellBottom, r.getCentreX(),
                               r.getY() + 0.75f * r.getHeight(), true);
    glow.addColour (0.75, accent.wellBottom);
    g.setGradientFill (glow);
    g.fillRoundedRectangle (r, 2.0f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (roundedOutline (r, 2.0f));
        // A 6-px inner shadow along the top, clipped to the rounded shape.
        g.setGradientFill (juce::ColourGradient (black.withAlpha (0.55f), 0.0f, r.getY(),
                                                 juce::Colours::transparentBlack, 0.0f, r.getY() + 6.0f, false));
        g.fillRect (r);
    }

    g.setColour (black);
    g.drawRoundedRectangle (r, 2.0f, 1.0f);

    // A faint highlight along the bottom edge, stopping 2 px short of each end so it clears the
    // corners.
    g.setColour (white.withAlpha (0.09f));
    g.drawLine (r.getX() + 2.0f, r.getBottom(), r.getRight() - 2.0f, r.getBottom(), 1.0f);
}

// Draws a 6-px dot centred in area and, when on, a 13-px translucent halo behind it; both share a
// centre because lx - 3.5 + 13/2 equals lx + 3.
void MaelricLookAndFeel::drawLed (juce::Graphics& g, juce::Rectangle<float> area, bool on, juce::Colour colour)
{
    const auto lx = area.getCentreX() - 3.0f;
    const auto ly = area.getCentreY() - 3.0f;

    if (on)
    {
        g.setColour (colour.withAlpha (0.4f));
        g.fillEllipse (lx - 3.5f, ly - 3.5f, 13.0f, 13.0f);
    }

    g.setColour (on ? colour : offDot);
    g.fillEllipse (lx, ly, 6.0f, 6.0f);
}

juce::Path MaelricLookAndFeel::createStarPath (juce::Point<float> centre, float outerRadius)
{
    juce::Path star;

    for (int i = 0; i < 10; ++i)
    {
        const auto radius = (i % 2 == 0) ? outerRadius : 0.42f * outerRadius;
        const auto angle = (float) i / 5.0f * juce::MathConstants<float>::pi; // from up, clockwise
        const juce::Point<float> point (centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius);

        if (i == 0)
            star.startNewSubPath (point);
        else
            star.lineTo (point);
    }

    star.closeSubPath();
    return star;
}

//==============================================================================
void MaelricLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The background colour JUCE passes in is ignored; the fill is chosen from the button's state
    // below.
    const auto bounds = button.getLocalBounds().toFloat();
    const auto isTrigger = isTriggerButton (button);
    const auto on = button.getToggleState();
    // Trigger buttons get 5-px corners, all others 2-px.
    const auto corner = isTrigger ? 5.0f : 2.0f;
    const auto& palette = lookColours;

    juce::Colour top, bottom;
    auto hasMiddle = false;

    // Priority order: an off trigger button gets its three-stop gradient, any toggled-on button
    // the flat accentFace, a button flagged maelricDim a translucent accent, and everything else
    // the palette button gradient.
    if (isTrigger && ! on)
    {
        top = palette.triggerTop;
        bottom = palette.triggerBottom;
        hasMiddle = true;
    }
    else if (on)
    {
        top = bottom = accent.accentFace;
    }
    else if (propertyIsSet (button, StyleProperty::maelricDim))
    {
        top = accent.accent.withAlpha (0.35f);
        bottom = accent.accent.withAlpha (0.18f);
    }
    else
    {
        top = palette.buttonTop;
        bottom = palette.buttonBottom;
    }

    // Pressing brightens more than hovering, 12% against 6%; when both are set, the pressed
    // brightening is used.
    if (shouldDrawButtonAsDown)
    {
        top = top.brighter (0.12f);
        bottom = bottom.brighter (0.12f);
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        top = top.brighter (0.06f);
        bottom = bottom.brighter (0.06f);
    }

    const auto r = insetByHalfPixel (bounds);

    juce::ColourGradient body (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false);
    // Only the off trigger gets a third colour stop, at 55% of the height.
    if (hasMiddle)
        body.addColour (0.55, palette.triggerMiddle);

    g.setGradientFill (body);
    g.fillRoundedRectangle (r, corner);

    g.setColour (black);
    g.drawRoundedRectangle (r, corner, 1.0f);

    // A top highlight one pixel below the edge, inset by the corner size; it is brighter when on
    // and twice as thick on trigger buttons.
    g.setColour (white.withAlpha (on ? 0.35f : 0.18f));
    g.drawLine (r.getX() + corner, r.getY() + 1.0f, r.getRight() - corner, r.getY() + 1.0f, isTrigger ? 2.0f : 1.0f);

    // Trigger buttons also get a 3-px dark band along the bottom edge.
    if (isTrigger)
    {
        g.setColour (black.withAlpha (0.35f));
        g.drawLine (r.getX() + corner, r.getBottom() - 1.5f, r.getRight() - corner, r.getBottom() - 1.5f, 3.0f);
    }
}

juce::Font MaelricLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font height is 44% of the button height, kept between 10.5 and 13 px: a 24-px button
    // gives 10.56, and a 40-px button is capped at 13.
    return editorFont (juce::jlimit (10.5f, 13.0f, (float) buttonHeight * 0.44f), juce::Font::bold);
}

void MaelricLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto isTrigger = isTriggerButton (button);
    // Trigger captions use a fixed 16-px bold face; other buttons use getTextButtonFont.
    const auto font = isTrigger ? editorFont (16.0f, juce::Font::bold) : getTextButtonFont (button, button.getHeight());

    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // The text colour follows the toggle state through the ids set in applyColours; disabled
    // buttons draw at half alpha.
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);

    const auto bounds = button.getLocalBounds().toFloat();

    // A button flagged maelricStar draws a filled star in the text colour instead of its caption,
    // with a radius of 30% of its smaller side.
    if (propertyIsSet (button, StyleProperty::maelricStar))
    {
        const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.3f;
        g.fillPath (createStarPath (bounds.getCentre(), radius));
        return;
    }

    const auto caption = button.getButtonText().toUpperCase();

    // Trigger captions are letter-spaced by hand: the full width is summed first so the word can
    // be centred, then each character is drawn at its own x.
    if (isTrigger && caption.isNotEmpty())
    {
        // Letter-spaced, one character at a time.
        const auto spacing = font.getHeight() * 0.34f;
        const auto numCharacters = caption.length();

        // Gaps plus character widths: for "GO" in a 16-px font there is one gap of 5.44 px, plus
        // the widths of G and O.
        auto total = (float) (numCharacters - 1) * spacing;
        for (int i = 0; i < numCharacters; ++i)
            total += font.getStringWidthFloat (juce::String::charToString (caption[i]));

        auto x = ((float) button.getWidth() - total) / 2.0f;
        // The baseline places 62% of the font height at the vertical centre: a 16-px font on a
        // 40-px button gives round(24.96) = 25.
        const auto baseline = juce::roundToInt ((font.getHeight() * 0.62f + (float) button.getHeight()) / 2.0f);

        for (int i = 0; i < numCharacters; ++i)
        {
            const auto character = juce::String::charToString (caption[i]);
            g.drawSingleLineText (character, juce::roundToInt (x), baseline, juce::Justification::left);
            x += font.getStringWidthFloat (character) + spacing;
        }

        return;
    }

    // Other captions are fitted inside a 4-px margin on up to two lines; jmax keeps the box at
    // least 1 px on tiny buttons.
    g.drawFittedText (caption, { 4, 4, juce::jmax (1, button.getWidth() - 8), juce::jmax (1, button.getHeight() - 8) },
                      juce::Justification::centred, 2, 0.0f);
}

void MaelricLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Draws a switch instead of a tick box: an optional LED, then a 21x11 track, a 9x7 thumb, and
    // the upper-cased caption. Hover and press states are ignored.
    const auto bounds = button.getLocalBounds();
    const auto x = bounds.getX();
    const auto cy = (float) (bounds.getY() + bounds.getHeight() / 2);
    const auto on = button.getToggleState();
    auto sx = (float) x;

    // With the maelricLed flag, an LED matching drawLed's, in the accent colour, sits at the left
    // and moves the track 14.5 px to the right.
    if (propertyIsSet (button, StyleProperty::maelricLed))
    {
        const auto ledX = (float) x + 6.5f;

        if (on)
        {
            g.setColour (accent.accent.withAlpha (0.4f));
            g.fillEllipse (ledX - 6.5f, cy - 6.5f, 13.0f, 13.0f);
        }

        g.setColour (on ? accent.accent : offDot);
        g.fillEllipse (ledX - 3.0f, cy - 3.0f, 6.0f, 6.0f);
        sx = (float) x + 14.5f;
    }

    const juce::Rectangle<float> track (sx, cy - 5.5f, 21.0f, 11.0f);
    g.setGradientFill (
        juce::ColourGradient (accent.wellTop, 0.0f, track.getY(), accent.wellBottom, 0.0f, track.getBottom(), false));
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (black);
    g.drawRoundedRectangle (track, 2.0f, 1.0f);

    // The thumb sits 1 px in from the track's left edge when off and 11 px in when on, which
    // leaves 1 px at the right (11 + 9 = 20 of 21).
    const juce::Rectangle<float> thumb (on ? sx + 11.0f : sx + 1.0f, cy - 3.5f, 9.0f, 7.0f);

    if (on)
        g.setColour (accent.accentOn);
    else
        g.setGradientFill (
            juce::ColourGradient (thumbGrey, 0.0f, thumb.getY(), thumbShade, 0.0f, thumb.getBottom(), false));

    g.fillRoundedRectangle (thumb, 1.0f);

    if (button.getButtonText().isNotEmpty())
    {
        // The caption starts 6 px after the track's rounded right edge: with an LED at x 0, sx is
        // 14.5, the track ends at 35.5, which rounds to 36, so the text starts at 42.
        const auto textX = x + juce::roundToInt (sx + 21.0f - (float) x) + 6;
        const juce::Rectangle<int> textArea (textX, bounds.getY(), juce::jmax (0, bounds.getRight() - textX),
                                             bounds.getHeight());

        g.setColour (button.findColour (juce::ToggleButton::textColourId));
        g.setFont (editorFont (11.0f));
        g.drawText (button.getButtonText().toUpperCase(), textArea, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
void MaelricLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox&)
{
    // The box is a well with a small arrow 9 px from the right edge; the selected text is the
    // inner label, placed by positionComboBoxText.
    drawWell (g, juce::Rectangle<int> (0, 0, width, height).toFloat());

    const auto ax = (float) width - 9.0f;
    const auto ay = (float) height / 2.0f;

    juce::Path arrow;
    // A point-down triangle 7 px wide and 4.5 px tall.
    arrow.addTriangle (ax - 3.5f, ay - 2.0f, ax + 3.5f, ay - 2.0f, ax, ay + 2.5f);
    g.setColour (lookColours.toggleText);
    g.fillPath (arrow);
}

juce::Font MaelricLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The "Courier New" name routes through getTypefaceForFont to the monospaced face. The height
    // is 62% of the box height, capped at 11.5 px: a 16-px box gives 9.92.
    return editorFont ("Courier New", juce::jmin ((float) box.getHeight() * 0.62f, 11.5f), juce::Font::bold);
}

void MaelricLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label starts 8 px from the left and ends 14 px short of the right edge, clear of the
    // arrow.
    label.setBounds (8, 1, box.getWidth() - 22, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setJustificationType (juce::Justification::centredLeft);
}

//==============================================================================
void MaelricLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled even while the label is being edited; nothing else is drawn then.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (label.isBeingEdited())
        return;

    // The text shown inside a combo box keeps its case (preset and item names).
    const auto insideComboBox = dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr;
    // All other label text is shown upper-cased.
    const auto text = insideComboBox ? label.getText() : label.getText().toUpperCase();
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    const auto area = label.getLocalBounds();
    const auto justification = label.getJustificationType();
    // As many lines as whole font heights fit, at least one: a 30-px label with a 13-px font
    // allows 2.
    const auto maxLines = juce::jmax (1, label.getHeight() / juce::jmax (1, (int) font.getHeight()));

    g.setFont (font);

    // Emboss: a dark copy offset one pixel down-right and a faint light copy one pixel up-left,
    // drawn under the main text and dimmed with it when the label is disabled.
    if (propertyIsSet (label, StyleProperty::maelricEmboss))
    {
        g.setColour (black.withAlpha (0.45f * alpha));
        g.drawFittedText (text, area.translated (1, 1), justification, maxLines, 1.0f);
        g.setColour (white.withAlpha (0.18f * alpha));
        g.drawFittedText (text, area.translated (-1, -1), justification, maxLines, 1.0f);
    }

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    // A minimum horizontal scale of 1.0 means the text is never squeezed to fit.
    g.drawFittedText (text, area, justification, maxLines, 1.0f);
}

juce::Font MaelricLookAndFeel::getLabelFont (juce::Label& label)
{
    // Returns the label's own font unchanged.
    return label.getFont();
}

//==============================================================================
void MaelricLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                           juce::Slider& slider)
{
    juce::ignoreUnused (minSliderPos, maxSliderPos);

    // Only plain horizontal sliders get the custom track; every other style goes to LookAndFeel_V4
    // with zero min and max positions.
    if (style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, 0.0f, 0.0f, style, slider);
        return;
    }

    const auto left = (float) x;
    const auto cy = (float) y + (float) height / 2.0f;
    // A 3-px track across the full width, centred vertically.
    const juce::Rectangle<float> track (left, cy - 1.5f, (float) width, 3.0f);

    g.setColour (offDot);
    g.fillRoundedRectangle (track, 1.5f);
    g.setColour (black.withAlpha (0.6f));
    g.drawRoundedRectangle (track, 1.5f, 1.0f);

    // The accent fill runs from the left edge to the thumb, shading from accentTrack to accent; at
    // the far left nothing is filled.
    if (sliderPos > left)
    {
        g.setGradientFill (
            juce::ColourGradient (accent.accentTrack, left, 0.0f, accent.accent, sliderPos, 0.0f, false));
        g.fillRoundedRectangle ({ left, cy - 1.5f, sliderPos - left, 3.0f }, 1.5f);
    }

    // A 6x12 thumb centred on sliderPos, so at either end of the range it reaches 3 px past the
    // track.
    const juce::Rectangle<float> thumb (sliderPos - 3.0f, cy - 6.0f, 6.0f, 12.0f);
    g.setColour (thumbGrey);
    g.fillRoundedRectangle (thumb, 2.0f);
    g.setColour (black.withAlpha (0.5f));
    g.drawRoundedRectangle (thumb, 2.0f, 1.0f);
}

void MaelricLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                           float startAngle, float endAngle, juce::Slider&)
{
    // Drawing uses the largest square centred in the bounds: a 60x40 area gives a 40-px knob
    // centred at x + 30, y + 20.
    const auto size = (float) juce::jmin (width, height);
    const auto radius = size / 2.0f;
    const auto top = (float) y + ((float) height - size) / 2.0f;
    const auto cx = (float) x + ((float) width - size) / 2.0f + radius;
    const auto cy = top + radius;
    // pos runs 0 to 1 along the rotary range; 0.5 gives the angle halfway between start and end.
    const auto angle = startAngle + pos * (endAngle - startAngle);
    const auto arcRadius = 0.935f * radius;
    // The arc stroke is 9% of the radius: a 20-px radius gives a 1.8-px stroke on an arc of radius
    // 18.7.
    const auto stroke = 0.09f * radius;

    // Strokes the arc from the start angle to toAngle, with flat (butt) ends.
    const auto strokeArc = [&] (float toAngle, float thickness)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, toAngle, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    };

    // The full-range track is drawn first, then the value arc over it.
    g.setColour (white.withAlpha (0.085f));
    strokeArc (endAngle, stroke);

    // Below 0.001 the value arc is skipped so that no stub shows at the minimum; otherwise a
    // translucent glow 3 px wider goes under the solid arc.
    if (pos > 0.001f)
    {
        g.setColour (accent.accentOn.withAlpha (0.27f));
        strokeArc (angle, stroke + 3.0f);
        g.setColour (accent.accentOn);
        strokeArc (angle, stroke);
    }

    // The knob body's radius is 78% of the radius, which leaves room inside the arc.
    const auto k = 0.78f * radius;
    const juce::Rectangle<float> knob (cx - k, cy - k, 2.0f * k, 2.0f * k);

    // A drop shadow offset 2.2 px down.
    g.setColour (black.withAlpha (0.45f));
    g.fillEllipse (knob.translated (0.0f, 2.2f));

    // The gradient runs from just above and left of centre to the bottom edge, so the body looks
    // lit from above.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3d3d3d), cx - 0.16f * k, cy - 0.36f * k,
                                             juce::Colour (0xff12151b), cx, cy + k, false));
    g.fillEllipse (knob);

    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path body;
        body.addEllipse (knob);
        g.reduceClipRegion (body);

        // A faint highlight line near the top, clipped to the knob so its ends follow the circle.
        const auto lineY = top + 0.11f * size + 1.0f;
        g.setColour (white.withAlpha (0.09f));
        g.drawLine (cx - k, lineY, cx + k, lineY, 1.0f);
    }

    juce::Path pointer;
    // The pointer is built pointing straight up above the centre, 4.5% of the size wide and
    // spanning 16% to 40% of the size from the top, then rotated to the angle about the centre.
    pointer.addRoundedRectangle (cx - 0.0225f * size, top + 0.16f * size, 0.045f * size, 0.24f * size, 3.0f);
    g.setColour (thumbGrey);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle, cx, cy));
}
