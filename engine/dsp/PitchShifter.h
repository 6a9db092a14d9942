#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The "Pitch" module: two read taps half a window apart slide through a short circular
    buffer at the playback ratio, each faded by a sine window that is zero where the tap
    jumps, so the sum is a continuous, pitch-shifted copy of the input. The ratio glides
    towards its target with a one-pole slew. Up to two channels, in place. */
class PitchShifter
{
public:
    PitchShifter() = default;

    /** Sizes the buffers for the sample rate (Hz) and channel count (1..2); clears them. */
    void prepare (double newSampleRate, int numChannels);

    /** Clears the buffers and the tap position; the ratio returns to 1. No allocation. */
    void reset() noexcept;

    /** Playback ratio to glide towards (2 = one octave up). Non-finite values are ignored. */
    void setTargetRatio (double ratio) noexcept;
    /** One-pole glide coefficient per sample, 0..1 (1 = jump at once). */
    void setGlideCoefficient (double coefficient) noexcept;
    /** Sets the ratio in effect at once (the voice starts every gesture at 1). */
    void setCurrentRatio (double ratio) noexcept;

    /** Replaces the memory by the input that came just before the next process call:
        history[c][numSamples - 1] is the latest sample, and only as much as a tap can reach,
        a window (silence before a shorter history). The taps start afresh, so the output begins
        as that input getStartDelay() samples back. A channel beyond numChannels takes the last one. */
    void restartWith (const float* const* history, int numChannels, int numSamples) noexcept;

    /** Processes samples [startSample, startSample + numSamples) in place. */
    void process (float* const* channelData, int numChannels, int startSample, int numSamples) noexcept;

    double getCurrentRatio() const noexcept { return currentRatio; }
    double getTargetRatio() const noexcept { return targetRatio; }
    /** Window length W in samples (35 ms, at least 256). */
    int getWindowSamples() const noexcept { return windowSamples; }
    /** Samples of past input the memory holds. */
    int getHistorySamples() const noexcept { return bufferSamples; }
    /** Samples of input before a restart that the taps can read at the present ratio and
        target: half a window while neither is above 1, else a window (and the interpolation's
        neighbour). */
    int getReachSamples() const noexcept;
    /** How far, in samples, the output trails the input right after a restart (half a window). */
    int getStartDelay() const noexcept { return windowSamples / 2; }

    /** Playback ratios are kept within four octaves either way. */
    static constexpr double minRatio = 1.0 / 16.0;
    static constexpr double maxRatio = 16.0;

private:
    double sampleRate = 48000.0;
    int channels = 2;
    int windowSamples = 1680;
    int bufferSamples = 2 * 1680 + 64;
    int writeIndex = 0;
    double tapDelay = 0.0;
    double currentRatio = 1.0;
    double targetRatio = 1.0;
    double glideCoefficient = 1.0;
    std::vector<float> buffers[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchShifter)
};
