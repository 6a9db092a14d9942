/*
 * Fits the fixed-size design canvas to the window and places every component on it. resized sets
 * the canvas to the design size of the current view, scales it uniformly by the smaller of the two
 * window-to-canvas ratios, then calls layoutFull or layoutLite. Those copy the editorLayout
 * rectangles onto the components in canvas coordinates. Once sizeTrackingEnabled is set, each
 * resize also stores the window size in the processor's root properties, under separate keys for
 * each view. Both layouts share placeKnobsAndBanks for the four-wide rows.
 */
#include "QuorvaneEditor.h"

#include "state/StateProperties.h"

void QuorvaneEditor::resized()
{
    const bool lite = liteButton.getToggleState();
    const auto design =
        lite ? editorLayout::liteDesignSize (spectrumButton.getToggleState()) : editorLayout::fullDesignSize;

    // The transform is reset before setBounds so that the bounds are taken in plain canvas pixels.
    // The canvas always stays at the design size; only its transform follows the window.
    canvas.setTransform ({});
    canvas.setBounds (0, 0, design.width, design.height);

    // The smaller ratio keeps the whole canvas inside the window. For example, a 1400 x 700 window
    // over the 1396 x 756 canvas gives about 1.003 and 0.926; 0.926 is used, leaving some width
    // empty.
    const float scale =
        juce::jmin ((float) getWidth() / (float) design.width, (float) getHeight() / (float) design.height);

    // An empty window has no scale to show the canvas at (a transform without an inverse).
    if (scale > 0.0f)
        canvas.setTransform (juce::AffineTransform::scale (scale));

    // The layouts work in canvas coordinates, so the scale just set does not change any rectangle
    // they assign.
    if (lite)
        layoutLite();
    else
        layoutFull();

    // The flag turns true only after the constructor's own setSize, so the startup sizing does not
    // overwrite the stored size. The full and LITE views each keep their own stored width and
    // height.
    if (sizeTrackingEnabled)
    {
        namespace ids = state_properties;
        auto& root = processorRef.getRootProperties();
        root.set (lite ? ids::uiLiteWidth : ids::uiWidth, getWidth());
        root.set (lite ? ids::uiLiteHeight : ids::uiHeight, getHeight());
    }
}

void QuorvaneEditor::layoutFull()
{
    const bool motionShown = motionButton.getToggleState();
    // The motion toggle chooses between the two full layouts; in the one without motion, the
    // module panel covers the MOTION area.
    const auto r = editorLayout::fullLayoutRects (motionShown);

    onButton.setBounds (r.onButton);
    titleLabel.setBounds (r.titleLabel);
    darkButton.setBounds (r.darkButton);
    accentButton.setBounds (r.accentButton);
    liteButton.setBounds (r.liteButton);
    // The preset bar gets its six rectangles together and places its own buttons.
    presetBar.place (
        { r.prevPresetButton, r.nextPresetButton, r.presetBox, r.saveButton, r.starButton, r.browseButton });
    latchButton.setBounds (r.latchButton);
    keysButton.setBounds (r.keysButton);
    tempoLabel.setBounds (r.tempoLabel);

    lengthCaption.setBounds (r.lengthCaption);
    lengthBox.setBounds (r.lengthBox);
    quantizeCaption.setBounds (r.quantizeCaption);
    quantizeBox.setBounds (r.quantizeBox);
    intensityRow->setBounds (r.intensityRow);
    undoButton.setBounds (r.undoButton);
    redoButton.setBounds (r.redoButton);
    randomButton.setBounds (r.randomButton);
    allButton.setBounds (r.allButton);
    clearButton.setBounds (r.clearButton);
    clearAllButton.setBounds (r.clearAllButton);

    placeKnobsAndBanks (r);

    gestureInfoLabel.setBounds (r.gestureInfoLabel);
    padKeyLegend.setBounds (r.padKeyLegend);
    grid.setBounds (r.grid);

    divButton.setBounds (r.divButton);
    gestureNameDisplay.setBounds (r.gestureNameDisplay);
    visualizer.setBounds (r.visualizer);
    triggerButton.setBounds (r.triggerButton);

    modulePanel.setBounds (r.modulePanel);
    motionPanel.setBounds (r.motionPanel);
    motionButton.setBounds (r.motionButton);

    dryWetCaption.setBounds (r.dryWetCaption);
    dryWetFader.setBounds (r.dryWetFader);
    outputCaption.setBounds (r.outputCaption);
    outputFader.setBounds (r.outputFader);
    limitButton.setBounds (r.limitButton);

    presetBrowser.setBounds (r.presetBrowser);

    // When motion is off the panel is hidden here, because its area then belongs to the module
    // panel.
    motionPanel.setVisible (motionShown);
}

// Entry i of each layout array goes to the bank button, macro and engine knobs, and labels of the
// same index. Both views call this.
void QuorvaneEditor::placeKnobsAndBanks (const editorLayout::LayoutRects& r)
{
    for (size_t i = 0; i < 4; ++i)
    {
        bankButtons[i].setBounds (r.bankButtons[i]);
        macroLabels[i].setBounds (r.macroLabels[i]);
        macroSliders[i].setBounds (r.macroKnobs[i]);
        engineLabels[i].setBounds (r.engineLabels[i]);
        engineSliders[i].setBounds (r.engineKnobs[i]);
    }
}

// Only the components the LITE view shows are placed; the others keep their full-view bounds while
// applyView keeps them hidden.
void QuorvaneEditor::layoutLite()
{
    const bool spectrumShown = spectrumButton.getToggleState();
    const auto r = editorLayout::liteLayoutRects (spectrumShown);

    titleLabel.setBounds (r.titleLabel);
    darkButton.setBounds (r.darkButton);
    accentButton.setBounds (r.accentButton);
    liteButton.setBounds (r.liteButton);
    spectrumButton.setBounds (r.spectrumButton);

    placeKnobsAndBanks (r);

    grid.setBounds (r.grid);

    // Without the spectrum, the visualizer keeps its earlier bounds, and applyView keeps it
    // hidden.
    if (spectrumShown)
        visualizer.setBounds (r.visualizer);

    dryWetCaption.setBounds (r.dryWetCaption);
    dryWetFader.setBounds (r.dryWetFader);
}
