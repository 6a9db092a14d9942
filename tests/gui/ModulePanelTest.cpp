/*
 * Tests ModulePanel against a real QuorvaneProcessor: pixel layout of module buttons, title row
 * and page contents at several sizes, that each page shows exactly its module's controls and that
 * they move exactly that module's parameters, index clamping, the Active and Lock switches
 * reaching the gesture bank through state save and undo, value-label text, drag counting, dark
 * styling and the accented title. Controls are found by walking the panel's visible direct
 * children by type, with module buttons picked out by the maelricModuleButton property. Clicks go
 * through triggerClick, which is asynchronous, so each click is followed by pumping messages until
 * its effect shows.
 */
#include "EditorTestSupport.h"

#include "MessageLoop.h"
#include "QuorvaneProcessor.h"
#include "ScopedConfigFolder.h"
#include "panels/SliderDragCount.h"
#include "look/Alt3dLookAndFeel.h"
#include "panels/GatePatternEditor.h"
#include "panels/ModulePanel.h"

#include <map>
#include <set>
#include <vector>

using namespace editor_testing;

namespace
{
    /** Each page as the musician sees it: the module's button caption, its on switch, and the
        parameters of its settings by kind. */
    struct ExpectedPage
    {
        const char* name;
        const char* onParamID;
        std::vector<const char*> knobs;
        std::vector<const char*> choices;
        std::vector<const char*> toggles;
    };

    // Twelve pages in module-button order; a page's position here is the index given to selectPage
    // and returned by getCurrentPage, and only Gate shows the pattern editor.
    const std::vector<ExpectedPage> expectedPages {
        { "Stutter",
          "stutter.on",
          { "stutter.smoothing" },
          { "stutter.division", "stutter.divisionType" },
          { "stutter.reverse" } },
        { "Gate", "gate.on", { "gate.depth", "gate.attack", "gate.release" }, { "gate.division" }, {} },
        { "Pitch", "pitch.on", { "pitch.semitones", "pitch.glide" }, {}, {} },
        { "Filter", "filter.on", { "filter.cutoff", "filter.resonance", "filter.mod" }, { "filter.type" }, {} },
        { "Crush", "crush.on", { "crush.bits", "crush.rate", "crush.mix" }, {}, {} },
        { "Tape", "tape.on", { "tape.curve" }, {}, {} },
        { "Delay",
          "delay.on",
          { "delay.feedback", "delay.filterFreq", "delay.mix" },
          { "delay.division" },
          { "delay.pingpong" } },
        { "Reverb", "reverb.on", { "reverb.size", "reverb.damp", "reverb.mix" }, {}, {} },
        { "Divide", "divide.on", { "divide.smoothing" }, { "divide.factor", "divide.bars" }, {} },
        { "Flanger",
          "flanger.on",
          { "flanger.rate", "flanger.depth", "flanger.feedback", "flanger.mix" },
          {},
          { "flanger.stereo" } },
        { "Drive", "drive.on", { "drive.amount", "drive.tone", "drive.mix" }, {}, {} },
        { "Ring Mod", "ringmod.on", { "ringmod.freq", "ringmod.mix" }, {}, {} },
    };

    // Position of the Gate entry in expectedPages.
    constexpr int gatePage = 1;

    bool isModuleButton (juce::Component* c)
    {
        // A child without the property counts as not a module button.
        return c->getProperties().getWithDefault (StyleProperty::maelricModuleButton, false);
    }

    /** The panel's visible children of one type, in the order they were added, module buttons left out. */
    template <typename ComponentType>
    std::vector<ComponentType*> shown (ModulePanel& panel)
    {
        // Only direct children are searched, so labels inside a combo box or slider are never
        // counted; dynamic_cast skips children of other types.
        std::vector<ComponentType*> found;
        for (auto* child : panel.getChildren())
            if (auto* typed = dynamic_cast<ComponentType*> (child))
                if (child->isVisible() && ! isModuleButton (child))
                    found.push_back (typed);
        return found;
    }

