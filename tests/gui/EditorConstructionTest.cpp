// The editor's construction: lifetime, bindings, the UI settings it reads, the texts, the
// preset box, the intensity row and the view switch.

#include "EditorTestAccess.h"
#include "EditorTestSupport.h"
#include "state/GlobalParameters.h"

#include <algorithm>

using namespace editor_tests;
namespace ids = state_properties;

TEST (EditorConstruction, OpensAndClosesRepeatedlyAndGivesBackTheDefaultLookAndFeel)
{
    // Held as a reference so the final check compares the default's address, not its contents.
    auto& baselineDefault = juce::LookAndFeel::getDefaultLookAndFeel();
    // Any component a destroyed editor left on the desktop would show up as a higher count after
    // the loop.
    const int baselineDesktopComponents = juce::Desktop::getInstance().getNumComponents();

    // The four UI flags cycle on periods of 2, 3, 4 and 5, so the twenty editors open in many view
    // combinations: i=0 gives lite off, dark on, green off, spectrum off, and i=1 gives lite on,
    // dark off, green on, spectrum on.
    for (int i = 0; i < 20; ++i)
    {
        EditorFixture f ({ { ids::uiLiteMode, i % 2 == 1 },
                           { ids::uiDarkMode, i % 3 == 0 },
                           { ids::uiGreenAccent, i % 4 != 0 },
                           { ids::uiLiteSpectrum, i % 5 != 0 } });
        // While an editor lives, its own look-and-feel is the process-wide default and is also the
        // one the editor paints with.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &Access::lookAndFeel (*f.editor));
        EXPECT_EQ (&f.editor->getLookAndFeel(), &Access::lookAndFeel (*f.editor));
    }

    // After the last close the default must be the very object held before the loop, not a pointer
    // into a destroyed editor.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &baselineDefault);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), baselineDesktopComponents);
}

TEST (EditorConstruction, TwoEditorsCloseInAnyOrder)
{
    // The fixtures are built first-then-second, and the first is closed while the second is still
    // open.
    EditorFixture first;
    auto second = std::make_unique<EditorFixture>();
    // Only the editor is destroyed here; the first fixture's processor stays alive until the end
    // of the scope.
    first.editor.reset();
    // The default must now be the surviving editor's look-and-feel, so the closing editor handed
    // it over rather than restoring the baseline.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &Access::lookAndFeel (*second->editor));
    // The second editor then closes with no other editor left to take the default.
    second.reset();
}

// The standalone window and hosts delete the editor while it is still on screen: handing JUCE's
// default look-and-feel on then reaches the closing editor's own lookAndFeelChanged.
TEST (EditorConstruction, ClosesWhileOnScreenBesideAnotherEditor)
{
    // Value 0 closes the editor created first and value 1 the one created second, so both creation
    // orders are covered.
    for (int closingFirst = 0; closingFirst < 2; ++closingFirst)
    {
        EditorFixture first, second;
        first.editor->addToDesktop (0);
        second.editor->addToDesktop (0);
        first.editor->setVisible (true);
        second.editor->setVisible (true);

        // References pick the roles without copying a fixture; resetting closing.editor destroys
        // that fixture's editor in place.
        auto& closing = closingFirst == 0 ? first : second;
        auto& staying = closingFirst == 0 ? second : first;
        closing.editor.reset();

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &Access::lookAndFeel (*staying.editor));
        // The staying editor must also close cleanly once it is the only one left.
        staying.editor.reset();
    }
}

// The host closes the window while a pad is held with the mouse: its mouse-up never comes, and
// with the length Hold the gesture would play on for good.
TEST (EditorConstruction, ClosingWithAPadHeldByTheMouseStopsItsGesture)
{
    constexpr int blockSize = 512;
    EditorFixture f;
    // The processor is prepared before any block runs, so playBlock below can call processBlock
    // with the same block size.
    f.processor.prepareToPlay (48000.0, blockSize);
    // Both values are set before the press, so the first block after it already uses them.
    f.processor.apvts.getParameter (global_parameters::quantize)->setValueNotifyingHost (0.0f);      // starts at once
    f.processor.apvts.getParameter (global_parameters::gestureLength)->setValueNotifyingHost (1.0f); // Hold

    // Runs one silent stereo block; activePad is read only after a block so the processor has
    // acted on what the pad sent.
    auto playBlock = [&f]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        f.processor.processBlock (buffer, midi);
    };

    // A synthetic mouse-down at the centre of pad 2 with no matching mouse-up stands for a press
    // the host interrupts.
    auto& pad = *Access::grid (*f.editor).getPad (2);
    const auto centre = pad.getLocalBounds().getCentre().toFloat();
    pad.mouseDown (editor_testing::mouseEventAt (pad, centre));
    playBlock();
    // ASSERT stops here if the press never started a gesture, since the later check for -1 would
    // then prove nothing.
    ASSERT_EQ (f.processor.engine.activePad.load(), 2);

    // The editor is destroyed with the pad still down; the block after it must leave activePad at
    // -1, no pad active.
    f.editor.reset();
    playBlock();
    EXPECT_EQ (f.processor.engine.activePad.load(), -1);

    // The pad event queue must also be empty after that block, so nothing sent on close is left to
    // act later.
    PadEvent leftOver;
    EXPECT_FALSE (f.processor.engine.padEvents.pop (leftOver));
}

