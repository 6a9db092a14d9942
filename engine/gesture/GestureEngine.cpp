#include "gesture/GestureEngine.h"
#include "capture/CaptureBuffer.h"
#include "gesture/GestureChoices.h"
#include "gesture/TransportClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    /** The Repeat macro as a power of two: 50 keeps the note value, 100 quarters it, 0 makes it
        four times as long; with whole-division repeats only whole powers occur. */
    float repeatExponent (float repeat, bool wholeDivisions) noexcept
    {
        const float e = (50.0f - repeat) / 25.0f;
        return wholeDivisions ? std::round (e) : e;
    }

    /** Offset from the block's start of the first grid line at or after `offset` (samples
        into the block); a line less than a millionth of a beat behind counts as reached. */
    std::int64_t offsetOfGridLine (const TransportClock& transport, double gridBeats, int offset) noexcept
    {
        const double samplesPerBeat = transport.samplesPerBeat();

        if (! (samplesPerBeat > 0.0) || ! (gridBeats > 0.0))
            return offset;

        const double position = transport.ppqPosition + offset / samplesPerBeat;
        const double line = std::ceil (position / gridBeats - 1.0e-6) * gridBeats;
        const double fromBlockStart = (line - transport.ppqPosition) * samplesPerBeat + 0.5;

        if (! (fromBlockStart >= (double) offset))
            return offset;

        if (fromBlockStart >= 9.0e18)
            return std::numeric_limits<std::int64_t>::max();

        return std::max<std::int64_t> (offset, (std::int64_t) fromBlockStart);
    }

    /** A note-on (velocity above 0) or note-off read from the raw bytes: a juce::MidiMessage
        made of a long message (SysEx) would allocate. */
    struct NoteEvent
    {
        bool isNote = false;
        bool noteOn = false;
        int note = 0;
    };

    NoteEvent readNote (const juce::uint8* data, int numBytes) noexcept
    {
        NoteEvent e;
        if (data == nullptr || numBytes < 3)
            return e;

        const int status = data[0] & 0xf0;
        e.isNote = status == 0x80 || status == 0x90;
        e.noteOn = status == 0x90 && (data[2] & 0x7f) > 0;
        e.note = data[1] & 0x7f;
        return e;
    }
}

//==============================================================================
void GestureEngine::prepare (double sampleRate, int maxBlockSize, int numChannels, const CaptureBuffer& capture)
{
    for (auto& voice : voices)
        voice.prepare (sampleRate, maxBlockSize, numChannels, capture);

    reset();
}

void GestureEngine::reset() noexcept
{
    for (auto& voice : voices)
        voice.reset();

    activeVoice.store (0);
    returnToIdle();
    pendingPad = -1;
    publishStatus();
}

void GestureEngine::returnToIdle() noexcept
{
    currentPad = -1;
    samplesUntilStop = -1;
    currentStartedUnderHold = false;
}

void GestureEngine::stopAll() noexcept
{
    for (auto& voice : voices)
        voice.release();

    returnToIdle();
}

void GestureEngine::pushPadEvent (int pad, bool noteOn) noexcept
{
    padEvents.push ({ juce::jlimit (0, 15, pad), noteOn });
}

double GestureEngine::gestureLengthBeats (int gestureLength, const TransportClock& transport) noexcept
{
    switch (gestureLength)
    {
        case 0: return 0.25;
        case 1: return 0.5;
        case 2: return 1.0;
        case 3: return 2.0;
        case 4: return transport.beatsPerBar();
        case 5: return 2.0 * transport.beatsPerBar();
        case 6: return 4.0 * transport.beatsPerBar();
        default: return -1.0;
    }
}

double GestureEngine::quantizeGridBeats (int quantize, const TransportClock& transport) noexcept
{
    switch (quantize)
    {
        case 1: return 0.125;
        case 2: return 0.25;
        case 3: return 0.5;
        case 4: return 1.0;
        case 5: return 2.0;
        case 6: return transport.beatsPerBar();
        default: return 0.0;
    }
}

