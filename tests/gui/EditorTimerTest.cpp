// The editor's 20 Hz status step (following the playing pad, undo and redo, banks, tempo,
// learn conflicts, gesture texts) and the tempo label's tap and drag, with no audio running.

#include "EditorTestAccess.h"

#include "EditorTestSupport.h"
#include "PresetBrowserViewTestAccess.h"
#include "XKeyEvents.h"
#include "panels/XlibKeyboard.h"

#include <thread>

using namespace editor_tests;

namespace
{
    // The pad key legend's resting text, which the conflict test expects back once a conflict has
    // been shown for its full time.
    juce::String legendText()
    {
        // Built from UTF-8 because the literal holds a non-ASCII character.
        return juce::String (juce::CharPointer_UTF8 ("QZSE DFTG YHUJ KOLP  \xc2\xb7  MIDI C1-D#2"));
    }

    /** Counts the change gestures a parameter reports to its host. */
    struct GestureCounter : public juce::AudioProcessorParameter::Listener
    {
        // Listens from construction to destruction, so a counter must not outlive its parameter.
        explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureCounter() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override {}
        // Counts only the starts and ends of change gestures; value changes are ignored.
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }

        juce::AudioProcessorParameter& parameter;
        int begun = 0, ended = 0;
    };

    // Inherits EditorFixture's constructor, so a test can still pass root properties.
    struct TimerFixture : public EditorFixture
    {
        using EditorFixture::EditorFixture;

        // Each tick calls the editor's timer callback directly and synchronously; times of zero or
        // less does nothing.
        void tick (int times = 1)
        {
            for (int i = 0; i < times; ++i)
                Access::tick (*editor);
        }

        juce::RangedAudioParameter& bpmParameter()
        {
            // Dereferences without a check; the tempo parameter must exist in the layout.
            return *processor.apvts.getParameter (global_parameters::clockBpm);
        }
        // Reads the plain BPM from the raw atomic value, not the normalised one.
        double bpm() const { return processor.apvts.getRawParameterValue (global_parameters::clockBpm)->load(); }
        void setBpm (double value)
        {
            // Converts the plain BPM to the parameter's 0 to 1 range and sets it the way a host
            // would, so listeners are told of the change.
            bpmParameter().setValueNotifyingHost (bpmParameter().convertTo0to1 ((float) value));
        }
        int selectedPad() const { return processor.gestureBank.selectedPad.load(); }

        /** A tap with the previous one `secondsAgo` seconds back. */
        void tapAfter (double secondsAgo)
        {
            // The millisecond counter times 0.001 gives seconds, so the previous tap is set to now
            // minus secondsAgo; tapAfter (0.5) makes the next tap measure a 0.5 s interval.
            Access::lastTapTime (*editor) = juce::Time::getMillisecondCounterHiRes() * 0.001 - secondsAgo;
            auto& label = Access::tempoLabel (*editor);
            // A press followed by a release with true is the click that the tap tests use; the
            // drag tests release with false.
            label.onPress();
            label.onRelease (true);
        }
    };
}

TEST (EditorTimer, FollowsThePlayingPadButNeverDuringAKnobDrag)
{
    // Pad 5 is selected first, so a later follow to pad 9 can be seen.
    TimerFixture f;
    f.processor.gestureBank.selectGesture (5);

    auto& drags = Access::sliderDragCount (*f.editor);
    // With a drag counted as running, three ticks leave the selection on pad 5 even though pad 9
    // is playing.
    drags.dragStarted();
    f.processor.engine.activePad.store (9);
    f.tick (3);
    EXPECT_EQ (f.selectedPad(), 5);

    // Once the count drops back, a single tick is enough to follow the playing pad.
    drags.dragEnded();
    f.tick();
    EXPECT_EQ (f.selectedPad(), 9);

    // The same pad playing again after the user picked another one is not followed again.
    f.processor.gestureBank.selectGesture (2);
    // -1 means no pad is playing. Ticking between the stop and the restart lets the editor see the
    // pad stop, so pad 9 starting again is a fresh start that the test still expects to be
    // ignored.
    f.processor.engine.activePad.store (-1);
    f.tick();
    f.processor.engine.activePad.store (9);
    f.tick();
    EXPECT_EQ (f.selectedPad(), 2);
}

