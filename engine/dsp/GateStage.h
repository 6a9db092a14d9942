#pragma once

#include <cstdint>

#include "dsp/GainRamp.h"

/** Rhythmic gate of a gesture voice: an 8-step on/off pattern clocked from the start of the
    gesture, with one-pole attack and release smoothing of the gain. Closed steps fall to a
    floor set by the depth. Works in place; audio thread only. */
class GateStage
{
public:
    /** Stores the rate the attack and release times are converted with; opens the gate. */
    void prepare (double newSampleRate) noexcept;

    /** Opens the gate at once. */
    void reset() noexcept;

    /** Samples per step (one note value of the gate division); values below 1 count as 1. */
    void setStepSamples (int samplesPerStep) noexcept;

    /** Depth of the closed steps, 0 (no effect) .. 1 (closed steps are silent), taken at once. */
    void setDepth (float depth) noexcept;
    /** As setDepth, but the depth moves there in a straight line over the next stretch processed. */
    void rampDepthTo (float depth) noexcept;

    /** Attack (gain rising) and release (gain falling) times in milliseconds. */
    void setTimes (float attackMs, float releaseMs) noexcept;

    /** 8-bit step pattern: bit k set lets step k through. Higher bits are ignored. */
    void setPattern (int stepPattern) noexcept;

    /** Gates channels [0, numChannels) over samples [startSample, startSample + numSamples).
        `elapsedSamples` is the number of samples the gesture had rendered before startSample,
        so that step 0 begins with the gesture. */
    void process (float* const* channels, int numChannels, int startSample, int numSamples,
                  std::int64_t elapsedSamples) noexcept;

    int getStepSamples() const noexcept { return stepSamples; }
    int getPattern() const noexcept { return pattern; }
    float getFloor() const noexcept { return floor.getTarget(); }
    float getAttackCoefficient() const noexcept { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    float getGain() const noexcept { return gain; }

    /** One-pole coefficient for a time constant in milliseconds; 1 (no smoothing) at one sample or less. */
    static float coefficientFor (float milliseconds, double sampleRate) noexcept;

private:
    double sampleRate = 48000.0;
    int stepSamples = 1;
    int pattern = 255;
    GainRamp floor { 0.0f };         // gain of a closed step, 0..1
    float attackCoefficient = 1.0f;  // while the gain rises
    float releaseCoefficient = 1.0f; // while the gain falls
    float gain = 1.0f;               // smoothed gate gain, kept between stretches
};
