/*
 * Builds a fixed table of sprite images when constructed, each either loaded from an embedded
 * resource or made by recolouring an earlier entry, then paints buttons, toggle switches,
 * horizontal faders and rotary knobs from those images. Boolean properties set on each component
 * choose which face or variant is drawn. Whenever the image a drawing needs is invalid, the
 * drawing falls back to the MaelricLookAndFeel base method. setDark and setAccent change state
 * that later drawing reads: dark picks the dark or light artwork and the combo text colour, and
 * setAccent re-tints the two accent faces. All sprite drawing goes through the sprites helper.
 */
#include "Alt3dLookAndFeel.h"

#include "EditorFonts.h"
#include "EmbeddedResources.h"

#include <cmath>

namespace
{
    /** Where each image comes from: an embedded resource, or another image tinted. */
    struct ImageSource
    {
        const char* resourceName; // nullptr: tinted from `tintedFrom`
        // Index of the entry to tint, used only when resourceName is nullptr; the constructor
        // fills the table in order, so it must be lower than the entry's own index. Loaded entries
        // hold -1.
        int tintedFrom;
        // ARGB colour given to tintImage for tinted entries; 0 and ignored for loaded ones.
        juce::uint32 tint;
    };

    /** The colour the accent images are first tinted with, before any setAccent. */
    constexpr juce::uint32 initialAccentTint = 0xfffc3c01;

    // Indexed by the look-and-feel's image indices, so its order must match them. A resource that
    // cannot be found leaves an invalid image, and every image tinted from it is invalid too.
    const ImageSource imageSources[Alt3dLookAndFeel::numImages] {
        { "spr_knob_dark_png", -1, 0 },
        { "spr_knob_dark_photo_png", -1, 0 },
        { "spr_pad_dark_png", -1, 0 },
        { "spr_pad_sel_dark_png", -1, 0 },
        { nullptr, Alt3dLookAndFeel::padFace, initialAccentTint },
        { "spr_key_dark_png", -1, 0 },
        { "spr_key_on_dark_png", -1, 0 },
        { "spr_key_hot_dark_png", -1, 0 },
        { nullptr, Alt3dLookAndFeel::keyFace, initialAccentTint },
        { nullptr, Alt3dLookAndFeel::keyFace, 0xff929390 },
        { nullptr, Alt3dLookAndFeel::keyFace, 0xff3d3d3d },
        { "spr_trigger_dark_png", -1, 0 },
        { "spr_switch_off_dark_png", -1, 0 },
        { "spr_switch_on_dark_png", -1, 0 },
        { "spr_thumb_dark_png", -1, 0 },
        { "spr_knob_stepped_dark_png", -1, 0 },
        { "spr_knob_stepped_fluo_png", -1, 0 },
        { "spr_knob_stepped_light_png", -1, 0 },
        { "spr_knob_needle_dark_png", -1, 0 },
        { "spr_knob_needle_light_png", -1, 0 },
        { "spr_fader_cap_dark_png", -1, 0 },
        { "spr_fader_cap_light_png", -1, 0 },
        { "spr_fader_cap_dark_green_png", -1, 0 },
        { "spr_fader_cap_light_green_png", -1, 0 },
    };

    // Returns an invalid image when findResource reports no data, which the draw methods treat as
    // "use the base drawing".
    juce::Image loadEmbeddedImage (const char* name)
    {
        // Filled in by findResource with the resource's byte count.
        int size = 0;
        const auto* data = EmbeddedResources::findResource (name, size);
        return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    }

    // A property that was never set reads as false, so controls carry only the flags they need.
    bool hasFlag (const juce::Component& c, const juce::Identifier& property)
    {
        return (bool) c.getProperties().getWithDefault (property, false);
    }

    /** HSL lightness of an 8-bit colour, 0..1. */
    float lightnessOf (juce::Colour c) noexcept
    {
        // Example: (200, 100, 0) gives (200 + 0) / 2 / 255 ≈ 0.392.
        const auto hi = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
        const auto lo = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());
        return ((float) hi + (float) lo) / 2.0f / 255.0f;
    }

    // Corner inset in image pixels and on screen for every button nine-slice.
    constexpr int nineSliceSourceInset = 28;
    constexpr float nineSliceDestInset = 14.0f;
}

