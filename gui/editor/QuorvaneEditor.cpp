/*
 * Builds the plugin editor. The constructor reads the stored UI settings from the processor's root
 * properties, then creates and styles every control on a single canvas component and attaches
 * controls to processor parameters. It wires the preset bar and browser callbacks to each other,
 * and finally applies the stored view, its resize rules and its window size before starting the
 * live status timer. Order matters: applyView runs only once every control it toggles exists, and
 * sizeTrackingEnabled is set only after the first setSize. The destructor drops keyboard focus,
 * stops the timer and releases held pads before clearing the look-and-feel. Helper methods set up
 * the repeated rows of knobs, combo boxes, faders and bank buttons.
 */
#include "QuorvaneEditor.h"

#include "state/StateProperties.h"
#include "look/EditorFonts.h"
#include "state/GlobalParameters.h"

namespace
{
    // The text colour of header buttons in their off state, applied by styleHeaderButtons.
    const juce::Colour headerButtonTextOff { 0xff929390 };

    /** ±140°, expressed one turn up so that JUCE's slider takes the angles as they are. */
    constexpr float knobStartAngle = juce::MathConstants<float>::twoPi - 2.443461f;
    // The sweep covers 280 degrees; the start is about 3.84 rad and the end about 8.73 rad, so the
    // end stays above the start.
    constexpr float knobEndAngle = juce::MathConstants<float>::twoPi + 2.443461f;

    // Reads the literal as UTF-8, which the non-ASCII bytes in the pad legend and the bank key
    // names need.
    juce::String utf8 (const char* text)
    {
        return juce::String (juce::CharPointer_UTF8 (text));
    }

    // Stores a styling flag in the component's property set, replacing any earlier value under the
    // same property.
    void setFlag (juce::Component& component, const juce::Identifier& property, const juce::var& value)
    {
        component.getProperties().set (property, value);
    }
}

// Each entry gives a parameter ID, caption, tooltip and double-click default, in display order;
// setUpKnobRow pairs entry i with knob i of the row.
const std::array<QuorvaneEditor::KnobSpec, 4> QuorvaneEditor::macroKnobs { {
    { "macro.repeat", "REPEAT",
      "Length of the stutter fragments, +/-2 octaves (50 = neutral). Div: steps by x4 x2 x1 x1/2 x1/4", 50.0f },
    { "macro.movement", "MOVEMENT", "Amount of modulation (curves + filter sweep)", 50.0f },
    { "macro.space", "SPACE", "Delay and reverb send level", 50.0f },
    { "macro.destroy", "DESTROY", "Destruction: progressive bitcrush", 0.0f },
} };

// Same layout as the macro row, for the engine row; these defaults are in each parameter's own
// units, such as 220 for ring frequency and -12 for pitch.
const std::array<QuorvaneEditor::KnobSpec, 4> QuorvaneEditor::engineKnobs { {
    { "ringmod.freq", "RING FREQ", "Ring mod frequency (Ring Mod module)", 220.0f },
    { "pitch.semitones", "PITCH", "Pitch in semitones (Pitch module)", -12.0f },
    { "delay.mix", "DELAY D/W", "Delay dry/wet (Delay module)", 35.0f },
    { "filter.cutoff", "FILTER CUT", "Cutoff frequency (Filter module)", 1200.0f },
} };

