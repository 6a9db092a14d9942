#pragma once

/** Ring modulator of a gesture voice: multiplies the signal by a sine carrier and mixes the
    product with the input. The second channel's carrier runs a quarter period ahead, which
    widens the image. The carrier phase carries over from one gesture to the next. Works in
    place; audio thread only. */
class RingModulator
{
public:
    /** Stores the rate and the channel count (clamped to 1..2) and resets the carrier phase. */
    void prepare (double newSampleRate, int numChannels) noexcept;

    /** Puts the carrier back to phase 0. */
    void reset() noexcept;

    /** Carrier frequency in Hz, clamped to 1..4000. */
    void setFrequency (float hz) noexcept;

    /** Share of the modulated signal, 0 (dry) .. 1 (fully modulated). */
    void setMix (float newMix) noexcept;

    /** Modulates channels [0, min (own channels, numChannels)) over samples
        [startSample, startSample + numSamples). */
    void process (float* const* channels, int numChannels, int startSample, int numSamples) noexcept;

    double getPhase() const noexcept { return phase; }
    double getPhaseIncrement() const noexcept { return phaseIncrement; }
    float getMix() const noexcept { return mix; }

private:
    static constexpr double twoPi = 6.283185307179586;

    double sampleRate = 48000.0;
    double phase = 0.0;          // carrier phase in radians, 0..2 pi
    double phaseIncrement = 0.0; // radians per sample
    int channels = 2;
    float mix = 0.6f;
};
