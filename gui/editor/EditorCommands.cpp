/*
 * Wires the editor's buttons, the right-clicks on knobs and banks, and the context menus to the
 * processor, and applies the view switches. Each action that changes gestures or banks first
 * pushes an undo snapshot, then changes the gesture bank, stops the engine where sounding gestures
 * were cleared or replaced, and repaints the gesture views. Menus open asynchronously, and their
 * handlers hold a safe pointer to the editor. View switches store the choice in the root
 * properties before restyling or resizing.
 */
#include "QuorvaneEditor.h"

#include "state/StateProperties.h"
#include "state/GlobalParameters.h"

namespace ids = state_properties;

namespace
{
    // Item IDs of the bank menu past the bank commands 1..4, and of the knob menu.
    enum BankMenuItem
    {
        bankMenuLearn = 5,
        bankMenuRemoveAssignment = 6,
        bankMenuCancelLearn = 7
    };

    enum KnobMenuItem
    {
        knobMenuLearn = 1,
        knobMenuRemoveAssignment = 2,
        knobMenuCancelLearn = 3
    };

    struct StarterPreset
    {
        const char* name;
        const char* category;
        int intensity;
    };

    // Generated and saved in this order by createStarterPresets; intensity is the value passed to
    // generateAll for that preset.
    const StarterPreset starterPresets[] = {
        { "Gentle Motion", "Subtle Movement", 0 },
        { "First Pulse", "Live Performance", 1 },
        { "Fill Factory", "Drum Fills", 1 },
        { "Chaos Engine", "Destruction", 2 },
    };
}

//==============================================================================
void QuorvaneEditor::installCommandHandlers()
{
    randomButton.onClick = [this] { randomizeSelected(); };

    allButton.onClick = [this]
    {
        // The snapshot comes before the change, so an undo returns to the gestures as they were
        // before the regeneration.
        processorRef.pushUndoSnapshot();
        processorRef.gestureBank.generateAll (getIntensity());
        repaintGestureViews();
    };

    clearButton.onClick = [this] { clearSelectedGesture(); };

    clearAllButton.onClick = [this]
    {
        processorRef.pushUndoSnapshot();
        processorRef.gestureBank.clearAll();
        // -1 is passed rather than one pad index, as every gesture has just been cleared.
        processorRef.engine.requestStop (-1);
        repaintGestureViews();
    };

    undoButton.onClick = [this]
    {
        processorRef.undo();
        repaintGestureViews();
    };

    redoButton.onClick = [this]
    {
        processorRef.redo();
        repaintGestureViews();
    };

    // A click on bank i makes it the active bank; a right click opens bank i's menu.
    for (int i = 0; i < (int) bankButtons.size(); ++i)
    {
        bankButtons[(size_t) i].onClick = [this, i] { processorRef.setActiveBank (i); };
        bankButtons[(size_t) i].onRightClick = [this, i] { openBankMenu (i); };
    }

    // Knob learn targets are 0..3 for the macro knobs and 4..7 for the engine knobs.
    for (int i = 0; i < 4; ++i)
    {
        macroSliders[(size_t) i].onRightClick = [this, i] { openKnobLearnMenu (i); };
        engineSliders[(size_t) i].onRightClick = [this, i] { openKnobLearnMenu (4 + i); };
    }

    triggerButton.onPressChanged = [this] (bool down) { triggerPressChanged (down); };

    // Only the stored setting changes here; nothing else is rebuilt.
    keysButton.onClick = [this]
    { processorRef.getRootProperties().set (ids::uiKeysEnabled, keysButton.getToggleState()); };
    darkButton.onClick = [this] { darkClicked(); };
    accentButton.onClick = [this] { accentClicked(); };
    liteButton.onClick = [this] { liteClicked(); };
    spectrumButton.onClick = [this] { spectrumClicked(); };
    motionButton.onClick = [this] { motionClicked(); };
}

void QuorvaneEditor::repaintGestureViews()
{
    grid.refreshGestureTexts();
    modulePanel.repaint();
    grid.repaint();
}

//==============================================================================
void QuorvaneEditor::randomizeSelected()
{
    processorRef.pushUndoSnapshot();
    processorRef.gestureBank.generateSelected (getIntensity());
    repaintGestureViews();
}

