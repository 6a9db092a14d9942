#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "WaveformEnvelope.h"

class CaptureBuffer;
class GestureEngine;
class QuorvaneProcessor;

/** The waveform display: 30 times a second, the last 2.4 seconds of the effect's captured
    input (channel 0) as a min/max envelope, one vertical line per pixel column, in the
    accent colour (brighter while anything sounds), with a thin bar at the playing gesture's
    position. Clicks pass through it.

    It reads only the capture buffer's counters and pinned reads and the engine's published
    status, never audio-thread state. A frame repaints only this component, and only when
    the capture count or the marker moved; the envelope is brought up to date from the
    samples written since the last paint. Message thread. */
class BufferVisualizer : public juce::Component,
                         public juce::Timer
{
public:
    explicit BufferVisualizer (QuorvaneProcessor& processor);

    /** The two things it reads, for a display without a whole processor around it. */
    BufferVisualizer (const CaptureBuffer& capture, const GestureEngine& engine);

    ~BufferVisualizer() override;

    /** Dark styling of the screen; repaints when it changes. */
    void setDark (bool shouldBeDark);
    bool isDark() const noexcept { return dark; }

    void paint (juce::Graphics&) override;

    /** One frame: repaints when something shown has changed since the last paint. */
    void timerCallback() override;

    /** The envelope as of the last paint. */
    const WaveformEnvelope& getEnvelope() const noexcept { return envelope; }

private:
    /** What a paint shows besides the colours: a frame with the same one repaints nothing. */
    struct Frame
    {
        std::uint64_t totalWritten = 0;
        int capacity = 0;
        bool anyVoiceActive = false;
        float markerPosition = -1.0f; // -1: no marker

        bool operator== (const Frame& other) const noexcept
        {
            return totalWritten == other.totalWritten && capacity == other.capacity
                   && anyVoiceActive == other.anyVoiceActive && markerPosition == other.markerPosition;
        }
    };

    Frame readFrame() const noexcept;

    const CaptureBuffer& capture;
    const GestureEngine& engine;
    bool dark = false;

    WaveformEnvelope envelope;
    Frame painted;
    bool paintedOnce = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferVisualizer)
};
