/*
 * Tests the Alt3d look-and-feel: that its images load at the expected sizes, that tinting moves
 * each pixel's lightness onto the accent's hue and saturation, and that the switch, fader cap,
 * knob and button drawing each paint the right image. Helpers in the anonymous namespace redo the
 * colour arithmetic with textbook formulas, so the results are checked independently of the
 * look-and-feel. Painted pixels are compared with sprites resampled through SpriteCache at the
 * same fractional offset. The fixture keeps a ScopedEmbeddedFonts and a ScopedLiveAccent alive for
 * each test and builds a fresh look with the orange accent. The last test checks that cached
 * drawing gives the same pixels as a new look-and-feel.
 */
#include "EditorTestSupport.h"

#include "EmbeddedResources.h"
#include "look/Alt3dLookAndFeel.h"

#include <cmath>

using namespace editor_testing;

namespace
{
    using Look = Alt3dLookAndFeel;

    /** A resource image decoded straight from its bytes, apart from the look-and-feel. */
    juce::Image decodeResource (const char* name)
    {
        int size = 0;
        const auto* data = EmbeddedResources::findResource (name, size);
        // An unknown resource name gives an invalid image, which callers catch with isValid before
        // using the pixels.
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    }

    // HSL lightness in 0..1, the mean of the largest and smallest channel; for example (255, 128,
    // 0) gives (255 + 0) / 2 / 255 = 0.5.
    double lightness (juce::Colour c)
    {
        return (std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) + std::min ({ c.getRed(), c.getGreen(), c.getBlue() })) / 2.0 / 255.0;
    }

    /** Hue in degrees and HSB saturation, from the textbook formulas. */
    void hueAndSaturation (juce::Colour c, double& hue, double& saturation)
    {
        const double r = c.getRed(), g = c.getGreen(), b = c.getBlue();
        const double hi = std::max ({ r, g, b }), lo = std::min ({ r, g, b }), range = hi - lo;
        // Saturation here is range over maximum (the HSB form), and the tint test passes it to
        // fromHsl unchanged; a black pixel gets 0 instead of dividing by zero.
        saturation = hi > 0.0 ? range / hi : 0.0;

        // Grey has no hue and takes 0. Adding 6 before fmod keeps red-sector hues positive: (255,
        // 0, 128) gives (0 - 128) / 255 + 6 = 5.498, which is about 329.9 degrees.
        if (range == 0.0)
            hue = 0.0;
        else if (hi == r)
            hue = 60.0 * std::fmod ((g - b) / range + 6.0, 6.0);
        else if (hi == g)
            hue = 60.0 * ((b - r) / range + 2.0);
        else
            hue = 60.0 * ((r - g) / range + 4.0);
    }

    /** The textbook HSL to RGB conversion (hue in degrees), 8-bit channels. */
    juce::Colour fromHsl (double hue, double saturation, double lightness, juce::uint8 alpha)
    {
        // Chroma is widest at lightness 0.5 and falls to 0 at 0 and 1; with lightness 0.5 and
        // saturation 1 it is 1.
        const double chroma = (1.0 - std::abs (2.0 * lightness - 1.0)) * saturation;
        const double h = hue / 60.0;
        const double x = chroma * (1.0 - std::abs (std::fmod (h, 2.0) - 1.0));
        double r = 0, g = 0, b = 0;

        // Each 60-degree sector puts chroma and x in different channels. A hue of 360 or more
        // lands in the last branch, so callers keep the hue below 360.
        if (h < 1)      { r = chroma; g = x; }
        else if (h < 2) { r = x; g = chroma; }
        else if (h < 3) { g = chroma; b = x; }
        else if (h < 4) { g = x; b = chroma; }
        else if (h < 5) { r = x; b = chroma; }
        else            { r = chroma; b = x; }

        // m lifts all three channels to the requested lightness. Worked case: hue 30, saturation
        // 1, lightness 0.5 gives chroma 1, x 0.5 and m 0, which is (255, 128, 0) after lround of
        // 127.5.
        const double m = lightness - chroma / 2.0;
        // Rounding and clamping keep every channel within 0..255 even when floating error pushes a
        // value just past either end.
        const auto byte = [m] (double v) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround ((v + m) * 255.0)); };
        return juce::Colour (byte (r), byte (g), byte (b), alpha);
    }

    /** Relative luminance and contrast ratio as used for text legibility. */
    double luminance (juce::Colour c)
    {
        // Linearises an 8-bit sRGB channel: values up to 0.03928 are scaled linearly and the rest
        // go through the 2.4 power curve.
        const auto channel = [] (double v)
        {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    double contrast (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        // The ratio runs from 1 for equal colours to 21 for black on white, which is (1 + 0.05) /
        // (0 + 0.05); the tint test asks for at least 3.
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    }

    /** The mean colour of the opaque pixels. */
    juce::Colour meanOpaqueColour (const juce::Image& image)
    {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Only fully opaque pixels count, so a sprite's soft edges do not weigh in the
                // mean; callers pass images that contain opaque pixels.
                if (c.getAlpha() == 255)
                {
                    r += c.getRed();
                    g += c.getGreen();
                    b += c.getBlue();
                    ++n;
                }
            }
        }
        return juce::Colour ((juce::uint8) std::lround (r / n), (juce::uint8) std::lround (g / n), (juce::uint8) std::lround (b / n));
    }

    /** Mean channel difference between the painted image and a sprite drawn at (ox, oy), over
        the pixels where the sprite is opaque and `include` accepts the painted position. */
    double spriteMismatch (const juce::Image& painted, const juce::Image& sprite, int ox, int oy,
                           const std::function<bool (int, int)>& include = nullptr)
    {
        double total = 0.0;
        int n = 0;
        for (int y = 0; y < sprite.getHeight(); ++y)
        {
            for (int x = 0; x < sprite.getWidth(); ++x)
            {
                const auto s = sprite.getPixelAt (x, y);
                // Sprite pixels below full alpha are skipped because the painted result there
                // mixes with whatever lay beneath. The filter is given painted coordinates, not
                // sprite coordinates.
                if (s.getAlpha() < 255 || (include != nullptr && ! include (ox + x, oy + y)))
                    continue;

                const auto p = painted.getPixelAt (ox + x, oy + y);
                // Per pixel, the mean absolute channel difference: painted (100, 100, 100) against
                // sprite (103, 97, 100) adds (3 + 3 + 0) / 3 = 2.
                total += (std::abs ((int) p.getRed() - (int) s.getRed()) + std::abs ((int) p.getGreen() - (int) s.getGreen())
                          + std::abs ((int) p.getBlue() - (int) s.getBlue())) / 3.0;
                ++n;
            }
        }
        // With no pixel compared, the huge value fails every EXPECT_LT, so a sprite that covers
        // nothing can never pass as a match.
        return n > 0 ? total / n : 1.0e9;
    }

    /** A sprite drawn over the target as the look-and-feel would, in an image whose
        (0, 0) is the painted pixel (floor (x), floor (y)). */
    juce::Image spriteAt (const juce::Image& image, juce::Rectangle<float> target)
    {
        // Only the whole-pixel part of the offset is removed; the fractional part stays in the
        // target, so the resampling reproduces the same subpixel filtering. A target at x 11.5
        // becomes x 0.5, and callers then pass floor (11.5) = 11 as the offset.
        const auto ox = std::floor (target.getX()), oy = std::floor (target.getY());
        return SpriteCache::resample (image, image.getBounds(), target.translated (-ox, -oy));
    }

    struct Alt3dLook : ::testing::Test
    {
        ScopedEmbeddedFonts fonts;
        ScopedLiveAccent liveAccent;
        // Each test gets its own look, so accent and scheme changes never carry into the next
        // test.
        Look look { orangeAccent };
    };
}