//==============================================================================
QuorvaneEditor::QuorvaneEditor (QuorvaneProcessor& p) : juce::AudioProcessorEditor (p), processorRef (p)
{
    namespace ids = state_properties;
    auto& root = processorRef.getRootProperties();

    // These defaults apply when the state holds no value: the full view, the spectrum shown, and
    // the chosen view's default width.
    const bool startLite = (bool) root.get (ids::uiLiteMode, false);
    const bool startSpectrum = (bool) root.get (ids::uiLiteSpectrum, true);
    // Only a width is read. The size-for-width functions derive the height from the view's aspect
    // ratio, so any stored height is not used here.
    const int storedWidth = startLite ? (int) root.get (ids::uiLiteWidth, editorLayout::defaultLiteWidth)
                                      : (int) root.get (ids::uiWidth, editorLayout::defaultFullWidth);

    // Set before any child is added, so the children use it unless they set their own. The
    // destructor clears it again.
    setLookAndFeel (&lookAndFeel);

    // Controls are added to the canvas, not to the editor, so the single transform set in resized
    // scales all of them together.
    addAndMakeVisible (canvas);
    canvas.addAndMakeVisible (grid);
    canvas.addAndMakeVisible (modulePanel);
    canvas.addAndMakeVisible (motionPanel);
    canvas.addAndMakeVisible (visualizer);

    titleLabel.setText ("Quorvane", juce::dontSendNotification);
    titleLabel.setFont (editorFont (30.0f, juce::Font::bold));
    setFlag (titleLabel, StyleProperty::maelricEmboss, true);
    canvas.addAndMakeVisible (titleLabel);

    // The look-and-feel supplies this colour, so lookAndFeelChanged copies it again after each
    // change.
    tempoLabel.setColour (juce::Label::textColourId, tempoLabel.findColour (juce::ComboBox::textColourId));
    tempoLabel.setFont (editorFont ("Courier New", 11.0f, juce::Font::bold));
    tempoLabel.setJustificationType (juce::Justification::centred);
    canvas.addAndMakeVisible (tempoLabel);

    gestureInfoLabel.setColour (juce::Label::textColourId, MaelricLookAndFeel::accentOf (*this).accent);
    gestureInfoLabel.setFont (editorFont ("Courier New", 12.0f, juce::Font::bold));
    canvas.addAndMakeVisible (gestureInfoLabel);

    // This is the same text that padKeyLegendText returns. The live status step puts it back after
    // a learn-conflict message has been shown.
    padKeyLegend.setText (utf8 ("QZSE DFTG YHUJ KOLP  \xc2\xb7  MIDI C1-D#2"), juce::dontSendNotification);
    padKeyLegend.setColour (juce::Label::textColourId, editorGreen);
    padKeyLegend.setFont (editorFont (9.0f));
    padKeyLegend.setJustificationType (juce::Justification::centredRight);
    canvas.addAndMakeVisible (padKeyLegend);

    canvas.addAndMakeVisible (onButton);
    onButton.setTooltip ("Global bypass");
    setFlag (onButton, StyleProperty::maelricLed, true);
    // The attachment is created once the button is set up; from then on the button and the
    // parameter follow each other.
    onAttachment = std::make_unique<ButtonAttachment> (processorRef.apvts, global_parameters::enabled, onButton);

    setUpComboRow (lengthBox, lengthCaption, "Length", "Gesture duration", global_parameters::gestureLength,
                   lengthAttachment);
    setUpComboRow (quantizeBox, quantizeCaption, "Quant", "Triggering waits for the next grid boundary",
                   global_parameters::quantize, quantizeAttachment);

    latchButton.setTooltip ("Hold length only. Releasing: OFF = stops immediately, ON = the Gesture finishes the "
                            "current bar. Fixed lengths always play out in full");
    canvas.addAndMakeVisible (latchButton);
    latchAttachment = std::make_unique<ButtonAttachment> (processorRef.apvts, global_parameters::latch, latchButton);

    keysButton.setTooltip ("Plugin keyboard shortcuts to play the pads (QZSE/DFTG/YHUJ/KOLP). W/X = previous/next "
                           "bank, C/V = output gain -2/+2 dB. TURN OFF if Ableton's computer MIDI keyboard is active "
                           "(M key in Live), otherwise double triggering");
    // UI-only settings come from root properties rather than parameters, and they are set without
    // notification so that no click handlers run during construction.
    keysButton.setToggleState ((bool) root.get (ids::uiKeysEnabled, true), juce::dontSendNotification);
    canvas.addAndMakeVisible (keysButton);

    darkButton.setTooltip (
        "Switches the chassis and the 5 bays to dark styling -- visual only, no effect on the sound");
    darkButton.setToggleState ((bool) root.get (ids::uiDarkMode, false), juce::dontSendNotification);
    canvas.addAndMakeVisible (darkButton);
    // The dark state has to reach the look-and-feel and each panel separately before the first
    // paint.
    const bool dark = darkButton.getToggleState();
    lookAndFeel.setDark (dark);
    modulePanel.setDark (dark);
    motionPanel.setDark (dark);
    visualizer.setDark (dark);

    accentButton.setTooltip ("Accent colour: green or orange -- visual only, no effect on the sound");
    setFlag (accentButton, StyleProperty::maelricAccentSwitch, true);
    accentButton.setToggleState ((bool) root.get (ids::uiGreenAccent, true), juce::dontSendNotification);
    canvas.addAndMakeVisible (accentButton);
    // The accent goes to all three look-and-feels: the main one, the context menus, and the grid's
    // menus.
    const bool green = accentButton.getToggleState();
    lookAndFeel.setAccent (green);
    contextMenuLookAndFeel.setAccent (green);
    grid.getMenuLookAndFeel().setAccent (green);

    liteButton.setTooltip ("Switches to the compact LITE view (pads, banks and engine knobs only) -- visual only, "
                           "no effect on the sound");
    liteButton.setToggleState (startLite, juce::dontSendNotification);
    canvas.addAndMakeVisible (liteButton);

    spectrumButton.setTooltip ("Shows/hides the reduced engine spectrum in the LITE view");
    spectrumButton.setToggleState (startSpectrum, juce::dontSendNotification);
    canvas.addAndMakeVisible (spectrumButton);
    // Shown only in the LITE view; applyView sets its visibility again.
    spectrumButton.setVisible (startLite);

    motionButton.setTooltip ("Turn off to hide the MOTION bay and expand MODULES in its place");
    motionButton.setToggleState ((bool) root.get (ids::uiMotionEnabled, false), juce::dontSendNotification);
    canvas.addAndMakeVisible (motionButton);

    setUpBankButtons();

    gestureNameDisplay.setJustificationType (juce::Justification::centred);
    gestureNameDisplay.setFont (editorFont (26.0f, juce::Font::bold));
    gestureNameDisplay.setColour (juce::Label::textColourId, MaelricLookAndFeel::accentOf (*this).accent);
    canvas.addAndMakeVisible (gestureNameDisplay);

    randomButton.setTooltip ("Randomizes the SELECTED Gesture only (or right-click a pad) - the others stay "
                             "untouched. Undoable");
    allButton.setTooltip ("Randomizes all 16 Gestures at once (start from scratch)");
    clearButton.setTooltip ("Resets the SELECTED Gesture (Backspace key, or Alt + right-click a pad). Locked "
                            "modules are spared. Undoable");
    clearAllButton.setTooltip ("Resets all 16 Gestures and stops everything playing (start from scratch, no "
                               "randomness)");
    for (auto* button : { &randomButton, &allButton, &clearButton, &clearAllButton })
        canvas.addAndMakeVisible (button);

    // The row reads and writes the stored intensity through these lambdas. getIntensity clamps to
    // 0..2, so a stored 5 shows as EXTREME.
    intensityRow =
        std::make_unique<ChoiceBank> ([this] { return getIntensity(); }, [this] (int index) { setIntensity (index); },
                                      juce::StringArray { "SUBTLE", "CREATIVE", "EXTREME" });
    intensityRow->setTooltip ("Randomization intensity (Random)");
    canvas.addAndMakeVisible (*intensityRow);

    undoButton.setTooltip ("Undoes the last operation (Random, preset, A/B)");
    redoButton.setTooltip ("Redoes the undone operation");
    canvas.addAndMakeVisible (undoButton);
    canvas.addAndMakeVisible (redoButton);

    // The browser's list is refreshed before it is shown and brought to the front over the canvas.
    presetBar.onBrowse = [this]
    {
        presetBrowser.refresh();
        presetBrowser.setVisible (true);
        presetBrowser.toFront (true);
    };
    presetBar.onFavouritesChanged = [this] { presetBrowser.repaint(); }; // its rows' stars show the same favourites
    presetBar.onPresetSaved = [this]
    {
        // A new preset joins the open list (a hidden one is refreshed as it opens).
        if (presetBrowser.isVisible())
            presetBrowser.refresh();
    };
    canvas.addAndMakeVisible (presetBar);

    // Styling runs only now, because styleHeaderButtons also styles the preset bar's buttons and
    // needs the intensity row to exist.
    intensityRow->applyHeaderStyle();
    styleHeaderButtons();

    presetBrowser.onClose = [this] { presetBrowser.setVisible (false); };
    presetBrowser.onPresetPicked = [this] (const juce::String& name)
    {
        presetBar.refresh (name);
        repaint();
    };
    presetBrowser.onFavouritesChanged = [this] { presetBar.refreshFavoriteStar(); };
    // Added hidden: onBrowse shows it, onClose hides it, and switching to the LITE view closes it.
    canvas.addChildComponent (presetBrowser);

    // Runs before the preset bar shows the stored current preset name, which is empty when none is
    // stored.
    createStarterPresets();
    presetBar.refresh (root.get (ids::currentPresetName, juce::String()).toString());

    triggerButton.setButtonText ("TRIGGER");
    triggerButton.setTooltip ("Triggers the selected Gesture (automatable) -- held like a pad, not a click-toggle");
    setFlag (triggerButton, StyleProperty::maelricStyle, StyleProperty::triggerStyle);
    canvas.addAndMakeVisible (triggerButton);

    // The two rows differ only in text-box width: 58 for the macros and 64 for the engine knobs.
    setUpKnobRow (macroSliders, macroLabels, macroAttachments, macroKnobs, 58);
    setUpKnobRow (engineSliders, engineLabels, engineAttachments, engineKnobs, 64);

    // A double click returns dry/wet to 100 and output to 0.
    setUpFaderRow (dryWetFader, dryWetCaption, "Dry/Wet", 100.0, global_parameters::dryWet, dryWetAttachment);
    setUpFaderRow (outputFader, outputCaption, "Output", 0.0, global_parameters::outputGain, outputAttachment);

    limitButton.setTooltip ("Safety output limiter (-0.2 dBFS)");
    setFlag (limitButton, StyleProperty::maelricLed, true);
    canvas.addAndMakeVisible (limitButton);
    limitAttachment = std::make_unique<ButtonAttachment> (processorRef.apvts, global_parameters::limiter, limitButton);

    divButton.setTooltip ("Repeat in division steps (x4 x2 x1 x1/2 x1/4) instead of a continuous stretch");
    canvas.addAndMakeVisible (divButton);
    divAttachment = std::make_unique<ButtonAttachment> (processorRef.apvts, global_parameters::repeatDiv, divButton);

    installCommandHandlers();

    // The view switch runs once every control it shows or hides exists.
    applyView (startLite);

    // dropKeyboardFocus turns this off again as the window closes.
    setWantsKeyboardFocus (true);
    setResizable (true, true);
    // The aspect ratio is applied only when the editor has a constrainer, while the resize limits
    // are set either way.
    applyViewSizeRules (startLite, startSpectrum);
    // Sends a look-and-feel change, which runs lookAndFeelChanged and sets the dark-dependent text
    // colours once every control exists.
    sendLookAndFeelChange();

    // For example, a stored full-view width of 1237 gives the full window at that width, kept
    // within the limits, with the height taken from the aspect ratio.
    const auto size = startLite ? editorLayout::liteSizeForWidth (storedWidth, startSpectrum)
                                : editorLayout::fullSizeForWidth (storedWidth);
    setSize (size.width, size.height);
    sizeTrackingEnabled = true;
    startLiveStatus();
}

