#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The stereo reverb of juce::Reverb (eight parallel damped combs and four series all-passes
    per channel, the same tunings, gains, smoothing and denormal guard), computed sample for
    sample with the same arithmetic and so with the same output, but organised for speed:
    blocks of samples pass each stage in turn, four combs share one vector register, and the
    delay indices wrap by comparison rather than division. */
class CombReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    CombReverb();

    const Parameters& getParameters() const noexcept { return parameters; }

    /** As juce::Reverb::setParameters: the gains and the damping glide to the new values. */
    void setParameters (const Parameters& newParameters) noexcept;

    /** As juce::Reverb::setSampleRate: sizes the delays (allocates) and clears them. */
    void setSampleRate (double sampleRate);

    /** Silences every delay and comb filter state, without allocating. The delays are not
        cleared at once: each is blanked just ahead of its head as the following samples reach
        it, so a reset costs the same whatever the reverb held. */
    void reset() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

private:
    static constexpr int numCombs = 8, numAllPasses = 4;
    static constexpr int chunkSamples = 256;

    /** One delay line: its samples, length and read/write index (and, for a comb, the
        state of its damping filter). */
    struct Delay
    {
        std::vector<float> buffer;
        int size = 0;
        int index = 0;
        float last = 0.0f;
        int unblanked = 0; // samples from the index on that still hold what came before the last reset

        void setSize (int newSize);
        void clear() noexcept;
        /** Blanks the samples that the head reads next, as far as they predate the last reset. */
        void blankAhead (int numSamples) noexcept;
    };

    void updateDamping() noexcept;
    void processChunk (float* left, float* right, int numSamples) noexcept;
    void runCombs (int numBanks, const float* input, const float* damp, const float* feedback, float* const* sums,
                   int numSamples) noexcept;

    Parameters parameters;
    float gain = 0.015f;

    Delay combs[2 * numCombs]; // left channel's first, then the right's
    Delay allPasses[2 * numAllPasses];

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
    bool blanking = false; // some delay still holds samples from before the last reset

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CombReverb)
};
