#pragma once

#include <juce_core/juce_core.h>

#include "capture/CaptureWindow.h"

class CaptureBuffer;

/** The "Stutter" module: at the start of a gesture it takes the latest input from the
    capture buffer and then repeats the last note value of it, forwards or backwards, with
    an equal-power crossfade across the seam. While running, its loop replaces the voice's
    input. The input taken is frozen at the start; it is copied as the loop needs it (see
    CaptureWindow). Audio thread only; allocates in prepare only. */
class StutterLooper
{
public:
    StutterLooper() = default;

    /** Sizes the copy for the sample rate (Hz), 1..2 channels and a capacity in samples
        (at least 256); stops the loop. maxWriteSamples is the most the capture buffer
        receives between two renders (one block); below 0 the whole copy is taken at the start. */
    void prepare (double newSampleRate, int numChannels, int requestedCapacity, int maxWriteSamples = -1);

    /** Stops the loop and forgets the copy's lengths, without allocating. */
    void reset() noexcept;

    /** Copies the last max (grabLength, loopLength) captured samples and starts looping
        the last loopLength of them from the beginning. Does nothing while nothing has been
        captured. smoothingMs is the seam crossfade asked for (clamped to 1..50 ms). */
    void start (const CaptureBuffer& capture, int grabLength, int newLoopLength, float smoothingMs,
                bool shouldReverse) noexcept;

    /** Stops looping; the voice's input passes again. */
    void stop() noexcept { active = false; }

    /** Changes the loop length in samples within the copy (at least min (copy, 32)). The loop
        crossfades from its old length to the new one over a few milliseconds; a change asked
        for while such a crossfade runs follows when it has ended. */
    void setLoopLength (int samples) noexcept;

    /** Changes the seam crossfade asked for, ms (clamped to 1..50). */
    void setSmoothing (float ms) noexcept;

    /** Plays the loop backwards from the next rendered sample, without moving the phase. */
    void setReverse (bool shouldReverse) noexcept { reverse = shouldReverse; }

    /** Whether the loop plays backwards. */
    bool isReverse() const noexcept { return reverse; }

    /** Overwrites out[c][startSample .. startSample + numSamples) with the loop for
        c < numChannels; does nothing while stopped. */
    void render (float* const* out, int numChannels, int startSample, int numSamples) noexcept;

    /** Samples [index, index + count) of the loop as it plays forwards from its beginning
        (0 <= index, index + count <= getLoopLength()), for a channel (beyond the last, the last). */
    void readReplayed (int channel, int index, float* dest, int count) const noexcept
    {
        window.read (channel, grabbedLength - loopLength + index, dest, count);
    }

    bool isActive() const noexcept { return active; }
    int getGrabbedLength() const noexcept { return grabbedLength; }
    int getLoopLength() const noexcept { return loopLength; }
    int getCrossfadeSamples() const noexcept { return crossfadeSamples; }
    double getPhase() const noexcept { return phase; }
    int getCapacity() const noexcept { return capacity; }

private:
    /** Renders the loop as read with a length L and seam X from a phase, which it advances. */
    void renderLoop (int L, int X, double& readPhase, float* const* out, int numChannels, int startSample,
                     int numSamples) const noexcept;
    void readLoop (int channel, int L, int firstPosition, int count, float* dest) const noexcept;
    void updateCrossfade() noexcept;
    void beginLengthChange (int newLength) noexcept;
    void applyLength (int newLength, double fromPhase) noexcept;

    CaptureWindow window;
    double sampleRate = 44100.0;
    int capacity = 0;
    int channels = 0;
    bool active = false;
    bool reverse = false;
    int grabbedLength = 0;
    int loopLength = 0;
    int crossfadeSamples = 0;
    int smoothingSamples = 0;
    double phase = 0.0;

    // A change of length crossfades from the loop as it was read before (its length, seam and
    // phase, still running) to the loop as it is read now, over lengthFadeSamples.
    int lengthFadeSamples = 1;
    int lengthFadeDone = 0, lengthFadeLeft = 0; // no crossfade runs while lengthFadeLeft is 0
    int fadingLength = 0, fadingCrossfade = 0;
    double fadingPhase = 0.0;
    int requestedLength = 0; // the length asked for last, taken when the running crossfade ends

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StutterLooper)
};
