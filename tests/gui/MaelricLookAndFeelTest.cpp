/*
 * Checks MaelricLookAndFeel by painting into images and probing their pixels: fonts mapped to the
 * embedded faces, label upper-casing, switch, rotary and linear slider drawing in both accents,
 * button bodies and captions, accent switching, per-editor accents, and the static screen and LED
 * helpers. Each test builds a look-and-feel, paints through paintWith or paintComponent, then
 * compares pixels with accent records and palette colours using pixelIs, coloursClose or
 * countPixels. Tests that depend on typefaces hold a ScopedEmbeddedFonts, and tests that build
 * accented look-and-feels hold a ScopedLiveAccent for their whole run. Every component handed a
 * look-and-feel has it set back to nullptr before it goes out of scope.
 */
#include "EditorTestSupport.h"

#include "look/EditorFonts.h"

using namespace editor_testing;

namespace
{
    // Start and end angles of the rotary arc, symmetric about zero, passed unchanged to
    // drawRotarySlider in the rotary test.
    constexpr float rotaryStart = -2.443461f;
    constexpr float rotaryEnd = 2.443461f;

    // Reference colours the slider tests expect for the thumb or pointer and for the unfilled part
    // of the linear track.
    const juce::Colour thumbGrey { 0xff9d9e9b };
    const juce::Colour trackBlack { 0xff12151b };

    /** A look-and-feel holding the orange record, switched to green when asked. */
    std::unique_ptr<MaelricLookAndFeel> makeLookAndFeel (bool green)
    {
        // Both accents start from the orange record, so the green case also goes through setAccent
        // after construction.
        auto lookAndFeel = std::make_unique<MaelricLookAndFeel> (orangeAccent);
        if (green)
            lookAndFeel->setAccent (true);
        return lookAndFeel;
    }

    // Paints only drawLabel into an image of the label's own size, so the upper-casing check sees
    // that method's output and not the component's full paint path.
    juce::Image drawLabel (MaelricLookAndFeel& lookAndFeel, juce::Label& label)
    {
        return paintWith (label.getWidth(), label.getHeight(),
                          [&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); });
    }

    // Every label gets the same bold editor font, white text and 160 by 20 size, so two labels'
    // images can differ only through their text.
    void setUpLabel (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (editorFont (14.0f, juce::Font::bold));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setSize (160, 20);
    }

    /** Pixels of ink that lean clearly to green, or clearly to orange. */
    int countGreenInk (const juce::Image& image)
    {
        // A pixel counts as green when its green channel exceeds red by more than 10; orange needs
        // red over green by more than 30. White, grey, black and transparent pixels have close
        // channels and fall in neither count.
        return countPixels (image, image.getBounds(),
                            [] (juce::Colour c) { return (int) c.getGreen() - (int) c.getRed() > 10; });
    }

    int countOrangeInk (const juce::Image& image)
    {
        return countPixels (image, image.getBounds(),
                            [] (juce::Colour c) { return (int) c.getRed() - (int) c.getGreen() > 30; });
    }
}