TEST (EditorConstruction, EveryControlIsBoundToItsParameterBothWays)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& apvts = f.processor.apvts;

    // Each row names a slider, its parameter ID, the value a double-click restores, a value
    // written from the slider and a different value written from the parameter, so a binding that
    // works only one way fails.
    struct SliderCase
    {
        juce::Slider* slider;
        const char* paramID;
        double doubleClickValue;
        double valueFromControl, valueFromParameter;
    };

    const SliderCase sliders[] = {
        { &Access::macroKnob (e, 0), "macro.repeat", 50.0, 20.0, 80.0 },
        { &Access::macroKnob (e, 1), "macro.movement", 50.0, 10.0, 90.0 },
        { &Access::macroKnob (e, 2), "macro.space", 50.0, 30.0, 70.0 },
        { &Access::macroKnob (e, 3), "macro.destroy", 0.0, 40.0, 60.0 },
        { &Access::engineKnob (e, 0), "ringmod.freq", 220.0, 440.0, 1000.0 },
        { &Access::engineKnob (e, 1), "pitch.semitones", -12.0, 5.0, -7.0 },
        { &Access::engineKnob (e, 2), "delay.mix", 35.0, 60.0, 10.0 },
        { &Access::engineKnob (e, 3), "filter.cutoff", 1200.0, 500.0, 4000.0 },
        { &Access::dryWetFader (e), global_parameters::dryWet, 100.0, 40.0, 75.0 },
        { &Access::outputFader (e), global_parameters::outputGain, 0.0, -6.0, 3.0 },
    };

    for (const auto& c : sliders)
    {
        // SCOPED_TRACE adds the parameter ID to every failure reported in this iteration.
        SCOPED_TRACE (c.paramID);
        auto* parameter = apvts.getParameter (c.paramID);
        ASSERT_NE (parameter, nullptr);

        EXPECT_TRUE (c.slider->isDoubleClickReturnEnabled());
        EXPECT_DOUBLE_EQ (c.slider->getDoubleClickReturnValue(), c.doubleClickValue);
        // The slider's range must equal the parameter's normalisable range within 1e-6, so both
        // sides hold values in the same real units.
        EXPECT_NEAR (c.slider->getMinimum(), parameter->getNormalisableRange().start, 1.0e-6);
        EXPECT_NEAR (c.slider->getMaximum(), parameter->getNormalisableRange().end, 1.0e-6);

        c.slider->setValue (c.valueFromControl, juce::sendNotificationSync);
        // The parameter's normalised value is converted back to real units for the comparison; the
        // 0.05 tolerance absorbs rounding in the conversion.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), c.valueFromControl, 0.05);

        // The reverse direction goes through the host path, normalising the real value before it
        // is set.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) c.valueFromParameter));
        EXPECT_NEAR (c.slider->getValue(), c.valueFromParameter, 0.05);
    }

    for (const char* caption : { "On", "Latch", "Limit", "Div" })
    {
        SCOPED_TRACE (caption);
        // Maps each caption to its parameter ID; it is rebuilt on every iteration but never
        // changes.
        const std::map<juce::String, const char*> ids { { "On", global_parameters::enabled },
                                                        { "Latch", global_parameters::latch },
                                                        { "Limit", global_parameters::limiter },
                                                        { "Div", global_parameters::repeatDiv } };
        auto& toggle = Access::toggle (e, caption);
        auto* parameter = apvts.getParameter (ids.at (caption));
        ASSERT_NE (parameter, nullptr);
        // A toggle parameter counts as on when its normalised value is above 0.5.
        EXPECT_EQ (toggle.getToggleState(), parameter->getValue() > 0.5f);

        // Flips the toggle and then flips it back, so each button writes both on and off and ends
        // where it started.
        for (bool state : { ! toggle.getToggleState(), toggle.getToggleState() })
        {
            toggle.setToggleState (state, juce::sendNotificationSync);
            EXPECT_EQ (parameter->getValue() > 0.5f, state);
        }

        // Writing the opposite of the toggle's state from the parameter side tests the
        // parameter-to-button direction.
        parameter->setValueNotifyingHost (toggle.getToggleState() ? 0.0f : 1.0f);
        EXPECT_EQ (toggle.getToggleState(), parameter->getValue() > 0.5f);
    }

    for (auto [box, paramID] : { std::pair { &Access::lengthBox (e), global_parameters::gestureLength },
                                 std::pair { &Access::quantizeBox (e), global_parameters::quantize } })
    {
        SCOPED_TRACE (paramID);
        auto* parameter = apvts.getParameter (paramID);
        ASSERT_NE (parameter, nullptr);
        // Item count and first text must match the choice strings, so a box item's index equals
        // the choice index.
        EXPECT_EQ (box->getNumItems(), parameter->getAllValueStrings().size());
        EXPECT_EQ (box->getItemText (0), parameter->getAllValueStrings()[0]);

        const int last = box->getNumItems() - 1;
        box->setSelectedItemIndex (last, juce::sendNotificationSync);
        // A choice parameter's real value is its index, so selecting the last item, for example
        // index 3 of four, must store 3.
        EXPECT_EQ (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())), last);

        // A real value of 1 is the second choice, which the box must then show as selected index
        // 1.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (1.0f));
        EXPECT_EQ (box->getSelectedItemIndex(), 1);
    }
}

