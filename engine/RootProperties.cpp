/*
 * Reads and writes single properties on the root of the gesture bank's live state tree, holding
 * the bank's tree lock for each access so no call meets a half-made change.
 */
#include "RootProperties.h"
#include "GestureBank.h"

RootProperties::RootProperties (GestureBank& bank)
    : gestureBank (bank)
{
}

juce::var RootProperties::get (const juce::Identifier& name, const juce::var& fallback) const
{
    const juce::ScopedLock sl (gestureBank.getTreeLock());
    return gestureBank.getLiveState().getProperty (name, fallback);
}

void RootProperties::set (const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedLock sl (gestureBank.getTreeLock());
    gestureBank.getLiveState().setProperty (name, value, nullptr);
}