TEST (EditorTimer, MirrorsUndoRedoAndTheCurrentBank)
{
    TimerFixture f;
    // A fresh processor has no history, so both buttons start disabled.
    f.tick();
    EXPECT_FALSE (Access::undoButton (*f.editor).isEnabled());
    EXPECT_FALSE (Access::redoButton (*f.editor).isEnabled());

    // One snapshot makes undo possible; undoing it then moves the only step to redo.
    f.processor.pushUndoSnapshot();
    f.tick();
    EXPECT_TRUE (Access::undoButton (*f.editor).isEnabled());
    EXPECT_FALSE (Access::redoButton (*f.editor).isEnabled());

    f.processor.undo();
    f.tick();
    EXPECT_FALSE (Access::undoButton (*f.editor).isEnabled());
    EXPECT_TRUE (Access::redoButton (*f.editor).isEnabled());

    // The test expects exactly one of the four bank buttons to be on after the tick: the one for
    // bank 2.
    f.processor.setActiveBank (2);
    f.tick();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (Access::bankButton (*f.editor, i).getToggleState(), i == 2) << i;
}

namespace
{
    /** Records the areas a component and its children ask to have repainted, in place of an
        image cache: a child's repaint reaches its parents, and a parent's covers its children. */
    struct RepaintRecorder : public juce::CachedComponentImage
    {
        explicit RepaintRecorder (juce::Component& c) : component (c) {}

        // Draws nothing; the recorder only collects the areas.
        void paint (juce::Graphics&) override {}
        // A whole-component repaint is recorded as the component's full local bounds.
        bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            // The areas are kept in the editor's coordinates; the RectangleList may merge them,
            // which is enough for the intersects check in repainted.
            areas.add (area);
            return true;
        }
        void releaseResources() override {}

        juce::Component& component;
        juce::RectangleList<int> areas;
    };

    /** What a pad shows of its gesture. */
    struct PadTexts
    {
        juce::String name, summary;
        // Only == is defined, which is why the check in the test is written as a negated ==.
        bool operator== (const PadTexts& other) const { return name == other.name && summary == other.summary; }
    };

    /** An editor that reports the repaints asked of it, with what each pad showed before a change. */
    struct GestureViewsFixture : public TimerFixture
    {
        GestureViewsFixture()
        {
            editor->setVisible (true); // only a visible component passes repaints on
            // The recorder is handed to the editor, which owns it, so this raw pointer stays valid
            // for as long as the editor does.
            recorder = new RepaintRecorder (*editor);
            editor->setCachedComponentImage (recorder); // owned by the editor
        }

        /** Whether a repaint since the last settle() covers part of the pad. */
        bool repainted (int i)
        {
            // Maps the pad's bounds into the editor's coordinates, which are the ones the
            // recorder's areas are in.
            return recorder->areas.intersects (editor->getLocalArea (&pad (i), pad (i).getLocalBounds()));
        }

        GesturePad& pad (int i) { return *Access::grid (*editor).getPad (i); }

        PadTexts bankTexts (int i) const
        {
            const auto& bank = processor.gestureBank;
            // The summary is taken at step 0, as the pads are expected to show it.
            return { bank.getGestureName (i), bank.getGestureSummary (i, 0) };
        }

        /** Takes note of what the pads show now and forgets their repaints so far. */
        void settle()
        {
            // Ticks first so that changes from the set-up are shown and their repaints are
            // recorded, then clears the record; without this order the change step could pass on
            // repaints from the set-up.
            tick();
            for (int i = 0; i < numPads; ++i)
                before[(size_t) i] = bankTexts (i);
            recorder->areas.clear();
        }

        /** The pad painted as a pad built now (which reads the gesture bank afresh) paints. */
        ::testing::AssertionResult paintsItsGesture (int i)
        {
            auto& shown = pad (i);
            // A new pad reads the gesture bank when it is built; it is given the shown pad's
            // look-and-feel, bounds and playing, selected and queued flags, so only stale texts
            // can make the two images differ.
            GesturePad fresh (processor, i, &Access::grid (*editor).getMenuLookAndFeel());
            fresh.setLookAndFeel (&shown.getLookAndFeel());
            fresh.setBounds (shown.getBounds());
            fresh.setPlaying (shown.isPlaying());
            fresh.setSelected (shown.isSelected());
            fresh.setQueued (shown.isQueued());

            const bool same = editor_testing::imagesEqual (editor_testing::paintComponent (shown),
                                                           editor_testing::paintComponent (fresh));
            // Detaches the borrowed look-and-feel before fresh goes out of scope.
            fresh.setLookAndFeel (nullptr);
            if (same)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "pad " << i << " paints other texts than " << bankTexts (i).name
                                                 << " / " << bankTexts (i).summary;
        }

        RepaintRecorder* recorder = nullptr;
        std::array<PadTexts, numPads> before {};
    };

    void selectPreset (QuorvaneEditor& editor, const juce::String& name)
    {
        auto& box = Access::presetBox (editor);
        // Selects with a synchronous notification, so the box's change handler runs before this
        // returns; a name that is not listed leaves the box as it is.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == name)
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
    }

    juce::ToggleButton& lockSwitchOf (ModulePanel& panel)
    {
        // Takes the first visible toggle captioned Lock; with none, the test fails and the panel's
        // first child stands in for it.
        for (auto* child : panel.getChildren())
            if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                if (toggle->isVisible() && toggle->getButtonText() == "Lock")
                    return *toggle;
        ADD_FAILURE() << "no Lock switch shown";
        return *dynamic_cast<juce::ToggleButton*> (panel.getChildren().getFirst());
    }

    juce::Button* modulePanelToggle (ModulePanel& panel, const juce::String& caption)
    {
        for (auto* child : panel.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                if (button->isVisible() && button->getButtonText() == caption)
                    return button;
        // Returns null when no visible button has the caption; callers assert on it.
        return nullptr;
    }

    /** Waits for the preset box's asynchronous load of the preset after "Chaos Engine". */
    void loadedAfterChaos (GestureViewsFixture& f)
    {
        // Stepping loads the preset later, on the message thread, so messages are pumped until the
        // current preset name leaves Chaos Engine.
        EXPECT_TRUE (testing_support::pumpMessagesUntil (
            [&f] { return f.root (state_properties::currentPresetName).toString() != "Chaos Engine"; }));
    }

    void setFromAnotherThread (QuorvaneProcessor& processor, const char* parameterID, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (parameterID);
        // The value is set from a separate thread, as host automation may do, and joined before
        // returning, so it is in place when the test ticks.
        std::thread host ([parameter, plainValue]
                          { parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue)); });
        host.join();
    }
}

