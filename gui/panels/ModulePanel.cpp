/*
 * Builds one settings page per module from a constant table and shows one page at a time, inside a
 * screen below a block of module buttons. Each page has an Active toggle bound to the module's on
 * parameter, a Lock toggle that writes the gesture bank's generate lock, and one row per setting
 * whose control is attached to its parameter in the value tree state. Clicking a module button
 * calls selectPage, which shows that page's children, lays them out and resyncs the buttons. A
 * timer at 8 Hz copies the bank's locks and the on parameters back onto the Lock toggles and the
 * module buttons.
 */
#include "ModulePanel.h"

#include "GatePatternEditor.h"
#include "QuorvaneProcessor.h"
#include "panels/SliderDragCount.h"
#include "look/MaelricLookAndFeel.h"

#include <array>

namespace
{
    // The value none fills the unused tail of a page's fixed-size row array, where numRowsOf stops
    // counting.
    enum class RowKind
    {
        none,
        knob,
        choice,
        toggle,
        pattern
    };

    /** One setting on a page: how it is edited, its caption, and which gesture value it is
        (its parameter ID comes from the gesture table). */
    struct RowEntry
    {
        RowKind kind = RowKind::none;
        const char* caption = nullptr;
        // Index into the gesture value table; -1 marks an unused row.
        int value = -1;
    };

    // Gate, Delay and Flanger each fill all five rows.
    constexpr int maxRowsPerPage = 5;

    /** One module's page: the caption of its button (upper-cased, its title) and its settings. */
    struct PageEntry
    {
        const char* name;
        std::array<RowEntry, maxRowsPerPage> rows;
    };

    constexpr auto knob = RowKind::knob;
    constexpr auto choice = RowKind::choice;
    constexpr auto toggle = RowKind::toggle;
    constexpr auto pattern = RowKind::pattern;

    namespace v = gesture_value;

    // clang-format off
    /** In ModuleId order. */
    constexpr std::array<PageEntry, numModules> pageTable {{
        { "Stutter",  {{ { choice, "Division", v::stutterDivision }, { choice, "Type", v::stutterDivisionType },
                         { knob, "Smooth", v::stutterSmoothing }, { toggle, "Reverse", v::stutterReverse } }} },
        { "Gate",     {{ { choice, "Division", v::gateDivision }, { knob, "Depth", v::gateDepth },
                         { knob, "Attack", v::gateAttack }, { knob, "Release", v::gateRelease },
                         { pattern, "Pattern", v::gatePattern } }} },
        { "Pitch",    {{ { knob, "Pitch", v::pitchSemitones }, { knob, "Glide", v::pitchGlide } }} },
        { "Filter",   {{ { choice, "Type", v::filterType }, { knob, "Cutoff", v::filterCutoff },
                         { knob, "Reso", v::filterResonance }, { knob, "Mod", v::filterMod } }} },
        { "Crush",    {{ { knob, "Bits", v::crushBits }, { knob, "Rate", v::crushRate }, { knob, "Mix", v::crushMix } }} },
        { "Tape",     {{ { knob, "Curve", v::tapeCurve } }} },
        { "Delay",    {{ { choice, "Division", v::delayDivision }, { knob, "Feedback", v::delayFeedback },
                         { knob, "Filter", v::delayFilterFreq }, { knob, "Mix", v::delayMix },
                         { toggle, "Ping-Pong", v::delayPingPong } }} },
        { "Reverb",   {{ { knob, "Size", v::reverbSize }, { knob, "Damp", v::reverbDamp }, { knob, "Mix", v::reverbMix } }} },
        { "Divide",   {{ { choice, "Factor", v::divideFactor }, { choice, "Bars", v::divideBars },
                         { knob, "Smooth", v::divideSmoothing } }} },
        { "Flanger",  {{ { knob, "Rate", v::flangerRate }, { knob, "Depth", v::flangerDepth },
                         { knob, "Feedback", v::flangerFeedback }, { knob, "Mix", v::flangerMix },
                         { toggle, "Stereo", v::flangerStereo } }} },
        { "Drive",    {{ { knob, "Amount", v::driveAmount }, { knob, "Tone", v::driveTone }, { knob, "Mix", v::driveMix } }} },
        { "Ring Mod", {{ { knob, "Freq", v::ringModFreq }, { knob, "Mix", v::ringModMix } }} },
    }};
    // clang-format on