//==============================================================================
// Images 0 and 1 decide whether the knobs are drawn from images at all.
TEST_F (Alt3dLook, LoadsAndTintsAllTwentyFourImages)
{
    // Expected width and height for every image index, in index order; the array length follows
    // numImages.
    const std::pair<int, int> sizes[Look::numImages] {
        { 216, 216 }, { 174, 174 }, { 256, 256 }, { 256, 256 }, { 256, 256 }, { 256, 96 },
        { 256, 96 }, { 256, 96 }, { 256, 96 }, { 256, 96 }, { 256, 96 }, { 256, 96 },
        { 54, 34 }, { 54, 34 }, { 24, 36 }, { 216, 216 }, { 216, 216 }, { 216, 216 },
        { 256, 256 }, { 256, 256 }, { 120, 295 }, { 120, 290 }, { 120, 295 }, { 120, 290 },
    };

    EXPECT_TRUE (look.getImage (Look::knobBodyLight).isValid()) << "the knobs would lose their image drawing";
    EXPECT_TRUE (look.getImage (Look::knobBodyDark).isValid()) << "the knobs would lose their image drawing";

    for (int i = 0; i < Look::numImages; ++i)
    {
        SCOPED_TRACE (i);
        const auto& image = look.getImage (i);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), sizes[i].first);
        EXPECT_EQ (image.getHeight(), sizes[i].second);
    }

    // The pad accessors must hand out the very images kept at these indices, not separate copies
    // with other content.
    EXPECT_EQ (look.getPadImage (false), look.getImage (Look::padFace));
    EXPECT_EQ (look.getPadImage (true), look.getImage (Look::padSelectedFace));
    EXPECT_EQ (look.getPadAccentImage(), look.getImage (Look::padAccentFace));
}