TEST (EditorTimer, EveryChangeOfTheGesturesShowsOnThePadsAndPanelsByTheNextTick)
{
    using Step = std::function<void (GestureViewsFixture&)>;
    // path names the case in the trace; setUp runs before settle, and change is what must show by
    // the next tick.
    struct Case
    {
        const char* path;
        Step setUp;
        Step change;
    };

    const Step nothing = [] (GestureViewsFixture&) {};
    const Step loadChaos = [] (GestureViewsFixture& f) { selectPreset (*f.editor, "Chaos Engine"); };
    const Step generateAll = [] (GestureViewsFixture& f) { f.processor.gestureBank.generateAll (2); };
    auto headerClick = [] (const char* caption)
    { return [caption] (GestureViewsFixture& f) { Access::headerButton (*f.editor, caption).onClick(); }; };

    // Each case is one path by which the gestures can change; every path must change at least one
    // pad's texts.
    const Case cases[] = {
        { "preset box", nothing, loadChaos },
        { "next preset", loadChaos,
          [] (GestureViewsFixture& f)
          {
              // Starts from Chaos Engine, so the next preset has a different name to wait for.
              Access::stepPreset (*f.editor, 1);
              loadedAfterChaos (f);
          } },
        { "previous preset", loadChaos,
          [] (GestureViewsFixture& f)
          {
              Access::stepPreset (*f.editor, -1);
              loadedAfterChaos (f);
          } },
        { "browser row", nothing,
          [] (GestureViewsFixture& f)
          {
              auto& browser = Access::presetBrowser (*f.editor);
              // Refreshes the browser's list so that the presets it shows are listed before the
              // row is looked up.
              browser.refresh();
              const int row = PresetBrowserViewTestAccess::shownNames (browser).indexOf ("Chaos Engine");
              // An ASSERT inside this lambda returns only from the lambda; the case then fails
              // later on its check that some pad changed.
              ASSERT_GE (row, 0);
              // A bare 400 by 26 component stands in for the row, so a mouse event can be built at
              // its middle.
              juce::Component rowArea;
              rowArea.setSize (400, 26);
              browser.listBoxItemClicked (row, editor_testing::mouseEventAt (rowArea, { 100.0f, 13.0f }));
          } },
        { "UNDO after a load", loadChaos, headerClick ("Undo") },
        { "REDO of a load",
          [loadChaos] (GestureViewsFixture& f)
          {
              // Loads and then undoes, so that Redo has the load to do again.
              loadChaos (f);
              Access::headerButton (*f.editor, "Undo").onClick();
          },
          headerClick ("Redo") },
        { "RANDOM", nothing, headerClick ("RANDOM") },
        { "ALL", nothing, headerClick ("ALL") },
        { "CLEAR", generateAll, headerClick ("CLEAR") },
        { "CLEAR ALL", generateAll, headerClick ("CLEAR ALL") },
        { "pad menu Regenerate", nothing,
          [] (GestureViewsFixture& f) { f.pad (6).applyKeyCommand (PadCommand::regenerate); } },
        { "pad menu Paste onto another pad",
          [generateAll] (GestureViewsFixture& f)
          {
              generateAll (f);
              f.pad (3).applyKeyCommand (PadCommand::copy);
              f.processor.gestureBank.selectGesture (0);
          },
          [] (GestureViewsFixture& f) { f.pad (9).applyKeyCommand (PadCommand::paste); } },
        { "bank menu Regenerate", nothing,
          [] (GestureViewsFixture& f) { Access::bankMenuHandler (*f.editor, 0) (1); } },
        { "bank menu Clear", generateAll, [] (GestureViewsFixture& f) { Access::bankMenuHandler (*f.editor, 0) (2); } },
        { "host restore", nothing,
          [] (GestureViewsFixture& f)
          {
              // A second processor loads the preset and serialises its state, which is then
              // restored into the test's processor as a host would restore it.
              QuorvaneProcessor other;
              other.presetManager.loadPreset ("Chaos Engine");
              juce::MemoryBlock state;
              other.getStateInformation (state);
              f.processor.setStateInformation (state.getData(), (int) state.getSize());
          } },
        { "host restore on the host's thread", nothing,
          [] (GestureViewsFixture& f)
          {
              QuorvaneProcessor other;
              other.presetManager.loadPreset ("Cloud Chamber");
              juce::MemoryBlock state;
              other.getStateInformation (state);
              // The restore runs on another thread and is joined; the pumped messages let the
              // reload it triggers run before the tick.
              std::thread host ([&] { f.processor.setStateInformation (state.getData(), (int) state.getSize()); });
              host.join();
              testing_support::pumpMessages (20); // the reload that follows on the message thread
          } },
        { "MIDI bank switch", [] (GestureViewsFixture& f) { f.processor.gestureBank.generateBank (2, 2); },
          [] (GestureViewsFixture& f)
          {
              // handleAsyncUpdate is then called directly rather than waiting for the asynchronous
              // callback.
              f.processor.getMidiLearn().requestBank (2); // as a learned bank note leaves it for the message thread
              f.processor.handleAsyncUpdate();
          } },
        { "REVERSE on the Stutter page", nothing,
          [] (GestureViewsFixture& f)
          {
              auto& panel = Access::modulePanel (*f.editor);
              // Page 0 is shown first so that the Reverse toggle is visible for the lookup.
              panel.selectPage (0);
              auto* reverse = modulePanelToggle (panel, "Reverse");
              ASSERT_NE (reverse, nullptr);
              reverse->setToggleState (true, juce::sendNotificationSync);
          } },
        { "Division by host automation", nothing,
          [] (GestureViewsFixture& f) { setFromAnotherThread (f.processor, "stutter.division", 5.0f); } },
        { "Active by host automation", nothing,
          [] (GestureViewsFixture& f) { setFromAnotherThread (f.processor, "gate.on", 1.0f); } },
    };

    // Matched by position to the module buttons as they appear among the panel's children, so the
    // order of this list must follow the order of those buttons.
    static const char* const moduleOnParameters[] = { "stutter.on", "gate.on",    "pitch.on", "filter.on",
                                                      "crush.on",   "tape.on",    "delay.on", "reverb.on",
                                                      "divide.on",  "flanger.on", "drive.on", "ringmod.on" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // Each case builds its own editor and processor, so no case sees what an earlier one
        // changed.
        GestureViewsFixture f;
        c.setUp (f);
        f.settle();

        c.change (f);
        f.tick();

        auto& bank = f.processor.gestureBank;
        int changedPads = 0;

        for (int i = 0; i < numPads; ++i)
        {
            const auto now = f.bankTexts (i);
            // A pad whose texts differ from those recorded at settle must have been asked to
            // repaint; whether it changed or not, every pad must paint like a newly built one.
            if (! (now == f.before[(size_t) i]))
            {
                ++changedPads;
                EXPECT_TRUE (f.repainted (i))
                    << "pad " << i << " still shows " << f.before[(size_t) i].summary << " for " << now.summary;
            }
            EXPECT_TRUE (f.paintsItsGesture (i));
        }

        // Without this check, a path that changed nothing would pass every other check.
        EXPECT_GT (changedPads, 0) << "the path changed no pad's texts";

        // Both gesture labels.
        const int shownPad = bank.selectedPad.load();
        EXPECT_TRUE (Access::gestureInfoLabel (*f.editor).getText().startsWith (bank.getGestureName (shownPad)));
        EXPECT_TRUE (
            Access::gestureNameDisplay (*f.editor).getText().startsWith (bank.getGestureName (shownPad) + "   "));
        // The info label must end with the summary cut at its first bracket and trimmed, so any
        // bracketed part of the summary is left out.
        EXPECT_TRUE (Access::gestureInfoLabel (*f.editor).getText().endsWith (
            bank.getGestureSummary (shownPad, 0).upToFirstOccurrenceOf ("[", false, false).trim()));

        // The module panel: the lit module buttons and the Lock switch of the page shown.
        auto& panel = Access::modulePanel (*f.editor);
        int module = 0;
        for (auto* child : panel.getChildren())
        {
            // Only the children flagged as module buttons are counted; the test expects each one's
            // dim flag to equal whether its module is on.
            if (! (bool) child->getProperties().getWithDefault (StyleProperty::maelricModuleButton, false))
                continue;
            const bool on = f.processor.apvts.getRawParameterValue (moduleOnParameters[module])->load() > 0.5f;
            EXPECT_EQ ((bool) child->getProperties().getWithDefault (StyleProperty::maelricDim, false), on)
                << moduleOnParameters[module];
            ++module;
        }
        EXPECT_EQ (module, 12);
        // The Lock switch must match the bit for the shown page in the locks mask; for page 2 that
        // is the bit with value 4.
        EXPECT_EQ (lockSwitchOf (panel).getToggleState(),
                   (bank.getGenerateLocks() & (1 << panel.getCurrentPage())) != 0);

        // The motion panel: its direction row and its target box.
        auto& motion = Access::motionPanel (*f.editor);
        // Exactly the button at the parameter's direction index must be on, and the target box's
        // index must equal the target value truncated to int.
        const int direction = (int) f.processor.apvts.getRawParameterValue ("motion.direction")->load();
        for (int i = 0; i < motion.getDirectionBank().getNumButtons(); ++i)
            EXPECT_EQ (motion.getDirectionBank().getButton (i)->getToggleState(), i == direction) << "direction " << i;
        EXPECT_EQ (motion.getTargetBox().getSelectedItemIndex(),
                   (int) f.processor.apvts.getRawParameterValue ("motion.target")->load());

        // Cheap: once shown, further ticks repaint no pad.
        f.recorder->areas.clear();
        // Five more ticks with nothing changed must not ask for a repaint of any pad.
        f.tick (5);
        for (int i = 0; i < numPads; ++i)
            EXPECT_FALSE (f.repainted (i)) << "pad " << i << " repainted with nothing changed";
    }
}

