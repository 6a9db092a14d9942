/*
 * Shows and edits an 8-bit gate pattern. A click flips one bit and sends the new value to the
 * parameter. Only the attachment's callback updates the stored pattern and repaints.
 */
#include "GatePatternEditor.h"

#include "look/MaelricLookAndFeel.h"

namespace
{
    constexpr int numSteps = 8;
}

GatePatternEditor::GatePatternEditor (juce::RangedAudioParameter& patternParameter) : parameter (patternParameter)
{
    attachment = std::make_unique<juce::ParameterAttachment> (
        parameter,
        [this] (float value)
        {
            // The value arrives unnormalised, and the cast truncates it to the bit pattern.
            pattern = (int) value;
            repaint();
        },
        nullptr);

    pattern = 0;
    attachment->sendInitialUpdate();
}

GatePatternEditor::~GatePatternEditor()
{
    // Resetting first removes the attachment, whose callback writes `pattern`, before the other
    // members are destroyed.
    attachment.reset();
}

void GatePatternEditor::mouseDown (const juce::MouseEvent& e)
{
    // Width 160 and x 45 give step 2. jmax avoids dividing by zero, and jlimit keeps a click on
    // the right edge in range.
    const auto step = juce::jlimit (0, numSteps - 1, (e.x * numSteps) / juce::jmax (1, getWidth()));
    // XOR flips just the clicked bit: pattern 5 with step 1 becomes 7.
    const auto toggled = (float) (pattern ^ (1 << step));

    // The parameter changes, and reports back through the attachment: the pattern shown is
    // always the parameter's.
    attachment->setValueAsCompleteGesture (parameter.convertFrom0to1 (parameter.convertTo0to1 (toggled)));
}

void GatePatternEditor::paint (juce::Graphics& g)
{
    const auto accent = MaelricLookAndFeel::accentOf (*this).accent;
    const auto height = (float) juce::jmax (0, getHeight());
    // Each cell gets one eighth of the width, inset 1.5 px on each side: width 160 puts cell 2 at
    // x 41.5, 17 px wide.
    const auto cellWidth = (float) getWidth() * 0.125f;

    for (int i = 0; i < numSteps; ++i)
    {
        const juce::Rectangle<float> cell ((float) i * cellWidth + 1.5f, 0.0f, juce::jmax (0.0f, cellWidth - 3.0f),
                                           height);
        const auto on = (pattern & (1 << i)) != 0;

        if (on)
        {
            g.setColour (accent.withAlpha (0.28f));
            g.fillRoundedRectangle (cell.getX() - 1.5f, -1.5f, juce::jmax (0.0f, cell.getWidth() + 3.0f),
                                    juce::jmax (0.0f, cell.getHeight() + 3.0f), 3.0f);
            g.setColour (accent);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient::vertical (ThemePalette::screenShade, 0.0f,
                                                               ThemePalette::screenBase, cell.getHeight()));
        }

        g.fillRoundedRectangle (cell, 2.0f);

        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawRoundedRectangle (cell, 2.0f, 1.0f);

        if (! on)
        {
            g.setColour (juce::Colours::white.withAlpha (0.1f));
            g.drawLine (cell.getX() + 2.0f, 1.0f, cell.getRight() - 2.0f, 1.0f, 1.0f);
        }
    }
}
