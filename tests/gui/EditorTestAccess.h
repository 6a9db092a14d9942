/*
 * Gives the editor tests access to the editor's private members and a way to open an editor on
 * chosen settings. QuorvaneEditorTestAccess is a set of static forwarders: each takes the editor
 * and either returns a reference to one of its members or calls one of its private methods, so
 * tests act on the live controls. namedControls gives each canvas control a string key.
 * EditorFixture's visibleControls filters that map through shownOnCanvas, so a layout test can
 * compare the controls that show with a list of names. The fixture writes the root properties into
 * the processor's state before it builds the editor, so the editor starts from them.
 */
#pragma once

// Reaches the editor's private controls for the editor tests, and a fixture that opens an
// editor on a fresh processor with chosen UI settings in its state.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "MessageLoop.h"
#include "QuorvaneProcessor.h"
#include "ScopedConfigFolder.h"
#include "state/GlobalParameters.h"
#include "state/StateProperties.h"
#include "editor/QuorvaneEditor.h"

// Every accessor returns a reference or pointer into the editor, valid only while that editor
// lives; nothing is copied out.
struct QuorvaneEditorTestAccess
{
    using E = QuorvaneEditor;

    static juce::Component& canvas (E& e) { return e.canvas; }
    static Alt3dLookAndFeel& lookAndFeel (E& e) { return e.lookAndFeel; }
    static bool sizeTrackingEnabled (E& e) { return e.sizeTrackingEnabled; }
    static void applyView (E& e, bool lite) { e.applyView (lite); }
    static void refreshPresetBox (E& e, const juce::String& name) { e.presetBar.refresh (name); }
    static int getIntensity (E& e) { return e.getIntensity(); }
    // The row is held through a pointer, so this dereferences it; namedControls reads the same
    // pointer with get().
    static ChoiceBank& intensityRow (E& e) { return *e.intensityRow; }

    // The index goes straight to the container after a cast to size_t; namedControls uses 0 to 3.
    static E::MacroSlider& macroKnob (E& e, int i) { return e.macroSliders[(size_t) i]; }
    static E::MacroSlider& engineKnob (E& e, int i) { return e.engineSliders[(size_t) i]; }
    static juce::Label& macroLabel (E& e, int i) { return e.macroLabels[(size_t) i]; }
    static juce::Label& engineLabel (E& e, int i) { return e.engineLabels[(size_t) i]; }
    static E::BankButton& bankButton (E& e, int i) { return e.bankButtons[(size_t) i]; }
    static E::TriggerButton& triggerButton (E& e) { return e.triggerButton; }
    static TempoLabel& tempoLabel (E& e) { return e.tempoLabel; }
    static juce::TextButton& starButton (E& e) { return e.presetBar.starButton; }
    static juce::ComboBox& presetBox (E& e) { return e.presetBar.presetBox; }
    static juce::ComboBox& lengthBox (E& e) { return e.lengthBox; }
    static juce::ComboBox& quantizeBox (E& e) { return e.quantizeBox; }
    static juce::Slider& dryWetFader (E& e) { return e.dryWetFader; }
    static juce::Slider& outputFader (E& e) { return e.outputFader; }
    static juce::Label& padKeyLegend (E& e) { return e.padKeyLegend; }
    static juce::Label& titleLabel (E& e) { return e.titleLabel; }
    static PresetBrowserView& presetBrowser (E& e) { return e.presetBrowser; }
    static ModulePanel& modulePanel (E& e) { return e.modulePanel; }
    static MotionPanel& motionPanel (E& e) { return e.motionPanel; }
    static BufferVisualizer& visualizer (E& e) { return e.visualizer; }
    static GestureGridView& grid (E& e) { return e.grid; }

