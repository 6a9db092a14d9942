// The editor's nested widgets, driven with synthetic mouse events.

#include "EditorTestAccess.h"

using namespace editor_tests;

namespace
{
    // Builds a synthetic event whose originator and event component are both the target, with one
    // click and the same timestamp for the event and its mouse-down, so widgets see a press that
    // starts and ends at once.
    juce::MouseEvent mouseEvent (juce::Component& target, juce::ModifierKeys mods, juce::Point<float> position,
                                 juce::Point<float> downPosition, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                                 downPosition, now, 1, dragged);
    }

    const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    /** Press at the centre, optionally drag up by `rise` pixels, release. */
    void press (juce::Component& c, juce::ModifierKeys mods, float rise = 0.0f)
    {
        // The press starts at the component's centre, and the end point is moved up by `rise`,
        // since a negative y offset is upward on screen.
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const auto end = centre.translated (0.0f, -rise);
        c.mouseDown (mouseEvent (c, mods, centre, centre, false));
        // A drag is sent only when `rise` is non-zero, so the default of 0 gives a plain click.
        if (rise != 0.0f)
            c.mouseDrag (mouseEvent (c, mods, end, centre, true));
        // The release carries the modifiers without mouse buttons, as a real button-up does, and
        // is flagged as dragged only when the pointer moved.
        c.mouseUp (mouseEvent (c, mods.withoutMouseButtons(), end, centre, rise != 0.0f));
    }
}

TEST (EditorWidgets, KnobRightClickOpensItsMenuWithoutTouchingTheValueOrTheDragCount)
{
    EditorFixture f;

    // Indices 0 to 3 pick macro knobs and 4 to 7 pick engine knobs at i - 4; for example, i = 5
    // tests engine knob 1.
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        auto& knob = i < 4 ? Access::macroKnob (*f.editor, i) : Access::engineKnob (*f.editor, i - 4);
        int menus = 0;
        // The value -1 marks that onValueChange never fired, so it tells "no value change" apart
        // from a drag count of 0.
        int countDuringDrag = -1;
        knob.onRightClick = [&] { ++menus; };
        knob.onValueChange = [&] { countDuringDrag = Access::sliderDragCount (*f.editor).get(); };

        const double before = knob.getValue();
        // A right-button drag up by 40 pixels must open the menu exactly once and must leave both
        // the value and the drag count unchanged.
        press (knob, rightButton, 40.0f);
        EXPECT_EQ (menus, 1);
        EXPECT_EQ (knob.getValue(), before);
        EXPECT_EQ (Access::sliderDragCount (*f.editor).get(), 0);
        EXPECT_EQ (countDuringDrag, -1);

        // A left-button drag up by 40 pixels must raise the value, read a drag count of 1 while
        // moving, and drop the count back to 0 after release.
        press (knob, leftButton, 40.0f);
        EXPECT_EQ (menus, 1);
        EXPECT_GT (knob.getValue(), before);
        EXPECT_EQ (countDuringDrag, 1) << "the drag holds the count up while it lasts";
        EXPECT_EQ (Access::sliderDragCount (*f.editor).get(), 0);
    }
}

TEST (EditorWidgets, FadersHoldTheDragCountWhileDragged)
{
    EditorFixture f;

    for (auto* fader : { &Access::dryWetFader (*f.editor), &Access::outputFader (*f.editor) })
    {
        // The fader gets a 300 by 34 area and is set to its minimum, so that a press at the centre
        // lands on the track and changes the value, which fires onValueChange.
        fader->setBounds (0, 0, 300, 34);
        fader->setValue (fader->getMinimum());
        int countDuringDrag = -1;
        fader->onValueChange = [&] { countDuringDrag = Access::sliderDragCount (*f.editor).get(); };

        press (*fader, leftButton);
        EXPECT_EQ (countDuringDrag, 1);
        EXPECT_EQ (Access::sliderDragCount (*f.editor).get(), 0);
    }
}