void QuorvaneEditor::clearSelectedGesture()
{
    processorRef.pushUndoSnapshot();
    // The selected pad is read before the clear, so the engine is told to stop the pad whose
    // gesture was removed.
    const int pad = processorRef.gestureBank.selectedPad.load();
    processorRef.gestureBank.clearSelected();
    processorRef.engine.requestStop (pad);
    repaintGestureViews();
}

// The commands follow the bank menu's IDs and the Ctrl shortcuts: 1 regenerate, 2 clear, 3 copy, 4
// paste.
void QuorvaneEditor::bankCommand (int bank, int command)
{
    auto& bankStore = processorRef.gestureBank;

    // Copying changes no state, so it returns before an undo step is recorded.
    if (command == 3)
    {
        bankStore.copyBank (bank);
        return;
    }

    // A paste with an empty clipboard returns before the snapshot, so it leaves no undo step that
    // changes nothing.
    if (command == 4 && ! bankStore.bankClipboardFilled)
        return;

    processorRef.pushUndoSnapshot();

    // Only the bank being played is stopped: regenerating bank 2 while bank 0 plays leaves
    // playback running.
    if (bank == bankStore.currentBank.load())
        processorRef.engine.requestStop (-1);

    // Regeneration here uses the stored generateIntensity property, which falls back to 1 when
    // absent.
    if (command == 1)
        bankStore.generateBank (bank, (int) processorRef.getRootProperties().get (ids::generateIntensity, 1));
    else if (command == 2)
        bankStore.clearBank (bank);
    else if (command == 4)
        bankStore.pasteBank (bank);

    grid.refresh();
    grid.refreshGestureTexts();
    grid.repaint();
    modulePanel.repaint();
}

//==============================================================================
void QuorvaneEditor::triggerPressChanged (bool down)
{
    // A plain value change, as the host's automation would make it: the button is held like a pad.
    if (auto* trigger = processorRef.apvts.getParameter (global_parameters::gestureTrigger))
        trigger->setValueNotifyingHost (down ? 1.0f : 0.0f);

    // The button only mirrors the press, so setting its state must not fire its handlers again.
    triggerButton.setToggleState (down, juce::dontSendNotification);
}

void QuorvaneEditor::releaseHeldTrigger()
{
    // Closing the window while TRIGGER is held must not leave the gesture held for good (and saved so).
    if (! triggerButton.getToggleState())
        return;

    // This release is not driven by a press on the control, so it is framed as its own change
    // gesture for the host.
    if (auto* trigger = processorRef.apvts.getParameter (global_parameters::gestureTrigger))
    {
        trigger->beginChangeGesture();
        trigger->setValueNotifyingHost (0.0f);
        trigger->endChangeGesture();
    }

    triggerButton.setToggleState (false, juce::dontSendNotification);
}

//==============================================================================
void QuorvaneEditor::darkClicked()
{
    const bool dark = darkButton.getToggleState();
    processorRef.getRootProperties().set (ids::uiDarkMode, dark);

    // Each panel gets the scheme directly, along with the shared look-and-feel.
    lookAndFeel.setDark (dark);
    modulePanel.setDark (dark);
    motionPanel.setDark (dark);
    visualizer.setDark (dark);

    // To every child, not just the editor: a combo box takes its text colour only when told
    // that its look-and-feel changed, and would keep the other scheme's colour.
    sendLookAndFeelChange();
    repaint();
}

void QuorvaneEditor::accentClicked()
{
    const bool green = accentButton.getToggleState();
    processorRef.getRootProperties().set (ids::uiGreenAccent, green);

    // The accent reaches three separate look-and-feels: the editor's, the context menus' and the
    // grid's menu.
    lookAndFeel.setAccent (green);
    contextMenuLookAndFeel.setAccent (green);
    grid.getMenuLookAndFeel().setAccent (green);

    sendLookAndFeelChange();
    repaint();
}