// Every tinted pixel against its own computation from the decoded file; and the lit pad and
// the on-key come out in the accent (the orange once came out nearly white) with their
// dark caption still legible.
TEST_F (Alt3dLook, TintedPadAndKeyFacesAreInTheAccent)
{
    // Decoded straight from the untinted files, so the expected pixels do not depend on the
    // tinting under test.
    const auto pad = decodeResource ("spr_pad_dark_png");
    const auto key = decodeResource ("spr_key_dark_png");
    ASSERT_TRUE (pad.isValid() && key.isValid());

    for (const bool green : { false, true })
    {
        SCOPED_TRACE (green ? "green" : "orange");
        look.setAccent (green);
        const auto accent = green ? greenAccent.accent : orangeAccent.accent;

        double hue = 0, saturation = 0;
        hueAndSaturation (accent, hue, saturation);
        // The tint takes its hue and saturation from the accent, while the accent's lightness
        // becomes the target mean.
        const auto target = lightness (accent);

        for (const auto& [source, tinted] : { std::pair (pad, look.getPadAccentImage()),
                                              std::pair (key, look.getImage (Look::keyOnFace)) })
        {
            ASSERT_EQ (tinted.getBounds(), source.getBounds());

            double sum = 0;
            int n = 0;
            for (int y = 0; y < source.getHeight(); ++y)
                for (int x = 0; x < source.getWidth(); ++x)
                    if (const auto c = source.getPixelAt (x, y); c.getAlpha() > 127)
                    {
                        sum += lightness (c);
                        ++n;
                    }
            const auto mean = sum / n;

            int checked = 0;
            // Every fifth pixel in each direction keeps the check quick while still covering the
            // whole face.
            for (int y = 0; y < source.getHeight(); y += 5)
            {
                for (int x = 0; x < source.getWidth(); x += 5)
                {
                    const auto c = source.getPixelAt (x, y);
                    if (c.getAlpha() != 255)
                        continue;

                    // Expected lightness is the pixel's own, shifted so that the mean lands on the
                    // target and then clamped: with mean 0.3, target 0.55 and a pixel at 0.2, the
                    // result is 0.45.
                    const auto l = juce::jlimit (0.0, 1.0, lightness (c) - mean + target);
                    ASSERT_TRUE (pixelIs (tinted, x, y, fromHsl (hue, saturation, l, 255), 1));
                    ++checked;
                }
            }
            // Guards against a blank or mostly transparent face passing because nothing was
            // checked.
            EXPECT_GT (checked, 500);

            const auto average = meanOpaqueColour (tinted);
            EXPECT_NEAR (lightness (average), target, 0.03) << average.toDisplayString (false);
            double averageHue = 0, averageSaturation = 0;
            hueAndSaturation (average, averageHue, averageSaturation);
            EXPECT_NEAR (averageHue, hue, 6.0) << average.toDisplayString (false);
            // Both accents are compared with the orange accentText, the dark caption that has to
            // stay legible on the face.
            EXPECT_GE (contrast (average, orangeAccent.accentText), 3.0) << average.toDisplayString (false);
        }
    }
}