    std::vector<juce::TextButton*> moduleButtonsOf (ModulePanel& panel)
    {
        std::vector<juce::TextButton*> found;
        // Every child with the property is kept, visible or not; the cast yields nullptr for a
        // child that is not a TextButton.
        for (auto* child : panel.getChildren())
            if (isModuleButton (child))
                found.push_back (dynamic_cast<juce::TextButton*> (child));
        return found;
    }

    juce::ToggleButton* shownSwitch (ModulePanel& panel, const juce::String& caption)
    {
        // First visible switch with a matching caption, or nullptr when none matches.
        for (auto* button : shown<juce::ToggleButton> (panel))
            if (button->getButtonText() == caption)
                return button;
        return nullptr;
    }

    juce::Label* shownLabel (ModulePanel& panel, const juce::String& text)
    {
        for (auto* label : shown<juce::Label> (panel))
            if (label->getText() == text)
                return label;
        return nullptr;
    }

    /** The toggle rows' buttons shown: text buttons that are not module buttons. */
    std::vector<juce::TextButton*> shownToggles (ModulePanel& panel)
    {
        // The Active and Lock switches are ToggleButtons, not TextButtons, so they are never
        // counted here.
        return shown<juce::TextButton> (panel);
    }

    bool isDimmed (juce::Component& c)
    {
        return c.getProperties().getWithDefault (StyleProperty::maelricDim, false);
    }

    /** Clicks a button as the mouse does (asynchronously), and waits until the click shows. */
    void click (juce::Button& button, const std::function<bool()>& shows)
    {
        // triggerClick only posts the click; without pumping the message loop the button would not
        // have changed when the next line runs. ASSERT_TRUE fails the test if pumpMessagesUntil
        // reports the condition never came true.
        button.triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil (shows));
    }

    void clickSwitch (juce::Button& button)
    {
        // Waits for the toggle state to flip, whichever way it started.
        const auto before = button.getToggleState();
        click (button, [&] { return button.getToggleState() != before; });
    }

    struct ModulePanelTest : ::testing::Test
    {
        ModulePanelTest()
        {
            // The panel needs a size before any layout is read; 360 by 420 is the size most tests
            // assert against.
            panel.setLookAndFeel (&lookAndFeel);
            panel.setSize (360, 420);
        }

        ~ModulePanelTest() override { panel.setLookAndFeel (nullptr); }

        // Snapshot of every ranged parameter's normalised value, keyed by parameter ID.
        std::map<juce::String, float> parameterValues()
        {
            std::map<juce::String, float> values;
            for (auto* p : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                    values[ranged->getParameterID()] = ranged->getValue();
            return values;
        }

        std::set<juce::String> changedSince (const std::map<juce::String, float>& before)
        {
            // IDs whose normalised value differs at all from the snapshot; before.at throws if a
            // parameter appeared after it was taken.
            std::set<juce::String> changed;
            for (const auto& [id, value] : parameterValues())
                if (before.at (id) != value)
                    changed.insert (id);
            return changed;
        }

        // Members are built top to bottom: config folder before processor, the look-and-feel
        // before it is installed as default, and the panel last, since it is given the processor
        // and drag count; destruction runs in reverse.
        testing_support::ScopedConfigFolder config;
        QuorvaneProcessor processor;
        Alt3dLookAndFeel lookAndFeel { orangeAccent };
        ScopedDefaultLookAndFeel fonts { lookAndFeel };
        SliderDragCount dragCount;
        ModulePanel panel { processor, dragCount };
    };
}

