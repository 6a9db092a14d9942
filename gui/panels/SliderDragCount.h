#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How many of one editor's knobs, faders and panel sliders are being dragged right now.
    Each such slider raises it when a drag starts and lowers it when the drag ends; while it
    is above 0 the editor does not move the selected gesture to the playing pad, so a value
    never jumps to another gesture under the user's hand. Every editor has its own: a drag
    in one window does not hold back another. Message thread only. */
class SliderDragCount
{
public:
    /** Makes the slider raise the count while it is being dragged (its onDragStart and
        onDragEnd). The count must outlive the slider. */
    void countDragsOf (juce::Slider& slider)
    {
        slider.onDragStart = [this] { dragStarted(); };
        slider.onDragEnd = [this] { dragEnded(); };
    }

    void dragStarted() noexcept { ++count; }
    void dragEnded() noexcept { --count; }

    /** The number of drags under way (not clamped). */
    int get() const noexcept { return count; }

    /** True while any slider counted here is being dragged. */
    bool anyDragging() const noexcept { return count > 0; }

private:
    int count = 0;
};
