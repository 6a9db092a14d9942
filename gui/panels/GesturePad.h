#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuorvaneProcessor;
class ContextMenuLookAndFeel;

/** The commands a pad carries out: the item IDs of its context menu, and the numbers the
    editor's Ctrl shortcuts pass to GesturePad::applyKeyCommand (1 to 4 are also the bank
    commands). */
struct PadCommand
{
    enum : int
    {
        regenerate = 1,        ///< undo snapshot, new values for the pad's gesture
        clear = 2,             ///< undo snapshot, reset the gesture, stop the pad
        copy = 3,              ///< into the gesture clipboard
        paste = 4,             ///< from the gesture clipboard, with an undo snapshot, when it holds one
        learnNote = 5,         ///< arm the MIDI learn of the pad's note
        restoreDefaultNote = 6 ///< give the pad its default note back
    };
};

//==============================================================================
/** One pad of the grid: plays its gesture while held (pad on at the press, pad off at the
    release), selects it, opens its context menu on a right press, and shows the gesture's
    name, summary and computer-keyboard key, lit while selected or playing, outlined with
    dashes while its press waits for the next grid line. Message thread only. */
class GesturePad : public juce::Component
{
public:
    /** The menu look-and-feel is the grid's and must outlive the pad. */
    GesturePad (QuorvaneProcessor& processor, int padIndex, ContextMenuLookAndFeel* menuLookAndFeel);
    ~GesturePad() override;

    int getPadIndex() const noexcept { return padIndex; }

    /** The pad's three states; each setter repaints only when the state changes. */
    void setPlaying (bool shouldBePlaying);
    void setSelected (bool shouldBeSelected);
    void setQueued (bool shouldBeQueued);

    bool isPlaying() const noexcept { return playing; }
    bool isSelected() const noexcept { return selected; }
    bool isQueued() const noexcept { return queued; }

    /** Lets go of the pad if the mouse holds it down, as its mouse-up would: for a window that
        closes while the button is held, whose mouse-up never comes. */
    void releaseMouseHold();

    /** Takes the gesture's name, summary and key from the gesture bank and repaints the pad
        when they differ from what it shows. The grid calls it when the gestures changed. */
    void refreshGestureTexts();

    /** What the pad shows of its gesture: the texts of the last refresh, which paint draws. */
    const juce::String& getShownName() const noexcept { return shownName; }
    const juce::String& getShownSummary() const noexcept { return shownSummary; }

    /** Selects the pad's gesture, then carries out the PadCommand of that number; any other
        number only selects. */
    void applyKeyCommand (int command);

    /** The context menu as it is at this moment (texts and enabled states follow the
        clipboard and the pad's MIDI note). */
    juce::PopupMenu createContextMenu() const;

    /** The name of a MIDI note as the pad menu writes it: sharps, middle C in octave 4
        (note 36 is "C2"); "aucune note" for a negative note. */
    static juce::String noteText (int note);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void showContextMenu();
    void handOverKeyboardFocus();
    void paintBody (juce::Graphics&, juce::Rectangle<float> area, juce::Rectangle<float> imageArea);
    void paintLabels (juce::Graphics&);

    QuorvaneProcessor& processorRef;
    const int padIndex;
    ContextMenuLookAndFeel* menuLookAndFeel;
    bool playing = false, selected = false, queued = false;
    bool heldByMouse = false; // pressed with the mouse, its release not yet sent

    // The gesture as the pad shows it, taken from the gesture bank by refreshGestureTexts, so
    // that painting reads nothing of the state tree.
    juce::String shownName, shownSummary;
    int shownKey = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GesturePad)
};
