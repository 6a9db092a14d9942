/*
 * Paints the editor's background: a chassis fill over the whole window, then rounded bays, and in
 * the full view the bay headers and a footer note. Everything is placed by design-canvas
 * rectangles scaled to the current window. paint reads the lite, dark, spectrum and motion toggles
 * on every call, picks the matching design size, and derives separate horizontal and vertical
 * factors from it, so the bays stretch with the window even when the window's shape differs from
 * the canvas. The LITE bays come from the same layout rectangles the editor uses to place its
 * components; the full-view bays are fixed rectangles here. lookAndFeelChanged recolours label and
 * toggle text to suit the dark or light chassis.
 */
#include "QuorvaneEditor.h"

#include "look/EditorFonts.h"

namespace
{
    constexpr float bayCorner = 4.0f; // window pixels: the corners do not scale

    // x, y and width are design-canvas pixels, and the header text is kept within that width from
    // the bay's left edge.
    struct BayHeader
    {
        const char* text;
        float x, y, width;
    };

    /** Scales design rectangles to the window, each axis on its own. */
    struct DesignScale
    {
        // The x and y factors are separate: a 1237-wide window over the 1396-wide canvas gives an
        // sx of about 0.886, whatever sy is.
        float sx, sy;

        // Only multiplies, and the result stays in float, so the rounded-rectangle fills get
        // fractional window positions without rounding.
        juce::Rectangle<float> operator() (juce::Rectangle<int> r) const
        {
            return { (float) r.getX() * sx, (float) r.getY() * sy, (float) r.getWidth() * sx,
                     (float) r.getHeight() * sy };
        }
    };

    // Fills with whatever colour paint set last. The MODULES bay's height depends on motionShown,
    // and the MOTION bay is drawn only when it is shown.
    void paintFullBays (juce::Graphics& g, DesignScale scale, bool motionShown)
    {
        using R = juce::Rectangle<int>;
        g.fillRoundedRectangle (scale (R { 19, 114, 516, 570 }), bayCorner);
        g.fillRoundedRectangle (scale (R { 546, 114, 379, 570 }), bayCorner);
        // With motion hidden, this bay takes the full 570 height, matching the module panel that
        // runs down over the MOTION area. With motion shown, it ends at 442, and the MOTION bay
        // starts 12 below it at 454.
        g.fillRoundedRectangle (scale (motionShown ? R { 937, 114, 439, 328 } : R { 937, 114, 439, 570 }), bayCorner);

        if (motionShown)
            g.fillRoundedRectangle (scale (R { 937, 454, 439, 230 }), bayCorner);

        g.fillRoundedRectangle (scale (R { 19, 699, 1357, 40 }), bayCorner);
    }

    void paintFullHeaders (juce::Graphics& g, DesignScale scale, bool motionShown, bool dark)
    {
        // Each header's x and y repeat the top-left corner of its bay in paintFullBays, within a
        // pixel, so moving a bay there means moving its header here.
        static constexpr BayHeader headers[] = {
            { "GESTURES", 19.0f, 114.0f, 90.0f },  { "ENGINE", 546.0f, 114.0f, 90.0f },
            { "MODULES", 937.0f, 114.0f, 110.0f }, { "MOTION", 937.0f, 455.0f, 100.0f },
            { "OUTPUT", 19.0f, 699.0f, 110.0f },
        };

        g.setColour (dark ? ThemePalette::paleGrey : ThemePalette::chassisLight);
        g.setFont (editorFont (12.0f, juce::Font::bold));

        for (const auto& header : headers)
        {
            // The MOTION header is recognised by comparing its text, so the string here and the
            // one in the table must match exactly.
            if (! motionShown && juce::String (header.text) == "MOTION")
                continue;

            // The text starts 9 window pixels in from the scaled bay edge, and this inset does not
            // scale. The text width is whatever remains of the scaled header width, clamped at
            // zero. For example, a width of 90 at sx 0.8 gives 72 - 9 = 63.
            const float left = header.x * scale.sx;
            const float textLeft = left + 9.0f;
            const juce::Rectangle<int> area (
                juce::roundToInt (textLeft), juce::roundToInt (header.y * scale.sy),
                juce::roundToInt (juce::jmax (0.0f, (left + header.width * scale.sx) - textLeft)),
                juce::roundToInt (16.0f * scale.sy));
            g.drawText (header.text, area, juce::Justification::centredLeft, true);
        }

        // The footer note sits inside the OUTPUT strip, right-aligned to end at design x 1364, and
        // is drawn dimmer than the headers.
        g.setColour (dark ? ThemePalette::paleGrey.withAlpha (0.6f) : ThemePalette::chassisLight.withAlpha (0.75f));
        g.setFont (editorFont (11.0f));
        g.drawText (
            juce::String (juce::CharPointer_UTF8 ("16 GESTURES  \xc2\xb7  12 MODULES  \xc2\xb7  MOTION PER GESTURE")),
            juce::Rectangle<int> (juce::roundToInt (1000.0f * scale.sx), juce::roundToInt (703.0f * scale.sy),
                                  juce::roundToInt (364.0f * scale.sx), juce::roundToInt (34.0f * scale.sy)),
            juce::Justification::centredRight, true);
    }

