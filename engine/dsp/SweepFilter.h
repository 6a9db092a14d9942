#pragma once

#include <juce_core/juce_core.h>

/** The "Filter" module: a state-variable filter (topology-preserving transform) whose
    cutoff sweeps by a number of octaves over the gesture and glides smoothly towards
    each new target. Works in place on up to two channels. Audio thread only. */
class SweepFilter
{
public:
    /** Takes the sample rate (Hz) and the channel count (1..2); clears the state. */
    void prepare (double newSampleRate, int numChannels) noexcept;

    /** Clears the integrator states and forgets the smoothed cutoff, without allocating. */
    void reset() noexcept;

    /** 0 low-pass, 1 high-pass, anything else band-pass. */
    void setType (int newType) noexcept { type = newType; }
    /** Cutoff at the start of the gesture, Hz. */
    void setBaseCutoff (float hz) noexcept { baseCutoff = hz; }
    /** Resonance 0..1 (clamped). */
    void setResonance (float amount) noexcept { resonance = juce::jlimit (0.0f, 1.0f, amount); }
    /** Octaves added to the cutoff over the gesture; may be negative. */
    void setSweepOctaves (float octaves) noexcept { sweepOctaves = octaves; }

    /** Sets the integrators as if the filter had been filtering `history` (in place: it is
        left filtered) at the cutoff the next process call starts with; the smoothed cutoff
        stays as it is. A channel beyond numChannels is left alone. No allocation. */
    void restartWith (float* const* history, int numChannels, int numSamples) noexcept;

    /** Samples of history after which the filter has forgotten what came before them to
        about -40 dB, at the cutoff the next process call starts with and the resonance:
        enough for restartWith. At most getMaxWarmUpSamples(). */
    int getWarmUpSamples() const noexcept;
    /** The longest warm-up, 20 ms: a low, resonant filter rings longer, and its ring is cut short. */
    int getMaxWarmUpSamples() const noexcept { return (int) (0.02 * sampleRate) + 1; }

    /** Filters samples [startSample, startSample + numSamples) in place. progressStart is
        the gesture progress (0..1) at the first sample, progressStep the progress per sample. */
    void process (float* const* channelData, int numChannels, int startSample, int numSamples, double progressStart,
                  double progressStep) noexcept;

    /** The cutoff in effect after the last processed sample, Hz; -1 before the first. */
    float getSmoothedCutoff() const noexcept { return smoothedCutoff; }

private:
    float startCutoff() const noexcept;

    double sampleRate = 48000.0;
    int channels = 2;
    int type = 0;
    float baseCutoff = 1000.0f;
    float resonance = 0.0f;
    float sweepOctaves = 0.0f;
    float smoothedCutoff = -1.0f;
    float ic1eq[2] {};
    float ic2eq[2] {};
};