//==============================================================================
TEST_F (ModulePanelTest, LaysOutTheGatePageAt360By420ToThePixel)
{
    panel.selectPage (gatePage);

    const auto buttons = moduleButtonsOf (panel);
    ASSERT_EQ (buttons.size(), 12u);
    // Four columns of 84 by 69 buttons, 91 px apart across and 76 down from x 1: button 5 lands at
    // 1 + 91 × 1 = 92, y 76 × 1 = 76.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (buttons[(size_t) i]->getBounds(), juce::Rectangle<int> (1 + 91 * (i % 4), 76 * (i / 4), 84, 69))
            << "button " << i;

    // Below three rows of buttons, 2 × 76 + 69 = 221, comes the 24-px title at y 229, then the
    // page from 259 to the bottom, 420 - 259 = 161 tall.
    EXPECT_EQ (panel.getTitleArea(), juce::Rectangle<int> (0, 229, 360, 24));
    EXPECT_EQ (panel.getPageArea(), juce::Rectangle<int> (0, 259, 360, 161));
    ASSERT_NE (shownSwitch (panel, "Lock"), nullptr);
    ASSERT_NE (shownSwitch (panel, "Active"), nullptr);
    // Lock sits at the right end of the title row and Active at the left, both as tall as the
    // title.
    EXPECT_EQ (shownSwitch (panel, "Lock")->getBounds(), juce::Rectangle<int> (296, 229, 64, 24));
    EXPECT_EQ (shownSwitch (panel, "Active")->getBounds(), juce::Rectangle<int> (0, 229, 72, 24));

    ASSERT_NE (shownLabel (panel, "Division"), nullptr);
    ASSERT_NE (shownLabel (panel, "Pattern"), nullptr);
    // Line labels are 66 wide at x 9, one line per 29 px from y 266; the controls to their right
    // run from x 75 to 75 + 276 = 351.
    EXPECT_EQ (shownLabel (panel, "Division")->getBounds(), juce::Rectangle<int> (9, 266, 66, 22));
    EXPECT_EQ (shownLabel (panel, "Pattern")->getBounds(), juce::Rectangle<int> (9, 295, 66, 22));

    const auto boxes = shown<juce::ComboBox> (panel);
    const auto patterns = shown<GatePatternEditor> (panel);
    ASSERT_EQ (boxes.size(), 1u);
    ASSERT_EQ (patterns.size(), 1u);
    EXPECT_EQ (boxes[0]->getBounds(), juce::Rectangle<int> (75, 266, 276, 22));
    EXPECT_EQ (patterns[0]->getBounds(), juce::Rectangle<int> (75, 296, 276, 20));

    const auto knobs = shown<juce::Slider> (panel);
    ASSERT_EQ (knobs.size(), 3u);
    const juce::StringArray knobCaptions { "Depth", "Attack", "Release" };
    for (int i = 0; i < 3; ++i)
    {
        // Knobs are 58-px squares 85 apart from x 22; captions are 85 by 14 just above at y 324
        // from x 9, so each knob sits in the middle of its caption's column: 9 + (85 - 58) / 2 =
        // 22.5, placed at 22.
        EXPECT_EQ (knobs[(size_t) i]->getBounds(), juce::Rectangle<int> (22 + 85 * i, 339, 58, 58)) << "knob " << i;

        auto* name = shownLabel (panel, knobCaptions[i]);
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (name->getBounds(), juce::Rectangle<int> (9 + 85 * i, 324, 85, 14));
    }

    // The value labels: the shown labels that are neither captions nor line labels.
    auto valueLabels = 0;
    // Any label that is neither a caption nor a line label is taken as a value label; they must
    // come in knob order, one per column at y 399, three in all.
    for (auto* label : shown<juce::Label> (panel))
    {
        if (knobCaptions.contains (label->getText()) || label->getText() == "Division" || label->getText() == "Pattern")
            continue;

        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (9 + 85 * valueLabels, 399, 85, 14));
        ++valueLabels;
    }
    EXPECT_EQ (valueLabels, 3);
}

TEST_F (ModulePanelTest, ModuleButtonsKeepTheirHeightAndThePageTakesWhatIsLeft)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> firstButton, lastButton, pageArea;
    };

    // At 600 by 900 the buttons are 144-px squares; at 360 wide and short heights they stay 34
    // high, and at 140 high the page area is an empty strip at the bottom edge.
    for (const auto& c :
         { Case { 600, 900, { 1, 0, 144, 144 }, { 454, 302, 144, 144 }, { 0, 484, 600, 416 } }, // square buttons
           Case { 360, 300, { 1, 0, 84, 34 }, { 274, 82, 84, 34 }, { 0, 154, 360, 146 } },      // avail below 34
           Case { 360, 140, { 1, 0, 84, 34 }, { 274, 82, 84, 34 }, { 0, 140, 360, 0 } } })      // no page left
    {
        // The same panel is resized for each case, and layout is read straight after setSize.
        panel.setSize (c.width, c.height);
        const auto buttons = moduleButtonsOf (panel);
        EXPECT_EQ (buttons.front()->getBounds(), c.firstButton) << c.width << " x " << c.height;
        EXPECT_EQ (buttons.back()->getBounds(), c.lastButton) << c.width << " x " << c.height;
        EXPECT_EQ (panel.getPageArea(), c.pageArea) << c.width << " x " << c.height;
        // Painting must succeed at every size, the empty page area included.
        EXPECT_NO_FATAL_FAILURE (paintComponent (panel));
    }
}

