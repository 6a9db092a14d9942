/*
 * Turns the mouse enter and move reports of a watched component and its children into one pending
 * flag. noteAt raises the flag only when the screen position differs from the last one noted, and
 * takeArrival reads the flag and clears it.
 */
#include "panels/PointerArrival.h"

PointerArrival::~PointerArrival()
{
    stopWatching();
}

void PointerArrival::watch (juce::Component& component)
{
    stopWatching();
    watched = &component;
    // Passing true also delivers the events of every component nested inside the watched one.
    watched->addMouseListener (this, true);
}

void PointerArrival::stopWatching()
{
    if (watched != nullptr)
        watched->removeMouseListener (this);

    watched = nullptr;
    arrived = false;
}

bool PointerArrival::takeArrival()
{
    // Returns the flag as it was and leaves it false, so each arrival is reported to one caller,
    // once.
    return std::exchange (arrived, false);
}

void PointerArrival::mouseEnter (const juce::MouseEvent& event)
{
    noteAt (event.source.getScreenPosition());
}

void PointerArrival::mouseMove (const juce::MouseEvent& event)
{
    noteAt (event.source.getScreenPosition());
}

void PointerArrival::noteAt (juce::Point<float> screenPosition)
{
    // The first report counts as an arrival: the pointer came onto a window that has just opened.
    if (lastPosition == screenPosition)
        return;

    lastPosition = screenPosition;
    arrived = true;
}