    constexpr int numRowsOf (const PageEntry& entry)
    {
        // Counts rows up to the first none: the Pitch page has two rows, so it returns 2.
        auto n = 0;
        while (n < maxRowsPerPage && entry.rows[(size_t) n].kind != RowKind::none)
            ++n;
        return n;
    }

    /** Each page edits every setting of its own module once, in the order of the gesture table. */
    constexpr bool pagesCoverTheirModules()
    {
        // Checked at compile time. For a module whose value range has first 10 and last 14, the
        // page must have four rows with values 11, 12, 13 and 14. The first value of each range is
        // the one the page's Active toggle edits, so no row holds it.
        for (int m = 0; m < numModules; ++m)
        {
            const auto range = moduleValueRanges[(size_t) m];
            const auto& entry = pageTable[(size_t) m];

            if (numRowsOf (entry) != range.last - range.first)
                return false;

            for (int r = 0; r < numRowsOf (entry); ++r)
                if (entry.rows[(size_t) r].value != range.first + 1 + r)
                    return false;
        }
        return true;
    }

    static_assert (pagesCoverTheirModules(), "each setting of a module has exactly one row on its page");

    const char* parameterIdOf (int value)
    {
        return gestureParameterTable[(size_t) value].id;
    }

    //==============================================================================
    constexpr int gatePage = gateModule;

    const juce::Colour moduleButtonText { 0xff3d3d3d };
    const juce::String lockTooltip { "Locks this module: Random no longer modifies it" };
}

//==============================================================================
ModulePanel::ModulePanel (QuorvaneProcessor& processor, SliderDragCount& dragCountToRaise)
    : processorRef (processor), apvts (processor.apvts), dragCount (dragCountToRaise)
{
    // All pages are reserved up front, so the vector does not reallocate while later pages are
    // added.
    pages.reserve (pageTable.size());

    for (int index = 0; index < (int) pageTable.size(); ++index)
    {
        const auto& entry = pageTable[(size_t) index];

        auto& page = pages.emplace_back();
        page.name = entry.name;
        // The Active toggle edits the first value of the module's range; the timer also reads this
        // parameter to style the module button.
        page.onParamID = parameterIdOf (moduleValueRanges[(size_t) index].first);

        page.activeButton = std::make_unique<juce::ToggleButton> ("Active");
        addChildComponent (*page.activeButton);
        // A parameter ID that names no parameter leaves the control without an attachment; the
        // same check guards every attachment below.
        if (apvts.getParameter (page.onParamID) != nullptr)
            buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                apvts, page.onParamID, *page.activeButton));

        page.lockButton = std::make_unique<juce::ToggleButton> ("Lock");
        page.lockButton->setTooltip (lockTooltip);
        addChildComponent (*page.lockButton);
        // The Lock toggle is not attached to a parameter: a click writes the lock to the gesture
        // bank, and the timer writes the bank's locks back onto the toggle within one tick.
        page.lockButton->onClick = [this, index]
        { processorRef.gestureBank.setGenerateLock (index, pages[(size_t) index].lockButton->getToggleState()); };

        auto* button = moduleButtons.add (std::make_unique<juce::TextButton> (page.name));
        // Module buttons do not toggle on a click; the timer sets their toggle state to mark the
        // current page.
        button->setClickingTogglesState (false);
        button->getProperties().set (StyleProperty::maelricModuleButton, true);
        button->setColour (juce::TextButton::textColourOnId, moduleButtonText);
        button->onClick = [this, index] { selectPage (index); };
        addAndMakeVisible (button);

        // Rows are built in table order, which is also the order the layout meets them in.
        for (int r = 0; r < numRowsOf (entry); ++r)
        {
            const auto& rowEntry = entry.rows[(size_t) r];
            const auto* paramID = parameterIdOf (rowEntry.value);

            switch (rowEntry.kind)
            {
                case RowKind::knob: addSliderRow (page, paramID, rowEntry.caption); break;
                case RowKind::choice: addChoiceRow (page, paramID, rowEntry.caption); break;
                case RowKind::toggle: addToggleRow (page, paramID, rowEntry.caption); break;
                case RowKind::pattern: addPatternRow (page, paramID, rowEntry.caption); break;
                case RowKind::none: break;
            }
        }
    }

    // Page 0 is shown first; selectPage also lays it out and runs a first timer pass.
    selectPage (0);
    startTimerHz (8);
}