TEST_F (ModulePanelTest, ATogglePageSharesItsFirstLineOrTakesTheTopRight)
{
    // Stutter: "Reverse" at the right end of the "Division" line, the box narrowed by its width and 8.
    panel.selectPage (0);
    // On Stutter the only toggle row is Reverse, sized within 36 to 90 px and inset 2 px top and
    // bottom in the 22-px line: y 266 + 2 = 268, height 22 - 4 = 18.
    auto toggles = shownToggles (panel);
    ASSERT_EQ (toggles.size(), 1u);
    const auto reverse = toggles[0]->getBounds();
    const auto division = shown<juce::ComboBox> (panel)[0]->getBounds();
    EXPECT_EQ (toggles[0]->getButtonText(), "Reverse");
    EXPECT_EQ (reverse.getRight(), 351);
    EXPECT_EQ (reverse.getY(), 268);
    EXPECT_EQ (reverse.getHeight(), 18);
    EXPECT_GE (reverse.getWidth(), 36);
    EXPECT_LE (reverse.getWidth(), 90);
    // The division box keeps x 75 and stops 8 px before Reverse; a Reverse at x 300 would leave it
    // 300 - 8 - 75 = 217 wide.
    EXPECT_EQ (division, juce::Rectangle<int> (75, 266, reverse.getX() - 8 - 75, 22));

    // Flanger has no line: "Stereo" at the top right of the page's inner area.
    panel.selectPage (9);
    toggles = shownToggles (panel);
    ASSERT_EQ (toggles.size(), 1u);
    EXPECT_EQ (toggles[0]->getButtonText(), "Stereo");
    // Flanger has no line, yet Stereo takes the same right edge, y and height Reverse had on its
    // line.
    EXPECT_EQ (toggles[0]->getRight(), 351);
    EXPECT_EQ (toggles[0]->getY(), 268);
    EXPECT_EQ (toggles[0]->getHeight(), 18);
}

TEST_F (ModulePanelTest, EachPageShowsExactlyItsModulesControls)
{
    // Read once before any page is clicked; their count must equal the table's.
    const auto buttons = moduleButtonsOf (panel);
    ASSERT_EQ (buttons.size(), expectedPages.size());

    for (int page = 0; page < (int) expectedPages.size(); ++page)
    {
        const auto& expected = expectedPages[(size_t) page];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (buttons[(size_t) page]->getButtonText(), expected.name);
        // Pages are reached by clicking the button, so the click path is under test; the wait ends
        // when the current page becomes this index.
        click (*buttons[(size_t) page], [&] { return panel.getCurrentPage() == page; });

        // Exactly the module's controls are shown: moving each one moves exactly the module's parameters.
        auto* active = shownSwitch (panel, "Active");
        ASSERT_NE (active, nullptr);
        ASSERT_NE (shownSwitch (panel, "Lock"), nullptr);
        // Only Active and Lock among the visible ToggleButtons; the module's own toggles are
        // TextButtons and checked separately.
        EXPECT_EQ (shown<juce::ToggleButton> (panel).size(), 2u);

        const auto knobs = shown<juce::Slider> (panel);
        const auto boxes = shown<juce::ComboBox> (panel);
        const auto toggles = shownToggles (panel);
        ASSERT_EQ (knobs.size(), expected.knobs.size());
        ASSERT_EQ (boxes.size(), expected.choices.size());
        ASSERT_EQ (toggles.size(), expected.toggles.size());
        EXPECT_EQ (shown<GatePatternEditor> (panel).size(), page == gatePage ? 1u : 0u);

        // Taken after the page change and before anything moves, so only the moves below show as
        // changes.
        const auto before = parameterValues();
        std::set<juce::String> expectedChanges { expected.onParamID };

        // Everything is moved synchronously: Active flipped, knobs sent to the other end of their
        // range, boxes between the first and second items, toggles flipped, so each control leaves
        // its starting value.
        active->setToggleState (! active->getToggleState(), juce::sendNotificationSync);

        for (auto* knob : knobs)
            knob->setValue (knob->getValue() == knob->getMaximum() ? knob->getMinimum() : knob->getMaximum(),
                            juce::sendNotificationSync);
        for (auto* box : boxes)
            box->setSelectedItemIndex (box->getSelectedItemIndex() == 0 ? 1 : 0, juce::sendNotificationSync);
        for (auto* toggle : toggles)
            toggle->setToggleState (! toggle->getToggleState(), juce::sendNotificationSync);

        // The expected set is the on switch plus every listed parameter; changedSince must equal
        // it exactly, so a control bound to another module's parameter, or one that moves nothing,
        // fails.
        for (const auto* ids : { &expected.knobs, &expected.choices, &expected.toggles })
            expectedChanges.insert (ids->begin(), ids->end());

        EXPECT_EQ (changedSince (before), expectedChanges);
    }
}