//==============================================================================
Alt3dLookAndFeel::Alt3dLookAndFeel (const AccentTheme& accentToHold)
    : MaelricLookAndFeel (accentToHold)
{
    // In index order: every tinted image comes after its source.
    for (int i = 0; i < numImages; ++i)
    {
        const auto& from = imageSources[i];
        // tintImage returns an empty image for an invalid source, so a missing resource leaves the
        // images derived from it invalid as well.
        images[(size_t) i] = from.resourceName != nullptr
                               ? loadEmbeddedImage (from.resourceName)
                               : tintImage (images[(size_t) from.tintedFrom], juce::Colour (from.tint));
    }
}

// The images go from the last to the first (array order), then the base.
Alt3dLookAndFeel::~Alt3dLookAndFeel() = default;

//==============================================================================
void Alt3dLookAndFeel::setDark (bool shouldBeDark)
{
    // Read by every draw method on its next paint. The combo text colour depends on it and is
    // re-applied straight away.
    dark = shouldBeDark;
    applyComboTextColour();
}

void Alt3dLookAndFeel::setAccent (bool green)
{
    // The base updates `accent`, which the re-tints below and applyComboTextColour read.
    MaelricLookAndFeel::setAccent (green);
    applyComboTextColour();

    // Each old face is passed to sprites.forget before it is replaced by a copy tinted with the
    // new accent colour.
    sprites.forget (images[keyOnFace]);
    images[keyOnFace] = tintImage (images[keyFace], accent.accent);
    sprites.forget (images[padAccentFace]);
    images[padAccentFace] = tintImage (images[padFace], accent.accent);
}

void Alt3dLookAndFeel::applyComboTextColour()
{
    // Dark mode shows combo text in the accent colour; light mode always uses the fixed teal
    // green.
    setColour (juce::ComboBox::textColourId, dark ? accent.accent : ThemePalette::tealGreen);
}

const juce::Image& Alt3dLookAndFeel::getPadImage (bool selected) const noexcept
{
    return images[selected ? padSelectedFace : padFace];
}

const juce::Image& Alt3dLookAndFeel::getPadAccentImage() const noexcept
{
    return images[padAccentFace];
}

const juce::Image& Alt3dLookAndFeel::getImage (int index) const noexcept
{
    // Out-of-range indices are clamped rather than rejected: -3 gives the first image and
    // numImages + 2 gives the last.
    return images[(size_t) juce::jlimit (0, numImages - 1, index)];
}

//==============================================================================
juce::Image Alt3dLookAndFeel::tintImage (const juce::Image& source, juce::Colour colour)
{
    // An empty result keeps callers on their fallback path.
    if (! source.isValid())
        return {};

    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    // Only hue and saturation are used; the lightness comes from lightnessOf below.
    colour.getHSB (hue, saturation, brightness);

    // The tinted image keeps the source's shading around the colour's own lightness. (Its
    // HSB brightness would lift a bright saturated colour such as the orange accent, at
    // 0.99, to nearly white.)
    const auto targetLightness = (double) lightnessOf (colour);

    const int width = source.getWidth();
    const int height = source.getHeight();
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);

    double sum = 0.0;
    int count = 0;

    // First pass: mean lightness over pixels more than half opaque, so transparent margins do not
    // pull the mean.
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto c = in.getPixelColour (x, y);

            if (c.getAlpha() > 127)
            {
                sum += (double) lightnessOf (c);
                ++count;
            }
        }
    }

    // With no such pixels, 0.5 stands in as the mean.
    const double mean = count > 0 ? sum / count : 0.5;

    // Cleared to transparent, then written pixel by pixel.
    juce::Image result (juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto c = in.getPixelColour (x, y);
            // Shifts each pixel's lightness so the image's mean lands on the colour's lightness,
            // which keeps the source's shading. Example: mean 0.4 and target 0.5 move a pixel at
            // 0.3 to 0.4; one at 0.95 would reach 1.05 and is clamped to 1.0.
            const auto lightness = juce::jlimit (0.0, 1.0, (double) lightnessOf (c) - mean + targetLightness);
            // The source alpha is carried over unchanged, so the outline of the artwork stays the
            // same.
            out.setPixelColour (x, y, juce::Colour::fromHSL (hue, saturation, (float) lightness, (float) c.getAlpha() / 255.0f));
        }
    }

    return result;
}

void Alt3dLookAndFeel::drawNineSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest,
                                      int sourceInset, float destInset)
{
    sprites.drawNineSlice (g, image, dest, sourceInset, destInset);
}