TEST (EditorTimer, ShowsTempoAndItsSourceAndLearnState)
{
    struct Case
    {
        int source;
        const char* text;
        const char* tooltip;
    };

    // The published tempo is 128; the internal clock shows its own parameter (97.5) even
    // though no block has run to publish it.
    const Case cases[] = {
        { tempoFromHost, "128.0 BPM", "Tempo comes from the host" },
        { tempoFromMidiClock, "128.0 SYN", "Tempo follows the incoming MIDI clock" },
        { tempoFromInternalClock, "97.5 TAP",
          "Internal clock. Click to tap the tempo, drag to fine-tune (hold Shift for finer steps)" },
    };

    TimerFixture f;
    // The tempo parameter and the published tempo are given different values, so each source can
    // be told apart by the text the label shows.
    f.setBpm (97.5);
    f.processor.currentBpm.store (128.0);

    for (const auto& c : cases)
    {
        f.processor.tempoSource.store (c.source);
        f.tick();
        EXPECT_EQ (Access::tempoLabel (*f.editor).getText(), c.text);
        EXPECT_EQ (Access::tempoLabel (*f.editor).getTooltip(), c.tooltip);
    }

    // While a learn target is set, the label shows the learn state instead of the tempo.
    f.processor.getMidiLearn().setLearnTarget (12);
    f.tick();
    EXPECT_EQ (Access::tempoLabel (*f.editor).getText(), "MIDI LEARN");
}