TEST (Alt3dTint, EdgeCases)
{
    // An empty image goes in, and an invalid image comes out.
    EXPECT_FALSE (Look::tintImage ({}, juce::Colours::red).isValid());

    // No pixel above half alpha: the mean lightness counts as 0.5, so a pixel of lightness
    // 0.5 takes the colour's own lightness; the alpha is kept.
    auto faint = makeImage (2, 1);
    // Alpha 100 is not above 127, so no pixel counts toward the mean, and the lightness of 128 /
    // 255, about 0.502, sits next to the 0.5 default.
    faint.setPixelAt (0, 0, juce::Colour ((juce::uint8) 128, 128, 128, (juce::uint8) 100));
    const auto tinted = Look::tintImage (faint, orangeAccent.accent);
    const auto c = tinted.getPixelAt (0, 0);
    EXPECT_NEAR (c.getAlpha(), 100, 1);
    EXPECT_NEAR (lightness (c), lightness (orangeAccent.accent), 0.03);
    // A transparent pixel stays transparent after tinting.
    EXPECT_EQ (tinted.getPixelAt (1, 0).getAlpha(), 0);
}

//==============================================================================
TEST_F (Alt3dLook, SchemeAndAccentSetTheComboTextColour)
{
    // In the light scheme the combo text stays tealGreen whatever the accent; only the dark scheme
    // takes the accent. Resetting both settings at the end shows the colour follows the current
    // state, not the order of the calls.
    look.setDark (false);
    EXPECT_EQ (look.findColour (juce::ComboBox::textColourId), ThemePalette::tealGreen);
    look.setDark (true);
    EXPECT_EQ (look.findColour (juce::ComboBox::textColourId), orangeAccent.accent);
    look.setAccent (true);
    EXPECT_EQ (look.findColour (juce::ComboBox::textColourId), greenAccent.accent);
    look.setDark (false);
    look.setAccent (false);
    EXPECT_EQ (look.findColour (juce::ComboBox::textColourId), ThemePalette::tealGreen);
}