//==============================================================================
// Every font request resolves to one of the five embedded faces, through JUCE's own path
// (the default look-and-feel and the typeface cache) as well as through the mapping itself.
TEST (MaelricLookAndFeel, FontRequestsResolveToTheEmbeddedFaces)
{
    // Held for the whole loop, because getTypefacePtr below resolves through whatever default
    // look-and-feel is installed at that moment.
    ScopedEmbeddedFonts fonts;

    struct Case
    {
        juce::Font font;
        const char* family;
        const char* style;
    };

    // Each case pairs a request with the face it must land on: plain and bold requests go to
    // Chakra Petch even when another sans family is named; any italic or oblique style goes to
    // Zilla Slab Medium Italic whatever the weight; Courier New or the platform's default
    // monospaced name goes to Share Tech Mono Regular, ignoring bold and italic.
    const Case cases[] = {
        { juce::Font(), "Chakra Petch", "SemiBold" },
        { editorFont (12.0f), "Chakra Petch", "SemiBold" },
        { editorFont (12.0f, juce::Font::bold), "Chakra Petch", "Bold" },
        { editorFont ("Arial", 12.0f, juce::Font::bold), "Chakra Petch", "Bold" },
        { editorFont (12.0f, juce::Font::italic), "Zilla Slab", "Medium Italic" },
        { editorFont (12.0f, juce::Font::bold | juce::Font::italic), "Zilla Slab", "Medium Italic" },
        { juce::Font ("Arial", "Oblique", 12.0f), "Zilla Slab", "Medium Italic" },
        { editorFont ("Courier New", 11.0f, juce::Font::bold), "Share Tech Mono", "Regular" },
        { editorFont ("Courier New", 11.0f, juce::Font::bold | juce::Font::italic), "Share Tech Mono", "Regular" },
        { editorFont (juce::Font::getDefaultMonospacedFontName(), 11.0f), "Share Tech Mono", "Regular" },
    };

    for (const auto& c : cases)
    {
        // Names the requested face and style in any failure, so a bad case can be told from the
        // others.
        SCOPED_TRACE (c.font.getTypefaceName() + " " + c.font.getTypefaceStyle());

        const auto mapped = fonts.lookAndFeel.getTypefaceForFont (c.font);
        // ASSERT ends the whole test before a null typeface could be dereferenced.
        ASSERT_NE (mapped, nullptr);
        EXPECT_EQ (mapped->getName(), c.family);
        EXPECT_EQ (mapped->getStyle(), c.style);

        // The same font resolved the way JUCE itself does, showing the mapping is actually in use
        // and not merely callable.
        const auto resolved = c.font.getTypefacePtr();
        ASSERT_NE (resolved, nullptr);
        EXPECT_EQ (resolved->getName(), c.family);
        EXPECT_EQ (resolved->getStyle(), c.style);
    }
}

// The check above means something: without an installed MaelricLookAndFeel, JUCE picks a
// system face for the same requests.
TEST (MaelricLookAndFeel, WithoutAnInstalledLookAndFeelFontsAreSystemFaces)
{
    // Constructed but never installed; clearing the typeface cache drops faces resolved while an
    // earlier test had a look-and-feel installed, so these requests resolve afresh.
    MaelricLookAndFeel notInstalled { orangeAccent };
    juce::Typeface::clearTypefaceCache();

    // Only asserts the face is not the embedded one; which system face JUCE chooses is left open.
    EXPECT_NE (editorFont (12.0f, juce::Font::bold).getTypefacePtr()->getName(), "Chakra Petch");
    EXPECT_NE (editorFont ("Courier New", 11.0f).getTypefacePtr()->getName(), "Share Tech Mono");
}