TEST (EditorWidgets, BankButtonRightClickCallsTheMenuInsteadOfClicking)
{
    EditorFixture f;
    auto& button = Access::bankButton (*f.editor, 2);
    int menus = 0, clicks = 0;
    button.onRightClick = [&] { ++menus; };
    button.onClick = [&] { ++clicks; };

    press (button, rightButton);
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (clicks, 0);
    // After a right press the button must be back in its normal state, not left showing as down or
    // highlighted.
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);

    press (button, leftButton);
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (button.getToggleState()) << "a click does not toggle a bank button";
}

TEST (EditorWidgets, TriggerReportsPressAndReleaseOfAnyMouseButton)
{
    EditorFixture f;
    auto& trigger = Access::triggerButton (*f.editor);
    std::vector<bool> reports;
    trigger.onPressChanged = [&] (bool down) { reports.push_back (down); };

    press (trigger, leftButton);
    press (trigger, rightButton);
    // Each press gives a down report and then an up report, first for the left button and then for
    // the right.
    EXPECT_EQ (reports, (std::vector<bool> { true, false, true, false }));

    trigger.triggerClick();
    // Messages are pumped so that any asynchronous callback from triggerClick would have run
    // before the count is checked.
    testing_support::pumpMessages (20);
    EXPECT_EQ (reports.size(), 4u) << "a click without the mouse reports nothing";
}

TEST (EditorWidgets, TempoLabelReportsPressDragFromThePressPointAndRelease)
{
    EditorFixture f;
    auto& label = Access::tempoLabel (*f.editor);
    std::vector<juce::String> calls;
    label.onPress = [&] { calls.push_back ("press"); };
    label.onDrag = [&] (int dy, bool fine) { calls.push_back ("drag " + juce::String (dy) + (fine ? " fine" : "")); };
    label.onRelease = [&] (bool wasClick) { calls.push_back (wasClick ? "click" : "release"); };

    // Drag offsets are measured from this press point, with upward counted as positive: y - 10
    // gives "drag 10", Shift adds "fine", and (3, 7) gives "drag -7" because x is ignored.
    const juce::Point<float> start { 30.0f, 15.0f };
    label.mouseDown (mouseEvent (label, leftButton, start, start, false));
    label.mouseDrag (mouseEvent (label, leftButton, start.translated (0, -10), start, true));
    label.mouseDrag (mouseEvent (label, leftButton.withFlags (juce::ModifierKeys::shiftModifier),
                                 start.translated (0, -20), start, true));
    label.mouseDrag (mouseEvent (label, leftButton, start.translated (3, 7), start, true));
    label.mouseUp (mouseEvent (label, {}, start.translated (3, 7), start, true));

    // A press with no movement ends in "click", while the release after the drags above reports
    // "release".
    press (label, leftButton);

    EXPECT_EQ (calls, (std::vector<juce::String> { "press", "drag 10", "drag 20 fine", "drag -7", "release", "press",
                                                   "click" }));
}

TEST (EditorWidgets, TempoLabelPaintsItsWellOnlyWithTheEditorsLookAndFeel)
{
    EditorFixture f;

    // The component is painted into a transparent ARGB image, and the pixels with non-zero alpha
    // are counted.
    auto opaquePixels = [] (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paint (g);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    };

    auto& label = Access::tempoLabel (*f.editor);
    // Clearing the text makes only the well contribute to the painted pixels.
    label.setText ({}, juce::dontSendNotification);
    EXPECT_GT (opaquePixels (label), label.getWidth() * label.getHeight() / 2);

    juce::LookAndFeel_V4 plain;
    label.setLookAndFeel (&plain);
    EXPECT_EQ (opaquePixels (label), 0);
    // The look and feel is reset so the label keeps no pointer to `plain` after it goes out of
    // scope.
    label.setLookAndFeel (nullptr);
}