void Alt3dLookAndFeel::drawSprite (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target,
                                   juce::RectanglePlacement placement)
{
    sprites.drawImage (g, image, target, placement);
}

//==============================================================================
void Alt3dLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The trigger is marked by the maelricStyle property's text and not by a boolean flag.
    const bool isTrigger = button.getProperties()[StyleProperty::maelricStyle].toString() == StyleProperty::triggerStyle;
    const bool on = button.getToggleState();
    const bool dim = hasFlag (button, StyleProperty::maelricDim);
    const bool header = hasFlag (button, StyleProperty::maelricHeaderButton);
    const bool module = hasFlag (button, StyleProperty::maelricModuleButton);

    // Priority order: trigger (accent face when on, otherwise its own face), then any toggled-on
    // button, dim, module, header, and finally the plain key face. In dark mode a module button
    // uses the pad face.
    auto face = keyFace;

    if (isTrigger)
        face = on ? keyOnFace : triggerFace;
    else if (on)
        face = keyOnFace;
    else if (dim)
        face = keyDimFace;
    else if (module)
        face = dark ? padFace : keyModuleLightFace;
    else if (header)
        face = keyHeaderFace;

    // Covers a missing resource and a failed tint alike.
    if (! images[face].isValid())
    {
        MaelricLookAndFeel::drawButtonBackground (g, button, backgroundColour,
                                                  shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto bounds = button.getLocalBounds().toFloat();
    // The nine-slice is drawn 4 px beyond the button on each side. jmax keeps the size from going
    // negative for very small buttons.
    drawNineSlice (g, images[face],
                   { bounds.getX() - 4.0f, bounds.getY() - 4.0f,
                     juce::jmax (0.0f, bounds.getWidth() + 8.0f), juce::jmax (0.0f, bounds.getHeight() + 8.0f) },
                   nineSliceSourceInset, nineSliceDestInset);

    // Corner radius shared by the dim and hover overlays below; the trigger has rounder corners.
    const float corner = isTrigger ? 5.0f : 2.0f;
    const juce::Rectangle<float> inner (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                        juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                        juce::jmax (0.0f, bounds.getHeight() - 1.0f));

    // Dim buttons get a 45% wash of accentOn over the face.
    if (dim)
    {
        g.setColour (accent.accentOn.withAlpha (0.45f));
        g.fillRoundedRectangle (inner, corner);
    }

    // Pressed lightens by 10% white and hover by 5%, over whatever face was drawn.
    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
    {
        g.setColour (juce::Colours::white.withAlpha (shouldDrawButtonAsDown ? 0.1f : 0.05f));
        g.fillRoundedRectangle (inner, corner);
    }
}

void Alt3dLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool on = button.getToggleState();
    // Both switch positions are separate images, so an invalid one falls back for that state only.
    const auto& switchImage = images[on ? switchOn : switchOff];

    if (! switchImage.isValid())
    {
        MaelricLookAndFeel::drawToggleButton (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto bounds = button.getLocalBounds();
    const int x = bounds.getX();
    const int y = bounds.getY();
    const int h = bounds.getHeight();
    auto sx = (float) x;

    // With an LED, a 6 × 6 LED is drawn at the left, vertically centred, and the switch moves 14.5
    // px right.
    if (hasFlag (button, StyleProperty::maelricLed))
    {
        drawLed (g, { (float) x + 3.5f, (float) (y + h / 2 - 3), 6.0f, 6.0f }, on, accent.accent);
        sx = (float) x + 14.5f;
    }

    // The switch occupies an 11 px tall, 21 px wide area centred on the button; the 27 × 17 sprite
    // adds a 3 px margin around it.
    const float ty = (float) (y + h / 2) - 5.5f;
    drawSprite (g, switchImage, { sx - 3.0f, ty - 3.0f, 27.0f, 17.0f }, juce::RectanglePlacement::stretchToFit);

    constexpr float thumbWidth = 9.7314f;
    constexpr float litWidth = 6.7562f;
    float thumbX = 0.0f;
    juce::Rectangle<float> lit;

    // On: the lit strip sits at the left and the thumb at the right, ending at sx + 20.49.
    if (on)
    {
        lit = { sx + 2.0f, ty + 2.5f, litWidth, 6.0f };
        thumbX = sx + 10.7562f;
    }
    else if (hasFlag (button, StyleProperty::maelricAccentSwitch))
    {
        // An accent switch that is off mirrors this: thumb at the left, lit strip after it. Its
        // width works out to 21 − 0.5124 − 9.7314 − 4 = 6.7562, the same as litWidth.
        thumbX = sx + 0.5124f;
        lit = { thumbX + 11.7314f, ty + 2.5f, juce::jmax (0.0f, sx + 21.0f - (thumbX + thumbWidth) - 4.0f), 6.0f };
    }

    // A plain switch that is off draws neither strip nor thumb; the off image alone shows it.
    if (on || hasFlag (button, StyleProperty::maelricAccentSwitch))
    {
        g.setColour (accent.accent);
        g.fillRoundedRectangle (lit, 1.5f);
        g.setColour (juce::Colour (0xff717274));
        g.fillRoundedRectangle ({ thumbX, ty + 1.5719f, thumbWidth, 7.8562f }, 2.0f);
    }

    if (button.getButtonText().isNotEmpty())
    {
        // Text starts 6 px past the switch's right edge at sx + 21. Without an LED that is x + 27;
        // with one, round(35.5) = 36 gives x + 42.
        const int textX = x + juce::roundToInt (sx + 21.0f - (float) x) + 6;
        g.setColour (button.findColour (juce::ToggleButton::textColourId));
        g.setFont (editorFont (11.0f));
        g.drawText (button.getButtonText().toUpperCase(),
                    juce::Rectangle<int> (textX, y, juce::jmax (0, bounds.getRight() - textX), h),
                    juce::Justification::centredLeft, true);
    }
}

//==============================================================================
void Alt3dLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only horizontal faders have custom artwork; every other style uses the base drawing.
    if (style != juce::Slider::LinearHorizontal)
    {
        MaelricLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto left = (float) x;
    const float cy = (float) y + (float) height / 2.0f;
    const juce::Rectangle<float> track (left, cy - 4.0f, (float) width, 8.0f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0f1116), track.getY(),
                                                       juce::Colour (0xff171a20), track.getBottom()));
    g.fillRoundedRectangle (track, 4.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (track, 4.0f, 1.0f);

    // The accent fill runs from the left end to the thumb and is skipped when the thumb is at the
    // far left.
    if (sliderPos > left)
    {
        g.setGradientFill (juce::ColourGradient::horizontal (accent.accentTrack, left, accent.accent, sliderPos));
        g.fillRoundedRectangle ({ left, cy - 4.0f, sliderPos - left, 8.0f }, 4.0f);
    }

    // The cap artwork depends on both greenSelected and dark, four images in all.
    const auto& cap = images[greenSelected ? (dark ? faderCapDarkGreen : faderCapLightGreen)
                                           : (dark ? faderCapDark : faderCapLight)];
    constexpr float capHeight = 34.0f;
    // The cap is scaled to 34 px tall with its aspect ratio kept: a 20 × 68 image is drawn 10 px
    // wide. Without an image a 7 px cap is drawn instead.
    const float capWidth = cap.isValid() ? (float) cap.getWidth() * capHeight / (float) cap.getHeight() : 7.0f;
    const juce::Rectangle<float> capArea (sliderPos - capWidth / 2.0f, cy - capHeight / 2.0f, capWidth, capHeight);

    // A drop shadow 2 px below the cap, painted first so the cap covers it.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (capArea.translated (0.0f, 2.0f), 3.0f);

    if (cap.isValid())
    {
        drawSprite (g, cap, capArea);
        return;
    }

    // Fallback cap: a shaded chassis-coloured block with a 1.5 px accent line at the slider
    // position.
    const auto base = dark ? ThemePalette::chassisDark : ThemePalette::chassisLight;
    g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.15f), capArea.getY(),
                                                       base.darker (0.1f), capArea.getBottom()));
    g.fillRoundedRectangle (capArea, 3.0f);
    g.setColour (accent.accent);
    g.fillRect (juce::Rectangle<float> (sliderPos - 0.75f, capArea.getY() + 2.0f, 1.5f, 30.0f));
}

