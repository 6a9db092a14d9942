/*
 * Tests the eight-step gate pattern editor against the processor's "gate.pattern" parameter, in a
 * fixture that binds a 160 by 20 editor to that parameter of a processor built under a scoped
 * config folder. Tests set the pattern through the host-notifying parameter, click by calling
 * mouseDown directly at an x position, and read the result back three ways: from the parameter,
 * from the editor, and from pixels at each 20-pixel cell centre. A listener records the begin,
 * value and end sequence a host would hear, and the gesture bank's slots show whether a click
 * reached the selected gesture.
 */
#include "EditorTestSupport.h"

#include "QuorvaneProcessor.h"
#include "ScopedConfigFolder.h"
#include "panels/GatePatternEditor.h"

#include <string>
#include <vector>

using namespace editor_testing;

namespace
{
    // Index of the pattern value within a gesture record, for the bank slots' get and set.
    constexpr int patternIndex = gesture_value::gatePattern;

    /** What a listener of the parameter hears: gesture begins and ends, and values as plain numbers. */
    struct ParameterRecorder : juce::AudioProcessorParameter::Listener
    {
        explicit ParameterRecorder (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
        ~ParameterRecorder() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float newValue) override
        {
            // Values arrive normalised to 0..1; converting back and rounding records the integer
            // pattern, so a click on step 3 from an empty pattern records "8".
            events.push_back (std::to_string (juce::roundToInt (parameter.convertFrom0to1 (newValue))));
        }

        void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

        juce::RangedAudioParameter& parameter;
        std::vector<std::string> events;
    };

    struct GatePatternEditorTest : ::testing::Test
    {
        // A width of 160 gives each of the eight steps 20 pixels, which clickAt's positions and
        // stepsPaintedIn's cell centres rely on.
        GatePatternEditorTest() { editor.setSize (160, 20); }

        // Goes through setValueNotifyingHost so the editor, as a listener, hears the change as it
        // would from a host.
        void setPattern (int value) { parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) value)); }

        int parameterPattern() const { return juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue())); }

        void clickAt (int x) { editor.mouseDown (mouseEventAt (editor, { (float) x, 10.0f })); }

        /** Steps whose cell centre is painted in the colour. */
        int stepsPaintedIn (juce::Colour colour)
        {
            const auto image = paintComponent (editor);
            auto steps = 0;
            // Bit i is set when cell i's centre, at x = i * 20 + 10, is within tolerance 6 of the
            // colour, so 85 (0b01010101) means cells 0, 2, 4 and 6.
            for (int i = 0; i < 8; ++i)
                if (coloursClose (image.getPixelAt (i * 20 + 10, 10), colour, 6))
                    steps |= 1 << i;
            return steps;
        }

        // Declared first so it exists before the processor is built and outlives it.
        testing_support::ScopedConfigFolder config;
        QuorvaneProcessor processor;
        juce::RangedAudioParameter& parameter = *processor.apvts.getParameter ("gate.pattern");
        // Declared after the parameter reference, so that reference is bound when the editor is
        // constructed.
        GatePatternEditor editor { parameter };
    };
}

//==============================================================================
TEST_F (GatePatternEditorTest, ShowsTheDefaultPatternOnTheOddCellsFromTheStart)
{
    EXPECT_EQ (editor.getPattern(), 85);
    EXPECT_EQ (stepsPaintedIn (orangeAccent.accent), 0b01010101); // first, third, fifth and seventh cell

    // Off cells: the screen gradient with a faint highlight, never the accent.
    const auto image = paintComponent (editor);
    // x = 30 is the centre of step 1, an off cell of the default pattern 85.
    EXPECT_GT (image.getPixelAt (30, 10).getBrightness(), ThemePalette::screenBase.getBrightness());
    EXPECT_LT (image.getPixelAt (30, 10).getBrightness(), ThemePalette::screenShade.getBrightness());
}

TEST_F (GatePatternEditorTest, OnCellsFollowTheAccentOfItsLookAndFeel)
{
    // Puts the live accent back when the test ends, since setAccent changes it.
    ScopedLiveAccent restoreAccent;
    MaelricLookAndFeel lookAndFeel { orangeAccent };
    editor.setLookAndFeel (&lookAndFeel);

    lookAndFeel.setAccent (true);
    EXPECT_EQ (stepsPaintedIn (greenAccent.accent), 85);
    EXPECT_EQ (stepsPaintedIn (orangeAccent.accent), 0);

    lookAndFeel.setAccent (false);
    EXPECT_EQ (stepsPaintedIn (orangeAccent.accent), 85);

    // The look-and-feel is a local that dies before the fixture's editor, so the editor must let
    // go of it first.
    editor.setLookAndFeel (nullptr);
}

TEST_F (GatePatternEditorTest, AClickTogglesTheStepUnderTheMouse)
{
    struct Case
    {
        int x;
        int step;
    };

    // Eighths of 160 pixels, integer division; positions off the strip clamp to the end steps.
    for (const auto& c : { Case { 0, 0 }, Case { 19, 0 }, Case { 20, 1 }, Case { 79, 3 }, Case { 80, 4 },
                           Case { 159, 7 }, Case { 400, 7 }, Case { -30, 0 } })
    {
        setPattern (85);
        clickAt (c.x);
        // Integer division picks the step, and XOR toggles its bit: x = 79 gives step 3, so 85 ^ 8
        // = 93.
        EXPECT_EQ (parameterPattern(), 85 ^ (1 << c.step)) << "x = " << c.x;
        EXPECT_EQ (editor.getPattern(), parameterPattern()) << "x = " << c.x;
    }
}

TEST_F (GatePatternEditorTest, EachClickIsOneHostGestureThatReachesTheSelectedGesture)
{
    setPattern (0);
    processor.gestureBank.flushDirtySlot();

    ParameterRecorder recorder (parameter);
    // 65 / 20 = 3, so bit 8 turns on from an empty pattern.
    clickAt (65); // step 3
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin", "8", "end" }));
    // Slot 0 holds the gesture selected here, so the click's value is written into it.
    EXPECT_EQ (processor.gestureBank.slots[0].get (patternIndex), 8.0f);

    clickAt (65);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin", "8", "end", "begin", "0", "end" }));
    EXPECT_EQ (processor.gestureBank.slots[0].get (patternIndex), 0.0f);
    EXPECT_EQ (stepsPaintedIn (orangeAccent.accent), 0);
}

TEST_F (GatePatternEditorTest, FollowsTheGestureTheBankSelects)
{
    // The slot is written directly before the selection changes; 0b10000011 lights cells 0, 1 and
    // 7.
    processor.gestureBank.slots[5].set (patternIndex, 0b10000011);
    processor.gestureBank.selectGesture (5);

    EXPECT_EQ (editor.getPattern(), 0b10000011);
    EXPECT_EQ (stepsPaintedIn (orangeAccent.accent), 0b10000011);
}