//==============================================================================
TEST (MaelricLookAndFeel, LabelsAreUpperCasedExceptInsideComboBoxes)
{
    ScopedEmbeddedFonts fonts;
    auto& lookAndFeel = fonts.lookAndFeel;

    // Two free labels and two inside a combo box, each pair holding the same text in mixed and in
    // upper case.
    juce::Label mixed, upper;
    setUpLabel (mixed, "Amgate Divisions");
    setUpLabel (upper, "AMGATE DIVISIONS");

    juce::ComboBox box;
    juce::Label mixedInBox, upperInBox;
    setUpLabel (mixedInBox, "Amgate Divisions");
    setUpLabel (upperInBox, "AMGATE DIVISIONS");
    // Gives each label a ComboBox parent, which is all that separates these two from the free
    // labels; they stay invisible, which a direct drawLabel call does not need.
    box.addChildComponent (mixedInBox);
    box.addChildComponent (upperInBox);

    // Free labels: mixed case paints the same pixels as upper case, so the text is upper-cased. In
    // the box, upper case matches but mixed case does not, so there the text keeps its case.
    EXPECT_TRUE (imagesEqual (drawLabel (lookAndFeel, mixed), drawLabel (lookAndFeel, upper)));
    EXPECT_TRUE (imagesEqual (drawLabel (lookAndFeel, upperInBox), drawLabel (lookAndFeel, upper)));
    EXPECT_FALSE (imagesEqual (drawLabel (lookAndFeel, mixedInBox), drawLabel (lookAndFeel, upper)));

    // The same through a real combo box and its own text label.
    const auto paintBoxShowing = [&] (const juce::String& item)
    {
        // A fresh box per call with one item selected, so its own label shows that item's text;
        // the look-and-feel is removed before the box is destroyed.
        juce::ComboBox realBox;
        realBox.setLookAndFeel (&lookAndFeel);
        realBox.addItem (item, 1);
        realBox.setSelectedId (1, juce::dontSendNotification);
        realBox.setSize (200, 24);
        auto image = paintComponent (realBox);
        realBox.setLookAndFeel (nullptr);
        return image;
    };

    // Different images mean the combo box's real label kept the mixed case.
    EXPECT_FALSE (imagesEqual (paintBoxShowing ("Amgate Divisions"), paintBoxShowing ("AMGATE DIVISIONS")));
}

//==============================================================================
TEST (MaelricLookAndFeel, SwitchKeyPixelsInBothAccents)
{
    // Held for the whole test, which switches accents through makeLookAndFeel.
    ScopedLiveAccent restore;

    // Eight combinations: each accent, switch off and on, with and without the LED.
    for (const auto green : { false, true })
    {
        auto lookAndFeel = makeLookAndFeel (green);
        const auto accent = green ? greenAccent : orangeAccent;

        for (const auto on : { false, true })
        {
            for (const auto led : { false, true })
            {
                SCOPED_TRACE (juce::String (green ? "green" : "orange") + (on ? " on" : " off") + (led ? " led" : ""));

                // A fresh toggle per combination, so neither the maelricLed property nor the
                // toggle state of one pass carries into the next.
                juce::ToggleButton toggle ("Latch");
                toggle.setLookAndFeel (lookAndFeel.get());
                toggle.setSize (100, 24);
                toggle.setToggleState (on, juce::dontSendNotification);
                toggle.getProperties().set (StyleProperty::maelricLed, led);

                const auto image = paintComponent (toggle);
                toggle.setLookAndFeel (nullptr);

                // The track starts at 0, or 14.5 after the LED; the thumb sits 11 px (on) or 1 px into it.
                const auto trackX = led ? 14 : 0;
                // Both samples lie on row 12, the middle of the 24-px height; with the LED, trackX
                // 14 puts them at x 29 and x 19.
                const auto onThumb = image.getPixelAt (trackX + 15, 12);
                const auto offThumb = image.getPixelAt (trackX + 5, 12);

                if (on)
                {
                    // On: the on position is exactly accentOn and the off position is not within
                    // 30 of it.
                    EXPECT_TRUE (pixelIs (image, trackX + 15, 12, accent.accentOn));
                    EXPECT_FALSE (coloursClose (offThumb, accent.accentOn, 30));
                }
                else
                {
                    // Off: the on position is not near the accent, the off position is a grey
                    // whose red and blue are within 3, and it is brighter than the empty on
                    // position.
                    EXPECT_FALSE (coloursClose (onThumb, accent.accentOn, 30));
                    EXPECT_LE (std::abs ((int) offThumb.getRed() - (int) offThumb.getBlue()), 3); // grey thumb
                    EXPECT_GT (offThumb.getBrightness(), onThumb.getBrightness());
                }

                if (led)
                {
                    // The LED centre at x 6 is the accent when lit and, when dark, the same value
                    // as trackBlack.
                    EXPECT_TRUE (pixelIs (image, 6, 12, on ? accent.accent : juce::Colour (0xff12151b)));
                    // The glow around a lit LED, nothing around a dark one.
                    EXPECT_TRUE (pixelIs (image, 1, 12,
                                          on ? accent.accent.withAlpha (0.4f) : juce::Colours::transparentBlack, 4));
                }
            }
        }
    }
}