TEST (EditorTimer, ALearnConflictIsShownOnceForTwoSeconds)
{
    TimerFixture f;
    auto& legend = Access::padKeyLegend (*f.editor);
    // Pad indices are 0-based here and 1-based in the texts the legend shows: pad 0 appears as pad
    // 1.
    f.processor.getMidiLearn().setPadNote (0, 60);
    f.processor.getMidiLearn().setPadNote (3, 62);

    f.processor.getMidiLearn().publishLearnConflict (60);
    f.tick();
    // The tick takes the conflict and resets the note to -1, so each conflict is shown only once.
    EXPECT_EQ (f.processor.getMidiLearn().getLearnConflictNote(), -1);
    EXPECT_EQ (legend.getText(), "Note C3 already assigned to pad 1");
    EXPECT_EQ (legend.findColour (juce::Label::textColourId), currentAccent.accent);

    // A new conflict replaces the text and starts the two seconds again.
    f.tick (10);
    // A second conflict arrives part way through the first one's display time.
    f.processor.getMidiLearn().publishLearnConflict (62);
    f.tick();
    EXPECT_EQ (legend.getText(), "Note D3 already assigned to pad 4");

    // At 20 Hz two seconds are 40 ticks: the tick that takes the conflict, these 38 and the next
    // one make 40 and still show it; the 41st brings back the legend.
    f.tick (38);
    EXPECT_EQ (legend.getText(), "Note D3 already assigned to pad 4");
    f.tick();
    EXPECT_EQ (legend.getText(), "Note D3 already assigned to pad 4");
    f.tick();
    EXPECT_EQ (legend.getText(), legendText());
    // With the conflict gone, the legend goes back to its resting colour as well as its resting
    // text.
    EXPECT_EQ (legend.findColour (juce::Label::textColourId), editorGreen);
}

