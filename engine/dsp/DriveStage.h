#pragma once

/** Drive of a gesture voice: a tanh saturator with a make-up gain that keeps the loudness
    roughly level as the drive rises, a one-pole tone low-pass after the curve, and a dry/wet
    mix. Works in place; audio thread only. */
class DriveStage
{
public:
    /** Stores the rate and the channel count (clamped to 1..2) and clears the tone filter. */
    void prepare (double newSampleRate, int numChannels) noexcept;

    /** Clears the tone filter. */
    void reset() noexcept;

    /** Drive amount 0..1: input gain 1 + 39 amount^2 before the curve, make-up gain after it. */
    void setAmount (float amount) noexcept;

    /** Tone 0..1: the low-pass after the curve runs from 800 Hz up to 18 kHz. */
    void setTone (float tone) noexcept;

    /** Wet share 0..1. */
    void setMix (float newMix) noexcept;

    /** Drives channels [0, min (own channels, numChannels)) over samples
        [startSample, startSample + numSamples). */
    void process (float* const* channels, int numChannels, int startSample, int numSamples) noexcept;

    float getDriveGain() const noexcept { return driveGain; }
    float getMakeupGain() const noexcept { return makeupGain; }
    float getToneCoefficient() const noexcept { return toneCoefficient; }
    float getMix() const noexcept { return mix; }

    /** Make-up gain for a drive amount 0..1, interpolated from the measured table. */
    static float makeupGainFor (float amount) noexcept;

    /** Cut-off of the tone low-pass in Hz for a tone 0..1. */
    static float toneFrequencyFor (float tone) noexcept;

private:
    double sampleRate = 48000.0;
    int channels = 2;
    float driveGain = 1.0f;       // input gain before the tanh, 1..40
    float makeupGain = 1.0f;      // output gain after the tanh
    float mix = 1.0f;             // wet share
    float toneCoefficient = 1.0f; // one-pole low-pass coefficient
    float toneState[2] {};        // low-pass state per channel
};