void QuorvaneEditor::liteClicked()
{
    auto& root = processorRef.getRootProperties();
    const bool lite = liteButton.getToggleState();
    root.set (ids::uiLiteMode, lite);

    applyView (lite);

    const bool spectrum = spectrumButton.getToggleState();
    // Each view keeps its own stored width, and the size is computed from the width of the view
    // being switched to. Turning Lite off therefore restores the last full-view width.
    const int width = lite ? (int) root.get (ids::uiLiteWidth, editorLayout::defaultLiteWidth)
                           : (int) root.get (ids::uiWidth, editorLayout::defaultFullWidth);
    // The stored width is clamped into the target view's limits and the height follows from its
    // aspect ratio.
    const auto size = lite ? editorLayout::liteSizeForWidth (width, spectrum) : editorLayout::fullSizeForWidth (width);

    // The switch itself stores no size: the old view's limits would clamp the new view's size.
    sizeTrackingEnabled = false;
    applyViewSizeRules (lite, spectrum);
    setSize (size.width, size.height);
    sizeTrackingEnabled = true;

    // Some hosts answer the first resize with the old size; ask once more when they did.
    juce::Component::SafePointer<QuorvaneEditor> editor (this);
    // The safe pointer makes the check do nothing if the editor has been deleted before the call
    // runs.
    juce::MessageManager::callAsync (
        [editor, size]
        {
            if (editor != nullptr && (editor->getWidth() != size.width || editor->getHeight() != size.height))
                editor->setSize (size.width, size.height);
        });

    lookAndFeelChanged();
    repaint();
}

void QuorvaneEditor::spectrumClicked()
{
    auto& root = processorRef.getRootProperties();
    const bool spectrum = spectrumButton.getToggleState();
    root.set (ids::uiLiteSpectrum, spectrum);

    visualizer.setVisible (spectrum);

    // Only the Lite view changes size, since there the spectrum takes room; in the full view only
    // its visibility changes.
    if (liteButton.getToggleState())
    {
        applyViewSizeRules (true, spectrum);
        const int width = (int) root.get (ids::uiLiteWidth, editorLayout::defaultLiteWidth);
        const auto size = editorLayout::liteSizeForWidth (width, spectrum);
        setSize (size.width, size.height);
    }

    repaint();
}

void QuorvaneEditor::motionClicked()
{
    processorRef.getRootProperties().set (ids::uiMotionEnabled, motionButton.getToggleState());
    // The layout runs again after the setting is stored.
    resized();
    repaint();
}

//==============================================================================
juce::String QuorvaneEditor::mappingText (int mapping)
{
    // Values below 128 are controllers and the rest are notes offset by 128. For example, 74 gives
    // "CC 74", and 188 gives note 60, named "C3" with middle C in octave 3.
    if (mapping < 128)
        return "CC " + juce::String (mapping);

    return "Note " + juce::MidiMessage::getMidiNoteName (mapping - 128, true, true, 3);
}

juce::PopupMenu QuorvaneEditor::createBankMenu (int bank)
{
    juce::PopupMenu menu;
    // The bank menu uses the context-menu look-and-feel; the knob menu below keeps the default.
    menu.setLookAndFeel (&contextMenuLookAndFeel);

    menu.addSectionHeader ("Bank " + juce::String (bank + 1));
    auto bankItem = [] (int command, const char* text, const char* shortcut, bool enabled)
    {
        juce::PopupMenu::Item item (text);
        item.setID (command).setEnabled (enabled);
        item.shortcutKeyDescription = shortcut;
        return item;
    };

    menu.addItem (bankItem (1, "Regenerate", "Ctrl+R", true));
    menu.addItem (bankItem (2, "Clear", "Ctrl+Backspace", true));
    menu.addItem (bankItem (3, "Copy", "Ctrl+C", true));
    // Paste is disabled while the bank clipboard is empty, matching the early return in
    // bankCommand.
    menu.addItem (bankItem (4, "Paste", "Ctrl+V", processorRef.gestureBank.bankClipboardFilled));
    menu.addSeparator();
    menu.addItem (bankMenuLearn, "MIDI Learn (controller or note)");

    // -1 means the bank has no assignment; otherwise the remove entry names it, for example
    // "Remove assignment (CC 74)".
    const int mapping = processorRef.getMidiLearn().getMacroMapping (midi_learn::firstBankTarget + bank);
    if (mapping != -1)
        menu.addItem (bankMenuRemoveAssignment, "Remove assignment (" + mappingText (mapping) + ")");

    // Cancel is offered whenever any learn is pending, whether or not it is for this bank.
    if (processorRef.getMidiLearn().getLearnTarget() >= 0)
        menu.addItem (bankMenuCancelLearn, "Cancel ongoing learn");

    return menu;
}