ModulePanel::~ModulePanel()
{
    stopTimer();
}

//==============================================================================
void ModulePanel::addSliderRow (Page& page, const char* paramID, const juce::String& caption)
{
    auto& row = page.rows.emplace_back();

    row.nameLabel = std::make_unique<juce::Label>();
    row.nameLabel->setText (caption, juce::dontSendNotification);
    row.nameLabel->setColour (juce::Label::textColourId, ThemePalette::screenText);
    row.nameLabel->setJustificationType (juce::Justification::centred);
    row.nameLabel->setFont (juce::Font (10.5f, juce::Font::plain));
    addChildComponent (*row.nameLabel);

    row.valueLabel = std::make_unique<juce::Label>();
    row.valueLabel->setJustificationType (juce::Justification::centred);
    row.valueLabel->setFont (juce::Font ("Courier New", 10.5f, juce::Font::plain));
    row.valueLabel->setColour (juce::Label::textColourId, ThemePalette::screenText);
    addChildComponent (*row.valueLabel);

    auto knobSlider = std::make_unique<juce::Slider>();
    auto& knobRef = *knobSlider;
    knobRef.getProperties().set (StyleProperty::maelricModuleKnob, true);
    knobRef.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The rotary arc runs from -2.443461 to 2.443461 radians, symmetric about the top; true stops
    // a drag at the ends.
    knobRef.setRotaryParameters (-2.443461f, 2.443461f, true);
    knobRef.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    dragCount.countDragsOf (knobRef);

    auto* valueLabel = row.valueLabel.get();
    // The callback captures the slider and the label themselves rather than the row, because the
    // row moves when later rows are added while the heap objects stay put. The value is shown with
    // one decimal: 0.456 reads "0.5".
    knobRef.onValueChange = [&knobRef, valueLabel]
    { valueLabel->setText (juce::String (knobRef.getValue(), 1), juce::dontSendNotification); };

    addChildComponent (knobRef);
    row.control = std::move (knobSlider);

    if (apvts.getParameter (paramID) != nullptr)
        sliderAttachments.push_back (
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, paramID, knobRef));

    // Called directly, so the label shows a value even when the attachment set none, as with a
    // missing parameter.
    knobRef.onValueChange();
}

void ModulePanel::addChoiceRow (Page& page, const char* paramID, const juce::String& caption)
{
    auto& row = page.rows.emplace_back();

    row.nameLabel = std::make_unique<juce::Label>();
    row.nameLabel->setText (caption, juce::dontSendNotification);
    row.nameLabel->setColour (juce::Label::textColourId, ThemePalette::screenText);
    addChildComponent (*row.nameLabel);

    auto box = std::make_unique<juce::ComboBox>();
    auto* parameter = apvts.getParameter (paramID);

    // Item IDs start at 1 because a combo box keeps ID 0 for no selection. The items are added
    // before the attachment, which selects the current choice among them.
    if (parameter != nullptr)
        box->addItemList (parameter->getAllValueStrings(), 1);

    addChildComponent (*box);

    if (parameter != nullptr)
        comboAttachments.push_back (
            std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (apvts, paramID, *box));

    row.control = std::move (box);
}

void ModulePanel::addToggleRow (Page& page, const char* paramID, const juce::String& caption)
{
    auto& row = page.rows.emplace_back();

    auto button = std::make_unique<juce::TextButton> (caption);
    // The button toggles on each click, and the attachment carries its state to the parameter.
    button->setClickingTogglesState (true);
    addChildComponent (*button);

    if (apvts.getParameter (paramID) != nullptr)
        buttonAttachments.push_back (
            std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, paramID, *button));

    row.control = std::move (button);
}

void ModulePanel::addPatternRow (Page& page, const char* paramID, const juce::String& caption)
{
    auto& row = page.rows.emplace_back();

    row.nameLabel = std::make_unique<juce::Label>();
    row.nameLabel->setText (caption, juce::dontSendNotification);
    row.nameLabel->setColour (juce::Label::textColourId, ThemePalette::screenText);
    addChildComponent (*row.nameLabel);

    // The pattern row keeps no control: the panel's single gate editor is placed on this row's
    // line by layOutLineRows. A missing parameter leaves no editor.
    if (auto* parameter = apvts.getParameter (paramID))
    {
        gateEditor = std::make_unique<GatePatternEditor> (*parameter);
        addChildComponent (*gateEditor);
    }
}