void Alt3dLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle,
                                         float rotaryEndAngle, juce::Slider& slider)
{
    // Linear between the two angles. Example: start −2.4, end 2.4 and proportion 0.5 give 0, which
    // points straight up.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const float size = (float) juce::jmin (width, height);
    // The knob diameter m is a little smaller in light mode.
    const float m = size * (dark ? 0.96f : 0.92f);
    const juce::Point<float> centre ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);
    const auto& needle = images[dark ? knobNeedleDark : knobNeedleLight];
    const auto square = [&centre] (float side) { return juce::Rectangle<float> (side, side).withCentre (centre); };

    // Module knobs: a shadow, then either the needle sprite with a pointer line from 0.16 to 0.72
    // of the radius, or a drawn disc with an accent dot. Both paths return before the standard
    // body code.
    if (hasFlag (slider, StyleProperty::maelricModuleKnob))
    {
        const float r = m / 2.0f;
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillEllipse (square (m).translated (0.02f * m, 0.05f * m));

        if (needle.isValid())
        {
            drawSprite (g, needle, square (0.93f * m));
            drawPointerLine (g, centre, 0.16f * r, 0.72f * r, angle, 0.1f * r);
            return;
        }

        g.setColour (dark ? ThemePalette::bayDark : ThemePalette::chassisLight);
        g.fillEllipse (square (m));
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawEllipse (square (m).reduced (0.5f), 1.0f);

        const float dot = 0.3f * r;
        // With y pointing down, x + sin and y − cos put angle 0 at the top and turn clockwise as
        // the angle grows.
        const juce::Point<float> at (centre.x + 0.51f * r * std::sin (angle), centre.y - 0.51f * r * std::cos (angle));
        g.setColour (accent.accentOn);
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (at));
        return;
    }

    const auto& body = images[dark ? knobBodyDark : knobBodyLight];

    if (! body.isValid())
    {
        MaelricLookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPosProportional,
                                              rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    const float radius = m / 2.0f;
    // b is the visible body diameter, 0.79 of m; e.g. m = 100 gives b = 79 and a body image about
    // 92.7 px square.
    const float b = 0.79f * m;

    if (! hasFlag (slider, StyleProperty::maelricFlatBody))
    {
        // The body artwork fills 0.85 of its image: the image is larger than the body.
        drawSprite (g, body, square (b / 0.8518519f));
    }
    else if (needle.isValid())
    {
        // A flat body with a needle sprite draws that sprite 0.97 × b wide and returns, so it gets
        // a pointer line instead of the position dot.
        const float e = 0.97f * b;
        drawSprite (g, needle, square (e));
        drawPointerLine (g, centre, 0.16f * radius, 0.72f * (e / 2.0f), angle, 0.1f * radius);
        return;
    }
    else
    {
        // A flat body without a needle sprite falls back to a drawn disc, then gets the position
        // dot like the sprite body.
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillEllipse (square (b).translated (0.02f * b, 0.05f * b));
        g.setColour (dark ? ThemePalette::bayDark : ThemePalette::chassisLight);
        g.fillEllipse (square (b));
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawEllipse (square (b).reduced (0.5f), 1.0f);
    }

    drawPositionDot (g, centre, radius, angle);
}