std::function<void (int)> QuorvaneEditor::bankMenuHandler (int bank)
{
    // The menu may answer after the editor is gone: the handler then does nothing.
    juce::Component::SafePointer<QuorvaneEditor> editor (this);

    return [editor, bank] (int result)
    {
        // 0 is the result when the menu is dismissed without a choice.
        if (editor == nullptr || result == 0)
            return;

        auto& owner = editor->processorRef;
        // Bank b's learn target is firstBankTarget + b.
        const auto target = (size_t) (midi_learn::firstBankTarget + bank);

        if (result == bankMenuLearn)
        {
            owner.getMidiLearn().setLearnTarget ((int) target);
        }
        else if (result == bankMenuRemoveAssignment)
        {
            owner.getMidiLearn().setMacroMapping ((int) target, midi_learn::noMapping);
            // Only removing an assignment marks the mappings dirty; starting or cancelling a learn
            // assigns nothing yet.
            owner.markMidiMappingsDirty();
        }
        else if (result == bankMenuCancelLearn)
        {
            owner.getMidiLearn().setLearnTarget (learnNone);
        }
        else
        {
            // IDs 1..4 are the bank commands and go to bankCommand with the same number.
            editor->bankCommand (bank, result);
        }
    };
}

void QuorvaneEditor::openBankMenu (int bank)
{
    createBankMenu (bank).showMenuAsync (juce::PopupMenu::Options(), bankMenuHandler (bank));
}

juce::PopupMenu QuorvaneEditor::createKnobLearnMenu (int target) const
{
    juce::PopupMenu menu;
    menu.addItem (knobMenuLearn, "MIDI Learn (controller or note)");

    const int mapping = processorRef.getMidiLearn().getMacroMapping (target);
    if (mapping != -1)
        menu.addItem (knobMenuRemoveAssignment, "Remove assignment (" + mappingText (mapping) + ")");

    if (processorRef.getMidiLearn().getLearnTarget() >= 0)
        menu.addItem (knobMenuCancelLearn, "Cancel ongoing learn");

    return menu;
}

std::function<void (int)> QuorvaneEditor::knobMenuHandler (int target)
{
    juce::Component::SafePointer<QuorvaneEditor> editor (this);

    return [editor, target] (int result)
    {
        // A dismissed menu gives 0, which matches none of the IDs, so nothing happens.
        if (editor == nullptr)
            return;

        auto& owner = editor->processorRef;

        if (result == knobMenuLearn)
        {
            owner.getMidiLearn().setLearnTarget (target);
        }
        else if (result == knobMenuRemoveAssignment)
        {
            owner.getMidiLearn().setMacroMapping (target, midi_learn::noMapping);
            owner.markMidiMappingsDirty();
        }
        else if (result == knobMenuCancelLearn)
        {
            owner.getMidiLearn().setLearnTarget (learnNone);
        }
    };
}

void QuorvaneEditor::openKnobLearnMenu (int target)
{
    createKnobLearnMenu (target).showMenuAsync (juce::PopupMenu::Options(), knobMenuHandler (target));
}

//==============================================================================
// Acts only on an empty preset list, so never while factory presets are embedded: the list
// always holds them then.
void QuorvaneEditor::createStarterPresets()
{
    auto& presets = processorRef.presetManager;
    // Starter presets are created only when no preset exists at all, so they never add to an
    // existing list.
    if (! presets.getPresetNames().isEmpty())
        return;

    processorRef.gestureBank.flushDirtySlot();
    // The state is copied after the flush and before the starters overwrite every gesture.
    const auto saved = processorRef.apvts.copyState().createCopy();

    for (const auto& starter : starterPresets)
    {
        // Each starter regenerates all gestures at its own intensity, then saves the resulting
        // state under its name and category.
        processorRef.gestureBank.generateAll (starter.intensity);
        presets.savePreset (starter.name, starter.category);
    }

    // The user's own state comes back, with the gesture bank following it.
    processorRef.loadStateTree (saved);
}
