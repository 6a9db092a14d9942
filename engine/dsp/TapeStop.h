#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** Tape stop: records the chain's signal and plays it back through a read head that
    slows from full speed to standstill over the gesture, fading with the speed. */
class TapeStop
{
public:
    TapeStop() = default;

    /** Sizes the 8-second tape for the rate and the channel count (clamped to 1..2)
        and clears it. Allocates. */
    void prepare (double sampleRate, int numChannels);

    /** Rewinds both heads; the tape plays as blank from here on. Costs the same whatever was
        recorded: nothing is cleared or allocated. */
    void reset() noexcept;

    /** Curve exponent, 1..4: a higher one keeps the speed up longer and stops more abruptly. */
    void setExponent (double newExponent) noexcept { exponent = juce::jlimit (1.0, 4.0, newExponent); }

    /** Puts the read head on the write head, as at the start of a gesture (full speed, unity gain). */
    void restart() noexcept { readPosition = writeCount; }

    /** Records and replays samples [startSample, startSample + numSamples) in place.
        progressStart is the gesture progress at the first sample (0..1) and progressStep
        the progress per sample (1 / gesture length in samples). */
    void process (float* const* data, int numChannels, int startSample, int numSamples, double progressStart,
                  double progressStep) noexcept;

    /** Length of the tape in samples. */
    int getBufferSamples() const noexcept { return bufferSamples; }
    /** Samples written since the last reset. */
    double getWriteCount() const noexcept { return writeCount; }
    /** Fractional read position, counted like the writes. */
    double getReadPosition() const noexcept { return readPosition; }

private:
    /** Speeds and gains of `count` samples from the progress of the first. */
    void curveRun (double* speeds, float* gains, double progressFirst, double progressStep, int count) const noexcept;
    template <int numChannels>
    void runHeads (float* const* data, int firstSample, int count, const double* speeds, const float* gains,
                   int& writeIndex, int64_t& readBase, double& written, double& read) noexcept;

    double sampleRate = 48000.0;
    int channels = 2;
    int bufferSamples = 0;
    double exponent = 2.5;
    double writeCount = 0.0;
    double readPosition = 0.0;
    std::array<std::vector<float>, 2> buffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeStop)
};