TEST (MaelricLookAndFeel, RotaryKeyPixelsInBothAccents)
{
    ScopedLiveAccent restore;

    // pos is the normalised slider position, valueArc whether any value arc is expected,
    // pointerPixel a point the grey pointer must cover; a position of 0.001 is expected to draw no
    // arc, just like 0.
    struct Case
    {
        float pos;
        bool valueArc;
        juce::Point<int> pointerPixel;
    };

    // A 100-px knob: arc radius 46.75, pointer 22 px from the centre along the value angle.
    const Case cases[] = {
        { 0.5f, true, { 50, 28 } },
        { 1.0f, true, { 64, 66 } },
        { 0.001f, false, { 35, 66 } },
        { 0.0f, false, { 35, 66 } },
    };

    for (const auto green : { false, true })
    {
        auto lookAndFeel = makeLookAndFeel (green);
        const auto accentOn = (green ? greenAccent : orangeAccent).accentOn;
        // One default slider shared by every case; each call hands in the position as c.pos.
        juce::Slider slider;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (green ? "green " : "orange ") + juce::String (c.pos));

            const auto image =
                paintWith (100, 100,
                           [&] (juce::Graphics& g) {
                               // Draws straight through the look-and-feel into a 100 by 100 image,
                               // with the arc running from rotaryStart to rotaryEnd.
                               lookAndFeel->drawRotarySlider (g, 0, 0, 100, 100, c.pos, rotaryStart, rotaryEnd, slider);
                           });

            // On the arc at -1.2 rad, inside the value part whenever it is drawn.
            if (c.valueArc)
                EXPECT_TRUE (pixelIs (image, 6, 33, accentOn));
            else
                EXPECT_LT (image.getPixelAt (6, 33).getAlpha(), 40); // the faint track alone

            // The glow is drawn only with the value arc: nothing of the accent anywhere else.
            EXPECT_EQ (countOrangeInk (image) + countGreenInk (image) > 0, c.valueArc);

            // The pointer covers this point in thumbGrey at every position, zero included.
            EXPECT_TRUE (pixelIs (image, c.pointerPixel.x, c.pointerPixel.y, thumbGrey));
        }
    }
}

TEST (MaelricLookAndFeel, LinearSliderKeyPixelsInBothAccents)
{
    ScopedLiveAccent restore;

    for (const auto green : { false, true })
    {
        SCOPED_TRACE (green ? "green" : "orange");
        auto lookAndFeel = makeLookAndFeel (green);
        const auto accent = green ? greenAccent : orangeAccent;
        juce::Slider slider;

        // sliderPos is the thumb's x in pixels, so 100 is the middle of the 200-px width.
        const auto drawAt = [&] (float sliderPos)
        {
            return paintWith (200, 20,
                              [&] (juce::Graphics& g) {
                                  lookAndFeel->drawLinearSlider (g, 0, 0, 200, 20, sliderPos, 0.0f, 0.0f,
                                                                 juce::Slider::LinearHorizontal, slider);
                              });
        };

        const auto half = drawAt (100.0f);
        // At the middle, x 50 on row 9 is the value colour, x 150 the unfilled black, and x 100
        // just above the track the grey thumb.
        EXPECT_TRUE (pixelIs (half, 50, 9, accent.accentTrack)); // value part of the track
        EXPECT_TRUE (pixelIs (half, 150, 9, trackBlack));        // the rest of the track
        EXPECT_TRUE (pixelIs (half, 100, 6, thumbGrey));         // thumb, above the track

        // At the left end there is no value part.
        const auto empty = drawAt (0.0f);
        // With the thumb at the left end no pixel of either accent appears anywhere.
        EXPECT_EQ (countOrangeInk (empty) + countGreenInk (empty), 0);
    }
}