// Focus is dropped first, while every child still exists. Then the timer stops and held pads and
// the trigger are released, and the save dialog is closed. The look-and-feel is cleared last.
QuorvaneEditor::~QuorvaneEditor()
{
    dropKeyboardFocus();
    stopLiveStatus();
    releaseHeldTrigger();
    presetBar.closeSaveDialog();
    defaultLookAndFeel.reset();

    setLookAndFeel (nullptr);
}

//==============================================================================
void QuorvaneEditor::setUpKnobRow (std::array<MacroSlider, 4>& knobs, std::array<juce::Label, 4>& labels,
                                   std::array<std::unique_ptr<SliderAttachment>, 4>& attachments,
                                   const std::array<KnobSpec, 4>& specs, int textBoxWidth)
{
    // The knobs, labels, attachments and specs share the same index i.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        const auto& knobSpec = specs[i];

        setFlag (knob, StyleProperty::maelricFlatBody, true);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // The true argument makes the knob stop at its ends instead of wrapping from one end to
        // the other.
        knob.setRotaryParameters (knobStartAngle, knobEndAngle, true);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, 16);
        knob.setDoubleClickReturnValue (true, knobSpec.defaultValue);
        knob.setTooltip (knobSpec.tooltip);
        // Counted so that following the playing gesture, and selecting a played pad, wait until
        // every drag has ended.
        sliderDragCount.countDragsOf (knob);
        canvas.addAndMakeVisible (knob);
        // The attachment comes last, after the slider's style and defaults are set.
        attachments[i] = std::make_unique<SliderAttachment> (processorRef.apvts, knobSpec.paramID, knob);

        auto& label = labels[i];
        label.setText (knobSpec.caption, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setFont (editorFont (12.0f, juce::Font::bold));
        canvas.addAndMakeVisible (label);
    }
}