TEST (EditorConstruction, ReadsTheUiSettingsFromTheState)
{
    // Each case lists the properties written into the state before the editor opens and the six
    // toggle states expected from them.
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::Identifier, juce::var>> settings;
        bool keys, dark, green, lite, spectrum, motion;
    };

    // The first case writes nothing, so its expectations are the defaults: keys, accent and
    // spectrum on; dark, lite and motion off.
    const Case cases[] = {
        { "fresh state: the defaults", {}, true, false, true, false, true, false },
        { "every setting turned the other way",
          { { ids::uiKeysEnabled, false },
            { ids::uiDarkMode, true },
            { ids::uiGreenAccent, false },
            { ids::uiLiteMode, true },
            { ids::uiLiteSpectrum, false },
            { ids::uiMotionEnabled, true } },
          false,
          true,
          false,
          true,
          false,
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // With an empty settings list the state holds none of the UI properties when the editor is
        // built.
        EditorFixture f (c.settings);
        auto& e = *f.editor;
        EXPECT_EQ (Access::toggle (e, "Keys").getToggleState(), c.keys);
        EXPECT_EQ (Access::toggle (e, "Dark").getToggleState(), c.dark);
        EXPECT_EQ (Access::toggle (e, "Accent").getToggleState(), c.green);
        EXPECT_EQ (Access::toggle (e, "Lite").getToggleState(), c.lite);
        EXPECT_EQ (Access::toggle (e, "Spectrum").getToggleState(), c.spectrum);
        EXPECT_EQ (Access::toggle (e, "Motion").getToggleState(), c.motion);

        // Dark reaches the panels, the accent the look-and-feel and the live accent.
        EXPECT_EQ (Access::modulePanel (e).isDark(), c.dark);
        // Dark must reach each of the three panels as well as its toggle.
        EXPECT_EQ (Access::motionPanel (e).isDark(), c.dark);
        EXPECT_EQ (Access::visualizer (e).isDark(), c.dark);
        EXPECT_EQ (Access::lookAndFeel (e).isGreenSelected(), c.green);
        // Only the accent field of the live accent is compared, against the green or orange set
        // chosen by the setting.
        EXPECT_EQ (currentAccent.accent, (c.green ? greenAccent : orangeAccent).accent);

        // Reading the settings writes none of them back.
        for (const auto& name : { ids::uiKeysEnabled, ids::uiDarkMode, ids::uiGreenAccent, ids::uiLiteMode,
                                  ids::uiLiteSpectrum, ids::uiMotionEnabled })
            EXPECT_EQ (f.hasRoot (name), std::any_of (c.settings.begin(), c.settings.end(),
                                                      [&] (const auto& s) { return s.first == name; }))
                << name.toString();
    }
}

