#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The "Flanger" module: a short delay line swept by a sine LFO between 2 samples and
    twice the depth plus 2 samples, with feedback, mixed with the input. The second
    channel's LFO can run a quarter period ahead. Up to two channels, in place. */
class Flanger
{
public:
    Flanger() = default;

    /** Longest modulation depth the module accepts, in ms; the line holds twice this plus a margin. */
    static constexpr double maxDepthMs = 20.0;

    /** Sizes the lines for the sample rate (Hz) and channel count (1..2); clears them. */
    void prepare (double newSampleRate, int numChannels);

    /** Clears the lines and the LFO phase, without allocating. */
    void reset() noexcept;

    /** LFO step in radians per sample. */
    void setLfoIncrement (double radiansPerSample) noexcept;
    /** Modulation depth and the centre of the sweep, both in samples; kept inside the line. */
    void setDelay (float newDepthSamples, float newCentreDelay) noexcept;
    /** Feedback 0..0.95. */
    void setFeedback (float amount) noexcept { feedback = juce::jlimit (0.0f, 0.95f, amount); }
    /** Wet share 0..1. */
    void setMix (float amount) noexcept { mix = juce::jlimit (0.0f, 1.0f, amount); }
    /** The second channel's LFO runs a quarter period ahead. */
    void setQuadrature (bool shouldUse) noexcept { quadrature = shouldUse; }

    /** Replaces the line by the input that came just before the next process call, run
        through the feedback at the delay the LFO stands at now, as if the flanger had been
        running on it: history[c][numSamples - 1] is the latest sample, and only the last
        getLineSamples() count (a history that starts abruptly leaves that step circulating in
        the feedback). The LFO phase is left as it is. A channel beyond numChannels takes the
        last one. */
    void restartWith (const float* const* history, int numChannels, int numSamples) noexcept;

    /** Processes samples [startSample, startSample + numSamples) in place. */
    void process (float* const* channelData, int numChannels, int startSample, int numSamples) noexcept;

    /** Samples of input before a restart that the line needs to sound as if it had been
        running: as far back as the reads reach (the delay the LFO stands at now, while it
        sweeps slower than a sample per sample; else the longest delay), again for each round
        of feedback until it has fallen below a tenth; at most the line's length. */
    int getRestartSamples() const noexcept;

    /** Delay line length in samples. */
    int getLineSamples() const noexcept { return lineSamples; }
    float getMaxDepthSamples() const noexcept { return maxDepthSamples; }

private:
    double sampleRate = 48000.0;
    int channels = 2;
    int lineSamples = 0;
    int writeIndex = 0;
    double lfoPhase = 0.0;
    double lfoIncrement = 0.0;
    float depthSamples = 0.0f;
    float centreDelay = 2.0f;
    float maxDepthSamples = 0.0f;
    float feedback = 0.0f;
    float mix = 0.5f;
    bool quadrature = false;
    std::vector<float> lines[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Flanger)
};
