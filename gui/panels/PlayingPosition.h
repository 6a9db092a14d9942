#pragma once

#include <juce_core/juce_core.h>

#include <optional>

#include "gesture/GestureEngine.h"

/** Where the playing gesture is, 0..1, for the position markers of the waveform display and
    the motion preview; nothing while no gesture plays. A released gesture that is still
    fading out or ringing its delay and reverb tails has no position (its voice publishes 0
    then), so the marker goes away with the pad's light instead of waiting at the left edge.

    Reads only what the engine publishes: anyVoiceActive, activePad, activeVoice and that
    voice's progress. The values may come from two different blocks; a display needs only a
    recent one. Message thread. */
inline std::optional<float> playingGesturePosition (const GestureEngine& engine) noexcept
{
    if (! engine.anyVoiceActive.load() || engine.activePad.load() < 0)
        return std::nullopt;

    const auto voice = (size_t) juce::jlimit (0, (int) engine.voices.size() - 1, engine.activeVoice.load());
    return engine.voices[voice].progress.load();
}