//==============================================================================
// The switch, 80 x 20: the image at (sx - 3, ty - 3, 27, 17) with ty = 4.5, and the lit
// part and the thumb painted over it.
TEST_F (Alt3dLook, SwitchShowsItsThumbAndLitPart)
{
    struct Case
    {
        bool on, accentSwitch, led, green;
    };
    const Case cases[] {
        { true, false, false, false }, { true, false, false, true }, { false, true, false, false },
        { false, true, false, true }, { true, false, true, false }, { false, false, false, false }, { false, false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + (c.accentSwitch ? " accent switch" : "")
                      + (c.led ? " led" : "") + (c.green ? " green" : " orange"));
        look.setAccent (c.green);
        const auto accent = c.green ? greenAccent.accent : orangeAccent.accent;

        juce::ToggleButton button;
        button.setBounds (0, 0, 80, 20);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.getProperties().set (StyleProperty::maelricAccentSwitch, c.accentSwitch);
        button.getProperties().set (StyleProperty::maelricLed, c.led);

        const auto painted = paintWith (80, 20, [&] (juce::Graphics& g) { look.drawToggleButton (g, button, false, false); });
        // An LED switch is drawn 14.5 pixels to the right; the sprite sits 3 pixels left of and
        // above the switch origin, at y 1.5.
        const float sx = c.led ? 14.5f : 0.0f;
        const auto sprite = spriteAt (look.getImage (c.on ? Look::switchOn : Look::switchOff), { sx - 3.0f, 1.5f, 27.0f, 17.0f });
        // floor (-3) is -3 for a plain switch and floor (11.5) is 11 for an LED one; the y offset
        // passed below is floor (1.5) = 1.
        const auto spriteX = (int) std::floor (sx - 3.0f);

        // Thumb at the right when on, at the left when an accent switch is off; the lit part
        // beside it; neither on a plain switch that is off.
        const bool overlaid = c.on || c.accentSwitch;
        // On with no LED: the thumb spans x 10.76..20.49 and the lit part 2..8.76. Off: the thumb
        // moves to 0.51 and the lit part to 12.24.
        const float thumbX = c.on ? sx + 10.7562f : sx + 0.5124f;
        const float litX = c.on ? sx + 2.0f : sx + 12.2438f;
        const juce::Rectangle<float> thumb (thumbX, 6.0719f, 9.7314f, 7.8562f), lit (litX, 7.0f, 6.7562f, 6.0f);

        if (overlaid)
        {
            // Point::toInt truncates, so the lit centre (5.38, 10) probes pixel (5, 10) and the
            // thumb centre (15.62, 10) probes (15, 10).
            const auto probe = [&] (juce::Rectangle<float> r) { return r.getCentre().toInt(); };
            EXPECT_TRUE (pixelIs (painted, probe (lit).x, probe (lit).y, accent, 0));
            EXPECT_TRUE (pixelIs (painted, probe (thumb).x, probe (thumb).y, juce::Colour (0xff717274), 0));
            // Rows 7 and 12 lie inside the thumb's 6.07..13.93 height, so it has to be solid grey
            // near its top and bottom as well.
            EXPECT_TRUE (pixelIs (painted, probe (thumb).x, 7, juce::Colour (0xff717274), 0));
            EXPECT_TRUE (pixelIs (painted, probe (thumb).x, 12, juce::Colour (0xff717274), 0));
        }

        if (c.led)
        {
            // The LED sits at (6, 10), left of the shifted switch: accent when on, dark otherwise.
            EXPECT_TRUE (pixelIs (painted, 6, 10, c.on ? accent : juce::Colour (0xff12151b), 2));
        }

        // In the green accent nothing of the switch is orange (the lit part hides the image's own).
        if (c.green)
        {
            EXPECT_EQ (countPixels (painted, painted.getBounds(), [] (juce::Colour p)
            {
                // Counts strongly saturated, visible pixels within 20 degrees of a hue of 14,
                // which is where the sprite's own orange would show through.
                return p.getAlpha() > 64 && p.getSaturation() > 0.5f && std::abs (p.getHue() * 360.0f - 14.0f) < 20.0f;
            }), 0);
        }

        // Everywhere else the image shows as it is.
        const auto untouched = [&] (int x, int y)
        {
            const juce::Rectangle<float> pixel ((float) x, (float) y, 1.0f, 1.0f);
            // For a plain switch that is off nothing is overlaid, so every opaque sprite pixel has
            // to match.
            return ! overlaid || ! (pixel.intersects (lit) || pixel.intersects (thumb));
        };
        EXPECT_LT (spriteMismatch (painted, sprite, spriteX, 1, untouched), 1.0);
    }
}