    // Commands, menus and the Save Preset dialog
    static juce::TextButton& headerButton (E& e, const juce::String& caption)
    {
        auto& bar = e.presetBar;

        // Captions are compared exactly, and the first button in this list that matches is
        // returned, so a caption shared by two buttons always finds the earlier one.
        for (auto* b :
             { &e.randomButton, &e.allButton, &e.clearButton, &e.clearAllButton, &bar.saveButton, &bar.starButton,
               &bar.browseButton, &bar.prevPresetButton, &bar.nextPresetButton, &e.undoButton, &e.redoButton })
            if (b->getButtonText() == caption)
                return *b;

        // A missing caption is a non-fatal gtest failure, and the save button comes back so the
        // caller still has a reference to use; the test runs on against that button.
        ADD_FAILURE() << "no button " << caption;
        return bar.saveButton;
    }
    static void bankCommand (E& e, int bank, int command) { e.bankCommand (bank, command); }
    static void stepPreset (E& e, int delta) { e.presetBar.stepPreset (delta); }
    static void openSaveDialog (E& e) { e.presetBar.openSaveDialog(); }
    static juce::AlertWindow* saveDialog (E& e) { return e.presetBar.saveDialog.get(); }
    // Builds the menu afresh on each call; together with bankMenuHandler a test can pick a result
    // id without the menu ever showing.
    static juce::PopupMenu bankMenu (E& e, int bank) { return e.createBankMenu (bank); }
    static std::function<void (int)> bankMenuHandler (E& e, int bank) { return e.bankMenuHandler (bank); }
    static juce::PopupMenu knobMenu (E& e, int target) { return e.createKnobLearnMenu (target); }
    static std::function<void (int)> knobMenuHandler (E& e, int target) { return e.knobMenuHandler (target); }
    static void openKnobLearnMenu (E& e, int target) { e.openKnobLearnMenu (target); }
    // Static, so it needs no editor instance.
    static juce::String mappingText (int mapping) { return E::mappingText (mapping); }

    // Live status and keyboard
    static void tick (E& e) { e.timerCallback(); }
    /** Stops the 20 Hz status step, which takes the keyboard focus when the pointer is over the window. */
    static void stopTicking (E& e) { e.stopTimer(); }
    // Swaps the keyboard handler's plain function pointer for key queries, so a test can feed key
    // states of its own; a capturing lambda cannot be passed here.
    static void setKeyState (E& e, bool (*keyIsDown) (int)) { e.computerKeyboard.keyIsDown = keyIsDown; }
    static void setHeldKeyState (E& e, bool (*keyIsHeld) (int)) { e.computerKeyboard.keyIsHeld = keyIsHeld; }
    static void setKeyboardLayout (E& e, KeyboardLayout::Lookup lookup)
    {
        // The lookup is set before updateLayout so that the rebuild reads the new lookup; in the
        // other order the layout would be rebuilt from the old one.
        e.computerKeyboard.keyboardLayout.lookup = lookup;
        e.computerKeyboard.updateLayout();
    }
    static SliderDragCount& sliderDragCount (E& e) { return e.sliderDragCount; }
    static bool keyStateChanged (E& e, bool isKeyDown) { return e.keyStateChanged (isKeyDown); }
    static bool keyPressed (E& e, const juce::KeyPress& key) { return e.keyPressed (key); }
    // Calls the handler as if the focus had been given in code, with no mouse click behind it.
    static void focusGained (E& e) { e.focusGained (juce::Component::focusChangedDirectly); }
    /** What JUCE tells the editor when the focus comes to it or one of its controls, or leaves them. */
    static void focusOfChildChanged (E& e)
    {
        e.focusOfChildComponentChanged (juce::Component::focusChangedByMouseClick);
    }
    static juce::Label& gestureInfoLabel (E& e) { return e.gestureInfoLabel; }
    static juce::Label& gestureNameDisplay (E& e) { return e.gestureNameDisplay; }
    static juce::TextButton& undoButton (E& e) { return e.undoButton; }
    static juce::TextButton& redoButton (E& e) { return e.redoButton; }
    // A writable reference, so a test can move the previous tap into the past and control the
    // interval that the next tap measures.
    static double& lastTapTime (E& e) { return e.tempoLabel.lastTapTime; }

    static juce::ToggleButton& toggle (E& e, const juce::String& caption)
    {
        // Looks up a switch by its caption, as headerButton does; on no match it fails the test
        // and falls back to the On switch.
        for (auto* t : { &e.onButton, &e.latchButton, &e.keysButton, &e.darkButton, &e.accentButton, &e.liteButton,
                         &e.spectrumButton, &e.motionButton, &e.limitButton, &e.divButton })
            if (t->getButtonText() == caption)
                return *t;

        ADD_FAILURE() << "no toggle " << caption;
        return e.onButton;
    }

    /** A control's place on the canvas, also for one that sits in a group of controls. */
    static juce::Rectangle<int> boundsOnCanvas (E& e, juce::Component& control)
    {
        // Maps the control's bounds out of its own parent's coordinates, which may be a group of
        // controls inside the canvas or the canvas itself.
        return e.canvas.getLocalArea (control.getParentComponent(), control.getBounds());
    }

    /** Whether a control shows on the canvas: it and every group of controls it sits in are visible. */
    static bool shownOnCanvas (E& e, juce::Component& control)
    {
        // Walks up the parents until the canvas is reached; the canvas's own visibility is not
        // checked. A control that is not under the canvas is walked up to its top level.
        for (auto* c = &control; c != nullptr && c != &e.canvas; c = c->getParentComponent())
            if (! c->isVisible())
                return false;

        // Reaching the canvas, or running out of parents, counts as shown.
        return true;
    }

