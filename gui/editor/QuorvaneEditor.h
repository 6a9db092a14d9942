#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "QuorvaneProcessor.h"
#include "editor/EditorLayout.h"
#include "look/Alt3dLookAndFeel.h"
#include "look/ContextMenuLookAndFeel.h"
#include "look/MaelricLookAndFeel.h"
#include "look/ScopedDefaultLookAndFeel.h"
#include "panels/BufferVisualizer.h"
#include "panels/ChoiceBank.h"
#include "panels/ComputerKeyboard.h"
#include "panels/GestureGridView.h"
#include "panels/ModulePanel.h"
#include "panels/PresetBar.h"
#include "panels/MotionPanel.h"
#include "panels/PointerArrival.h"
#include "panels/PresetBrowserView.h"
#include "panels/SliderDragCount.h"
#include "panels/TempoLabel.h"

/** The plug-in's window: one design canvas per view (full and LITE), scaled uniformly to the
    window, carrying every control; the editor itself paints the chassis and the bays behind it.
    Everything here runs on the message thread. */
class QuorvaneEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit QuorvaneEditor (QuorvaneProcessor&);
    ~QuorvaneEditor() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    /** A bank button: a right-click calls onRightClick instead of pressing the button. */
    class BankButton : public juce::TextButton
    {
    public:
        BankButton() = default;
        ~BankButton() override;

        void mouseDown (const juce::MouseEvent&) override;

        std::function<void()> onRightClick;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankButton)
    };

    /** A macro or engine knob: a right-click calls onRightClick instead of touching the value. */
    class MacroSlider : public juce::Slider
    {
    public:
        MacroSlider() = default;
        ~MacroSlider() override;

        void mouseDown (const juce::MouseEvent&) override;

        std::function<void()> onRightClick;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroSlider)
    };

    /** The TRIGGER button: reports the press (true) and the release (false) of any mouse
        button, so that it can be held like a pad. */
    class TriggerButton : public juce::TextButton
    {
    public:
        TriggerButton() = default;
        ~TriggerButton() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        std::function<void (bool pressed)> onPressChanged;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerButton)
    };

    //==============================================================================
    /** One knob of the two knob rows: its parameter, caption, tooltip and double-click value. */
    struct KnobSpec
    {
        const char* paramID;
        const char* caption;
        const char* tooltip;
        float defaultValue;
    };

    static const std::array<KnobSpec, 4> macroKnobs;
    static const std::array<KnobSpec, 4> engineKnobs;

