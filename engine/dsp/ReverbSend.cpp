#include "dsp/ReverbSend.h"

ReverbSend::ReverbSend()
{
    reverb.setParameters (wetOnly (0.5f, 0.5f));
}

juce::Reverb::Parameters ReverbSend::wetOnly (float roomSize, float damping) noexcept
{
    juce::Reverb::Parameters parameters;
    parameters.roomSize = juce::jlimit (0.0f, 1.0f, roomSize);
    parameters.damping = juce::jlimit (0.0f, 1.0f, damping);
    parameters.wetLevel = 1.0f;
    parameters.dryLevel = 0.0f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    return parameters;
}

void ReverbSend::prepare (double sampleRate, int scratchSamples)
{
    // The reverb glides its gains towards new settings over 10 ms and jumps to them only
    // when its sample rate is set. Its defaults carry a dry level, so the send settings
    // go in first: otherwise the first gesture after a prepare would leak the dry signal
    // while the gains glide to fully wet.
    reverb.setParameters (wetOnly (reverb.getParameters().roomSize, reverb.getParameters().damping));
    reverb.setSampleRate (sampleRate);
    reverb.reset();
    scratchCapacity = juce::jmax (0, scratchSamples);
}

void ReverbSend::reset() noexcept
{
    reverb.reset();
}

void ReverbSend::setRoom (float roomSize, float damping) noexcept
{
    const auto& current = reverb.getParameters();
    const auto wanted = wetOnly (roomSize, damping);

    if (wanted.roomSize != current.roomSize || wanted.damping != current.damping)
        reverb.setParameters (wanted);
}

namespace
{
    /** Replaces non-finite samples with silence: the reverb's combs would keep them for good. */
    void clearNonFinite (float* samples, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            samples[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    }
}

void ReverbSend::process (const float* const* source, float* const* destination, int numChannels, int startSample,
                          int numSamples, float* scratchLeft, float* scratchRight) noexcept
{
    const int numToProcess = juce::jmin (2, numChannels);

    if (numToProcess <= 0 || scratchCapacity <= 0 || scratchLeft == nullptr
        || (numToProcess == 2 && scratchRight == nullptr))
        return;

    for (int done = 0; done < numSamples;)
    {
        const int count = juce::jmin (scratchCapacity, numSamples - done);
        const int first = startSample + done;

        if (numToProcess == 1)
        {
            juce::FloatVectorOperations::copy (scratchLeft, source[0] + first, count);
            clearNonFinite (scratchLeft, count);
            reverb.processMono (scratchLeft, count);
            juce::FloatVectorOperations::addWithMultiply (destination[0] + first, scratchLeft, sendLevel, count);
        }
        else
        {
            juce::FloatVectorOperations::copy (scratchLeft, source[0] + first, count);
            juce::FloatVectorOperations::copy (scratchRight, source[1] + first, count);
            clearNonFinite (scratchLeft, count);
            clearNonFinite (scratchRight, count);
            reverb.processStereo (scratchLeft, scratchRight, count);
            juce::FloatVectorOperations::addWithMultiply (destination[0] + first, scratchLeft, sendLevel, count);
            juce::FloatVectorOperations::addWithMultiply (destination[1] + first, scratchRight, sendLevel, count);
        }

        done += count;
    }
}
