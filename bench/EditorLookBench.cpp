// Painting cost of the image-based controls, with JUCE's software renderer into an image,
// as the editor paints them at its design size.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "look/Alt3dLookAndFeel.h"
#include "look/EditorFonts.h"
#include "look/ScopedDefaultLookAndFeel.h"

namespace
{
    /** The editor's look-and-feel, installed as the default one as an open editor does
        (the pads' text then takes the embedded faces). */
    struct EditorLook
    {
        Alt3dLookAndFeel look { orangeAccent };
        ScopedDefaultLookAndFeel installed { look };
    };

    // A lit pad of the grid at the design size (95 x 70): body, lit face, name, summary.
    void paintPad (juce::Graphics& g, Alt3dLookAndFeel& look, int width, int height, bool cached)
    {
        const juce::Rectangle<float> r (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f);
        const auto imageArea = r.expanded (4.0f);

        if (cached)
        {
            look.drawSprite (g, look.getPadImage (false), imageArea, juce::RectanglePlacement::stretchToFit);
            look.drawSprite (g, look.getPadAccentImage(), imageArea, juce::RectanglePlacement::stretchToFit);
        }
        else
        {
            g.setOpacity (1.0f);
            g.drawImage (look.getPadImage (false), imageArea, juce::RectanglePlacement::stretchToFit);
            g.drawImage (look.getPadAccentImage(), imageArea, juce::RectanglePlacement::stretchToFit);
        }

        const int textWidth = juce::jmax (0, width - 30);
        const int top = (height - 54) / 2;
        g.setColour (juce::Colour (0xff9d9e9b));
        g.setFont (editorFont (18.0f, juce::Font::bold));
        g.drawText ("C#2", 16, top, textWidth, 24, juce::Justification::bottomLeft, true);
        g.setFont (editorFont ("Courier New", 11.5f));
        g.drawText ("STU GAT FLT", 16, top + 24, textWidth, 16, juce::Justification::topLeft, true);
        g.setFont (editorFont ("Courier New", 10.0f));
        g.drawText ("[1/8 HOLD]", 16, top + 40, textWidth, 14, juce::Justification::topLeft, true);
    }
}

// Arg 0: the images scaled by the renderer at every paint; 1: the pre-scaled copies.
static void BM_PaintPad (benchmark::State& state)
{
    EditorLook editor;
    const bool cached = state.range (0) != 0;
    juce::Image canvas (juce::Image::ARGB, 95, 70, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        paintPad (g, editor.look, 95, 70, cached);
    }

    benchmark::DoNotOptimize (canvas.getPixelAt (40, 30));
}
BENCHMARK (BM_PaintPad)->Arg (0)->Arg (1);

// A pad whose size changes at every paint (a window being resized): every copy is made anew.
static void BM_PaintPadResizing (benchmark::State& state)
{
    EditorLook editor;
    juce::Image canvas (juce::Image::ARGB, 300, 220, true, juce::SoftwareImageType());
    int step = 0;

    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        const int width = 95 + (step % 200);
        paintPad (g, editor.look, width, width * 70 / 95, true);
        ++step;
    }
}
BENCHMARK (BM_PaintPadResizing);

// A macro knob (57 x 57) painted as a component. Arg 0: the light scheme's plain body;
// 1: a module knob with the needle image; 2: the plain body image alone, scaled by the
// renderer, for comparison.
static void BM_PaintKnob (benchmark::State& state)
{
    EditorLook editor;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&editor.look);
    knob.setBounds (0, 0, 57, 57);
    knob.setValue (0.3 * knob.getMaximum());

    if (state.range (0) == 1)
        knob.getProperties().set (StyleProperty::maelricModuleKnob, true);

    juce::Image canvas (juce::Image::ARGB, 57, 57, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (canvas);

        if (state.range (0) == 2)
        {
            const float side = 0.79f * 0.92f * 57.0f / 0.8518519f;
            g.setOpacity (1.0f);
            g.drawImage (editor.look.getImage (Alt3dLookAndFeel::knobBodyLight),
                         juce::Rectangle<float> (side, side).withCentre ({ 28.5f, 28.5f }));
        }
        else
        {
            knob.paintEntireComponent (g, false);
        }
    }

    knob.setLookAndFeel (nullptr);
    benchmark::DoNotOptimize (canvas.getPixelAt (28, 28));
}
BENCHMARK (BM_PaintKnob)->Arg (0)->Arg (1)->Arg (2);