TEST (EditorConstruction, TextsOutsideAsciiComeThroughIntact)
{
    EditorFixture f;
    auto& e = *f.editor;

    // Expected texts are built from code points, so the source file's encoding cannot change them.
    EXPECT_EQ (Access::starButton (e).getButtonText(), juce::String::charToString ((juce::juce_wchar) 0x2605));
    EXPECT_TRUE (Access::padKeyLegend (e).getText().containsChar ((juce::juce_wchar) 0x00b7));
    // The length counts characters, not bytes, so a wrongly decoded multi-byte character changes
    // it.
    EXPECT_EQ (Access::padKeyLegend (e).getText().length(), 35);

    // One key per bank button, in bank order; the third is outside ASCII.
    const juce::juce_wchar bankKeys[] = { '@', '&', 0x00e9, '"' };
    for (int i = 0; i < 4; ++i)
    {
        const auto tooltip = Access::bankButton (e, i).getTooltip();
        // Only the start of the tooltip is checked, up to an opening parenthesis; for i=0 the
        // expected prefix is "Bank 1: 16 independent Gestures. Key @ (subject".
        EXPECT_TRUE (tooltip.startsWith ("Bank " + juce::String (i + 1) + ": 16 independent Gestures. Key "
                                         + juce::String::charToString (bankKeys[i]) + " (subject"))
            << tooltip;
    }
}

TEST (EditorConstruction, PresetBoxAndStarFollowTheStoredPresetName)
{
    struct Case
    {
        const char* what;
        juce::String storedName;
        bool favourite;
        bool starEnabled, starOn;
    };

    // Each row adds one input to the one before: no name, then a name, then that name marked as a
    // favourite.
    const Case cases[] = {
        { "no preset name", {}, false, false, false },
        { "a preset that is not a favourite", "Maelric Vostrel", false, true, false },
        { "a favourite preset", "Maelric Vostrel", true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Gives each case its own configuration folder for the length of the iteration, so a
        // favourite set in one case cannot reach the next.
        testing_support::ScopedConfigFolder config;
        QuorvaneProcessor processor;
        // An empty name writes nothing, so the first case leaves the property absent rather than
        // empty.
        if (c.storedName.isNotEmpty())
            processor.apvts.state.setProperty (ids::currentPresetName, c.storedName, nullptr);
        // The favourite is set before the editor exists, so the editor must pick it up while it is
        // being built.
        if (c.favourite)
            processor.presetManager.setFavorite (c.storedName, true);

        QuorvaneEditor editor (processor);
        auto& box = Access::presetBox (editor);
        // The box must list every preset name, and at least one, so the no-name case checks empty
        // text over a non-empty list.
        EXPECT_EQ (box.getNumItems(), processor.presetManager.getPresetNames().size());
        EXPECT_GT (box.getNumItems(), 0);
        EXPECT_EQ (box.getText(), c.storedName);
        // The star is enabled only when a name is stored and on only when that preset is a
        // favourite.
        EXPECT_EQ (Access::starButton (editor).isEnabled(), c.starEnabled);
        EXPECT_EQ (Access::starButton (editor).getToggleState(), c.starOn);
    }
}

TEST (EditorConstruction, IntensityRowReadsAndWritesTheClampedIntensity)
{
    // Pairs of stored value and expected reading: no property reads 1, values above 2 clamp to 2
    // and negatives to 0, so 7 reads 2 and -3 reads 0.
    const std::pair<juce::var, int> readings[] = { { {}, 1 }, { 0, 0 }, { 2, 2 }, { 7, 2 }, { -3, 0 } };

    for (const auto& [stored, expected] : readings)
    {
        SCOPED_TRACE (stored.toString());
        EditorFixture f;
        // A void var means the property is never written, so the default is tested rather than a
        // stored void.
        if (! stored.isVoid())
            f.processor.apvts.state.setProperty (ids::generateIntensity, stored, nullptr);
        EXPECT_EQ (Access::getIntensity (*f.editor), expected);
    }

    EditorFixture f;
    auto& row = Access::intensityRow (*f.editor);
    // Buttons are indexed 0 to 2, and the test relies on button 2 being the one labelled EXTREME.
    ASSERT_EQ (row.getNumButtons(), 3);
    EXPECT_EQ (row.getButton (2)->getButtonText(), "EXTREME");

    // triggerClick delivers the click through the message loop, so the loop is pumped until the
    // property appears rather than checked at once.
    row.getButton (2)->triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return f.hasRoot (ids::generateIntensity); }));
    // Both the stored value and the editor's own reading must be the clicked index 2.
    EXPECT_EQ ((int) f.root (ids::generateIntensity), 2);
    EXPECT_EQ (Access::getIntensity (*f.editor), 2);
}