TEST_F (ModulePanelTest, SelectPageClampsItsIndex)
{
    // Pairs of requested index and resulting page: negatives clamp to 0, anything past 11 to 11,
    // and an index in range stays.
    for (const auto& [index, page] : std::vector<std::pair<int, int>> { { -1, 0 }, { 12, 11 }, { 99, 11 }, { 5, 5 } })
    {
        panel.selectPage (index);
        EXPECT_EQ (panel.getCurrentPage(), page) << index;

        const auto buttons = moduleButtonsOf (panel);
        // Exactly one module button is toggled on, the current page's.
        for (int i = 0; i < (int) buttons.size(); ++i)
            EXPECT_EQ (buttons[(size_t) i]->getToggleState(), i == page) << "index " << index << ", button " << i;
    }

    // Index 12 clamps to 11, the Ring Mod page.
    panel.selectPage (12);
    EXPECT_EQ (shown<juce::Slider> (panel).size(), 2u); // the ring mod's "Freq" and "Mix"
}

TEST_F (ModulePanelTest, ActiveReachesTheSelectedGestureAndTintsItsModuleButton)
{
    const auto filterOn = gesture_value::filterOn;
    // Gesture 2 is selected before the page, so Active shows that gesture's filter-on value, off
    // at the start.
    processor.gestureBank.selectGesture (2);
    panel.selectPage (3);

    auto* active = shownSwitch (panel, "Active");
    ASSERT_NE (active, nullptr);
    ASSERT_FALSE (active->getToggleState());
    auto& filterButton = *moduleButtonsOf (panel)[3];
    EXPECT_FALSE (isDimmed (filterButton));

    clickSwitch (*active);
    // Clicking Active writes 1 into the selected gesture's slot only; gesture 0 keeps 0.
    EXPECT_EQ (processor.gestureBank.slots[2].get (filterOn), 1.0f);
    EXPECT_EQ (processor.gestureBank.slots[0].get (filterOn), 0.0f);
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return isDimmed (filterButton); })); // the 8 Hz poll

    // Another gesture with the filter off: the switch and the button follow it.
    processor.gestureBank.selectGesture (0);
    // Selecting a gesture updates the switch at once, while the button's tint follows only after
    // messages are pumped.
    EXPECT_FALSE (active->getToggleState());
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! isDimmed (filterButton); }));

    // Only the stutter, on by default, is tinted.
    panel.timerCallback();
    const auto buttons = moduleButtonsOf (panel);
    for (int i = 0; i < (int) buttons.size(); ++i)
        EXPECT_EQ (isDimmed (*buttons[(size_t) i]), i == 0) << "button " << i;
}