//==============================================================================
void ModulePanel::selectPage (int index)
{
    // Clamps the index: 20 with twelve pages selects page 11.
    currentPage = juce::jlimit (0, (int) pages.size() - 1, index);

    for (int i = 0; i < (int) pages.size(); ++i)
    {
        auto& page = pages[(size_t) i];
        const auto visible = i == currentPage;

        page.activeButton->setVisible (visible);
        page.lockButton->setVisible (visible);

        // A row may lack a label, a control or a value label; those null parts are skipped.
        for (auto& row : page.rows)
            for (auto* part : { static_cast<juce::Component*> (row.nameLabel.get()), row.control.get(),
                                static_cast<juce::Component*> (row.valueLabel.get()) })
                if (part != nullptr)
                    part->setVisible (visible);
    }

    // The gate editor belongs to no page's rows, so it is shown by page number.
    if (gateEditor != nullptr)
        gateEditor->setVisible (currentPage == gatePage);

    // resized lays out only the current page, so the new page needs its layout now. The timer pass
    // marks its button at once rather than up to 125 ms later, and the repaint redraws the title.
    resized();
    timerCallback();
    repaint();
}

void ModulePanel::setDark (bool shouldBeDark)
{
    // Returns early, so an unchanged scheme costs no repaint.
    if (dark == shouldBeDark)
        return;

    dark = shouldBeDark;

    // The labels sit on the page's screen, which is dark in both schemes.
    for (auto& page : pages)
    {
        for (auto& row : page.rows)
        {
            if (row.nameLabel != nullptr)
                row.nameLabel->setColour (juce::Label::textColourId, ThemePalette::screenText);
            if (row.valueLabel != nullptr)
                row.valueLabel->setColour (juce::Label::textColourId, ThemePalette::screenText);
        }
    }

    repaint();
}

//==============================================================================
void ModulePanel::timerCallback()
{
    // Bit i of the lock mask is module i: a mask of 5 (binary 101) ticks the Lock toggles of pages
    // 0 and 2.
    const auto locks = processorRef.gestureBank.getGenerateLocks();

    for (int i = 0; i < (int) pages.size(); ++i)
        pages[(size_t) i].lockButton->setToggleState ((locks & (1 << i)) != 0, juce::dontSendNotification);

    for (int i = 0; i < moduleButtons.size(); ++i)
    {
        auto* value = apvts.getRawParameterValue (pages[(size_t) i].onParamID);
        if (value == nullptr)
            continue;

        auto& button = *moduleButtons[i];
        // A raw value of the on parameter above 0.5 counts as on.
        const auto on = value->load() > 0.5f;

        // The property is rewritten, and the button repainted, only when it differs, so a steady
        // state costs no repaint on each tick.
        if ((bool) button.getProperties().getWithDefault (StyleProperty::maelricDim, false) != on)
        {
            button.getProperties().set (StyleProperty::maelricDim, on);
            button.repaint();
        }

        // The button text colour follows the scheme on every tick, which is how a change made by
        // setDark reaches the module buttons.
        button.setColour (juce::TextButton::textColourOffId, dark ? ThemePalette::paleGrey : moduleButtonText);
        button.setToggleState (i == currentPage, juce::dontSendNotification);
    }
}

//==============================================================================
void ModulePanel::paint (juce::Graphics& g)
{
    g.setColour (dark ? ThemePalette::bayDark : ThemePalette::bayLight);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    if (pageArea.getWidth() > 0 && pageArea.getHeight() > 0)
        MaelricLookAndFeel::drawScreen (g, pageArea.toFloat(), dark, 3.0f,
                                        dark ? juce::Colours::transparentBlack : ThemePalette::screenFill);

    // The title is the page name in capitals, centred between the Active and Lock toggles that
    // resized places at the ends of the title strip.
    if (titleArea.getWidth() > 0 && titleArea.getHeight() > 0
        && juce::isPositiveAndBelow (currentPage, (int) pages.size()))
    {
        g.setColour (MaelricLookAndFeel::accentOf (*this).accent);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText (pages[(size_t) currentPage].name.toUpperCase(), titleArea, juce::Justification::centred, true);
    }
}

