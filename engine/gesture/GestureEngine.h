#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "gesture/EngineSettings.h"
#include "gesture/GestureRecord.h"
#include "gesture/GestureVoice.h"
#include "gesture/PadEventQueue.h"

class CaptureBuffer;
struct TransportClock;

/** Decides which gesture sounds when: takes pad presses and releases from the editor, the
    trigger parameter's edges and MIDI notes, turns them into starts and stops at sample
    offsets (deferred to the grid when quantising, ended after their musical length, or by
    the pad's release with the length Hold), and renders each block in stretches between
    those events through its two voices: a new gesture starts on the free voice while the
    other fades out. Publishes the playing and the waiting pad for the editor. */
class GestureEngine
{
public:
    GestureEngine() = default;

    /** Prepares both voices and returns to idle. Audio side, from prepareToPlay. */
    void prepare (double sampleRate, int maxBlockSize, int numChannels, const CaptureBuffer& capture);

    /** Silences both voices at once and returns to idle. Leaves the pad queue alone. */
    void reset() noexcept;

    /** Renders one enabled block: `outputs` hold the input on entry and the wet signal on
        return; `dry` is the processor's copy of the input. Audio thread. */
    void process (float* const* outputs, const float* const* dry, int numChannels, int numSamples,
                  const juce::MidiBuffer& midi, TransportClock& transport, const GestureSlotsView& gestures,
                  const EngineSettings& settings) noexcept;

    /** Queues a press or release of a pad (clamped to 0..15); dropped when the queue is full.
        Message thread only. */
    void pushPadEvent (int pad, bool noteOn) noexcept;

    /** Stops a pad (0..15) or everything (-1) at the next block. Message thread. */
    void requestStop (int pad) noexcept { stopRequest.store (pad); }

    /** Releases both voices and forgets the current gesture. Audio thread. */
    void stopAll() noexcept;

    /** Gesture length in quarter notes of a "global.gestureLength" index; -1 for Hold. */
    static double gestureLengthBeats (int gestureLength, const TransportClock& transport) noexcept;

    /** Grid in quarter notes of a "global.quantize" index; 0 for Off. */
    static double quantizeGridBeats (int quantize, const TransportClock& transport) noexcept;

    static constexpr int holdLength = 7;
    static constexpr int maxCollectedEvents = 32;
    static constexpr int maxScheduledEvents = maxCollectedEvents + 2;

    std::array<GestureVoice, 2> voices;

    // Written by the audio thread, read by the editor at any time.
    std::atomic<int> activeVoice { 0 };         // the voice that holds the current gesture
    std::atomic<int> activePad { -1 };          // the pad of the sounding current gesture, else -1
    std::atomic<bool> anyVoiceActive { false }; // either voice playing, fading or ringing
    std::atomic<int> queuedPad { -1 };          // the pad waiting for its grid line, else -1

    // Written by the editor, taken by the audio thread: -2 none, -1 stop everything, 0..15 one pad.
    std::atomic<int> stopRequest { -2 };

    /** Presses and releases from the editor. */
    PadEventQueue padEvents;

private:
    struct TriggerEvent
    {
        int sampleOffset = 0;
        int pad = -1;
        bool noteOn = false;
    };

    /** A fixed list on the stack; an event that finds it full is dropped. */
    template <int capacity>
    struct EventList
    {
        std::array<TriggerEvent, (size_t) capacity> events {};
        int size = 0;

        void add (TriggerEvent e) noexcept
        {
            if (size < capacity)
                events[(size_t) size++] = e;
        }
    };

    /** What the block's event handlers need besides the engine's own state. */
    struct BlockContext
    {
        const TransportClock& transport;
        const GestureSlotsView& gestures;
        const EngineSettings& settings;
    };

    void refreshCurrentGesture (const BlockContext&) noexcept;
    void collectEvents (EventList<maxCollectedEvents>&, const juce::MidiBuffer&, int numSamples,
                        const BlockContext&) noexcept;
    void scheduleEvents (const EventList<maxCollectedEvents>&, EventList<maxScheduledEvents>&, int numSamples,
                         const BlockContext&) noexcept;
    void render (float* const* outputs, const float* const* dry, int numChannels, int numSamples,
                 const EventList<maxScheduledEvents>&, const BlockContext&) noexcept;
    void renderVoices (float* const* outputs, const float* const* dry, int numChannels, int start, int count) noexcept;
    /** samplesAfterStart: the samples of the block that come at or after the start. */
    void startGesture (int pad, int samplesAfterStart, const BlockContext&) noexcept;
    void releasePad (int pad, int offset, const BlockContext&) noexcept;
    void publishStatus() noexcept;
    void returnToIdle() noexcept;

    // Audio thread only.
    int currentPad = -1;                  // pad of the current gesture, -1 when none
    std::int64_t samplesUntilStop = -1;   // from the render position to the current gesture's end; -1 none
    bool currentStartedUnderHold = false; // the current gesture lasts until its pad is released
    int pendingPad = -1;                  // pad whose press waits for the next grid line
    bool pendingReleased = false;         // the waiting press was let go before its line
    int triggerPad = -1;                  // pad that the TRIGGER's press went to, -1 once released

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureEngine)
};