TEST_F (ModulePanelTest, LockReachesTheLockMaskAndSurvivesAStateRoundTrip)
{
    panel.selectPage (3);
    auto* lock = shownSwitch (panel, "Lock");
    ASSERT_NE (lock, nullptr);

    clickSwitch (*lock);
    // One bit per page index: Filter on page 3 gives 1 << 3 = 8, and Drive on page 10 adds 1024,
    // for 1032.
    EXPECT_EQ (processor.gestureBank.getGenerateLocks(), 1 << 3);

    panel.selectPage (10);
    clickSwitch (*shownSwitch (panel, "Lock"));
    EXPECT_EQ (processor.gestureBank.getGenerateLocks(), (1 << 3) | (1 << 10));

    // The mask is saved with getStateInformation and read back by a fresh processor.
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    QuorvaneProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.gestureBank.getGenerateLocks(), (1 << 3) | (1 << 10));

    // A new panel over the restored processor must show Lock on for pages 3 and 10 only.
    SliderDragCount restoredDragCount;
    ModulePanel restoredPanel (restored, restoredDragCount);
    restoredPanel.setSize (360, 420);
    for (int page = 0; page < 12; ++page)
    {
        restoredPanel.selectPage (page);
        EXPECT_EQ (shownSwitch (restoredPanel, "Lock")->getToggleState(), page == 3 || page == 10) << "page " << page;
    }

    // Clicking it off clears the bit at once.
    panel.selectPage (3);
    clickSwitch (*shownSwitch (panel, "Lock"));
    EXPECT_EQ (processor.gestureBank.getGenerateLocks(), 1 << 10);
}

TEST_F (ModulePanelTest, ALockMaskChangedByUndoShowsAtTheNextPoll)
{
    panel.selectPage (7);
    auto* lock = shownSwitch (panel, "Lock");
    // The snapshot is pushed before the lock is clicked, so undo returns the mask to 0.
    processor.pushUndoSnapshot();
    clickSwitch (*lock);
    ASSERT_TRUE (lock->getToggleState());

    ASSERT_TRUE (processor.undo());
    EXPECT_EQ (processor.gestureBank.getGenerateLocks(), 0);
    // Pumping messages lets the panel's timer read the reverted mask into the switch.
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! lock->getToggleState(); }));
}

TEST_F (ModulePanelTest, KnobValueLabelsShowOneDecimalFromTheStart)
{
    panel.selectPage (3); // filter: "Cutoff" is the first knob, at its default of 1200
    // Labels come in child order: index 1 is the Cutoff caption and index 2 its value label, with
    // one decimal even for a whole number.
    const auto cutoffValue = [&] { return shown<juce::Label> (panel)[2]->getText(); };
    EXPECT_EQ (shown<juce::Label> (panel)[1]->getText(), "Cutoff");
    EXPECT_EQ (cutoffValue(), "1200.0");

    struct Case
    {
        const char* id;
        float value;
        int page;
        const char* text;
    };

    for (const auto& c :
         { Case { "filter.cutoff", 1000.0f, 3, "1000.0" }, Case { "pitch.semitones", -12.0f, 2, "-12.0" },
           Case { "flanger.rate", 0.5f, 9, "0.5" }, Case { "ringmod.mix", 42.0f, 11, "42.0" } })
    {
        // Each value is set in the parameter's own units converted to 0 to 1, then its page is
        // selected; a match anywhere among the shown labels is enough.
        auto* parameter = processor.apvts.getParameter (c.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.value));
        panel.selectPage (c.page);
        auto found = false;
        for (auto* label : shown<juce::Label> (panel))
            found = found || label->getText() == c.text;
        EXPECT_TRUE (found) << c.id;
    }
}

