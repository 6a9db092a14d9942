#pragma once

#include <array>

#include "MaelricLookAndFeel.h"
#include "SpriteCache.h"

/** The editor's look-and-feel: knobs, faders, buttons and switches drawn from the embedded
    sprite images, recoloured to the accent, in a light and a dark variant. Wherever an
    image is missing it draws as MaelricLookAndFeel does. It also hands the pad images to
    the pad grid. Message thread only. */
class Alt3dLookAndFeel : public MaelricLookAndFeel
{
public:
    /** The 24 images, by number. */
    enum ImageIndex
    {
        knobBodyLight = 0,    ///< "spr_knob_dark_png": knob body, light scheme
        knobBodyDark,         ///< "spr_knob_dark_photo_png": knob body, dark scheme
        padFace,              ///< "spr_pad_dark_png": pad; module button face, dark scheme
        padSelectedFace,      ///< "spr_pad_sel_dark_png": selected pad
        padAccentFace,        ///< the pad face tinted with the accent: lit pad
        keyFace,              ///< "spr_key_dark_png": plain button face
        keyDimFace,           ///< "spr_key_on_dark_png": dimmed button face
        keyHotFace,           ///< "spr_key_hot_dark_png": held, not drawn
        keyOnFace,            ///< the key face tinted with the accent: any toggled-on button
        keyModuleLightFace,   ///< the key face tinted chassis grey: module button, light scheme
        keyHeaderFace,        ///< the key face tinted dark grey: header button
        triggerFace,          ///< "spr_trigger_dark_png": TRIGGER button when not on
        switchOff,            ///< "spr_switch_off_dark_png"
        switchOn,             ///< "spr_switch_on_dark_png"
        switchThumb,          ///< "spr_thumb_dark_png": held, not drawn
        knobSteppedDark,      ///< "spr_knob_stepped_dark_png": held, not drawn
        knobSteppedFluo,      ///< "spr_knob_stepped_fluo_png": held, not drawn
        knobSteppedLight,     ///< "spr_knob_stepped_light_png": held, not drawn
        knobNeedleDark,       ///< "spr_knob_needle_dark_png": module and flat knobs, dark scheme
        knobNeedleLight,      ///< "spr_knob_needle_light_png": module and flat knobs, light scheme
        faderCapDark,         ///< "spr_fader_cap_dark_png": orange accent, dark scheme
        faderCapLight,        ///< "spr_fader_cap_light_png": orange accent, light scheme
        faderCapDarkGreen,    ///< "spr_fader_cap_dark_green_png": green accent, dark scheme
        faderCapLightGreen,   ///< "spr_fader_cap_light_green_png": green accent, light scheme
        numImages
    };

    using Alt3dImages = std::array<juce::Image, numImages>;

    /** Loads and tints the images; the scheme starts light. */
    explicit Alt3dLookAndFeel (const AccentTheme& accentToHold);
    ~Alt3dLookAndFeel() override;

    //==============================================================================
    /** Chooses the dark or the light variants, and the combo box text colour (the accent
        when dark, teal green when light). Does not repaint: the caller does. */
    void setDark (bool shouldBeDark);
    bool isDark() const noexcept { return dark; }

    /** MaelricLookAndFeel::setAccent, then the combo box text colour for the scheme, then the
        accent-tinted key and pad faces made again in the new accent. Does not repaint. */
    void setAccent (bool green);

    /** The pad face, or the selected pad face. */
    const juce::Image& getPadImage (bool selected) const noexcept;

    /** The pad face tinted with the accent: the lit pad. */
    const juce::Image& getPadAccentImage() const noexcept;

    /** One of the 24 images (the index is clamped). */
    const juce::Image& getImage (int index) const noexcept;

    //==============================================================================
    /** A new image: the source recoloured to the colour's hue and saturation, every pixel's
        lightness moved so that the mean lightness of the opaque pixels becomes the
        colour's own, and the alpha kept. A null source gives a null image. */
    static juce::Image tintImage (const juce::Image& source, juce::Colour colour);

    /** Draws the image as a nine-slice face into dest (corners of destInset pixels cut at
        sourceInset pixels), from a copy pre-scaled for the drawn size. */
    void drawNineSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest,
                        int sourceInset, float destInset);

    /** Draws the image into the target like Graphics::drawImage with opacity 1, from a copy
        pre-scaled for the drawn size: cheaper and smoother than scaling at every paint. */
    void drawSprite (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target,
                     juce::RectanglePlacement placement = juce::RectanglePlacement::centred);

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

private:
    void applyComboTextColour();
    void drawPointerLine (juce::Graphics& g, juce::Point<float> centre, float fromRadius, float toRadius,
                          float angle, float width) const;
    void drawPositionDot (juce::Graphics& g, juce::Point<float> centre, float radius, float angle) const;

    Alt3dImages images;
    bool dark = false;
    SpriteCache sprites;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Alt3dLookAndFeel)
};
