#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/GainRamp.h"

/** Tempo-synced echo with a low-pass in the feedback path and optional ping-pong.
    Reads a source signal and adds its echoes into a destination, so that it can keep
    ringing after the source falls silent. */
class TempoDelay
{
public:
    TempoDelay() = default;

    /** Sizes the 4-second lines for the rate and the channel count (clamped to 1..2)
        and clears them. Allocates. */
    void prepare (double sampleRate, int numChannels);

    /** Silences the lines and clears the filter states, without allocating or touching the lines. */
    void reset() noexcept;

    /** Delay time in samples, clamped to 1..lineSamples - 1. */
    void setDelaySamples (int samples) noexcept;
    /** Share of each echo fed back, clamped to 0..0.95. */
    void setFeedback (float amount) noexcept { feedback = juce::jlimit (0.0f, 0.95f, amount); }
    /** Cutoff of the one-pole low-pass in the feedback path, Hz. */
    void setFilterFrequency (float hz) noexcept;
    /** Level of the echoes added into the destination, clamped to 0..1, taken at once. */
    void setWetLevel (float level) noexcept { wetLevel.jumpTo (juce::jlimit (0.0f, 1.0f, level)); }
    /** As setWetLevel, but the level moves there in a straight line over the next stretch processed. */
    void rampWetLevelTo (float level) noexcept { wetLevel.rampTo (juce::jlimit (0.0f, 1.0f, level)); }
    /** Cross the two channels in the feedback path (needs two channels). */
    void setPingPong (bool shouldCross) noexcept { pingPong = shouldCross; }

    /** Feeds samples [startSample, startSample + numSamples) of the source channels into
        the lines and adds the echoes into the same samples of the destination channels. */
    void process (const float* const* source, float* const* destination, int numChannels, int startSample,
                  int numSamples) noexcept;

    /** Length of each line in samples. */
    int getLineSamples() const noexcept { return lineSamples; }
    /** Delay time in effect, samples. */
    int getDelaySamples() const noexcept { return delaySamples; }
    /** One-pole coefficient of the feedback low-pass, 0..1. */
    float getDampCoefficient() const noexcept { return dampCoefficient; }

private:
    double sampleRate = 48000.0;
    int channels = 2;
    int lineSamples = 0;
    int writeIndex = 0;
    int delaySamples = 1;
    int64_t samplesWritten = 0; // since the last reset (at most lineSamples): older samples read as silence
    float feedback = 0.4f;
    float dampCoefficient = 1.0f;
    GainRamp wetLevel { 0.35f }; // of the echoes, 0..1
    bool pingPong = true;
    float dampState[2] = { 0.0f, 0.0f };
    std::array<std::vector<float>, 2> lines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoDelay)
};
