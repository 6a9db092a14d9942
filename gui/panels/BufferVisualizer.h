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
    the capture count or the engine's status changed; the envelope is brought up to date
    from the samples written since the last paint. Message thread. */
class BufferVisualizer : public juce::Component, public juce::Timer
{
public:
    explicit BufferVisualizer (QuorvaneProcessor& processor);

    /** The two things it reads, for a display without a whole processor around it. */
    BufferVisualizer (const CaptureBuffer& capture, const GestureEngine& engine);

    ~BufferVisualizer() override;

    /** Dark styling of the screen; repaints when it changes. */
    void setDark (bool shouldBeDark);
    bool isDark() const noexcept { return dark; }

    /** Draws the envelope, its colour and the marker as the last frame read them. */
    void paint (juce::Graphics&) override;

    /** One frame: repaints frameRepaintArea(). */
    void timerCallback() override;

    /** Reads the capture count and the engine's status for a new frame and gives the part of
        the display that must be repainted for it: all of it when new input arrived or the
        status changed, nothing otherwise. */
    juce::RectangleList<int> frameRepaintArea();

    /** The envelope as of the last paint. */
    const WaveformEnvelope& getEnvelope() const noexcept { return envelope; }

private:
    /** What a frame reads: a frame that reads the same as the last one repaints nothing. */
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

    // The values of the last frame, which paint draws.
    Frame shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferVisualizer)
};
