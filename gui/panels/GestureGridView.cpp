#include "GestureGridView.h"

#include "QuorvaneProcessor.h"

GestureGridView::GestureGridView (QuorvaneProcessor& processor) : processorRef (processor)
{
    // A click between the pads must not move the focus either (see GesturePad).
    setMouseClickGrabsKeyboardFocus (false);

    for (int i = 0; i < numPads; ++i)
        addAndMakeVisible (pads.add (std::make_unique<GesturePad> (processorRef, i, &menuLookAndFeel)));
}

GestureGridView::~GestureGridView() = default;

void GestureGridView::releaseMouseHeldPads()
{
    for (auto* pad : pads)
        pad->releaseMouseHold();
}

void GestureGridView::refresh()
{
    const int activePad = processorRef.engine.activePad.load();
    const int selectedPad = processorRef.gestureBank.selectedPad.load();
    const int queuedPad = processorRef.engine.queuedPad.load();

    for (int i = 0; i < pads.size(); ++i)
    {
        pads[i]->setPlaying (i == activePad);
        pads[i]->setSelected (i == selectedPad);
        pads[i]->setQueued (i == queuedPad);
    }
}

void GestureGridView::refreshGestureTexts()
{
    for (auto* pad : pads)
        pad->refreshGestureTexts();
}

void GestureGridView::resized()
{
    // In the grid's own coordinates: its position on the canvas does not move the pads again.
    constexpr int gap = 6;
    const int padWidth = (getWidth() - 3 * gap) / 4;
    const int padHeight = (getHeight() - 3 * gap) / 4;

    for (int i = 0; i < pads.size(); ++i)
        pads[i]->setBounds ((i % 4) * (padWidth + gap), (3 - i / 4) * (padHeight + gap), padWidth, padHeight);
}