// The cap image by accent and scheme, centred on the slider position.
TEST_F (Alt3dLook, FaderCapFollowsAccentSchemeAndPosition)
{
    struct Case
    {
        bool green, dark;
        int expected;
    };
    // Each accent and scheme pair names the one cap image it has to draw.
    const Case cases[] { { false, true, Look::faderCapDark }, { false, false, Look::faderCapLight },
                         { true, true, Look::faderCapDarkGreen }, { true, false, Look::faderCapLightGreen } };

    juce::Slider fader (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.green ? "green" : "orange") + (c.dark ? " dark" : " light"));
        look.setAccent (c.green);
        look.setDark (c.dark);

        // One whole and one fractional position, so the cap has to be resampled with the same
        // subpixel offset.
        for (const float position : { 40.0f, 120.3f })
        {
            SCOPED_TRACE (position);
            const auto painted = paintWith (220, 40, [&] (juce::Graphics& g)
            {
                look.drawLinearSlider (g, 10, 0, 200, 40, position, 10.0f, 210.0f, juce::Slider::LinearHorizontal, fader);
            });

            // The value track left of the cap, in the accent.
            EXPECT_TRUE (pixelIs (painted, 14, 20, c.green ? greenAccent.accent : orangeAccent.accent, 2));

            const auto mismatchOf = [&] (int index)
            {
                const auto& cap = look.getImage (index);
                // The cap is scaled to 34 pixels high with its aspect kept: a 120 x 295 image
                // would become about 13.83 wide.
                const float width = (float) cap.getWidth() * 34.0f / (float) cap.getHeight();
                const juce::Rectangle<float> area (position - width / 2.0f, 3.0f, width, 34.0f);
                return spriteMismatch (painted, spriteAt (cap, area), (int) std::floor (area.getX()), 3);
            };

            const auto expected = mismatchOf (c.expected);
            EXPECT_LT (expected, 1.5);

            for (const auto other : { Look::faderCapDark, Look::faderCapLight, Look::faderCapDarkGreen, Look::faderCapLightGreen })
            {
                if (other != c.expected)
                {
                    // The wrong caps have to be worse by a clear margin, which shows that the
                    // images can be told apart, not just that the right one is close.
                    EXPECT_GT (mismatchOf (other), expected + 3.0) << "cap " << other;
                }
            }
        }
    }
}

