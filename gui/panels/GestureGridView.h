#pragma once

#include "look/ContextMenuLookAndFeel.h"
#include "panels/GesturePad.h"

class QuorvaneProcessor;

/** The 4 x 4 pads of the current bank: pad 0 at the bottom left, pad 15 at the top right.
    Paints nothing itself; `refresh` lights the pads from the engine and the gesture bank.
    Message thread only. */
class GestureGridView : public juce::Component
{
public:
    explicit GestureGridView (QuorvaneProcessor& processor);
    ~GestureGridView() override;

    /** Reads the playing, selected and waiting pad once each and passes them to the pads,
        which repaint only where a state changed. The editor's timer calls it 20 times a second. */
    void refresh();

    /** Lets go of any pad the mouse holds down (the window is closing). */
    void releaseMouseHeldPads();

    /** Has every pad compare its gesture's name, summary and key with what it shows; only the
        pads that differ repaint. The editor calls it when the gesture bank reports a change. */
    void refreshGestureTexts();

    /** The look-and-feel of the pads' context menus: the editor sets its accent together
        with its own look-and-feels'. */
    ContextMenuLookAndFeel& getMenuLookAndFeel() noexcept { return menuLookAndFeel; }

    /** Pad 0..15 (nullptr outside). */
    GesturePad* getPad (int index) const noexcept { return pads[index]; }

    void resized() override;

private:
    QuorvaneProcessor& processorRef;
    ContextMenuLookAndFeel menuLookAndFeel { orangeAccent };
    juce::OwnedArray<GesturePad> pads; // after menuLookAndFeel: the pads go first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureGridView)
};