//==============================================================================
void GestureEngine::process (float* const* outputs, const float* const* dry, int numChannels, int numSamples,
                             const juce::MidiBuffer& midi, TransportClock& transport, const GestureSlotsView& gestures,
                             const EngineSettings& settings) noexcept
{
    const BlockContext context { transport, gestures, settings };
    numSamples = std::max (0, numSamples);

    // 1. A stop request from the editor.
    const int request = stopRequest.exchange (-2);
    if (request != -2)
    {
        if (request == -1 || request == currentPad)
            stopAll();

        if (request == -1 || request == pendingPad)
            pendingPad = -1;
    }

    // 2. Edits of the playing gesture and the macros are heard at once.
    refreshCurrentGesture (context);

    // 3. This block's events: pad events from the editor, MIDI notes and the trigger parameter.
    EventList<maxCollectedEvents> collected;
    collectEvents (collected, midi, numSamples, context);

    // 4. Each event at the offset where it takes effect (a quantised press on its grid line),
    // in time order.
    EventList<maxScheduledEvents> scheduled;
    scheduleEvents (collected, scheduled, numSamples, context);

    // 5. Render between the events. A block of 0 samples renders nothing but still takes its
    // starts and stops, which the next block then plays from its first sample.
    render (outputs, dry, numChannels, numSamples, scheduled, context);

    // 6. Publish.
    publishStatus();
}

void GestureEngine::publishStatus() noexcept
{
    const int voice = activeVoice.load();
    anyVoiceActive.store (voices[0].isActive() || voices[1].isActive());
    activePad.store (voices[(size_t) voice].isActive() ? currentPad : -1);
    queuedPad.store (pendingPad);
}

void GestureEngine::refreshCurrentGesture (const BlockContext& context) noexcept
{
    if (currentPad < 0)
        return;

    const auto& transport = context.transport;
    const auto& gesture = context.gestures.getPadGesture (currentPad);
    float v[numGestureValues];
    for (int i = 0; i < numGestureValues; ++i)
        v[i] = gesture.get (i);

    auto& voice = voices[(size_t) activeVoice.load()];
    voice.setMacros (v[gesture_value::macroMovement] / 50.0f, v[gesture_value::macroSpace] / 50.0f,
                     v[gesture_value::macroDestroy] / 100.0f);
    voice.setMotion (v[gesture_value::motionTarget], v[gesture_value::motionShape], v[gesture_value::motionDirection],
                     v[gesture_value::motionAmount]);

    const int loopNote = transport.samplesPerDivision (divisionDenominator (v[gesture_value::stutterDivision]),
                                                       choiceIndex (v[gesture_value::stutterDivisionType], 2));
    const float loop =
        (float) loopNote * std::exp2 (repeatExponent (v[gesture_value::macroRepeat], context.settings.repeatDiv));
    voice.setLoopLength (loop < (float) std::numeric_limits<int>::max() ? (int) loop : std::numeric_limits<int>::max());

    voice.setDivideSpeed (divideReplaySpeed (v[gesture_value::divideFactor]));

    if (voice.isGateOn())
        voice.setGateStepSamples (
            transport.samplesPerDivision (divisionDenominator (v[gesture_value::gateDivision]), 0));

    if (voice.isDelayOn())
        voice.setDelayStepSamples (
            transport.samplesPerDivision (divisionDenominator (v[gesture_value::delayDivision]), 0));

    voice.refresh (v);
}

void GestureEngine::collectEvents (EventList<maxCollectedEvents>& collected, const juce::MidiBuffer& midi,
                                   int numSamples, const BlockContext& context) noexcept
{
    // The editor's pads: all taken from the queue, those beyond the list's room dropped.
    PadEvent padEvent;
    while (padEvents.pop (padEvent))
        collected.add ({ 0, padEvent.pad, padEvent.noteOn });

    // The TRIGGER button acts as a press of the selected pad, and its release lets go of the
    // pad it pressed: the selection may have changed meanwhile (a click on another pad, a
    // preset, undo, a state the host restored), and a gesture held by the trigger must not
    // play on once nothing holds it.
    const auto& settings = context.settings;
    const int selectedPad = juce::jlimit (0, numPads - 1, context.gestures.getSelectedPad());
    if (settings.triggerEdge > 0)
    {
        triggerPad = selectedPad;
        collected.add ({ 0, triggerPad, true });
    }
    else if (settings.triggerEdge < 0)
    {
        collected.add ({ 0, triggerPad >= 0 ? triggerPad : selectedPad, false });
        triggerPad = -1;
    }

    // MIDI notes keep their timing within the block.
    const int lastOffset = std::max (numSamples - 1, 0);
    for (const auto metadata : midi)
    {
        const auto message = readNote (metadata.data, metadata.numBytes);
        if (! message.isNote)
            continue;

        const int note = message.note;
        int pad = -1;

        if (settings.padNoteTable != nullptr)
        {
            for (int j = 0; j < 16 && pad < 0; ++j)
                if (settings.padNoteTable[j] == note)
                    pad = j;
        }
        else if (note >= 36 && note <= 51)
        {
            pad = note - 36;
        }

        if (pad < 0)
            continue;

        collected.add ({ juce::jlimit (0, lastOffset, metadata.samplePosition), pad, message.noteOn });
    }
}

