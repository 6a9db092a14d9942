#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Every named colour of the editor. juce::Colour has no constexpr constructor, so these
    are inline variables with dynamic initialisation: keeping them all in this one header
    initialises them in the order written (the accent records before anything copied
    from them), before any editor exists. Light and dark styling is not a second palette:
    each place that paints picks one of a pair (`chassisLight` or `chassisDark`) itself. */

/** The seven colours of one accent. A look-and-feel holds its own copy. */
struct AccentTheme
{
    juce::Colour accent;      ///< ComboBox text, dimmed buttons, LED dots, popup highlight
    juce::Colour accentOn;    ///< TextButton "on" body, rotary value arc, switch thumb when on
    juce::Colour accentTrack; ///< linear slider value track
    juce::Colour accentText;  ///< TextButton text when on
    juce::Colour wellTop;     ///< ComboBox background, top of switch tracks and wells
    juce::Colour wellBottom;  ///< bottom of switch tracks and wells
    juce::Colour accentFace;  ///< body of a toggled-on button
};

inline const AccentTheme orangeAccent { juce::Colour (0xfffd3d01), juce::Colour (0xfffd3d01),
                                        juce::Colour (0xfffd3d01), juce::Colour (0xff12151b),
                                        juce::Colour (0xff3d3d3d), juce::Colour (0xff12151b),
                                        juce::Colour (0xfffd3d01) };

inline const AccentTheme greenAccent { juce::Colour (0xff3f6f68), juce::Colour (0xff3f6f68),
                                       juce::Colour (0xff3f6f68), juce::Colour (0xff12151b),
                                       juce::Colour (0xff3d3d3d), juce::Colour (0xff12151b),
                                       juce::Colour (0xff3f6f68) };

/** The four accent colours of the accent last chosen anywhere in the program. */
struct LiveAccentColours
{
    juce::Colour accent;
    juce::Colour accentOn;
    juce::Colour accentTrack;
    juce::Colour accentFace;
};

/** Written only by MaelricLookAndFeel::setAccent, on the message thread; starts orange and
    is never reset, so a new editor starts from the last accent chosen. Several editors can
    be open with different accents: a component that paints in the accent asks its own
    look-and-feel (MaelricLookAndFeel::accentOf), which is right for each editor. */
inline LiveAccentColours currentAccent { orangeAccent.accent, orangeAccent.accentOn,
                                         orangeAccent.accentTrack, orangeAccent.accentFace };

/** Fourteen fixed colours. Equal values stay separate constants: they play different roles. */
namespace ThemePalette
{
    inline const juce::Colour screenShade = orangeAccent.wellTop;   // keeps its value whatever the accent
    inline const juce::Colour screenBase = orangeAccent.wellBottom; // keeps its value whatever the accent
    inline const juce::Colour screenText { 0xffe8eaed };
    inline const juce::Colour screenTextDim { 0xffb9bec5 };
    inline const juce::Colour screenDeep { 0xff26282c };
    inline const juce::Colour screenEdge { 0xff4a4c4f };
    inline const juce::Colour tealGreen { 0xff3f6f68 };
    inline const juce::Colour screenFill { 0xff45474a };
    inline const juce::Colour chassisLight { 0xff929390 };
    inline const juce::Colour bayLight { 0xff3d3d3d };
    inline const juce::Colour chassisDark { 0xff1a1a1d };
    inline const juce::Colour bayDark { 0xff3d3d3d };
    inline const juce::Colour chassisText { 0xffb9bec5 };
    inline const juce::Colour paleGrey { 0xff9d9e9b };
}

/** The colours the look-and-feels hand to JUCE's colour IDs and the pads paint with. */
struct LookAndFeelColours
{
    juce::Colour text;
    juce::Colour buttonText;
    juce::Colour toggleText;
    juce::Colour buttonTop;
    juce::Colour buttonBottom;
    juce::Colour windowBackground;
    juce::Colour menuBackground;
    juce::Colour tooltipBackground;
    juce::Colour padText;
    juce::Colour padSummaryText;
    juce::Colour padTop;
    juce::Colour padMiddle;
    juce::Colour padBottom;
    juce::Colour listBackground;
    juce::Colour sliderText;
    juce::Colour triggerTop;
    juce::Colour triggerMiddle;
    juce::Colour triggerBottom;
};

inline const LookAndFeelColours lookColours {
    juce::Colour (0xff9d9e9b), // text
    juce::Colour (0xff9d9e9b), // buttonText
    juce::Colour (0xff9d9e9b), // toggleText
    juce::Colour (0xff3d3d3d), // buttonTop
    juce::Colour (0xff12151b), // buttonBottom
    juce::Colour (0xff3d3d3d), // windowBackground
    juce::Colour (0xff3d3d3d), // menuBackground
    juce::Colour (0xff3d3d3d), // tooltipBackground
    juce::Colour (0xff9d9e9b), // padText
    juce::Colour (0xff9d9e9b), // padSummaryText
    juce::Colour (0xff3d3d3d), // padTop
    juce::Colour (0xff3d3d3d), // padMiddle
    juce::Colour (0xff12151b), // padBottom
    juce::Colour (0xff3d3d3d), // listBackground
    juce::Colour (0xff9d9e9b), // sliderText
    juce::Colour (0xff3d3d3d), // triggerTop
    juce::Colour (0xff3d3d3d), // triggerMiddle
    juce::Colour (0xff12151b), // triggerBottom
};

/** A label text colour of the editor. */
inline const juce::Colour editorGreen { 0xff3f6f68 };

/** The pads' label grey. */
inline const juce::Colour padLabelGrey = juce::Colour (0xff9d9e9b).withAlpha (0.75f);