void Alt3dLookAndFeel::drawPointerLine (juce::Graphics& g, juce::Point<float> centre, float fromRadius,
                                        float toRadius, float angle, float width) const
{
    // Shared by both needle paths: a line between two radii along the knob angle.
    const float s = std::sin (angle);
    const float c = std::cos (angle);
    juce::Path line;
    line.startNewSubPath (centre.x + fromRadius * s, centre.y - fromRadius * c);
    line.lineTo (centre.x + toRadius * s, centre.y - toRadius * c);

    const juce::PathStrokeType stroke (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow copy is moved down by 0.3 of the stroke width and drawn first, so the accent line
    // sits on top of it.
    g.strokePath (line, stroke, juce::AffineTransform::translation (0.0f, 0.3f * width));
    g.setColour (accent.accentOn);
    g.strokePath (line, stroke);
}

void Alt3dLookAndFeel::drawPositionDot (juce::Graphics& g, juce::Point<float> centre, float radius, float angle) const
{
    // The dot's size follows the knob radius. Its shadow is 1.24 t across and 0.6 px lower; the
    // dot itself is 1.1 t across.
    const float t = 0.127f * radius;
    const juce::Point<float> at (centre.x + 0.51f * radius * std::sin (angle), centre.y - 0.51f * radius * std::cos (angle));

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (at.x - 0.62f * t, at.y + 0.6f - 0.62f * t, 1.24f * t, 1.24f * t);
    g.setColour (accent.accentOn);
    g.fillEllipse (at.x - 0.55f * t, at.y - 0.55f * t, 1.1f * t, 1.1f * t);
}