//==============================================================================
TEST (MaelricLookAndFeel, ButtonBodies)
{
    ScopedLiveAccent restore;
    // Only the orange accent is used, so face and the dim veil are compared with orangeAccent.
    auto lookAndFeel = makeLookAndFeel (false);

    // Builds a fresh 80 by 30 button per call: trigger sets the maelricStyle property, on the
    // toggle state, dim the maelricDim property, and down is passed as the button-down argument.
    // The red colour handed in is not expected in any check below.
    const auto drawBody = [&] (bool trigger, bool on, bool dim, bool down)
    {
        juce::TextButton button;
        button.setSize (80, 30);
        button.setToggleState (on, juce::dontSendNotification);
        if (trigger)
            button.getProperties().set (StyleProperty::maelricStyle, "trigger");
        button.getProperties().set (StyleProperty::maelricDim, dim);

        return paintWith (80, 30,
                          [&] (juce::Graphics& g)
                          { lookAndFeel->drawButtonBackground (g, button, juce::Colours::red, false, down); });
    };

    const auto face = orangeAccent.accentFace;

    // A toggled-on TRIGGER is drawn like any toggled-on button, with corner 5 and its 2-px highlight.
    const auto triggerOn = drawBody (true, true, false, false);
    const auto plainOn = drawBody (false, true, false, false);
    // Both on bodies show the face at the centre; on row 2 the trigger's green is more than 15
    // above the face from its highlight, while the plain button is still the face there, and the
    // corner pixel at 1,1 is more transparent on the trigger.
    EXPECT_TRUE (pixelIs (triggerOn, 40, 15, face));
    EXPECT_TRUE (pixelIs (plainOn, 40, 15, face));
    EXPECT_GT ((int) triggerOn.getPixelAt (40, 2).getGreen(), (int) face.getGreen() + 15); // white over the face
    EXPECT_TRUE (pixelIs (plainOn, 40, 2, face));
    EXPECT_LT (triggerOn.getPixelAt (1, 1).getAlpha(), plainOn.getPixelAt (1, 1).getAlpha());

    // An untoggled TRIGGER keeps its flat grey down to the middle stop at 0.55; a plain button darkens.
    const auto triggerOff = drawBody (true, false, false, false);
    const auto plainOff = drawBody (false, false, false, false);
    // Row 8 lies above the stop at 0.55 × 30 = 16.5, so the trigger is still exactly triggerTop
    // there while the plain body is already more than 0.02 darker than buttonTop.
    EXPECT_TRUE (pixelIs (triggerOff, 40, 8, lookColours.triggerTop));
    EXPECT_LT (plainOff.getPixelAt (40, 8).getBrightness(), lookColours.buttonTop.getBrightness() - 0.02f);

    // Dimmed: a veil of the accent between alpha 0.35 and 0.18.
    const auto dim = drawBody (false, false, true, false).getPixelAt (40, 15);
    // Alpha is stripped to compare the hue with the accent within 8; the expected alpha, sampled
    // on middle row 15, is the mean of the two ends, (0.35 + 0.18) / 2 = 0.265.
    EXPECT_TRUE (coloursClose (dim.withAlpha ((juce::uint8) 255), orangeAccent.accent, 8));
    EXPECT_NEAR (dim.getFloatAlpha(), (0.35f + 0.18f) / 2.0f, 0.05f);

    // Held down: brighter.
    EXPECT_TRUE (pixelIs (drawBody (false, true, false, true), 40, 15, face.brighter (0.12f)));
}