TEST (EditorTimer, GestureTextsShowThePlayingOrSelectedPad)
{
    TimerFixture f;
    auto& bank = f.processor.gestureBank;
    const auto dot = juce::String (juce::CharPointer_UTF8 ("\xc2\xb7"));
    bank.selectGesture (3);
    // Pads 3 and 6 get different repeat values, so it can be seen which pad the texts describe.
    bank.slots[3].set (gesture_value::macroRepeat, 62.5f);
    bank.slots[6].set (gesture_value::macroRepeat, 37.5f);
    // A normalised value of 0 turns Div off; 1 turns it back on further down.
    f.processor.apvts.getParameter (global_parameters::repeatDiv)->setValueNotifyingHost (0.0f);

    f.tick(); // Div off: no division step, whatever the repeat value
    const auto infoText = Access::gestureInfoLabel (*f.editor).getText();
    EXPECT_TRUE (infoText.startsWith (bank.getGestureName (3) + "  " + dot + "  ")) << infoText;
    EXPECT_FALSE (infoText.containsChar ('[')) << infoText;
    EXPECT_EQ (Access::gestureNameDisplay (*f.editor).getText(),
               bank.getGestureName (3) + "   " + bank.getGestureSummary (3, 0));

    f.processor.apvts.getParameter (global_parameters::repeatDiv)->setValueNotifyingHost (1.0f);

    struct Case
    {
        int activePad, shownPad, step;
    };

    // With no pad playing, the selected pad 3 is shown with step 1; with pad 6 playing, pad 6 is
    // shown with step -1.
    for (const auto& c : { Case { -1, 3, 1 }, Case { 6, 6, -1 } })
    {
        f.processor.engine.activePad.store (c.activePad);
        // A drag is counted around each tick so the playing pad does not also become the selected
        // one.
        Access::sliderDragCount (*f.editor).dragStarted(); // keeps the selection where it is
        f.tick();
        Access::sliderDragCount (*f.editor).dragEnded();
        EXPECT_EQ (Access::gestureNameDisplay (*f.editor).getText(),
                   bank.getGestureName (c.shownPad) + "   " + bank.getGestureSummary (c.shownPad, c.step));
    }

    // Any voice sounding gives the name its full accent; with none it gets the accent at 0.55
    // alpha.
    f.processor.engine.anyVoiceActive.store (true);
    f.tick();
    EXPECT_EQ (Access::gestureNameDisplay (*f.editor).findColour (juce::Label::textColourId), currentAccent.accent);
    f.processor.engine.anyVoiceActive.store (false);
    f.tick();
    EXPECT_EQ (Access::gestureNameDisplay (*f.editor).findColour (juce::Label::textColourId),
               currentAccent.accent.withAlpha (0.55f));
}

TEST (EditorTimer, TwoEditorsEachPaintInTheirOwnAccentAndFollowDespiteTheOthersDrag)
{
    // Both fixtures change the shared live accent; the guard puts it back when the test ends.
    editor_testing::ScopedLiveAccent restoreAccent;
    TimerFixture green ({ { state_properties::uiGreenAccent, true } });
    TimerFixture orange ({ { state_properties::uiGreenAccent, false } }); // opened last: the live accent is orange

    struct Side
    {
        TimerFixture& f;
        juce::Colour accent, other;
    };

    for (const auto& side : { Side { green, greenAccent.accent, orangeAccent.accent },
                              Side { orange, orangeAccent.accent, greenAccent.accent } })
    {
        SCOPED_TRACE (side.accent.toDisplayString (true));
        auto& e = *side.f.editor;
        side.f.processor.engine.anyVoiceActive.store (true);
        side.f.processor.getMidiLearn().setPadNote (0, 60);
        // A learn conflict makes the legend take the accent colour, so that label can be checked
        // too.
        side.f.processor.getMidiLearn().publishLearnConflict (60);
        side.f.tick();

        auto& name = Access::gestureNameDisplay (e);
        EXPECT_EQ (name.findColour (juce::Label::textColourId), side.accent);
        EXPECT_EQ (Access::padKeyLegend (e).findColour (juce::Label::textColourId), side.accent);

        // The painted name must have more than 20 pixels near its own accent and none near the
        // other editor's, within a tolerance of 8.
        const auto painted = editor_testing::paintComponent (name);
        EXPECT_GT (editor_testing::countPixelsNear (painted, side.accent, 8), 20);
        EXPECT_EQ (editor_testing::countPixelsNear (painted, side.other, 8), 0);
    }

    // A knob dragged in one editor holds back only that editor's follower.
    auto& knob = Access::macroKnob (*green.editor, 0);
    // The knob needs a size for the mouse handling; the press is at its centre, and the drag moves
    // 30 px up with the dragged flag set.
    knob.setBounds (0, 0, 58, 74);
    const juce::Point<float> centre { 29.0f, 29.0f };
    knob.mouseDown (editor_testing::mouseEventAt (knob, centre));
    knob.mouseDrag (editor_testing::mouseEventAt (knob, centre.translated (0.0f, -30.0f), centre, true));
    // Only the green editor counts a drag; the orange one's count is untouched.
    ASSERT_EQ (Access::sliderDragCount (*green.editor).get(), 1);

    for (auto* f : { &green, &orange })
    {
        // Both editors get the same selection and playing pad, so the only difference between them
        // is the drag.
        f->processor.gestureBank.selectGesture (5);
        f->processor.engine.activePad.store (9);
        f->tick();
    }

    EXPECT_EQ (orange.selectedPad(), 9);
    EXPECT_EQ (green.selectedPad(), 5);

    // Releasing the knob ends the drag, and the green editor follows on its next tick.
    knob.mouseUp (editor_testing::mouseEventAt (knob, centre.translated (0.0f, -30.0f), centre, true));
    green.tick();
    EXPECT_EQ (green.selectedPad(), 9);
}

