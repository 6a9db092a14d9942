#include "EditorTestSupport.h"

#include "MessageLoop.h"
#include "QuorvaneProcessor.h"
#include "ScopedConfigFolder.h"
#include "panels/ChoiceBank.h"

#include <vector>

using namespace editor_testing;

namespace
{
    const juce::StringArray intensityCaptions { "SUBTLE", "CREATIVE", "EXTREME" };
    const juce::StringArray directionCaptions { "UP", "DOWN", "UP-DN" };

    std::vector<bool> litButtons (const ChoiceBank& bank)
    {
        std::vector<bool> lit;
        for (int i = 0; i < bank.getNumButtons(); ++i)
            lit.push_back (bank.getButton (i)->getToggleState());
        return lit;
    }

    /** Clicks a button as the mouse does (asynchronously), and waits for the click. */
    void click (juce::Button& button)
    {
        auto clicked = false;
        const auto previous = button.onClick;
        button.onClick = [&]
        {
            previous();
            clicked = true;
        };
        button.triggerClick();
        testing_support::pumpMessagesUntil ([&] { return clicked; });
        button.onClick = previous;
    }

    /** Records what the host hears of one parameter. */
    struct HostRecorder : juce::AudioProcessorListener
    {
        explicit HostRecorder (int index) : parameterIndex (index) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            if (index == parameterIndex)
                events.push_back ("set");
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            if (index == parameterIndex)
                events.push_back ("begin");
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            if (index == parameterIndex)
                events.push_back ("end");
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        int parameterIndex;
        std::vector<std::string> events;
    };
}

//==============================================================================
TEST (ChoiceBank, PollLightsTheButtonOfTheCurrentIndexOnly)
{
    auto index = 0;
    ChoiceBank bank ([&] { return index; }, [] (int) {}, intensityCaptions);

    struct Case
    {
        int index;
        std::vector<bool> lit;
    };

    const Case cases[] = {
        { 0, { true, false, false } },
        { 2, { false, false, true } },
        { 1, { false, true, false } },
        { -1, { false, false, false } },
        { 3, { false, false, false } },
    };

    for (const auto& c : cases)
    {
        index = c.index;
        bank.timerCallback();
        EXPECT_EQ (litButtons (bank), c.lit) << "index " << c.index;
    }
}

TEST (ChoiceBank, FunctionFormWithoutGetterLightsNothing)
{
    ChoiceBank bank (nullptr, [] (int) {}, intensityCaptions);
    bank.timerCallback();
    EXPECT_EQ (litButtons (bank), (std::vector<bool> { false, false, false }));
}

// A click only calls the setter; the button lights when the poll reads the new index back.
TEST (ChoiceBank, ClickLightsOnlyWhatThePollReadsBack)
{
    auto stored = 1;
    std::vector<int> setterCalls;
    auto setterStores = true;

    ChoiceBank bank ([&] { return stored; },
                     [&] (int i)
                     {
                         setterCalls.push_back (i);
                         if (setterStores)
                             stored = i;
                     },
                     intensityCaptions);
    bank.stopTimer(); // polled by hand until the end
    bank.timerCallback();

    click (*bank.getButton (2));
    EXPECT_EQ (setterCalls, std::vector<int> { 2 });
    EXPECT_EQ (litButtons (bank), (std::vector<bool> { false, true, false })); // a click toggles nothing by itself
    bank.timerCallback();
    EXPECT_EQ (litButtons (bank), (std::vector<bool> { false, false, true }));

    // A setter that ignores the value: nothing changes.
    setterStores = false;
    click (*bank.getButton (0));
    EXPECT_EQ (setterCalls, (std::vector<int> { 2, 0 }));
    bank.timerCallback();
    EXPECT_EQ (litButtons (bank), (std::vector<bool> { false, false, true }));
}

//==============================================================================
// Bound to a choice parameter: the poll follows the parameter, a click on another button is
// one complete host gesture, a click on the lit one sends nothing.
TEST (ChoiceBank, ParameterFormFollowsTheParameterAndClicksAreGestures)
{
    testing_support::ScopedConfigFolder config;
    QuorvaneProcessor processor;
    auto* parameter = processor.apvts.getParameter ("motion.direction");
    ASSERT_NE (parameter, nullptr);

    ChoiceBank bank (processor.apvts, "motion.direction", directionCaptions);
    bank.timerCallback();
    EXPECT_EQ (litButtons (bank), (std::vector<bool> { true, false, false }));

    // The host (or the audio thread) moves the parameter: the next poll follows.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (2.0f));
    bank.timerCallback();
    EXPECT_EQ (litButtons (bank), (std::vector<bool> { false, false, true }));

    HostRecorder host (parameter->getParameterIndex());
    processor.addListener (&host);

    click (*bank.getButton (2));
    EXPECT_TRUE (host.events.empty());

    click (*bank.getButton (1));
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin", "set", "end" }));
    EXPECT_EQ (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())), 1);

    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return bank.getButton (1)->getToggleState(); }));
    EXPECT_EQ (litButtons (bank), (std::vector<bool> { false, true, false }));

    processor.removeListener (&host);
}

//==============================================================================
TEST (ChoiceBank, ButtonsAreAsWideAsTheirCaptions)
{
    ScopedEmbeddedFonts fonts;
    ChoiceBank bank ([] { return 0; }, [] (int) {}, { "X", "SUBTLE", "CREATIVE" });
    bank.setBounds (0, 0, 400, 26);

    const auto font = fonts.lookAndFeel.getTextButtonFont (*bank.getButton (0), 26);
    EXPECT_EQ (bank.getButton (0)->getWidth(), 24); // one letter: the minimum
    EXPECT_EQ (bank.getButton (1)->getWidth(), juce::roundToInt (font.getStringWidthFloat ("SUBTLE")) + 16);
    EXPECT_GT (bank.getButton (2)->getWidth(), bank.getButton (1)->getWidth());

    // 4 px apart, the full height of the bank.
    EXPECT_EQ (bank.getButton (1)->getX(), 24 + 4);
    EXPECT_EQ (bank.getButton (2)->getX(), bank.getButton (1)->getRight() + 4);
    EXPECT_EQ (bank.getButton (2)->getHeight(), 26);
}

// The editor's intensity row, in header style and the embedded bold face, fits its
// 180-px slot (the "Undo" button starts right after it).
TEST (ChoiceBank, IntensityRowFitsItsSlot)
{
    ScopedEmbeddedFonts fonts;

    juce::Component editor;
    editor.setLookAndFeel (&fonts.lookAndFeel);

    ChoiceBank bank ([] { return 1; }, [] (int) {}, intensityCaptions);
    bank.applyHeaderStyle();
    editor.addAndMakeVisible (bank);
    bank.setBounds (920, 50, 180, 26);

    EXPECT_EQ (bank.getButton (0)->getProperties()[StyleProperty::maelricHeaderButton], juce::var (true));
    EXPECT_EQ (bank.getButton (2)->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff929390));
    EXPECT_EQ (fonts.lookAndFeel.getTextButtonFont (*bank.getButton (0), 26).getTypefacePtr()->getName(), "Chakra Petch");
    EXPECT_LE (bank.getButton (2)->getRight(), 180);

    editor.setLookAndFeel (nullptr);
}