void GestureEngine::scheduleEvents (const EventList<maxCollectedEvents>& collected,
                                    EventList<maxScheduledEvents>& scheduled, int numSamples,
                                    const BlockContext& context) noexcept
{
    const auto& transport = context.transport;
    const auto& settings = context.settings;
    const double grid = quantizeGridBeats (settings.quantize, transport);
    const bool quantising = grid > 0.0 && transport.isPlaying;
    const bool holdNow = settings.gestureLength == holdLength;

    // A quantised press starts on the first grid line of the block, measured from the block's
    // start: a press just behind that line (a player a little late) still starts on it, a
    // little before the press itself. A press still waiting from an earlier block starts there
    // too, or at once when the transport stands or quantising was switched off.
    const std::int64_t lineOffset = transport.isPlaying ? transport.samplesToNextGrid (grid) : 0;

    // A press already let go is dropped when the length has become Hold by its line: it
    // would start a gesture that only its release could end, and that release is gone.
    auto startPendingIfDue = [&] (std::int64_t time)
    {
        if (pendingPad >= 0 && lineOffset <= time && lineOffset < numSamples)
        {
            if (! (pendingReleased && holdNow))
                scheduled.add ({ (int) lineOffset, pendingPad, true });

            pendingPad = -1;
        }
    };

    // A later press replaces a waiting one, up to the moment the waiting one starts: a
    // release at or after its line finds it started.
    for (int i = 0; i < collected.size; ++i)
    {
        const auto& e = collected.events[(size_t) i];

        if (e.noteOn && quantising)
        {
            pendingPad = e.pad;
            pendingReleased = false;
            continue;
        }

        startPendingIfDue (e.sampleOffset);

        if (e.noteOn)
        {
            scheduled.add (e);
            continue;
        }

        // Under Hold a release drops its pad's press that is still waiting for its line;
        // with a set length the press still plays that length from its line.
        if (e.pad == pendingPad)
        {
            if (holdNow)
                pendingPad = -1;
            else
                pendingReleased = true;
        }

        // A release matters for a gesture that lasts until its release: one playing under
        // Hold, or one that this block may start with the length Hold. Whether it stops
        // anything is decided when the release's own offset is reached.
        if (holdNow || currentStartedUnderHold)
            scheduled.add (e);
    }

    startPendingIfDue (numSamples);

    // Auto: the selected gesture restarts at every multiple of its length while the transport runs.
    if (settings.triggerMode == 1 && transport.isPlaying && ! holdNow)
    {
        const int d = transport.samplesToNextGrid (gestureLengthBeats (settings.gestureLength, transport));
        if (d < numSamples)
            scheduled.add ({ d, juce::jlimit (0, numPads - 1, context.gestures.getSelectedPad()), true });
    }

    // Stable sort by offset (at most 34 entries, on the stack).
    auto& events = scheduled.events;
    for (int i = 1; i < scheduled.size; ++i)
    {
        const auto e = events[(size_t) i];
        int j = i - 1;
        while (j >= 0 && events[(size_t) j].sampleOffset > e.sampleOffset)
        {
            events[(size_t) j + 1] = events[(size_t) j];
            --j;
        }
        events[(size_t) j + 1] = e;
    }
}

