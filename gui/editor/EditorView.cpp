#include "QuorvaneEditor.h"

#include "state/StateProperties.h"

void QuorvaneEditor::applyView (bool lite)
{
    for (auto* component : std::initializer_list<juce::Component*> {
             &onButton,       &lengthCaption,     &lengthBox,    &quantizeCaption, &quantizeBox,
             &latchButton,    &keysButton,        &tempoLabel,   &presetBar,       &undoButton,
             &redoButton,     intensityRow.get(), &randomButton, &allButton,       &clearButton,
             &clearAllButton, &gestureInfoLabel,  &padKeyLegend, &divButton,       &gestureNameDisplay,
             &triggerButton,  &modulePanel,       &motionPanel,  &motionButton,    &outputCaption,
             &outputFader,    &limitButton })
        component->setVisible (! lite);

    dryWetCaption.setVisible (true);
    dryWetFader.setVisible (true);
    spectrumButton.setVisible (lite);
    visualizer.setVisible (! lite || spectrumButton.getToggleState());

    // The LITE view has no place for the preset browser: an open one would cover the pads
    // with its Close button off the canvas, so the switch closes it.
    if (lite)
        presetBrowser.setVisible (false);
}

int QuorvaneEditor::getIntensity() const
{
    return juce::jlimit (0, 2, (int) processorRef.getRootProperties().get (state_properties::generateIntensity, 1));
}

void QuorvaneEditor::setIntensity (int index)
{
    processorRef.getRootProperties().set (state_properties::generateIntensity, index);
}