void ModulePanel::resized()
{
    auto area = getLocalBounds();
    const auto x = area.getX();
    const auto y = area.getY();
    const auto width = area.getWidth();
    const auto height = area.getHeight();

    // The module buttons: centred rows of four with 7-pixel gaps, as tall as they are wide
    // while the page keeps its room, never below 34.
    const auto n = moduleButtons.size();
    // Buttons are laid out in rows of at most four, spread evenly. Twelve buttons give 3 rows of
    // 4. Five give 2 rows, the first with 3 and the second with 2, since the first extra rows take
    // one more.
    const auto rows = (n + 3) / 4;
    const auto perRow = rows > 0 ? n / rows : 0;
    const auto extra = rows > 0 ? n % rows : 0;
    // One of four columns with three 7-pixel gaps: a 300-pixel panel gives (300 - 21) / 4 = 69.
    const auto buttonWidth = (width - 21) / 4;
    auto buttonHeight = 34;

    if (rows > 0)
    {
        // Keeps 191 pixels below the buttons for the title and the page. With 3 rows and a height
        // of 500, available = (500 - 21 - 191) / 3 = 96, so the buttons are 69 high and square.
        // With less than 34 available they stay 34 high.
        const auto available = (height - 7 * rows - 191) / rows;
        buttonHeight = available < 34 ? 34 : juce::jmin (juce::jmax (buttonWidth, 34), available);
    }

    // The button block is cut from the top, limited to the panel height: 3 rows of 69 take 3 * 76
    // - 7 = 221.
    area.removeFromTop (juce::jmin (rows * (buttonHeight + 7) - 7, height));

    for (int j = 0, next = 0; j < rows; ++j)
    {
        const auto count = perRow + (j < extra ? 1 : 0);
        // Each row is centred on its own width, so a shorter row sits in the middle.
        const auto left = x + (width - ((buttonWidth + 7) * count - 7)) / 2;

        // next runs on across rows, so the buttons are placed left to right, top to bottom, in
        // page order.
        for (int k = 0; k < count && next < n; ++k, ++next)
            moduleButtons[next]->setBounds (left + k * (buttonWidth + 7), y + j * (buttonHeight + 7), buttonWidth,
                                            buttonHeight);
    }

    // An 8-pixel gap, the 24-pixel title strip and 6 more pixels; the rest is the page screen.
    area.removeFromTop (8);
    titleArea = area.removeFromTop (24);
    area.removeFromTop (6);
    pageArea = area;

    if (! juce::isPositiveAndBelow (currentPage, (int) pages.size()))
        return;

    const auto& page = pages[(size_t) currentPage];

    // Lock sits at the right end of the title, 64 wide. Active sits at the left, 72 wide, but
    // never reaches into Lock's room.
    const auto lockWidth = juce::jmin (64, width);
    page.lockButton->setBounds (titleArea.getRight() - lockWidth, titleArea.getY(), lockWidth, titleArea.getHeight());
    page.activeButton->setBounds (titleArea.getX(), titleArea.getY(), juce::jmin (72, width - lockWidth),
                                  titleArea.getHeight());

    // The inner area has 9-pixel side margins and 7 pixels at the top and bottom.
    const juce::Rectangle<int> inner (pageArea.getX() + 9, pageArea.getY() + 7,
                                      juce::jmax (0, pageArea.getWidth() - 18),
                                      juce::jmax (0, pageArea.getHeight() - 14));
    // Line rows and knob rows are placed separately in the same inner area. The knobs start 65
    // pixels into the page, under room for two 22-pixel lines and their 7-pixel gap below the
    // 7-pixel top margin.
    layOutLineRows (page, inner);
    layOutKnobRows (page, inner);
}