// Plain knobs show image 0 (light) or image 1 (dark); module and flat knobs the needle
// image of the scheme with the pointer line in the accent.
TEST_F (Alt3dLook, KnobBodiesFollowTheScheme)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    const auto paintKnob = [&] (bool dark)
    {
        look.setDark (dark);
        return paintWith (64, 64, [&] (juce::Graphics& g) { look.drawRotarySlider (g, 0, 0, 64, 64, 0.5f, -2.4f, 2.4f, knob); });
    };

    const auto light = paintKnob (false);
    const auto dark = paintKnob (true);

    // At pos 0.5 the position dot sits straight above the centre: leave it out.
    const auto awayFromDot = [] (int x, int y) { return std::abs (x - 32) > 6 || y > 22; };
    const auto bodyIn = [&] (const juce::Image& painted, int index, float f)
    {
        // With f 0.92 the side is 0.79 * 64 * 0.92 / 0.8518519, about 54.6, starting at floor
        // (4.7) = 4; with f 0.96 it is about 57.0.
        const float side = 0.79f * 64.0f * f / 0.8518519f;
        const auto area = juce::Rectangle<float> (side, side).withCentre ({ 32.0f, 32.0f });
        return spriteMismatch (painted, spriteAt (look.getImage (index), area), (int) std::floor (area.getX()),
                               (int) std::floor (area.getY()), awayFromDot);
    };

    EXPECT_LT (bodyIn (light, Look::knobBodyLight, 0.92f), 1.5);
    EXPECT_LT (bodyIn (dark, Look::knobBodyDark, 0.96f), 1.5);
    // Each scheme's body measured against the other scheme's image has to miss by more than 8, so
    // the two bodies really differ.
    EXPECT_GT (bodyIn (light, Look::knobBodyDark, 0.96f), 8.0);
    EXPECT_GT (bodyIn (dark, Look::knobBodyLight, 0.92f), 8.0);
    EXPECT_FALSE (imagesEqual (light, dark));

    // Module knob and flat body: the needle image and the pointer line (pointing up).
    struct Case
    {
        // A reference to the StyleProperty identifier, which outlives the cases array.
        const juce::Identifier& property;
        bool dark;
        float side; // of the needle image, as a fraction of m
    };
    const Case cases[] { { StyleProperty::maelricModuleKnob, false, 0.93f }, { StyleProperty::maelricModuleKnob, true, 0.93f },
                         { StyleProperty::maelricFlatBody, false, 0.79f * 0.97f }, { StyleProperty::maelricFlatBody, true, 0.79f * 0.97f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property.toString() + (c.dark ? " dark" : " light"));
        juce::Slider styled (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        styled.getProperties().set (c.property, true);
        look.setDark (c.dark);

        const auto painted = paintWith (64, 64, [&] (juce::Graphics& g) { look.drawRotarySlider (g, 0, 0, 64, 64, 0.5f, -2.4f, 2.4f, styled); });
        // m depends on the scheme: 58.88 when light and 61.44 when dark.
        const float m = 64.0f * (c.dark ? 0.96f : 0.92f);
        const auto area = juce::Rectangle<float> (c.side * m, c.side * m).withCentre ({ 32.0f, 32.0f });
        // Columns 27..37 hold the upward pointer line and are left out of the image comparison.
        const auto awayFromLine = [] (int x, int) { return std::abs (x - 32) > 5; };

        EXPECT_LT (spriteMismatch (painted, spriteAt (look.getImage (c.dark ? Look::knobNeedleDark : Look::knobNeedleLight), area),
                                   (int) std::floor (area.getX()), (int) std::floor (area.getY()), awayFromLine), 1.5);
        // The accent stays orange throughout this test, so the pointer line has to be the orange
        // accentOn at both centre columns.
        EXPECT_TRUE (pixelIs (painted, 31, 22, orangeAccent.accentOn, 2));
        EXPECT_TRUE (pixelIs (painted, 32, 22, orangeAccent.accentOn, 2));
    }
}

// The face of a text button by its properties, toggle state and scheme.
TEST_F (Alt3dLook, ButtonFacesFollowTheirStyle)
{
    struct Case
    {
        const char* name;
        bool trigger, on, dim, module, header, dark;
        int expected;
    };
    // The "on" case also sets module and header yet expects keyOnFace, so a button that is on
    // outranks those styles here; a dark module button takes the pad face.
    const Case cases[] {
        { "plain", false, false, false, false, false, false, Look::keyFace },
        { "on", false, true, false, true, true, false, Look::keyOnFace },
        { "trigger", true, false, false, false, false, false, Look::triggerFace },
        { "trigger on", true, true, false, false, false, false, Look::keyOnFace },
        { "dim module", false, false, true, true, false, true, Look::keyDimFace },
        { "module light", false, false, false, true, true, false, Look::keyModuleLightFace },
        { "module dark", false, false, false, true, true, true, Look::padFace },
        { "header", false, false, false, false, true, true, Look::keyHeaderFace },
    };
    const int candidates[] { Look::keyFace, Look::keyOnFace, Look::triggerFace, Look::keyDimFace,
                             Look::keyModuleLightFace, Look::padFace, Look::keyHeaderFace };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        look.setDark (c.dark);

        juce::TextButton button;
        button.setBounds (0, 0, 90, 30);
        button.setToggleState (c.on, juce::dontSendNotification);
        auto& properties = button.getProperties();
        // An empty style string marks a plain button.
        properties.set (StyleProperty::maelricStyle, c.trigger ? StyleProperty::triggerStyle : juce::String());
        properties.set (StyleProperty::maelricDim, c.dim);
        properties.set (StyleProperty::maelricModuleButton, c.module);
        properties.set (StyleProperty::maelricHeaderButton, c.header);

        const auto painted = paintWith (90, 30, [&] (juce::Graphics& g) { look.drawButtonBackground (g, button, {}, false, false); });
        // The 4-pixel border is left out of the comparison; only the face's interior is compared.
        const auto inside = [] (int x, int y) { return x >= 4 && x < 86 && y >= 4 && y < 26; };

        const auto mismatchOf = [&] (int index)
        {
            // The face is rendered 8 pixels larger than the 90 x 30 button and shifted by -4, so
            // its edges fall outside the compared interior.
            auto face = SpriteCache::renderNineSlice (look.getImage (index), { 0.0f, 0.0f, 98.0f, 38.0f }, 28, 14.0f);

            if (c.dim) // the accent veil
            {
                juce::Graphics g (face);
                // A dim button carries a 45 percent accentOn veil, so each candidate gets the same
                // veil before the comparison.
                g.setColour (orangeAccent.accentOn.withAlpha (0.45f));
                g.fillRect (face.getBounds());
            }
            return spriteMismatch (painted, face, -4, -4, inside);
        };

        const auto expected = mismatchOf (c.expected);
        EXPECT_LT (expected, 1.5);

        for (const auto other : candidates)
        {
            if (other != c.expected)
            {
                // Every other face has to miss by at least 2 more than the expected one.
                EXPECT_GT (mismatchOf (other), expected + 2.0) << "face " << other;
            }
        }
    }
}