// The star lies upright: mirror-symmetric left to right, a point at the top, none at the bottom.
TEST (MaelricLookAndFeel, StarButtonDrawsAnUprightStarAndNoCaption)
{
    ScopedEmbeddedFonts fonts;
    juce::TextButton button (juce::String::fromUTF8 ("\xe2\x98\x85"));
    button.setSize (40, 40);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    // The button text is set, yet with maelricStar only a mirror-symmetric shape is expected, so
    // caption glyphs would break the checks below.
    button.getProperties().set (StyleProperty::maelricStar, true);

    const auto image =
        paintWith (40, 40, [&] (juce::Graphics& g) { fonts.lookAndFeel.drawButtonText (g, button, false, false); });
    // Ink is any pixel more than half opaque.
    const auto ink = [] (juce::Colour c) { return c.getAlpha() > 128; };

    // Each pixel of the left half is compared with its mirror at 39 - x; alphas more than 8 apart
    // count as asymmetric, and none may be.
    auto asymmetric = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            if (std::abs ((int) image.getPixelAt (x, y).getAlpha() - (int) image.getPixelAt (39 - x, y).getAlpha()) > 8)
                ++asymmetric;

    EXPECT_EQ (asymmetric, 0);
    // The top box covers x 18 to 21 and y 9 to 11 on the centre line, the lower one x 18 to 21 and
    // y 27 to 30; over 100 inked pixels in all rules out a blank image passing the first checks.
    EXPECT_GT (countPixels (image, { 18, 9, 4, 3 }, ink), 0);  // the top point (outer radius 12)
    EXPECT_EQ (countPixels (image, { 18, 27, 4, 4 }, ink), 0); // the notch between the two lower points
    EXPECT_GT (countPixels (image, image.getBounds(), ink), 100);
}

TEST (MaelricLookAndFeel, TriggerCaptionIsLetterSpacedAndCentred)
{
    ScopedEmbeddedFonts fonts;
    juce::TextButton button ("Trigger");
    button.setSize (200, 40);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.getProperties().set (StyleProperty::maelricStyle, "trigger");

    const auto image =
        paintWith (200, 40, [&] (juce::Graphics& g) { fonts.lookAndFeel.drawButtonText (g, button, false, false); });

    // Finds the leftmost and rightmost columns with alpha over 100; left starts past the right
    // edge and right before the left, so an empty image fails the ASSERT.
    auto left = 200, right = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 100)
                left = juce::jmin (left, x), right = juce::jmax (right, x);

    ASSERT_GE (right, left);
    // Centred when the left margin equals the margin to column 199, within 3 pixels.
    EXPECT_LE (std::abs (left - (199 - right)), 3);

    // Six gaps of 0.34 × 16 px on top of the plain width of the upper-case caption.
    const auto plainWidth = editorFont (16.0f, juce::Font::bold).getStringWidthFloat ("TRIGGER");
    // At 16 px the six gaps add 6 × 16 × 0.34 = 32.64 px to the plain width; the measured ink span
    // must match within 4.
    EXPECT_NEAR ((float) (right - left + 1), plainWidth + 6.0f * 16.0f * 0.34f, 4.0f);
}

//==============================================================================
TEST (MaelricLookAndFeel, SetAccentRecoloursComboTextAndPopupHighlightAtOnce)
{
    ScopedLiveAccent restore;
    ScopedEmbeddedFonts fonts;
    MaelricLookAndFeel lookAndFeel { orangeAccent };

    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("Amgate Divisions", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (200, 24);

    // Before the switch the box's ink is orange only; afterwards it is green only, and the colour
    // lookups report the green accent before any repaint.
    const auto orangeImage = paintComponent (box);
    EXPECT_GT (countOrangeInk (orangeImage), 0);
    EXPECT_EQ (countGreenInk (orangeImage), 0);

    lookAndFeel.setAccent (true);
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::textColourId), greenAccent.accent);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               greenAccent.accent.withAlpha (0.3f));
    EXPECT_TRUE (lookAndFeel.isGreenSelected());

    // Lets the box take up colours from the changed look-and-feel before it is painted again.
    box.sendLookAndFeelChange();
    const auto greenImage = paintComponent (box);
    EXPECT_GT (countGreenInk (greenImage), 0);
    EXPECT_EQ (countOrangeInk (greenImage), 0);

    box.setLookAndFeel (nullptr);
}

