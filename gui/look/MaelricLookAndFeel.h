#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ThemeColours.h"

/** The component properties (Component::getProperties) through which the controls choose
    a variant of their drawing. Set by the control's owner; a missing one reads as false
    (or as an empty string for `maelricStyle`). */
namespace StyleProperty
{
    inline const juce::Identifier maelricStyle { "maelricStyle" };                 ///< "trigger": the TRIGGER button style
    inline const juce::Identifier maelricDim { "maelricDim" };                     ///< untoggled button tinted with the accent
    inline const juce::Identifier maelricLed { "maelricLed" };                     ///< LED dot left of a switch
    inline const juce::Identifier maelricStar { "maelricStar" };                   ///< a filled star instead of the caption
    inline const juce::Identifier maelricEmboss { "maelricEmboss" };               ///< label text with shadow and light edge
    inline const juce::Identifier maelricFlatBody { "maelricFlatBody" };           ///< knob drawn with the flat body
    inline const juce::Identifier maelricHeaderButton { "maelricHeaderButton" };   ///< header button face
    inline const juce::Identifier maelricModuleButton { "maelricModuleButton" };   ///< module button face
    inline const juce::Identifier maelricModuleKnob { "maelricModuleKnob" };       ///< module panel knob
    inline const juce::Identifier maelricAccentSwitch { "maelricAccentSwitch" };   ///< the ACCENT switch

    /** The value of `maelricStyle` that selects the TRIGGER button style. */
    inline const juce::String triggerStyle { "trigger" };
}

//==============================================================================
/** The editor's own look-and-feel: the embedded fonts, the theme colours in JUCE's colour
    IDs, and buttons, switches, combo boxes, labels and sliders in a dark hardware style.
    Message thread only.

    Fonts: JUCE asks the *default* look-and-feel for every typeface, so the font mapping
    here works only while a MaelricLookAndFeel is the default one (ScopedDefaultLookAndFeel). */
class MaelricLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Holds its own copy of the given accent record; the accent counts as not chosen
        (isGreenSelected() is false) until setAccent is called. */
    explicit MaelricLookAndFeel (const AccentTheme& accentToHold);
    ~MaelricLookAndFeel() override;

    //==============================================================================
    /** Takes the green or the orange accent record, writes the live accent (currentAccent)
        and pushes the colours into the colour IDs. Does not repaint: the caller does. */
    void setAccent (bool green);

    /** The accent record held. */
    const AccentTheme& getAccent() const noexcept { return accent; }

    /** True after setAccent (true), false after construction and after setAccent (false). */
    bool isGreenSelected() const noexcept { return greenSelected; }

    /** The accent a component paints with: that of its look-and-feel when it is a
        MaelricLookAndFeel (each editor's own), else the live accent. */
    static AccentTheme accentOf (const juce::Component& component);

    /** The look-and-feel colour record (the same for every component). */
    static const LookAndFeelColours& getColours (const juce::Component& component);

    //==============================================================================
    /** An inset display screen. A transparent fill gives chassisDark (dark) or chassisLight. */
    static void drawScreen (juce::Graphics& g, juce::Rectangle<float> area, bool dark,
                            float cornerSize, juce::Colour fill);

    /** A recessed well in the held accent's well colours (the combo box body). */
    void drawWell (juce::Graphics& g, juce::Rectangle<float> area);

    /** A 6-px LED dot centred in the area, with a glow in the colour when on. */
    static void drawLed (juce::Graphics& g, juce::Rectangle<float> area, bool on, juce::Colour colour);

    /** An upright five-pointed star (points at 0, 72, 144, 216 and 288 degrees from up),
        inner radius 0.42 of the outer one. The embedded faces have no star glyph: draw
        this path wherever a star is shown. */
    static juce::Path createStarPath (juce::Point<float> centre, float outerRadius);

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

protected:
    /** Writes the theme colours into JUCE's colour IDs. */
    void applyColours();

    AccentTheme accent;
    bool greenSelected = false;

    juce::Typeface::Ptr chakraPetch500;
    juce::Typeface::Ptr chakraPetch600;
    juce::Typeface::Ptr chakraPetch700;
    juce::Typeface::Ptr shareTechMono400;
    juce::Typeface::Ptr zillaSlab500Italic;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MaelricLookAndFeel)
};