void QuorvaneEditor::setUpComboRow (juce::ComboBox& box, juce::Label& caption, const juce::String& captionText,
                                    const juce::String& tooltip, const juce::String& paramID,
                                    std::unique_ptr<ComboBoxAttachment>& attachment)
{
    // A missing parameter leaves the box empty and unattached, though its caption is still shown.
    auto* parameter = processorRef.apvts.getParameter (paramID);

    if (parameter != nullptr)
        box.addItemList (parameter->getAllValueStrings(), 1);

    box.setTooltip (tooltip);
    canvas.addAndMakeVisible (box);

    caption.setText (captionText, juce::dontSendNotification);
    caption.setColour (juce::Label::textColourId, lookColours.buttonText);
    caption.setFont (editorFont (12.0f));
    canvas.addAndMakeVisible (caption);

    if (parameter != nullptr)
        attachment = std::make_unique<ComboBoxAttachment> (processorRef.apvts, paramID, box);
}

void QuorvaneEditor::setUpFaderRow (juce::Slider& fader, juce::Label& caption, const juce::String& captionText,
                                    double doubleClickValue, const juce::String& paramID,
                                    std::unique_ptr<SliderAttachment>& attachment)
{
    fader.setSliderStyle (juce::Slider::LinearHorizontal);
    fader.setTextBoxStyle (juce::Slider::TextBoxRight, false, 58, 20);
    // Faders are counted too, so a fader drag also holds back gesture switching.
    sliderDragCount.countDragsOf (fader);
    canvas.addAndMakeVisible (fader);

    caption.setText (captionText, juce::dontSendNotification);
    canvas.addAndMakeVisible (caption);

    fader.setDoubleClickReturnValue (true, doubleClickValue);
    attachment = std::make_unique<SliderAttachment> (processorRef.apvts, paramID, fader);
}