// Two open editors with different accents: each paints its own, whichever chose last.
TEST (MaelricLookAndFeel, TwoEditorsWithDifferentAccentsEachPaintTheirOwn)
{
    ScopedLiveAccent restore;

    // Stands in for an editor: it owns its look-and-feel, installs it on itself so the child
    // toggle inherits it, and removes it in the destructor before its members are destroyed.
    struct Editor : juce::Component
    {
        explicit Editor (bool green)
        {
            lookAndFeel.setAccent (green);
            setLookAndFeel (&lookAndFeel);
            toggle.setToggleState (true, juce::dontSendNotification);
            addAndMakeVisible (toggle);
            setSize (100, 24);
            toggle.setBounds (getLocalBounds());
        }

        ~Editor() override { setLookAndFeel (nullptr); }

        // Both start from orange; the green editor switches in its constructor before installing
        // the look-and-feel.
        MaelricLookAndFeel lookAndFeel { orangeAccent };
        juce::ToggleButton toggle { "Accent" };
    };

    // The orange editor chooses last, yet each must paint its own accentOn at the thumb point
    // 15,12.
    Editor green (true);
    Editor orange (false);

    EXPECT_TRUE (pixelIs (paintComponent (green), 15, 12, greenAccent.accentOn));
    EXPECT_TRUE (pixelIs (paintComponent (orange), 15, 12, orangeAccent.accentOn));

    // accentOf on each toggle must give its own editor's accent.
    EXPECT_EQ (MaelricLookAndFeel::accentOf (green.toggle).accent, greenAccent.accent);
    EXPECT_EQ (MaelricLookAndFeel::accentOf (orange.toggle).accent, orangeAccent.accent);

    // A component outside any editor falls back to the live accent.
    juce::Component loose;
    EXPECT_EQ (MaelricLookAndFeel::accentOf (loose).accent, currentAccent.accent);
}

//==============================================================================
TEST (MaelricLookAndFeel, ScreensAndLeds)
{
    // With a transparent fill, dark picks the chassis colour for the body; a non-transparent fill
    // becomes the body itself.
    struct ScreenCase
    {
        bool dark;
        juce::Colour fill;
        juce::Colour body;
    };

    const ScreenCase screens[] = {
        { true, juce::Colours::transparentBlack, ThemePalette::chassisDark },
        { false, juce::Colours::transparentBlack, ThemePalette::chassisLight },
        { false, ThemePalette::screenFill, ThemePalette::screenFill },
    };

    for (const auto& c : screens)
    {
        const auto image =
            paintWith (60, 40,
                       [&] (juce::Graphics& g) {
                           // Each screen is 60 by 40 with corner 4 and the case's fill.
                           MaelricLookAndFeel::drawScreen (g, { 0.0f, 0.0f, 60.0f, 40.0f }, c.dark, 4.0f, c.fill);
                       });

        EXPECT_TRUE (pixelIs (image, 30, 25, c.body));                                // below the top shade
        EXPECT_LT (image.getPixelAt (30, 1).getBrightness(), c.body.getBrightness()); // the shade
    }

    // At 20 px the centre is the accent when lit or the dark colour when off, and x 5, halfway to
    // the edge, is the 0.4-alpha glow when lit and fully transparent when off, within 4.
    for (const auto on : { false, true })
    {
        const auto led =
            paintWith (20, 20,
                       [&] (juce::Graphics& g) {
                           MaelricLookAndFeel::drawLed (g, { 0.0f, 0.0f, 20.0f, 20.0f }, on, greenAccent.accent);
                       });

        EXPECT_TRUE (pixelIs (led, 10, 10, on ? greenAccent.accent : juce::Colour (0xff12151b)));
        EXPECT_TRUE (
            pixelIs (led, 5, 10, on ? greenAccent.accent.withAlpha (0.4f) : juce::Colours::transparentBlack, 4));
    }
}