private:
    friend struct QuorvaneEditorTestAccess;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // Construction steps (QuorvaneEditor.cpp)
    void setUpKnobRow (std::array<MacroSlider, 4>& knobs, std::array<juce::Label, 4>& labels,
                       std::array<std::unique_ptr<SliderAttachment>, 4>& attachments,
                       const std::array<KnobSpec, 4>& specs, int textBoxWidth);
    void setUpComboRow (juce::ComboBox& box, juce::Label& caption, const juce::String& captionText,
                        const juce::String& tooltip, const juce::String& paramID,
                        std::unique_ptr<ComboBoxAttachment>& attachment);
    void setUpFaderRow (juce::Slider& fader, juce::Label& caption, const juce::String& captionText,
                        double doubleClickValue, const juce::String& paramID,
                        std::unique_ptr<SliderAttachment>& attachment);
    void setUpBankButtons();
    void styleHeaderButtons();
    void applyViewSizeRules (bool lite, bool spectrumShown);

    // Scaling and layout (EditorScaling.cpp; the rectangles themselves in EditorLayout.cpp)
    void layoutFull();
    void layoutLite();
    void placeKnobsAndBanks (const editorLayout::LayoutRects& r);

    // View and intensity (EditorView.cpp)
    void applyView (bool lite);
    int getIntensity() const;
    void setIntensity (int index);

    // Commands and menus (EditorCommands.cpp)
    void installCommandHandlers();
    void randomizeSelected();
    void clearSelectedGesture();
    /** A bank command of the bank menu and the Ctrl shortcuts: 1 regenerate, 2 clear, 3 copy, 4 paste. */
    void bankCommand (int bank, int command);
    void triggerPressChanged (bool down);
    void releaseHeldTrigger();
    void darkClicked();
    void accentClicked();
    void liteClicked();
    void spectrumClicked();
    void motionClicked();
    juce::PopupMenu createBankMenu (int bank);
    std::function<void (int)> bankMenuHandler (int bank);
    void openBankMenu (int bank);
    juce::PopupMenu createKnobLearnMenu (int learnTarget) const;
    std::function<void (int)> knobMenuHandler (int learnTarget);
    void openKnobLearnMenu (int learnTarget);
    static juce::String mappingText (int mapping);
    void createStarterPresets();
    void repaintGestureViews();

    //==============================================================================
    //==============================================================================
    // Live status and key events (EditorTimer.cpp, EditorKeyboard.cpp)
    void startLiveStatus();
    void stopLiveStatus();
    void dropKeyboardFocus();
    void timerCallback() override;
    void showLearnConflict();
    void showGestureTexts();
    void showGestureChanges();
    void selectPlayedPad (int pad);

    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    bool handleCtrlShortcut (const juce::KeyPress&);
    void stepOutputGain (double decibels);

    // Timer bookkeeping, message thread only.
    int lastBankShown = -1;
    int followedPad = -1;
    bool followPending = false;
    int conflictTicks = 0;
    uint32_t lastGestureChangeShown = 0; // the gesture bank's change count last shown
    PointerArrival pointerArrival;       // the pointer's moves over the editor, for the keys to follow

    QuorvaneProcessor& processorRef;

    /** This editor's knobs, faders and panel sliders being dragged; before the panels, which
        raise it. */
    SliderDragCount sliderDragCount;

    Alt3dLookAndFeel lookAndFeel { orangeAccent };
    // JUCE's default while this editor lives; given up first thing in the destructor, while every
    // control still exists: a change of the default reaches every window on the desktop, this
    // editor's own lookAndFeelChanged included.
    std::optional<ScopedDefaultLookAndFeel> defaultLookAndFeel { std::in_place, lookAndFeel };
    juce::TooltipWindow tooltipWindow { this, 600 };

    /** Holds every control in design-canvas pixels; resized scales it to the window. */
    juce::Component canvas;

    /** Before every control: the editor's focus callbacks reach it, and a focused control that
        goes hands the focus on to its parents. Its functions read controls only while keys are
        polled, which never happens once the editor is being deleted. */
    ComputerKeyboard computerKeyboard { processorRef, [this] { return keysButton.getToggleState(); },
                                        [this] (double decibels) { stepOutputGain (decibels); },
                                        [this] (int pad) { selectPlayedPad (pad); } };

    GestureGridView grid { processorRef };
    ModulePanel modulePanel { processorRef, sliderDragCount };
    MotionPanel motionPanel { processorRef, sliderDragCount };
    BufferVisualizer visualizer { processorRef };

    std::array<MacroSlider, 4> macroSliders;
    std::array<juce::Label, 4> macroLabels;
    std::array<MacroSlider, 4> engineSliders;
    std::array<juce::Label, 4> engineLabels;

    std::array<BankButton, 4> bankButtons;

    ContextMenuLookAndFeel contextMenuLookAndFeel { orangeAccent };

    TriggerButton triggerButton;
    juce::TextButton randomButton { "RANDOM" }, allButton { "ALL" };
    juce::TextButton clearButton { "CLEAR" }, clearAllButton { "CLEAR ALL" };
    PresetBar presetBar { processorRef };
    PresetBrowserView presetBrowser { processorRef };
    juce::TextButton undoButton { "Undo" }, redoButton { "Redo" };
    std::unique_ptr<ChoiceBank> intensityRow;

    juce::ToggleButton onButton { "On" }, latchButton { "Latch" }, keysButton { "Keys" };
    juce::ToggleButton darkButton { "Dark" }, accentButton { "Accent" }, liteButton { "Lite" };
    juce::ToggleButton spectrumButton { "Spectrum" }, motionButton { "Motion" };
    juce::ToggleButton limitButton { "Limit" }, divButton { "Div" };

    juce::ComboBox lengthBox, quantizeBox;
    juce::Slider dryWetFader, outputFader;

    juce::Label titleLabel, gestureInfoLabel, padKeyLegend, gestureNameDisplay;
    juce::Label dryWetCaption, outputCaption, lengthCaption, quantizeCaption;
    TempoLabel tempoLabel { processorRef };

    /** False until the constructor's last step: the initial sizing stores nothing. */
    bool sizeTrackingEnabled = false;

    // Parameter attachments, after the controls they bind so that they go first.
    std::unique_ptr<ButtonAttachment> onAttachment, latchAttachment, limitAttachment, divAttachment;
    std::unique_ptr<ComboBoxAttachment> lengthAttachment, quantizeAttachment;
    std::unique_ptr<SliderAttachment> dryWetAttachment, outputAttachment;
    std::array<std::unique_ptr<SliderAttachment>, 4> macroAttachments, engineAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneEditor)
};