TEST_F (ModulePanelTest, DraggingAModuleKnobHoldsTheDragCountUpUntilItEnds)
{
    // Reverb page, first knob. Mouse events are fed straight to the slider with mouseEventAt, so
    // no message pumping is needed.
    panel.selectPage (7);
    auto* knob = shown<juce::Slider> (panel).front();
    const auto before = dragCount.get();
    const auto valueBefore = knob->getValue();
    // Centre of the 58-px knob in its own coordinates.
    const juce::Point<float> centre { 29.0f, 29.0f };

    // Pressing raises the count by one, dragging 40 px upward keeps it there while raising the
    // value, and releasing brings it back to where it started.
    knob->mouseDown (mouseEventAt (*knob, centre));
    EXPECT_EQ (dragCount.get(), before + 1);

    knob->mouseDrag (mouseEventAt (*knob, centre.translated (0.0f, -40.0f), centre, true));
    EXPECT_EQ (dragCount.get(), before + 1);
    EXPECT_GT (knob->getValue(), valueBefore);

    knob->mouseUp (mouseEventAt (*knob, centre.translated (0.0f, -40.0f), centre, true));
    EXPECT_EQ (dragCount.get(), before);
}

TEST_F (ModulePanelTest, DarkStylingChangesTheScreenAndTheButtonTextNotTheLabels)
{
    panel.selectPage (5); // tape: one knob, the rest of the screen is bare
    // A point right of the tape page's single knob, where only the screen background shows.
    const auto screenPoint = juce::Point<int> (300, 330);
    const auto label = shown<juce::Label> (panel).front();

    struct Case
    {
        bool dark;
        juce::Colour screen;
        juce::Colour buttonText;
    };

    // Light, dark, then light again, to show setDark(false) undoes the dark styling; the timer
    // callback is run by hand after each change before painting.
    for (const auto& c : { Case { false, ThemePalette::screenFill, juce::Colour (0xff3d3d3d) },
                           Case { true, ThemePalette::chassisDark, ThemePalette::paleGrey },
                           Case { false, ThemePalette::screenFill, juce::Colour (0xff3d3d3d) } })
    {
        panel.setDark (c.dark);
        panel.timerCallback();
        const auto image = paintComponent (panel);
        EXPECT_TRUE (pixelIs (image, screenPoint.x, screenPoint.y, c.screen)) << "dark " << c.dark;
        EXPECT_TRUE (pixelIs (image, 180, 225, ThemePalette::bayLight))
            << "dark " << c.dark; // the bay, between buttons and title
        // The module button's text colour follows the dark flag, while the screen label keeps
        // screenText in both.
        EXPECT_EQ (moduleButtonsOf (panel)[4]->findColour (juce::TextButton::textColourOffId), c.buttonText);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), ThemePalette::screenText);
    }
}

TEST_F (ModulePanelTest, TheTitleIsThePageNameInTheAccent)
{
    ScopedLiveAccent restoreAccent;
    panel.selectPage (11);
    // The middle of the title row, x 120 to 239, clear of Active ending at 72 and Lock starting at
    // 296.
    const auto titleText = juce::Rectangle<int> (120, 229, 120, 24);
    const auto accentPixels = [&] (juce::Colour accent)
    {
        return countPixels (paintComponent (panel), titleText,
                            [accent] (juce::Colour c) { return coloursClose (c, accent, 40); });
    };

    // More than 20 title pixels within 40 of orange; after setAccent(true), more than 20 near
    // green and none near orange.
    EXPECT_GT (accentPixels (orangeAccent.accent), 20);

    lookAndFeel.setAccent (true);
    EXPECT_GT (accentPixels (greenAccent.accent), 20);
    EXPECT_EQ (accentPixels (orangeAccent.accent), 0);
}

TEST (ModulePanelParameters, EveryModuleValueIsAParameterOfTheLayout)
{
    testing_support::ScopedConfigFolder config;
    QuorvaneProcessor processor;

    std::set<int> covered;
    // For each module, every table index in its value range must name a parameter of the layout.
    for (int module = 0; module < numModules; ++module)
    {
        const auto range = moduleValueRanges[(size_t) module];
        for (int index = range.first; index <= range.last; ++index)
        {
            EXPECT_NE (processor.apvts.getParameter (gestureParameterTable[(size_t) index].id), nullptr)
                << gestureParameterTable[(size_t) index].id;
            covered.insert (index);
        }
    }

    // 52 distinct indices with 51 the largest means, for non-negative indices, every index from 0
    // to 51 falls in some module's range.
    EXPECT_EQ (covered.size(), 52u);
    EXPECT_EQ (*covered.rbegin(), 51);
}
