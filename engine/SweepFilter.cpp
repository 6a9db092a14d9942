/*
 * Filters one or two channels with a state-variable filter whose cutoff sweeps upward from
 * baseCutoff by sweepOctaves as a progress value runs from 0 to 1. reset clears both integrator
 * states per channel and marks the cutoff as unset. process derives a target cutoff per sample,
 * smooths it, refreshes the tan coefficient only when the smoothed value moves, and writes the
 * low, highpass or band output chosen by type.
 */
#include "SweepFilter.h"

#include <cmath>

void SweepFilter::prepare (double newSampleRate, int numChannels) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    channels = juce::jlimit (1, 2, numChannels);
    reset();
}

void SweepFilter::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        ic1eq[c] = 0.0f;
        ic2eq[c] = 0.0f;
    }
    smoothedCutoff = -1.0f;
    coefficientCutoff = -1.0f;
}

void SweepFilter::process (float* const* channelData, int numChannels, int startSample, int numSamples,
                           double progressStart, double progressStep) noexcept
{
    const int numToProcess = juce::jmin (channels, numChannels);
    if (numSamples <= 0 || numToProcess <= 0)
        return;

    const float maxCutoff = (float) (0.45 * sampleRate);
    // Damping from resonance: 0 gives k = 2 and 1 gives k = 0.1, so the damping never reaches
    // zero.
    const float k = 2.0f - 1.9f * resonance;
    const float rate = (float) sampleRate;

    // 2^(p * octaves) follows the linear progress as a geometric series: one multiply per
    // sample instead of an exp2, restarted exactly at every call.
    const double octaves = (double) sweepOctaves;
    double sweepFactor = std::exp2 (progressStart * octaves);
    const double sweepRatio = std::exp2 (progressStep * octaves);
    const double endFactor = std::exp2 (octaves);

    for (int i = 0; i < numSamples; ++i, sweepFactor *= sweepRatio)
    {
        const double p = progressStart + (double) i * progressStep;
        // Outside 0..1 the sweep holds its ends; e.g. baseCutoff 500 Hz, 2 octaves and p = 0.5
        // give factor 2 and a 1000 Hz target.
        const double factor = p <= 0.0 ? 1.0 : (p >= 1.0 ? endFactor : sweepFactor);
        float target = baseCutoff * (float) factor;
        // Clamped to 20 Hz..0.45 of the rate (21.6 kHz at 48 kHz), which keeps tan below its pole
        // at half the rate.
        if (target < 20.0f)
            target = 20.0f;
        else if (target > maxCutoff)
            target = maxCutoff;

        // After reset the value is -1, so the first sample jumps straight to the target; after
        // that a one-pole glide covers 0.2% of the gap per sample.
        if (smoothedCutoff < 0.0f)
            smoothedCutoff = target;
        else
            smoothedCutoff += (target - smoothedCutoff) * 0.002f;

        // tan is recomputed only when the smoothed cutoff has moved, so a settled cutoff costs
        // nothing.
        if (smoothedCutoff != coefficientCutoff)
        {
            coefficientCutoff = smoothedCutoff;
            coefficientG = std::tan (3.1415927f * smoothedCutoff / rate);
        }

        const float g = coefficientG;
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float a2 = g * a1;
        const float a3 = g * a2;

        for (int c = 0; c < numToProcess; ++c)
        {
            float& sample = channelData[c][startSample + i];
            const float input = sample;
            const float diff = input - ic2eq[c];
            const float band = a1 * ic1eq[c] + a2 * diff;
            const float low = ic2eq[c] + a2 * ic1eq[c] + a3 * diff;
            ic1eq[c] = 2.0f * band - ic1eq[c];
            ic2eq[c] = 2.0f * low - ic2eq[c];

            if (type == 0)
                sample = low;
            else if (type == 1)
                sample = input - k * band - low;
            else
                sample = band;
        }
    }

    // A non-finite input sample (from upstream) would stay in the integrators for good.
    for (int c = 0; c < numToProcess; ++c)
        if (! std::isfinite (ic1eq[c] + ic2eq[c]))
            ic1eq[c] = ic2eq[c] = 0.0f;
}