TEST (EditorTimer, TapsSetTheInternalTempoWithNoAudioRunning)
{
    TimerFixture f;
    f.setBpm (100.0);
    GestureCounter gestures (f.bpmParameter());

    // The first tap has no earlier one to measure against, so the tempo stays at 100.
    Access::tempoLabel (*f.editor).onPress();
    Access::tempoLabel (*f.editor).onRelease (true); // the first tap starts a series
    EXPECT_DOUBLE_EQ (f.bpm(), 100.0);

    // A 0.5 s interval is 60 / 0.5 = 120 BPM.
    f.tapAfter (0.5);
    EXPECT_NEAR (f.bpm(), 120.0, 0.01);
    f.tick();
    EXPECT_EQ (Access::tempoLabel (*f.editor).getText(), "120.0 TAP");
    // Each of the two taps opened and closed its own gesture, the first one even though it changed
    // nothing.
    EXPECT_EQ (gestures.begun, 2); // a click opens and closes a change gesture
    EXPECT_EQ (gestures.ended, 2);

    f.tapAfter (0.2); // the mean of 0.5 s and 0.2 s: 171.4 BPM
    EXPECT_NEAR (f.bpm(), 60.0 / 0.35, 0.01);

    // Back to 100 so that the two rejected taps can be seen to leave the tempo alone.
    f.setBpm (100.0);
    f.tapAfter (2.5); // too late: a new series, no change
    f.tapAfter (0.2); // 300 BPM: out of range, no change
    EXPECT_DOUBLE_EQ (f.bpm(), 100.0);

    // Taps with the tempo from the host are ignored.
    f.processor.tempoSource.store (tempoFromHost);
    // Even a valid 0.5 s interval is ignored while the host supplies the tempo.
    f.tapAfter (0.5);
    EXPECT_DOUBLE_EQ (f.bpm(), 100.0);
}

TEST (EditorTimer, DragsChangeTheTempoInsideOneHostGesture)
{
    TimerFixture f;
    auto& label = Access::tempoLabel (*f.editor);
    f.setBpm (130.0);
    GestureCounter gestures (f.bpmParameter());

    label.onPress();
    // Normal drags move 0.2 BPM per unit and fine ones 0.01 BPM, both measured from the tempo at
    // the press: 130 + 10 × 0.2 = 132, then 130 + 10 × 0.01 = 130.1.
    label.onDrag (10, false);
    EXPECT_NEAR (f.bpm(), 132.0, 0.01);
    label.onDrag (10, true);
    EXPECT_NEAR (f.bpm(), 130.1, 0.01);
    // 130 + 1000 × 0.2 would be 330 and is held at 240; 130 - 200 would be -70 and is held at 40.
    label.onDrag (1000, false);
    EXPECT_NEAR (f.bpm(), 240.0, 0.01);
    label.onDrag (-1000, false);
    EXPECT_NEAR (f.bpm(), 40.0, 0.01);
    // All four drags fall inside the single gesture that the press opened; only the release ends
    // it.
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 0);
    label.onRelease (false);
    EXPECT_EQ (gestures.ended, 1);

    // Closing the editor mid-drag ends the gesture it opened.
    label.onPress();
    // Destroying the editor while the press is held ends the gesture it opened.
    f.editor.reset();
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);
}