void GestureEngine::render (float* const* outputs, const float* const* dry, int numChannels, int numSamples,
                            const EventList<maxScheduledEvents>& scheduled, const BlockContext& context) noexcept
{
    int position = 0;
    int next = 0;

    for (;;)
    {
        const bool eventLeft = next < scheduled.size;
        const int eventOffset = eventLeft ? scheduled.events[(size_t) next].sampleOffset : numSamples;
        int end = std::max (eventOffset, position);
        bool cut = false;

        if (samplesUntilStop >= 0 && position + samplesUntilStop < end)
        {
            end = position + (int) samplesUntilStop;
            cut = true;
        }

        if (end > position)
        {
            renderVoices (outputs, dry, numChannels, position, end - position);

            if (samplesUntilStop >= 0)
                samplesUntilStop -= end - position;
        }

        if (cut)
        {
            stopAll();
        }
        else if (eventLeft && (eventOffset == end || end == position))
        {
            const auto& e = scheduled.events[(size_t) next++];

            // Of presses at one offset (a chord, or presses gathered in one block) only the last
            // can sound: the others would start a voice only to release it before its first
            // sample. Only the last one starts, and the gesture before fades out under it.
            const bool replacedAtOnce = next < scheduled.size && scheduled.events[(size_t) next].noteOn
                                        && scheduled.events[(size_t) next].sampleOffset == e.sampleOffset;

            if (e.noteOn && ! replacedAtOnce)
                startGesture (e.pad, numSamples - end, context);
            else if (! e.noteOn)
                releasePad (e.pad, e.sampleOffset, context);
        }
        else if (end == position)
        {
            break;
        }

        // Every event is taken, also in a block of 0 samples.
        if (end >= numSamples && next >= scheduled.size)
            break;

        position = end;
    }
}

void GestureEngine::renderVoices (float* const* outputs, const float* const* dry, int numChannels, int start,
                                  int count) noexcept
{
    // Both fades first, then both voices' tails, so that the second voice's fade never
    // swallows the tails of the first.
    voices[0].renderStretch (outputs, dry, numChannels, start, count);
    voices[1].renderStretch (outputs, dry, numChannels, start, count);
    voices[0].addTails (outputs, numChannels, start, count);
    voices[1].addTails (outputs, numChannels, start, count);
}

void GestureEngine::releasePad (int pad, int offset, const BlockContext& context) noexcept
{
    // Only the release of the pad that is sounding now ends its gesture: a release of a pad
    // that another press has already replaced changes nothing.
    if (currentPad < 0 || pad != currentPad)
        return;

    if (! (currentStartedUnderHold || context.settings.gestureLength == holdLength))
        return;

    const auto& transport = context.transport;
    if (context.settings.latch && transport.isPlaying)
    {
        // The next bar line, unless the gesture's own length (it started with one before the
        // length became Hold) ends it sooner: a release never makes a gesture longer.
        const auto toBarLine = offsetOfGridLine (transport, transport.beatsPerBar(), offset) - offset;
        samplesUntilStop = samplesUntilStop >= 0 ? std::min (samplesUntilStop, toBarLine) : toBarLine;
    }
    else
    {
        stopAll();
    }
}

void GestureEngine::startGesture (int pad, int samplesAfterStart, const BlockContext& context) noexcept
{
    const auto& transport = context.transport;
    const auto& settings = context.settings;
    const auto& gesture = context.gestures.getPadGesture (pad);

    float v[numGestureValues];
    for (int i = 0; i < numGestureValues; ++i)
        v[i] = gesture.get (i);

    const double beats = gestureLengthBeats (settings.gestureLength, transport);
    const std::int64_t lengthSamples = beats > 0.0 ? (std::int64_t) (transport.samplesPerBeat() * beats + 0.5) : -1;
    const auto barSamples = (std::int64_t) (transport.beatsPerBar() * transport.samplesPerBeat() + 0.5);

    // The previous gesture fades out on the voice that played it; the new one takes the other.
    // The displays follow the voice that activeVoice names: it is named once it has started and
    // published the new gesture's position.
    const int previous = activeVoice.load();
    voices[(size_t) previous].release();
    const int voice = 1 - previous;

    const float repeatFactor = std::exp2 (repeatExponent (v[gesture_value::macroRepeat], settings.repeatDiv));
    voices[(size_t) voice].start (v, transport, lengthSamples, barSamples, repeatFactor, samplesAfterStart);
    activeVoice.store (voice);

    currentPad = juce::jlimit (0, 15, pad);
    samplesUntilStop = lengthSamples;
    currentStartedUnderHold = lengthSamples < 0;
}