//==============================================================================
// The copies the look-and-feel keeps give the pixels a new look-and-feel, drawing everything
// for the first time, gives: also after the accent and the scheme change.
TEST_F (Alt3dLook, CachedDrawingMatchesAFreshLookAndFeel)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    juce::Slider fader (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    juce::ToggleButton toggle;
    toggle.setBounds (0, 0, 60, 20);
    toggle.setToggleState (true, juce::dontSendNotification);
    juce::TextButton button;
    button.setBounds (0, 0, 70, 26);
    button.setToggleState (true, juce::dontSendNotification);

    // Graphics::setOrigin adds to the current origin, so the knob and fader draw at x 90, the
    // toggle at 150, and the button at (150, 25).
    const auto paintAll = [&] (Look& l)
    {
        return paintWith (300, 120, [&] (juce::Graphics& g)
        {
            l.drawSprite (g, l.getPadImage (false), { 0.0f, 0.0f, 88.0f, 66.0f }, juce::RectanglePlacement::stretchToFit);
            l.drawSprite (g, l.getPadAccentImage(), { 0.0f, 0.0f, 88.0f, 66.0f }, juce::RectanglePlacement::stretchToFit);
            g.setOrigin (90, 0);
            l.drawRotarySlider (g, 0, 0, 57, 57, 0.3f, -2.4f, 2.4f, knob);
            l.drawLinearSlider (g, 0, 60, 200, 40, 73.4f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, fader);
            g.setOrigin (60, 0);
            l.drawToggleButton (g, toggle, false, false);
            g.setOrigin (0, 25);
            l.drawButtonBackground (g, button, {}, false, false);
        });
    };

    // The three pairs change the accent, then the scheme, then the accent alone, so cached copies
    // have to follow each kind of change.
    for (const auto& [green, dark] : { std::pair (false, false), std::pair (true, true), std::pair (false, true) })
    {
        SCOPED_TRACE (juce::String (green ? "green" : "orange") + (dark ? " dark" : " light"));
        look.setAccent (green);
        look.setDark (dark);
        const auto first = paintAll (look);
        // A second paint with the same look, which draws from its cached copies, has to give
        // identical pixels.
        EXPECT_TRUE (imagesEqual (first, paintAll (look)));

        // Built the way the fixture builds its look, then switched, so only the caching can differ
        // between the two.
        Look fresh { orangeAccent };
        fresh.setAccent (green);
        fresh.setDark (dark);
        EXPECT_TRUE (imagesEqual (first, paintAll (fresh)));
    }
}
