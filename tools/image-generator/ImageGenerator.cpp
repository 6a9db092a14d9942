// Draws the 21 PNG images that the editor's look-and-feels embed (knobs, fader caps, pads,
// keys, the trigger button, switches, a thumb and the background) and writes them into a
// folder, normally resources/images. Run through `make images`; the results are committed,
// so a normal build never runs this program.
//
// Every image is drawn with JUCE's software renderer from paths and gradients, plus a little
// seeded noise for surface texture, so the output is the same on every run.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>

using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::Rectangle;

namespace
{
    // orangeAccent is drawn directly by the trigger, the switch and the thumb, and is also passed
    // to two fader caps; greenAccent is used only by the other two fader caps.
    const Colour orangeAccent { 0xfffd3d01 };
    const Colour greenAccent { 0xff3f6f68 };
    // chassisDark is the base of the background and of the dark fader caps; chassisLight is the
    // base of the light needle knob and the light fader caps.
    const Colour chassisDark { 0xff1a1a1d };
    const Colour chassisLight { 0xff929390 };
    // wellBottom is the darkest stop of every recessed area (trigger well, switch track,
    // background bays); bayDark is the lower stop of the trigger well and the switch track, and
    // the base of the dark needle knob.
    const Colour bayDark { 0xff3d3d3d };
    const Colour wellBottom { 0xff12151b };

