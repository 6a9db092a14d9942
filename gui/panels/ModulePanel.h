#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class QuorvaneProcessor;
class GatePatternEditor;
class SliderDragCount;

/** The MODULES bay: twelve module buttons in three rows of four and, below them, one page
    of controls for the chosen module: its title, an "Active" switch bound to the module's
    on-parameter, a "Lock" switch that keeps the module out of random generation and
    clearing, and the module's settings bound to the per-gesture parameters, so that the
    panel edits the selected gesture. An 8 Hz poll shows which modules are on and which
    are locked. Message thread only. */
class ModulePanel : public juce::Component, public juce::Timer
{
public:
    /** The knobs raise the drag count of the editor while they are dragged; it must outlive
        the panel. */
    ModulePanel (QuorvaneProcessor& processor, SliderDragCount& dragCount);
    ~ModulePanel() override;

    /** Shows one page (clamped to the twelve pages); the module buttons call it. */
    void selectPage (int index);

    /** The page shown, 0 (Stutter) to 11 (Ring Mod). */
    int getCurrentPage() const noexcept { return currentPage; }

    /** Light or dark styling of the bay and its screen. */
    void setDark (bool shouldBeDark);
    bool isDark() const noexcept { return dark; }

    /** The title row and the page's screen, as last laid out. */
    juce::Rectangle<int> getTitleArea() const noexcept { return titleArea; }
    juce::Rectangle<int> getPageArea() const noexcept { return pageArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The poll: the Lock switches from the lock mask, the module buttons from the modules'
        on-parameters, and the button of the page shown lit. */
    void timerCallback() override;

private:
    /** One setting of a page. A knob row has all three parts, a choice row a name label and
        a control, a toggle row only a control, the gate's "Pattern" row only a name label. */
    struct Row
    {
        std::unique_ptr<juce::Label> nameLabel;
        std::unique_ptr<juce::Component> control;
        std::unique_ptr<juce::Label> valueLabel;
    };

    /** One module's page. */
    struct Page
    {
        juce::String name;
        const char* onParamID = nullptr;
        std::unique_ptr<juce::ToggleButton> activeButton;
        std::unique_ptr<juce::ToggleButton> lockButton;
        std::vector<Row> rows;
    };

    void addSliderRow (Page& page, const char* paramID, const juce::String& caption);
    void addChoiceRow (Page& page, const char* paramID, const juce::String& caption);
    void addToggleRow (Page& page, const char* paramID, const juce::String& caption);
    void addPatternRow (Page& page, const char* paramID, const juce::String& caption);

    void layOutLineRows (const Page& page, juce::Rectangle<int> inner);
    void layOutKnobRows (const Page& page, juce::Rectangle<int> inner);

    juce::Rectangle<int> pageArea, titleArea;
    QuorvaneProcessor& processorRef;
    juce::AudioProcessorValueTreeState& apvts;
    SliderDragCount& dragCount;
    std::vector<Page> pages;
    juce::OwnedArray<juce::TextButton> moduleButtons;
    std::unique_ptr<GatePatternEditor> gateEditor;
    int currentPage = 0;
    bool dark = false;

    // Declared last so that they go first: every attachment before its control.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulePanel)
};
