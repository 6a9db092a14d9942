#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <utility>

/** Notes the pointer arriving on, or moving over, a component and the components inside it, as
    the window system reports the pointer's moves: only where the component really shows, since a
    window lying on top of it takes the pointer's events there. A pointer that rests is no news,
    however often JUCE reports it again at the same place (it does when windows change). Message
    thread only. */
class PointerArrival : private juce::MouseListener
{
public:
    PointerArrival() = default;
    ~PointerArrival() override;

    /** Starts noting the pointer's moves over the component and everything inside it. */
    void watch (juce::Component& component);

    /** Stops noting them (also done when this goes). */
    void stopWatching();

    /** Whether the pointer arrived or moved over the component since the last call, or since
        `forget`. */
    bool takeArrival();

    /** Drops a move not yet taken. */
    void forget() noexcept { arrived = false; }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void noteAt (juce::Point<float> screenPosition);

    juce::Component::SafePointer<juce::Component> watched;
    std::optional<juce::Point<float>> lastPosition;
    bool arrived = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PointerArrival)
};