    //==============================================================================
    /** Adds seeded brightness noise to every pixel that is not transparent. */
    void addNoise (Image& image, float amount, int seed)
    {
        // A fixed seed gives the same random sequence on every run, so the texture and the written
        // PNG stay the same; each image passes its own seed, so no two images share a pattern.
        juce::Random random (seed);
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < data.height; ++y)
        {
            for (int x = 0; x < data.width; ++x)
            {
                auto c = data.getPixelColour (x, y);
                // Transparent pixels are skipped without drawing a random number, so where the
                // noise falls also depends on the image's shape, and the clear background stays
                // clear.
                if (c.getAlpha() == 0)
                    continue;

                // The offset is a fraction of full scale in [-amount/2, amount/2): with amount
                // 0.025 that is at most about ±3 of 255 levels per pixel.
                auto delta = (random.nextFloat() - 0.5f) * amount;
                // Red, green and blue get the same offset, so the noise shifts brightness rather
                // than hue; results are rounded and clamped to 0..255, and alpha is kept as it
                // was.
                auto adjust = [delta] (juce::uint8 v)
                { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) v + delta * 255.0f)); };

                data.setPixelColour (x, y, Colour (adjust (c.getRed()), adjust (c.getGreen()),
                                                   adjust (c.getBlue()), c.getAlpha()));
            }
        }
    }

    /** Adds horizontal brushed-metal streaks to every pixel that is not transparent. */
    void addBrushedStreaks (Image& image, float amount, int seed)
    {
        juce::Random random (seed);
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < data.height; ++y)
        {
            // One offset per row, shared by every pixel in that row, makes each row a little
            // lighter or darker than its neighbours, which reads as a horizontal streak.
            auto rowDelta = (random.nextFloat() - 0.5f) * amount;

            for (int x = 0; x < data.width; ++x)
            {
                auto c = data.getPixelColour (x, y);
                if (c.getAlpha() == 0)
                    continue;

                // Each pixel adds a smaller jitter on top of its row's offset: with amount 0.03
                // the row offset reaches ±0.015 and the jitter ±0.006 of full scale.
                auto delta = rowDelta + (random.nextFloat() - 0.5f) * amount * 0.4f;
                auto adjust = [delta] (juce::uint8 v)
                { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) v + delta * 255.0f)); };

                data.setPixelColour (x, y, Colour (adjust (c.getRed()), adjust (c.getGreen()),
                                                   adjust (c.getBlue()), c.getAlpha()));
            }
        }
    }

    /** Draws a soft shadow of a path: the path filled in black, blurred, drawn at an offset. */
    void drawSoftShadow (Graphics& g, const Path& shape, int width, int height, float blurRadius,
                         float alpha, juce::Point<float> offset)
    {
        // The shadow is drawn on its own transparent layer because the blur works on a whole
        // image; the layer has the target's size, so a shape whose shadow or blur reaches past the
        // edge is cut off there.
        Image shadow (Image::ARGB, width, height, true);
        {
            // Scoping this context ends the drawing into the layer before the kernel reads the
            // layer.
            Graphics sg (shadow);
            sg.setColour (juce::Colours::black.withAlpha (alpha));
            // Every caller passes a zero x and a positive y offset, so shadows always fall
            // straight down.
            sg.fillPath (shape, juce::AffineTransform::translation (offset));
        }

        // The kernel size is always odd and grows with the radius: for a 216 px knob the radius is
        // 7.56, round(9.07) = 9, giving 19 taps.
        juce::ImageConvolutionKernel kernel (juce::roundToInt (blurRadius * 1.2f) * 2 + 1);
        kernel.createGaussianBlur (blurRadius);
        // The blur uses the layer as both source and destination and covers its whole area.
        kernel.applyToImage (shadow, shadow, shadow.getBounds());
        // The layer matches the target in size, so drawing it at the origin keeps the shadow under
        // the shape; callers then paint the shape itself over it.
        g.drawImageAt (shadow, 0, 0);
    }

    /** A round shape filled with a vertical gradient. */
    void fillEllipseGradient (Graphics& g, Rectangle<float> r, Colour top, Colour bottom)
    {
        // Both gradient points share x, so the colour changes only from the top edge to the bottom
        // edge of the ellipse's bounds.
        g.setGradientFill (ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
        g.fillEllipse (r);
    }

    /** A radial highlight: brightest at `centre`, fading out at `radius`. */
    void fillRadialHighlight (Graphics& g, Rectangle<float> clip, juce::Point<float> centre, float radius,
                              Colour colour)
    {
        // A radial gradient: the second point only sets the radius. Pixels beyond it get the fully
        // transparent end colour, and the fill is clipped to the ellipse of `clip`.
        g.setGradientFill (ColourGradient (colour, centre, colour.withAlpha (0.0f),
                                           centre.translated (radius, 0.0f), true));
        g.fillEllipse (clip);
    }

    //==============================================================================
    struct KnobStyle
    {
        Colour skirtTop, skirtBottom; // the outer ring of the knob
        Colour capTop, capBottom;     // the raised centre cap
        Colour markColour;            // the scale marks of stepped knobs
        bool knurled = true;          // grip ridges around the skirt
        int steps = 0;                // stepped knobs: number of detent marks on the skirt
        bool photoShading = false;    // deeper shading and a specular spot
        // Diameter of the knob body as a fraction of the image size; the margin left around it is
        // where the drop shadow falls. For a 216 px image the body is 184 px across.
        float bodyFraction = 0.8518519f;
    };

    /** A knob seen from above, without a pointer: the editor draws its own pointer on top. */
    Image drawKnob (int size, const KnobStyle& style, int seed)
    {
        // The image starts fully transparent, which addNoise relies on to leave the area around
        // the knob untouched.
        Image image (Image::ARGB, size, size, true);
        Graphics g (image);

        auto s = (float) size;
        auto bodyDiameter = s * style.bodyFraction;
        auto centre = juce::Point<float> (s * 0.5f, s * 0.5f);
        auto body = Rectangle<float> (bodyDiameter, bodyDiameter).withCentre (centre);

        Path bodyPath;
        bodyPath.addEllipse (body);
        // The shadow goes first so the skirt painted next covers it everywhere except where it
        // spills below the body.
        drawSoftShadow (g, bodyPath, size, size, s * 0.035f, 0.75f, { 0.0f, s * 0.025f });

        // Skirt
        fillEllipseGradient (g, body, style.skirtTop, style.skirtBottom);

        if (style.knurled)
        {
            constexpr int ridges = 60;
            for (int i = 0; i < ridges; ++i)
            {
                auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) ridges;
                // lit peaks at 1 when angle is -0.6 rad and falls to 0 on the opposite side, so
                // the white alpha runs from 0.17 down to 0.05 around the ring.
                auto lit = 0.5f + 0.5f * std::cos (angle + 0.6f); // light from the upper left
                Path ridge;
                // Ridges span the outer band from 0.86 of the radius to the edge; the cap drawn
                // later covers only the middle 0.8 of the diameter, so the ridges stay visible.
                auto r1 = bodyDiameter * 0.5f;
                auto r2 = bodyDiameter * 0.43f;
                ridge.startNewSubPath (centre.getPointOnCircumference (r2, angle));
                ridge.lineTo (centre.getPointOnCircumference (r1, angle));
                g.setColour (juce::Colours::white.withAlpha (0.05f + 0.12f * lit));
                g.strokePath (ridge, juce::PathStrokeType (s * 0.007f));
                // The dark stroke is the same ridge rotated about the centre by half the ridge
                // spacing (3 of 6 degrees), so light and dark lines alternate around the skirt.
                ridge.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / (float) ridges,
                                                                       centre.x, centre.y));
                g.setColour (juce::Colours::black.withAlpha (0.35f));
                g.strokePath (ridge, juce::PathStrokeType (s * 0.006f));
            }
        }

        // With the 11 steps used in main the marks fall every 30 degrees, from -150 to +150.
        if (style.steps > 0)
        {
            for (int i = 0; i < style.steps; ++i)
            {
                // Detents over the usual 300 degree travel, starting at the lower left.
                auto angle = juce::degreesToRadians (-150.0f + 300.0f * (float) i / (float) (style.steps - 1));
                Path mark;
                // The marks run from 0.41 to 0.47 of the diameter; stepped knobs shrink the cap to
                // 0.74, a radius of 0.37, so the marks stay outside the cap.
                mark.startNewSubPath (centre.getPointOnCircumference (bodyDiameter * 0.47f, angle));
                mark.lineTo (centre.getPointOnCircumference (bodyDiameter * 0.41f, angle));
                g.setColour (style.markColour);
                g.strokePath (mark, juce::PathStrokeType (s * 0.012f, juce::PathStrokeType::curved,
                                                          juce::PathStrokeType::rounded));
            }
        }

        // Bevel between skirt and cap
        auto capDiameter = bodyDiameter * (style.steps > 0 ? 0.74f : 0.80f);
        auto cap = Rectangle<float> (capDiameter, capDiameter).withCentre (centre);
        Path capPath;
        capPath.addEllipse (cap);
        // A second, tighter shadow under the cap makes it look raised above the skirt.
        drawSoftShadow (g, capPath, size, size, s * 0.02f, 0.6f, { 0.0f, s * 0.012f });
        // A slightly larger ellipse, brighter at the top and darker at the bottom, is painted
        // before the cap face, leaving a thin bevel ring around it.
        fillEllipseGradient (g, cap.expanded (s * 0.006f), style.capTop.brighter (0.5f), style.capBottom.darker (0.6f));

        // Cap face
        fillEllipseGradient (g, cap, style.capTop, style.capBottom);

        if (style.photoShading)
        {
            // Concentric machining rings and a soft specular spot.
            for (float r = capDiameter * 0.05f; r < capDiameter * 0.5f; r += s * 0.006f)
            {
                // For the 174 px photo knob the cap is about 118.6 px across, so radii run from
                // about 5.9 to 59 px in steps of about 1 px, which is roughly 52 faint rings.
                g.setColour (juce::Colours::white.withAlpha (0.025f));
                g.drawEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre), s * 0.002f);
            }
            // The highlight sits up and to the left of the centre, consistent with the ridge
            // shading.
            fillRadialHighlight (g, cap, centre.translated (-capDiameter * 0.18f, -capDiameter * 0.22f),
                                 capDiameter * 0.55f, juce::Colours::white.withAlpha (0.22f));
        }
        else
        {
            fillRadialHighlight (g, cap, centre.translated (-capDiameter * 0.15f, -capDiameter * 0.2f),
                                 capDiameter * 0.6f, juce::Colours::white.withAlpha (0.1f));
        }

        // Rim light on the upper edge of the skirt
        g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.22f), centre.x, body.getY(),
                                           juce::Colours::transparentWhite, centre.x, centre.y, false));
        // The gradient fades from white at the top of the body to transparent at its centre, so
        // only the upper half of this stroked ring shows.
        g.drawEllipse (body.reduced (s * 0.004f), s * 0.008f);

        // Noise comes last so that it also roughens the shadow, whose pixels are partly opaque.
        addNoise (image, 0.025f, seed);
        return image;
    }

    //==============================================================================
    /** A knob for the module panels: a broad skirt with a scale of ticks and a flat cap. The
        needle itself is drawn by the editor, so the image carries only the body. */
    Image drawNeedleKnob (int size, bool light, int seed)
    {
        Image image (Image::ARGB, size, size, true);
        Graphics g (image);

        auto s = (float) size;
        auto centre = juce::Point<float> (s * 0.5f, s * 0.5f);
        // The body takes 0.9 of the size, 230.4 px for a 256 px image, leaving the rest for the
        // shadow.
        auto body = Rectangle<float> (s * 0.9f, s * 0.9f).withCentre (centre);

        Path bodyPath;
        bodyPath.addEllipse (body);
        // The light variant gets a weaker shadow (alpha 0.45 against 0.8).
        drawSoftShadow (g, bodyPath, size, size, s * 0.03f, light ? 0.45f : 0.8f, { 0.0f, s * 0.02f });

        auto base = light ? chassisLight : bayDark;
        // The skirt runs from light at the top to dark at the bottom; the face painted next
        // reverses this, so it reads as dished.
        fillEllipseGradient (g, body, base.brighter (light ? 0.35f : 0.45f), base.darker (light ? 0.5f : 0.8f));

        auto face = body.reduced (s * 0.035f);
        fillEllipseGradient (g, face, base.darker (0.15f), base.brighter (0.2f)); // dished face
        fillRadialHighlight (g, face, centre.translated (-s * 0.12f, -s * 0.16f), s * 0.5f,
                             juce::Colours::white.withAlpha (light ? 0.25f : 0.12f));

        // Tick ring on the face
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven ticks, 27 degrees apart, cover -135 to +135 degrees. Ticks 0, 5 and 10 are
            // longer and stronger.
            auto angle = juce::degreesToRadians (-135.0f + 27.0f * (float) i);
            Path tick;
            tick.startNewSubPath (centre.getPointOnCircumference (s * 0.405f, angle));
            // The face has a radius of 0.415 of the size, so ticks starting at 0.405 sit just
            // inside its edge and end at 0.35 for major ticks and 0.375 for the others.
            tick.lineTo (centre.getPointOnCircumference (s * (i % 5 == 0 ? 0.35f : 0.375f), angle));
            g.setColour ((light ? juce::Colours::black : juce::Colours::white).withAlpha (i % 5 == 0 ? 0.45f : 0.25f));
            g.strokePath (tick, juce::PathStrokeType (s * 0.008f, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
        }

        // Hub where the needle pivots
        auto hub = Rectangle<float> (s * 0.16f, s * 0.16f).withCentre (centre);
        // The ring behind the hub is dark at the top and light at the bottom, and the hub is the
        // reverse, so the hub looks raised.
        fillEllipseGradient (g, hub.expanded (s * 0.01f), base.darker (0.8f), base.brighter (0.3f));
        fillEllipseGradient (g, hub, base.brighter (0.4f), base.darker (0.5f));

        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (body, s * 0.006f);

        addNoise (image, 0.02f, seed);
        return image;
    }

    //==============================================================================
    /** A fader cap of a horizontal slider, seen from above: a tall narrow block with a dished
        top, fine grip lines and an accent line down its middle that marks the value. */
    Image drawFaderCap (int width, int height, bool light, Colour accent, int seed)
    {
        Image image (Image::ARGB, width, height, true);
        Graphics g (image);

        auto w = (float) width;
        auto h = (float) height;
        // The cap is inset by 12% on each side horizontally and 3.5% vertically, then raised by 1%
        // to leave room for the shadow below. For 120 x 295 it spans x 14.4 to 105.6 and y 7.4 to
        // 281.7.
        auto capArea = Rectangle<float> (w, h).reduced (w * 0.12f, h * 0.035f).translated (0.0f, -h * 0.01f);
        auto corner = w * 0.14f;

        Path capPath;
        capPath.addRoundedRectangle (capArea, corner);
        // The blur scales with the width: 7.2 px for a 120 px cap.
        drawSoftShadow (g, capPath, width, height, w * 0.06f, light ? 0.5f : 0.85f, { 0.0f, h * 0.012f });

        auto base = light ? chassisLight : chassisDark;
        // Both points have x = 0, so this is a vertical gradient from the cap's top to its bottom.
        g.setGradientFill (ColourGradient (base.brighter (light ? 0.3f : 0.6f), 0.0f, capArea.getY(),
                                           base.darker (0.5f), 0.0f, capArea.getBottom(), false));
        g.fillPath (capPath);

        // Dished top face: darker in the middle where the finger rests, lit at the left edge
        auto top = capArea.reduced (w * 0.07f, h * 0.025f);
        // This gradient runs across the face from left to right, with a darker stop in the middle
        // for the dish.
        ColourGradient dish (base.brighter (light ? 0.35f : 0.7f), top.getX(), 0.0f,
                             base.brighter (light ? 0.1f : 0.25f), top.getRight(), 0.0f, false);
        dish.addColour (0.5, base.darker (light ? 0.05f : 0.1f));
        g.setGradientFill (dish);
        g.fillRoundedRectangle (top, corner * 0.6f);

        // Fine grip lines across the face, above and below the middle
        for (int i = 0; i < 9; ++i)
        {
            for (auto sign : { -1.0f, 1.0f })
            {
                // Each pair sits at ±(0.08 + 0.04·i) of the height from the face's centre: for a
                // 295 px cap, from 23.6 px to 118 px. Each line is a dark bar with a lighter bar
                // just below it, which reads as engraved.
                auto y = top.getCentreY() + sign * h * (0.08f + 0.04f * (float) i);
                if (y < top.getY() + h * 0.02f || y > top.getBottom() - h * 0.03f)
                    continue;

                g.setColour (juce::Colours::black.withAlpha (light ? 0.25f : 0.5f));
                g.fillRect (Rectangle<float> (top.getX() + w * 0.06f, y, top.getWidth() - w * 0.12f, h * 0.005f));
                g.setColour (juce::Colours::white.withAlpha (light ? 0.3f : 0.1f));
                g.fillRect (Rectangle<float> (top.getX() + w * 0.06f, y + h * 0.005f, top.getWidth() - w * 0.12f,
                                              h * 0.004f));
            }
        }

        // Accent line down the middle: the value position
        auto line = Rectangle<float> (w * 0.5f - w * 0.045f, top.getY() + h * 0.02f, w * 0.09f, top.getHeight() - h * 0.04f);
        // A wider line at 30% alpha under the solid one gives a halo: 10.8 px solid plus 3.6 px on
        // each side for a 120 px cap.
        g.setColour (accent.withAlpha (0.3f));
        g.fillRoundedRectangle (line.expanded (w * 0.03f, 0.0f), w * 0.04f);
        g.setColour (accent);
        g.fillRoundedRectangle (line, w * 0.03f);

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // The outline is drawn last so it sits over the gradients and the grip lines.
        g.drawRoundedRectangle (capArea, corner, w * 0.012f);

        addNoise (image, 0.02f, seed);
        return image;
    }

    //==============================================================================
    /** A square rubber pad; a selected pad has a lit rim. */
    Image drawPad (int size, bool selected, int seed)
    {
        Image image (Image::ARGB, size, size, true);
        Graphics g (image);

        auto s = (float) size;
        // The pad is inset by 6% on every side, which leaves room for the shadow and the glow.
        auto area = Rectangle<float> (s, s).reduced (s * 0.06f);
        auto corner = s * 0.08f;

        Path padPath;
        padPath.addRoundedRectangle (area, corner);
        drawSoftShadow (g, padPath, size, size, s * 0.025f, 0.8f, { 0.0f, s * 0.018f });

        // The glow is drawn before the body, so the body covers the inner half of the blurred
        // stroke and only the light spilling outward stays visible.
        if (selected)
        {
            // Light bleeding out around the pad
            Image glow (Image::ARGB, size, size, true);
            {
                Graphics gg (glow);
                gg.setColour (juce::Colours::white.withAlpha (0.55f));
                gg.strokePath (padPath, juce::PathStrokeType (s * 0.03f));
            }
            // For a 256 px pad the blur radius is 5.12, round(6.14) = 6, giving a 13-tap kernel.
            juce::ImageConvolutionKernel kernel (juce::roundToInt (s * 0.02f * 1.2f) * 2 + 1);
            kernel.createGaussianBlur (s * 0.02f);
            kernel.applyToImage (glow, glow, glow.getBounds());
            g.drawImageAt (glow, 0, 0);
        }

        // Rubber body: a soft dome, lighter at the top
        ColourGradient body (Colour (0xff5a5b5e), area.getX(), area.getY(), Colour (0xff202226), area.getX(),
                             area.getBottom(), false);
        // A middle stop makes the body shading curve instead of changing at an even rate from top
        // to bottom.
        body.addColour (0.5, Colour (0xff3d3e41));
        g.setGradientFill (body);
        g.fillPath (padPath);

        auto face = area.reduced (s * 0.035f);
        ColourGradient faceGradient (Colour (0xff4a4b4e), face.getX(), face.getY(), Colour (0xff2e3033),
                                     face.getX(), face.getBottom(), false);
        g.setGradientFill (faceGradient);
        g.fillRoundedRectangle (face, corner * 0.7f);
        // The highlight is centred a quarter of the way down the face, so the upper part of the
        // dome is brightest.
        fillRadialHighlight (g, face, { face.getCentreX(), face.getY() + face.getHeight() * 0.25f },
                             face.getWidth() * 0.7f, juce::Colours::white.withAlpha (0.07f));

        // Rim
        g.setColour (selected ? juce::Colours::white.withAlpha (0.85f) : juce::Colours::black.withAlpha (0.6f));
        // A selected rim is bright and twice as thick: about 4.1 px against 2 px at 256 px.
        g.drawRoundedRectangle (area, corner, selected ? s * 0.016f : s * 0.008f);
        g.setColour (juce::Colours::white.withAlpha (selected ? 0.35f : 0.12f));
        g.drawRoundedRectangle (face, corner * 0.7f, s * 0.005f);

        addNoise (image, 0.03f, seed);
        return image;
    }

    //==============================================================================
    enum class KeyState
    {
        plain,
        on,
        hot
    };

    /** A rectangular key button. Its border lies within the outer 28 pixels so that the editor
        can stretch the middle (nine-slice scaling). */
    Image drawKey (int width, int height, KeyState state, int seed)
    {
        Image image (Image::ARGB, width, height, true);
        Graphics g (image);

        auto w = (float) width;
        auto h = (float) height;
        // Fixed pixel insets, not fractions, keep the border the same width at any image size: an
        // 8 px inset plus a 10 px corner is 18 px from the edge.
        auto area = Rectangle<float> (w, h).reduced (8.0f);
        auto corner = 10.0f;

        Path keyPath;
        keyPath.addRoundedRectangle (area, corner);
        drawSoftShadow (g, keyPath, width, height, 4.0f, 0.8f, { 0.0f, 2.5f });

        // Each state has its own top and bottom face colour; on and hot are both lighter than
        // plain.
        auto faceTop = state == KeyState::plain ? Colour (0xff4b4c50)
                     : state == KeyState::hot   ? Colour (0xff5d5e63)
                                                : Colour (0xff5a5b5f);
        auto faceBottom = state == KeyState::plain ? Colour (0xff1f2126)
                        : state == KeyState::hot   ? Colour (0xff2a2c31)
                                                   : Colour (0xff2a2b30);

        g.setGradientFill (ColourGradient (faceTop, 0.0f, area.getY(), faceBottom, 0.0f, area.getBottom(), false));
        g.fillPath (keyPath);

        // Chamfer: bright top edge, dark bottom edge
        g.setColour (juce::Colours::white.withAlpha (state == KeyState::plain ? 0.18f : 0.3f));
        // The highlight line is inset by the corner radius at each end, so it stays on the
        // straight top edge.
        g.drawLine (area.getX() + corner, area.getY() + 1.5f, area.getRight() - corner, area.getY() + 1.5f, 2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawRoundedRectangle (area, corner, 2.0f);

        // Only the on state gets a face wash and a bright inner ring; hot gets just a fainter,
        // thinner ring.
        if (state == KeyState::on)
        {
            // A lit key: a warm glow across the face (tinted by the editor's accent)
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.fillRoundedRectangle (area.reduced (3.0f), corner - 2.0f);
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.drawRoundedRectangle (area.reduced (2.0f), corner - 1.0f, 1.5f);
        }
        else if (state == KeyState::hot)
        {
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.drawRoundedRectangle (area.reduced (2.0f), corner - 1.0f, 1.0f);
        }

        addNoise (image, 0.025f, seed);
        return image;
    }

    /** The big TRIGGER button: a deeper key with a recessed well around a domed face. */
    Image drawTrigger (int width, int height, int seed)
    {
        Image image (Image::ARGB, width, height, true);
        Graphics g (image);

        auto w = (float) width;
        auto h = (float) height;
        // The well is inset 4 px from the image edge, and the face 7 px further, which leaves a
        // visible recess around the face.
        auto well = Rectangle<float> (w, h).reduced (4.0f);
        auto face = well.reduced (7.0f);

        Path wellPath;
        wellPath.addRoundedRectangle (well, 12.0f);
        // The well is darkest at the top, as if the face shades it from light coming from above.
        g.setGradientFill (ColourGradient (wellBottom, 0.0f, well.getY(), bayDark, 0.0f, well.getBottom(), false));
        g.fillPath (wellPath);

        Path facePath;
        facePath.addRoundedRectangle (face, 9.0f);
        // The shadow falls onto the well, under the face painted next.
        drawSoftShadow (g, facePath, width, height, 3.0f, 0.9f, { 0.0f, 2.0f });

        ColourGradient faceGradient (Colour (0xff55565a), 0.0f, face.getY(), Colour (0xff17191d), 0.0f,
                                     face.getBottom(), false);
        faceGradient.addColour (0.55, Colour (0xff36373b));
        g.setGradientFill (faceGradient);
        g.fillPath (facePath);

        g.setColour (juce::Colours::white.withAlpha (0.22f));
        g.drawLine (face.getX() + 9.0f, face.getY() + 1.5f, face.getRight() - 9.0f, face.getY() + 1.5f, 2.0f);
        // The orange rim is drawn 1.5 px inside the well edge, so it lines the recess rather than
        // the outside of the button.
        g.setColour (orangeAccent.withAlpha (0.55f));
        g.drawRoundedRectangle (well.reduced (1.5f), 11.0f, 2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.drawRoundedRectangle (face, 9.0f, 1.5f);

        addNoise (image, 0.025f, seed);
        return image;
    }

    //==============================================================================
    /** The recessed track of a small slide switch; the editor paints the thumb and the lit part. */
    Image drawSwitch (int width, int height, bool on, int seed)
    {
        Image image (Image::ARGB, width, height, true);
        Graphics g (image);

        auto w = (float) width;
        auto h = (float) height;
        // For 54 x 34 the track is 42 x 22 with a corner radius of 7.7 px.
        auto track = Rectangle<float> (w, h).reduced (6.0f, 6.0f);
        auto corner = track.getHeight() * 0.35f;

        g.setColour (juce::Colours::white.withAlpha (0.1f)); // lower lip catching the light
        // The lighter shape sits 1 px lower and 1 px larger than the track, so it shows as a thin
        // lip along the bottom edge.
        g.fillRoundedRectangle (track.translated (0.0f, 1.0f).expanded (1.0f), corner + 1.0f);
        g.setGradientFill (ColourGradient (wellBottom, 0.0f, track.getY(), bayDark, 0.0f, track.getBottom(), false));
        g.fillRoundedRectangle (track, corner);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawRoundedRectangle (track, corner, 1.2f);

        if (on)
        {
            // The editor draws this image at 27 x 17 and paints the lit part over it in the
            // accent colour at (5, 5.5, 6.7562, 6): the orange here stays inside that part, so
            // none shows around it when the accent is green.
            const auto unit = w / 27.0f;
            // For a 54 px image unit is 2, so the lit part is (10, 11, 13.51, 12), reduced to (11,
            // 12, 11.51, 10) with a 2 px corner.
            const auto lit = Rectangle<float> (5.0f * unit, 5.5f * unit, 6.7562f * unit, 6.0f * unit).reduced (1.0f);
            g.setColour (orangeAccent);
            g.fillRoundedRectangle (lit, 1.5f * unit - 1.0f);
        }

        addNoise (image, 0.02f, seed);
        return image;
    }

    /** A small slider thumb: a ridged grip seen from above. */
    Image drawThumb (int width, int height, int seed)
    {
        Image image (Image::ARGB, width, height, true);
        Graphics g (image);

        auto w = (float) width;
        auto h = (float) height;
        // A 24 x 36 image leaves a 19 x 31 grip after the 2.5 px inset.
        auto area = Rectangle<float> (w, h).reduced (2.5f, 2.5f);

        Path thumbPath;
        thumbPath.addRoundedRectangle (area, 3.0f);
        drawSoftShadow (g, thumbPath, width, height, 1.5f, 0.8f, { 0.0f, 1.0f });

        g.setGradientFill (ColourGradient (Colour (0xff5f6064), area.getX(), 0.0f, Colour (0xff25272b),
                                           area.getRight(), 0.0f, false));
        g.fillPath (thumbPath);

        // Five ridges 4 px apart, from 8 px above the centre to 8 px below, each a dark line over
        // a light one.
        for (int i = -2; i <= 2; ++i)
        {
            auto y = area.getCentreY() + (float) i * 4.0f;
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawLine (area.getX() + 3.0f, y, area.getRight() - 3.0f, y, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.2f));
            g.drawLine (area.getX() + 3.0f, y + 1.0f, area.getRight() - 3.0f, y + 1.0f, 1.0f);
        }

        g.setColour (orangeAccent);
        // The orange line is 1.5 px tall, centred on the grip, and stops 2 px short of each side.
        g.fillRect (Rectangle<float> (area.getX() + 2.0f, area.getCentreY() - 0.75f, area.getWidth() - 4.0f, 1.5f));
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawRoundedRectangle (area, 3.0f, 1.0f);

        addNoise (image, 0.02f, seed);
        return image;
    }

    //==============================================================================
    /** The chassis background at twice the editor's design size: dark brushed metal with
        recessed bays, panel seams and corner screws. No alpha channel. */
    Image drawBackground (int width, int height, int seed)
    {
        // With no alpha channel every pixel reads as opaque, so the streak pass covers the whole
        // image.
        Image image (Image::RGB, width, height, true);
        Graphics g (image);

        auto w = (float) width;
        auto h = (float) height;

        g.setGradientFill (ColourGradient (chassisDark.brighter (0.25f), 0.0f, 0.0f, chassisDark.darker (0.3f), 0.0f,
                                           h, false));
        g.fillAll();
        // The streaks are added before the bays, so the bays' smooth fills cover them and only the
        // chassis surface looks brushed.
        addBrushedStreaks (image, 0.03f, seed);

        // Recessed bays: header strip, pad bay on the left, module bay on the right, footer.
        auto drawBay = [&g] (Rectangle<float> bay)
        {
            // A faint light shape 2 px lower and larger than the bay forms the lower lip of the
            // recess.
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.fillRoundedRectangle (bay.translated (0.0f, 2.0f).expanded (2.0f), 14.0f);
            g.setGradientFill (ColourGradient (wellBottom, 0.0f, bay.getY(), Colour (0xff202226), 0.0f,
                                               bay.getBottom(), false));
            g.fillRoundedRectangle (bay, 12.0f);
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.drawRoundedRectangle (bay, 12.0f, 3.0f);
        };

        auto margin = 40.0f;
        // For 2792 x 1500 the header is (40, 40, 2712, 150), the footer starts at y 1350, and the
        // middle bays span y 226 to 1314; the pad bay is 1172.64 px wide and the module bay fills
        // the rest up to x 2752.
        auto header = Rectangle<float> (margin, margin, w - 2.0f * margin, 150.0f);
        auto footer = Rectangle<float> (margin, h - margin - 110.0f, w - 2.0f * margin, 110.0f);
        auto middleTop = header.getBottom() + 36.0f;
        auto middleBottom = footer.getY() - 36.0f;
        auto padBay = Rectangle<float> (margin, middleTop, w * 0.42f, middleBottom - middleTop);
        auto moduleBay = Rectangle<float> (padBay.getRight() + 36.0f, middleTop,
                                           w - margin - padBay.getRight() - 36.0f, middleBottom - middleTop);

        for (auto bay : { header, footer, padBay, moduleBay })
            drawBay (bay);

        // Faint grid in the pad bay where the 4 x 4 pads sit
        auto grid = padBay.reduced (36.0f);
        g.setColour (juce::Colours::white.withAlpha (0.03f));
        for (int i = 1; i < 4; ++i)
        {
            // Three lines in each direction split the inset pad bay into a 4 x 4 grid.
            auto x = grid.getX() + grid.getWidth() * (float) i / 4.0f;
            auto y = grid.getY() + grid.getHeight() * (float) i / 4.0f;
            g.drawLine (x, grid.getY(), x, grid.getBottom(), 2.0f);
            g.drawLine (grid.getX(), y, grid.getRight(), y, 2.0f);
        }

        // Screws in the four corners
        for (auto corner : { juce::Point<float> (20.0f, 20.0f), juce::Point<float> (w - 20.0f, 20.0f),
                             juce::Point<float> (20.0f, h - 20.0f), juce::Point<float> (w - 20.0f, h - 20.0f) })
        {
            // The screws sit 20 px in from each corner, with 22 px heads on a slightly larger dark
            // ring.
            auto head = Rectangle<float> (22.0f, 22.0f).withCentre (corner);
            fillEllipseGradient (g, head.expanded (2.0f), juce::Colours::black, Colour (0xff3a3b3e));
            fillEllipseGradient (g, head, Colour (0xff6a6b6f), Colour (0xff232428));
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            Path slot;
            slot.addRectangle (-8.0f, -1.5f, 16.0f, 3.0f);
            // The slot is centred on the origin, so it turns about its own middle before being
            // moved to the screw.
            g.fillPath (slot, juce::AffineTransform::rotation (0.6f).translated (corner));
        }

        // Vignette
        g.setGradientFill (ColourGradient (juce::Colours::transparentBlack, w * 0.5f, h * 0.45f,
                                           juce::Colours::black.withAlpha (0.35f), 0.0f, 0.0f, true));
        // The vignette is transparent at (w/2, 0.45·h) and reaches 35% black at a radius equal to
        // the distance to the top-left corner, which darkens the edges over everything drawn
        // before.
        g.fillAll();

        return image;
    }

    //==============================================================================
    bool writePng (const Image& image, const juce::File& file)
    {
        // The old file is deleted first because juce::FileOutputStream appends to an existing file
        // instead of replacing it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;

        juce::PNGImageFormat png;
        // This returns false if encoding or writing fails, and the caller counts that as a
        // failure.
        return png.writeImageToStream (image, out);
    }
}

// Draws each image in the list, writes it into the folder given as the only argument, and carries
// on past failed writes.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>" << std::endl;
        return 2;
    }

    // A relative argument is resolved against the working directory; getChildFile returns an
    // absolute path unchanged.
    juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // If the folder can't be created, each write below fails and is counted.
    folder.createDirectory();

    // The other knob styles start as copies of this one and override only the fields that differ.
    KnobStyle darkKnob;
    darkKnob.skirtTop = Colour (0xff3a3b3f);
    darkKnob.skirtBottom = Colour (0xff111215);
    darkKnob.capTop = Colour (0xff4a4b50);
    darkKnob.capBottom = Colour (0xff1c1d21);

    KnobStyle photoKnob = darkKnob;
    photoKnob.skirtTop = Colour (0xff2e2f33);
    photoKnob.skirtBottom = Colour (0xff0b0c0e);
    photoKnob.capTop = Colour (0xff5c5d62);
    photoKnob.capBottom = Colour (0xff141518);
    photoKnob.photoShading = true;

    KnobStyle steppedDark = darkKnob;
    steppedDark.knurled = false;
    // Eleven steps put a mark every 30 degrees; knurling is turned off, so the marks are the only
    // detail on the skirt.
    steppedDark.steps = 11;
    steppedDark.markColour = Colour (0xffb9bec5);

    KnobStyle steppedFluo = steppedDark;
    steppedFluo.markColour = Colour (0xffc6ff3a);

    KnobStyle steppedLight = steppedDark;
    steppedLight.skirtTop = Colour (0xffc4c5c2);
    steppedLight.skirtBottom = Colour (0xff6e6f6c);
    steppedLight.capTop = Colour (0xffd8d9d6);
    steppedLight.capBottom = Colour (0xff8a8b88);
    steppedLight.markColour = Colour (0xff2a2b2e);

    // Each image is drawn only when its entry is reached, so just one image is held at a time.
    struct Entry
    {
        const char* fileName;
        std::function<Image()> draw;
    };

    // Each entry has its own seed, 1 to 21, so the noise differs between images while each image
    // stays the same from run to run.
    const Entry entries[] = {
        { "bg_advanced_dark.png", [] { return drawBackground (2792, 1500, 1); } },
        { "spr_knob_dark.png", [&] { return drawKnob (216, darkKnob, 2); } },
        { "spr_knob_dark_photo.png", [&] { return drawKnob (174, photoKnob, 3); } },
        { "spr_knob_stepped_dark.png", [&] { return drawKnob (216, steppedDark, 4); } },
        { "spr_knob_stepped_fluo.png", [&] { return drawKnob (216, steppedFluo, 5); } },
        { "spr_knob_stepped_light.png", [&] { return drawKnob (216, steppedLight, 6); } },
        { "spr_knob_needle_dark.png", [] { return drawNeedleKnob (256, false, 7); } },
        { "spr_knob_needle_light.png", [] { return drawNeedleKnob (256, true, 8); } },
        { "spr_fader_cap_dark.png", [] { return drawFaderCap (120, 295, false, orangeAccent, 9); } },
        { "spr_fader_cap_light.png", [] { return drawFaderCap (120, 290, true, orangeAccent, 10); } },
        { "spr_fader_cap_dark_green.png", [] { return drawFaderCap (120, 295, false, greenAccent, 11); } },
        { "spr_fader_cap_light_green.png", [] { return drawFaderCap (120, 290, true, greenAccent, 12); } },
        { "spr_pad_dark.png", [] { return drawPad (256, false, 13); } },
        { "spr_pad_sel_dark.png", [] { return drawPad (256, true, 14); } },
        { "spr_key_dark.png", [] { return drawKey (256, 96, KeyState::plain, 15); } },
        { "spr_key_on_dark.png", [] { return drawKey (256, 96, KeyState::on, 16); } },
        { "spr_key_hot_dark.png", [] { return drawKey (256, 96, KeyState::hot, 17); } },
        { "spr_trigger_dark.png", [] { return drawTrigger (256, 96, 18); } },
        { "spr_switch_off_dark.png", [] { return drawSwitch (54, 34, false, 19); } },
        { "spr_switch_on_dark.png", [] { return drawSwitch (54, 34, true, 20); } },
        { "spr_thumb_dark.png", [] { return drawThumb (24, 36, 21); } },
    };

    int failures = 0;
    for (auto& entry : entries)
    {
        auto file = folder.getChildFile (entry.fileName);
        auto image = entry.draw();
        if (writePng (image, file))
        {
            std::cout << file.getFullPathName() << "  " << image.getWidth() << " x " << image.getHeight() << std::endl;
        }
        else
        {
            std::cerr << "could not write " << file.getFullPathName() << std::endl;
            ++failures;
        }
    }

    // Exit code 0 means every image was written, 1 means at least one write failed, and 2 means
    // the usage was wrong.
    return failures == 0 ? 0 : 1;
}