TEST (EditorTimer, TheTempoLabelDoesNothingWithTheHostTempo)
{
    TimerFixture f;
    auto& label = Access::tempoLabel (*f.editor);
    f.processor.tempoSource.store (tempoFromHost);
    GestureCounter gestures (f.bpmParameter());

    label.onPress();
    label.onDrag (50, false);
    label.onRelease (false);

    // 120 is the value the test expects of a parameter that nothing has set; the press, drag and
    // release open no gesture.
    EXPECT_DOUBLE_EQ (f.bpm(), 120.0);
    EXPECT_EQ (gestures.begun, 0);
    EXPECT_EQ (gestures.ended, 0);
}

//==============================================================================
// Takes the display's keyboard focus and moves its pointer. A window of the program's own lies
// on the editor's top-left corner, as another program's window would; it takes the keys as a
// window activated from the keyboard does (Alt+Tab), without the pointer moving.
TEST (EditorTimer, TheKeysFollowThePointerOntoTheVisibleEditorAndAreNotTakenBackFromTheFocusedWindow)
{
    EditorFixture f;
    auto& e = *f.editor;
    // With the timer stopped, only the test's own ticks can move the focus.
    Access::stopTicking (e);
    e.setTopLeftPosition (40, 40);
    // The editor gets a window of its own on the desktop, as does the other window below.
    e.addToDesktop (0);
    e.setVisible (true);

    juce::Component otherWindow;
    otherWindow.setWantsKeyboardFocus (true);
    // Covers the editor's top-left corner with a 300 by 200 window; raising it keeps it above the
    // editor.
    otherWindow.setBounds (e.getScreenX(), e.getScreenY(), 300, 200);
    otherWindow.addToDesktop (0);
    otherWindow.setVisible (true);
    x_key_events::raise (otherWindow);

    // Each move is made again until the display finds the pointer over the window (one that the
    // display does not show yet gets no report of a pointer that came before it), and every
    // report of it is handled before a tick.
    const auto moveTo = [&] (juce::Point<int> screenPosition, juce::Component& window)
    {
        int step = 0;
        return testing_support::pumpMessagesUntil (
                   [&]
                   {
                       // Alternates the x position by one pixel on each try, so every try is a
                       // real move the display reports.
                       juce::Desktop::setMousePosition (screenPosition.translated (step++ % 2, 0));
                       // The check is made through the window's native handle, on the part of the
                       // window that is not covered.
                       return xlib_keyboard::isPointerOverVisiblePartOf (window.getPeer()->getNativeHandle());
                   })
               && testing_support::pumpMessagesUntil ([&] { return x_key_events::allEventsHandled (e); });
    };

    const auto moveOntoTheEditorUntilItHasTheKeys = [&] (juce::Point<int> screenPosition)
    {
        return testing_support::pumpMessagesUntil (
            [&]
            {
                // A failed move makes this try return false, so the outer loop tries again.
                if (! moveTo (screenPosition, e))
                    return false;

                Access::tick (e);
                // Shifts the next position one pixel right, so the next try moves the pointer
                // again.
                screenPosition += { 1, 0 };
                return e.hasKeyboardFocus (true);
            });
    };

    // The centre of each window's bounds on screen, one where the editor is expected to show and
    // one under the other window.
    const auto visiblePart = e.getScreenBounds().getCentre();
    const auto coveredPart = otherWindow.getScreenBounds().getCentre();

    EXPECT_TRUE (moveOntoTheEditorUntilItHasTheKeys (visiblePart)) << "the pointer arrived on the editor";

    // Another window takes the keys; the pointer rests over the editor.
    ASSERT_TRUE (editor_testing::takeKeyboardFocus (otherWindow));

    // Five rounds of messages and ticks with the pointer resting over the editor must leave the
    // keys with the other window.
    for (int i = 0; i < 5; ++i)
    {
        testing_support::pumpMessages (5);
        Access::tick (e);
        EXPECT_TRUE (otherWindow.hasKeyboardFocus (false)) << "tick " << i;
        EXPECT_FALSE (e.hasKeyboardFocus (true)) << "tick " << i;
    }

    // The pointer crosses the editor onto the part of it that the other window hides, within
    // one tick: it is over the other window when the tick comes, and that window keeps the keys.
    ASSERT_TRUE (moveTo (visiblePart.translated (0, 20), e));
    // The tick comes only after the pointer has reached the covered part, so it finds the pointer
    // over the other window.
    ASSERT_TRUE (moveTo (coveredPart, otherWindow));
    Access::tick (e);
    EXPECT_TRUE (otherWindow.hasKeyboardFocus (false));
    EXPECT_FALSE (e.hasKeyboardFocus (true));

    // Back onto the part that shows: the keys follow again.
    EXPECT_TRUE (moveOntoTheEditorUntilItHasTheKeys (visiblePart.translated (10, 10)))
        << "the pointer moved back onto the editor";

    // Both windows leave the desktop before the components are destroyed at the end of the scope.
    otherWindow.removeFromDesktop();
    e.removeFromDesktop();
}
