#pragma once

#include "dsp/CombReverb.h"

/** Reverb send: runs a copy of the source through a fully wet reverb (juce::Reverb's
    algorithm, see CombReverb) and adds it, at the send level, into the destination. Works
    on block-sized scratch buffers that the owner lends, so that the reverb processes
    contiguous samples. */
class ReverbSend
{
public:
    ReverbSend();

    /** Sets the rate and the scratch length the owner will lend, and clears the reverb.
        Allocates (the reverb's delays). */
    void prepare (double sampleRate, int scratchSamples);

    /** Clears the reverb's memory, without allocating. */
    void reset() noexcept;

    /** roomSize and damping, 0..1 each; the reverb stays fully wet and fully wide. */
    void setRoom (float roomSize, float damping) noexcept;
    /** Level at which the reverb is added into the destination, clamped to 0..1. */
    void setSendLevel (float level) noexcept { sendLevel = juce::jlimit (0.0f, 1.0f, level); }

    /** Reverberates samples [startSample, startSample + numSamples) of the source channels
        (1 or 2) and adds the result into the destination. scratchLeft and scratchRight hold
        at least the scratch length given to prepare; longer stretches go in pieces. */
    void process (const float* const* source, float* const* destination, int numChannels, int startSample,
                  int numSamples, float* scratchLeft, float* scratchRight) noexcept;

    /** The settings in effect on the reverb. */
    const juce::Reverb::Parameters& getParameters() const noexcept { return reverb.getParameters(); }
    float getSendLevel() const noexcept { return sendLevel; }

private:
    static juce::Reverb::Parameters wetOnly (float roomSize, float damping) noexcept;

    CombReverb reverb;
    float sendLevel = 0.3f;
    int scratchCapacity = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbSend)
};