    // Grows a design rectangle by 4 on every side so that a bay frames a component with a margin;
    // for example, {10, 20, 100, 50} becomes {6, 16, 108, 58}.
    juce::Rectangle<int> grownByFour (juce::Rectangle<int> r)
    {
        return { r.getX() - 4, r.getY() - 4, juce::jmax (0, r.getWidth() + 8), juce::jmax (0, r.getHeight() + 8) };
    }

    // Unlike the full view, these bays are derived from the layout rectangles, so they follow the
    // spectrum toggle's downward shift without numbers of their own.
    void paintLiteBays (juce::Graphics& g, DesignScale scale, bool spectrumShown)
    {
        const auto r = editorLayout::liteLayoutRects (spectrumShown);
        // The lower bay runs from 4 above the first bank button's top to 4 below the grid's
        // bottom, framing the banks and pads together.
        const int bankTop = r.bankButtons[0].getY();

        g.fillRoundedRectangle (scale ({ 15, 50, 506, 264 }), bayCorner);

        if (spectrumShown)
            g.fillRoundedRectangle (scale (grownByFour (r.visualizer)), bayCorner);

        g.fillRoundedRectangle (scale ({ 15, bankTop - 4, 506, r.grid.getBottom() - bankTop + 8 }), bayCorner);
        g.fillRoundedRectangle (scale (grownByFour (r.dryWetCaption.getUnion (r.dryWetFader))), bayCorner);
    }
}

//==============================================================================
void QuorvaneEditor::paint (juce::Graphics& g)
{
    // Every view choice comes from the toggle states, so a repaint after a toggle changes shows
    // the new view at once.
    const bool lite = liteButton.getToggleState();
    const bool dark = darkButton.getToggleState();
    const bool spectrumShown = spectrumButton.getToggleState();
    const bool motionShown = motionButton.getToggleState();

    // The whole window is filled first, so any area outside the bays shows the chassis colour.
    g.setColour (dark ? ThemePalette::chassisDark : ThemePalette::chassisLight);
    g.fillRect (getLocalBounds());

    const auto design = lite ? editorLayout::liteDesignSize (spectrumShown) : editorLayout::fullDesignSize;
    // These per-axis factors differ from the single uniform factor that resized gives the canvas.
    // When the window is off the aspect ratio, the bays stretch to fill it, while the components
    // keep their proportions.
    const DesignScale scale { (float) getWidth() / (float) design.width, (float) getHeight() / (float) design.height };

    // The bay colour is set once here; both bay painters fill with it, and only the header painter
    // changes the colour afterwards.
    g.setColour (dark ? ThemePalette::bayDark : ThemePalette::bayLight);

    if (lite)
    {
        paintLiteBays (g, scale, spectrumShown);
        // The LITE view draws no headers and no footer note.
        return;
    }

    paintFullBays (g, scale, motionShown);
    paintFullHeaders (g, scale, motionShown, dark);
}

// Sets text colours directly on components according to the dark toggle, so they have to be set
// again each time a look-and-feel change is sent after the dark state changes.
void QuorvaneEditor::lookAndFeelChanged()
{
    const auto text = darkButton.getToggleState() ? ThemePalette::chassisText : ThemePalette::bayLight;

    for (auto* label : { &titleLabel, &lengthCaption, &quantizeCaption })
        label->setColour (juce::Label::textColourId, text);

    for (auto* toggle :
         { &onButton, &latchButton, &keysButton, &darkButton, &accentButton, &liteButton, &spectrumButton })
        toggle->setColour (juce::ToggleButton::textColourId, text);

    // Copies the combo-box text colour from the current look-and-feel so that the tempo readout
    // matches the combo boxes.
    tempoLabel.setColour (juce::Label::textColourId, tempoLabel.findColour (juce::ComboBox::textColourId));
    // Uses this editor's own accent, read from its look-and-feel.
    gestureInfoLabel.setColour (juce::Label::textColourId, MaelricLookAndFeel::accentOf (*this).accent);
}