void ModulePanel::layOutLineRows (const Page& page, juce::Rectangle<int> inner)
{
    juce::Component* toggleButton = nullptr;
    std::vector<const Row*> lineRows;

    for (auto& row : page.rows)
    {
        // Rows with a value label are knobs and are placed by layOutKnobRows; the rest are
        // choices, toggles and the pattern.
        if (row.valueLabel != nullptr)
            continue;

        // The first text button met is the toggle, which is set aside. The pattern row has no
        // control, so the cast fails for it and it stays a line.
        if (toggleButton == nullptr && dynamic_cast<juce::TextButton*> (row.control.get()) != nullptr)
            toggleButton = row.control.get();
        else
            lineRows.push_back (&row);
    }

    // The toggle sits at the right end of the first line, as wide as its caption.
    const auto toggleWidth = [toggleButton] (int limit)
    {
        // The width is the caption in capitals plus 20, clamped to 36..90 and then to the room
        // given: a 50-pixel caption gives 70.
        auto& button = *static_cast<juce::TextButton*> (toggleButton);
        const auto font = button.getLookAndFeel().getTextButtonFont (button, 22);
        const auto textWidth = juce::roundToInt (font.getStringWidthFloat (button.getButtonText().toUpperCase()));
        return juce::jmin (juce::jlimit (36, 90, textWidth + 20), limit);
    };

    const auto x0 = inner.getX();
    const auto innerWidth = inner.getWidth();
    auto y = inner.getY();
    auto remaining = inner.getHeight();

    for (size_t i = 0; i < lineRows.size(); ++i)
    {
        const auto& row = *lineRows[i];
        // Each line is 22 high, or less once the room runs out; heights and gaps come out of
        // remaining.
        const auto rowHeight = juce::jmin (22, remaining);
        remaining -= rowHeight;

        auto cx = x0;
        auto cw = innerWidth;

        if (row.nameLabel != nullptr)
        {
            // A label takes the first 66 pixels, and the control gets the rest.
            const auto labelWidth = juce::jmin (66, innerWidth);
            row.nameLabel->setBounds (x0, y, labelWidth, rowHeight);
            cx = x0 + labelWidth;
            cw = innerWidth - labelWidth;
        }

        // The toggle shares the first line, as Stutter's Reverse does at the right of its Division
        // line; the control then loses the toggle's width plus a gap of up to 8 pixels.
        if (i == 0 && toggleButton != nullptr)
        {
            const auto tw = toggleWidth (cw);
            toggleButton->setBounds (cx + cw - tw, y + 2, juce::jmax (0, tw), juce::jmax (0, rowHeight - 4));
            // The gap shrinks below 8 when less room is left, so cw never goes negative.
            cw = (cw - tw) - juce::jmin (8, cw - tw);
        }

        // A line with no control is the pattern row, which gets the gate editor inset by 1 pixel
        // at the top and bottom.
        if (row.control != nullptr)
            row.control->setBounds (cx, y, cw, rowHeight);
        else if (currentPage == gatePage && gateEditor != nullptr)
            gateEditor->setBounds (cx, y + 1, juce::jmax (0, cw), juce::jmax (0, rowHeight - 2));

        const auto gap = juce::jmin (7, remaining);
        remaining -= gap;
        y += rowHeight + gap;
    }

    // A page whose only line-type row is the toggle, as Flanger's Stereo is, puts it at the top
    // right of the page instead.
    if (toggleButton != nullptr && lineRows.empty())
    {
        const auto tw = toggleWidth (innerWidth);
        toggleButton->setBounds (x0 + innerWidth - tw, pageArea.getY() + 9, juce::jmax (0, tw),
                                 juce::jmax (0, juce::jmin (22, inner.getHeight()) - 4));
    }
}

void ModulePanel::layOutKnobRows (const Page& page, juce::Rectangle<int> inner)
{
    // Four columns whose top lies at a fixed depth in the page, whatever the number of lines above.
    const auto columnWidth = inner.getWidth() / 4;
    // Example: a 280-pixel inner width gives 70-pixel columns. A 200-pixel page gives each column
    // 128 pixels: 14 for the name, 14 for the value at the bottom, and a knob of min(70, 100, 58)
    // = 58 centred in the 100 left.
    const auto c = juce::jmax (0, columnWidth);
    const auto knobTop = pageArea.getY() + 65;
    const auto knobAreaHeight = juce::jmax (0, pageArea.getHeight() - 72);
    auto column = 0;

    for (auto& row : page.rows)
    {
        // Only slider rows have a value label; they fill the columns from left to right in table
        // order.
        if (row.valueLabel == nullptr)
            continue;

        const auto cx = inner.getX() + column++ * columnWidth;
        auto h = knobAreaHeight;

        const auto nameHeight = juce::jmin (14, h);
        row.nameLabel->setBounds (cx, knobTop, c, nameHeight);
        const auto top = knobTop + nameHeight;
        h -= nameHeight;

        const auto valueHeight = juce::jmin (14, h);
        row.valueLabel->setBounds (cx, top + h - valueHeight, c, valueHeight);
        h -= valueHeight;

        const auto side = juce::jmin (c, h, 58);
        row.control->setBounds (cx + (c - side) / 2, top + (h - side) / 2, side, side);
    }
}