void QuorvaneEditor::setUpBankButtons()
{
    // What the four bank keys of the computer keyboard show.
    static const char* const bankKeyNames[] = { "@", "&", "\xc3\xa9", "\"" };

    for (int i = 0; i < (int) bankButtons.size(); ++i)
    {
        auto& button = bankButtons[(size_t) i];
        const juce::String number (i + 1);

        button.setButtonText ("Bank " + number);
        // The live status step sets each button's toggle state from the bank in use, so a click
        // must not toggle it as well.
        button.setClickingTogglesState (false);
        button.setTooltip ("Bank " + number + ": 16 independent Gestures. Key " + utf8 (bankKeyNames[i])
                           + " (subject to the KEYS button). Switching bank STOPS the current Gesture");
        canvas.addAndMakeVisible (button);
    }
}

void QuorvaneEditor::styleHeaderButtons()
{
    const auto style = [] (juce::TextButton& button)
    {
        setFlag (button, StyleProperty::maelricHeaderButton, true);
        button.setColour (juce::TextButton::textColourOffId, headerButtonTextOff);
    };

    // The bank buttons are cast to TextButton so that all ten entries share one pointer type in
    // the list.
    for (auto* button :
         { &randomButton, &allButton, &clearButton, &clearAllButton, &undoButton, &redoButton,
           static_cast<juce::TextButton*> (&bankButtons[0]), static_cast<juce::TextButton*> (&bankButtons[1]),
           static_cast<juce::TextButton*> (&bankButtons[2]), static_cast<juce::TextButton*> (&bankButtons[3]) })
        style (*button);

    // The same style lambda is handed to the preset bar, so its buttons match the header buttons.
    presetBar.styleButtons (style);
}

void QuorvaneEditor::applyViewSizeRules (bool lite, bool spectrumShown)
{
    // The limits and aspect ratio depend on the view and, for LITE, on the spectrum toggle; for
    // the full view the limits are 1108 x 600 to 1778 x 963.
    const auto limits = lite ? editorLayout::liteResizeLimits (spectrumShown) : editorLayout::fullResizeLimits;

    if (auto* sizeRules = getConstrainer())
        sizeRules->setFixedAspectRatio (lite ? editorLayout::liteAspectRatio (spectrumShown)
                                             : editorLayout::fullAspectRatio);

    setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
}

//==============================================================================
juce::AudioProcessorEditor* QuorvaneProcessor::createEditor()
{
    // The caller takes ownership of the returned editor.
    return new QuorvaneEditor (*this);
}