    /** Every control of the canvas under a name of its own, as in the layout tables. */
    static std::map<juce::String, juce::Component*> namedControls (E& e)
    {
        // std::map keeps the keys sorted, so visibleControls lists the names alphabetically, not
        // in layout order.
        std::map<juce::String, juce::Component*> m {
            { "On", &e.onButton },
            { "title", &e.titleLabel },
            { "Dark", &e.darkButton },
            { "Accent", &e.accentButton },
            { "Lite", &e.liteButton },
            { "Spectrum", &e.spectrumButton },
            { "<", &e.presetBar.prevPresetButton },
            { ">", &e.presetBar.nextPresetButton },
            { "presetBox", &e.presetBar.presetBox },
            { "SAVE", &e.presetBar.saveButton },
            { "star", &e.presetBar.starButton },
            { "BROWSE", &e.presetBar.browseButton },
            { "Latch", &e.latchButton },
            { "Keys", &e.keysButton },
            { "tempo", &e.tempoLabel },
            { "lengthCaption", &e.lengthCaption },
            { "lengthBox", &e.lengthBox },
            { "quantizeCaption", &e.quantizeCaption },
            { "quantizeBox", &e.quantizeBox },
            { "intensity", e.intensityRow.get() },
            { "Undo", &e.undoButton },
            { "Redo", &e.redoButton },
            { "RANDOM", &e.randomButton },
            { "ALL", &e.allButton },
            { "CLEAR", &e.clearButton },
            { "CLEAR ALL", &e.clearAllButton },
            { "gestureInfo", &e.gestureInfoLabel },
            { "padKeyLegend", &e.padKeyLegend },
            { "grid", &e.grid },
            { "Div", &e.divButton },
            { "gestureName", &e.gestureNameDisplay },
            { "visualizer", &e.visualizer },
            { "TRIGGER", &e.triggerButton },
            { "modulePanel", &e.modulePanel },
            { "motionPanel", &e.motionPanel },
            { "Motion", &e.motionButton },
            { "dryWetCaption", &e.dryWetCaption },
            { "dryWetFader", &e.dryWetFader },
            { "outputCaption", &e.outputCaption },
            { "outputFader", &e.outputFader },
            { "Limit", &e.limitButton },
            { "presetBrowser", &e.presetBrowser },
        };

        // The four banks, macro and engine slots are added after the list under numbered keys,
        // from bank0 up to engineKnob3.
        for (int i = 0; i < 4; ++i)
        {
            const juce::String n (i);
            m["bank" + n] = &e.bankButtons[(size_t) i];
            m["macroLabel" + n] = &e.macroLabels[(size_t) i];
            m["macroKnob" + n] = &e.macroSliders[(size_t) i];
            m["engineLabel" + n] = &e.engineLabels[(size_t) i];
            m["engineKnob" + n] = &e.engineSliders[(size_t) i];
        }

        // The map holds raw pointers into the editor; it must not be used after the editor is
        // destroyed.
        return m;
    }
};

namespace editor_tests
{
    using Access = QuorvaneEditorTestAccess;

    /** A fresh processor (in a private per-user folder) whose state holds the given root
        properties, and an editor opened on it. */
    struct EditorFixture
    {
        // The properties go onto the root of the state tree with no undo manager, so no undo step
        // records them.
        explicit EditorFixture (const std::vector<std::pair<juce::Identifier, juce::var>>& rootProperties = {})
        {
            for (const auto& [name, value] : rootProperties)
                processor.apvts.state.setProperty (name, value, nullptr);

            // The editor is built last, once the state already holds the chosen settings.
            editor = std::make_unique<QuorvaneEditor> (processor);
        }

        // Releases the editor while the processor and the config folder it was opened on still
        // exist.
        ~EditorFixture() { editor.reset(); }

        // Gives an empty var for a property that is not there; hasRoot tells that case apart from
        // a property set to an empty value.
        juce::var root (const juce::Identifier& name) const { return processor.apvts.state.getProperty (name); }
        bool hasRoot (const juce::Identifier& name) const { return processor.apvts.state.hasProperty (name); }

        /** The names of the canvas's visible controls. */
        std::vector<juce::String> visibleControls() const
        {
            std::vector<juce::String> names;
            for (const auto& [name, component] : Access::namedControls (*editor))
                if (Access::shownOnCanvas (*editor, *component))
                    names.push_back (name);
            return names;
        }

        // Declared first, so the folder is in place before the processor is built and is removed
        // only after the processor is gone.
        testing_support::ScopedConfigFolder config;
        QuorvaneProcessor processor;
        std::unique_ptr<QuorvaneEditor> editor;
    };
}