//==============================================================================
namespace
{
    // Controls the lite view shows besides the optional visualizer; the order is irrelevant
    // because every comparison sorts both sides.
    const std::vector<juce::String> liteControls {
        "title",       "Dark",         "Accent",       "Lite",         "Spectrum",     "bank0",         "bank1",
        "bank2",       "bank3",        "grid",         "macroKnob0",   "macroKnob1",   "macroKnob2",    "macroKnob3",
        "macroLabel0", "macroLabel1",  "macroLabel2",  "macroLabel3",  "engineKnob0",  "engineKnob1",   "engineKnob2",
        "engineKnob3", "engineLabel0", "engineLabel1", "engineLabel2", "engineLabel3", "dryWetCaption", "dryWetFader"
    };

    // Takes the list by value and returns it sorted, so comparisons ignore the order in which
    // controls are listed.
    std::vector<juce::String> sorted (std::vector<juce::String> names)
    {
        std::sort (names.begin(), names.end());
        return names;
    }

    // Appends names to a copy and sorts it; liteControls plus "visualizer" gives the lite view
    // with spectrum.
    std::vector<juce::String> with (std::vector<juce::String> names, std::initializer_list<const char*> more)
    {
        names.insert (names.end(), more.begin(), more.end());
        return sorted (names);
    }

    // Derives the full view from the editor's own named controls minus Spectrum, presetBrowser
    // and, unless motionShown, motionPanel, so an added control needs no change here.
    std::vector<juce::String> fullControls (EditorFixture& f, bool motionShown)
    {
        std::vector<juce::String> names;
        for (const auto& [name, component] : Access::namedControls (*f.editor))
            if (name != "Spectrum" && name != "presetBrowser" && (motionShown || name != "motionPanel"))
                names.push_back (name);
        return sorted (names);
    }
}

TEST (EditorView, EachViewShowsExactlyItsControls)
{
    {
        SCOPED_TRACE ("full view");
        EditorFixture f;
        // The default state opens the full view with Motion off, so motionPanel is left out of the
        // expectation.
        EXPECT_EQ (sorted (f.visibleControls()), fullControls (f, false));
    }
    {
        SCOPED_TRACE ("full view with the motion bay");
        EditorFixture f ({ { ids::uiMotionEnabled, true } });
        EXPECT_EQ (sorted (f.visibleControls()), fullControls (f, true));
    }
    {
        SCOPED_TRACE ("LITE start with spectrum");
        EditorFixture f ({ { ids::uiLiteMode, true } });
        // Spectrum defaults to on, so a lite start also shows the visualizer.
        EXPECT_EQ (sorted (f.visibleControls()), with (liteControls, { "visualizer" }));
    }
    {
        SCOPED_TRACE ("LITE start without spectrum");
        EditorFixture f ({ { ids::uiLiteMode, true }, { ids::uiLiteSpectrum, false } });
        EXPECT_EQ (sorted (f.visibleControls()), sorted (liteControls));
    }
}

TEST (EditorView, SwitchingViewsShowsTheOtherViewsControlsAndClosesThePresetBrowserInLite)
{
    EditorFixture f;
    auto& browser = Access::presetBrowser (*f.editor);
    // The browser is opened by hand before switching, to see which switch closes it.
    browser.setVisible (true);

    // applyView with false selects the full view and true the lite view, as the expected control
    // sets below show.
    Access::applyView (*f.editor, false);
    EXPECT_TRUE (browser.isVisible()) << "the full view keeps an open browser open";

    Access::applyView (*f.editor, true);
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (sorted (f.visibleControls()), with (liteControls, { "visualizer" }));

    Access::applyView (*f.editor, false);
    // Returning to the full view does not reopen the browser that lite closed.
    EXPECT_FALSE (browser.isVisible());
    // The view switch shows the motion panel; the layout then hides it again with "Motion" off.
    EXPECT_EQ (sorted (f.visibleControls()), fullControls (f, true));
}
