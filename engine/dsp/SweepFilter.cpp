#include "dsp/SweepFilter.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
    /** One sample through the state-variable filter (states s1, s2): its low-pass (type 0),
        high-pass (1) or band-pass (2) output. */
    template <int filterType>
    inline float filterSample (float input, float a1, float a2, float a3, float k, float& s1, float& s2) noexcept
    {
        const float diff = input - s2;
        const float band = a1 * s1 + a2 * diff;
        const float low = s2 + a2 * s1 + a3 * diff;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        return filterType == 0 ? low : (filterType == 1 ? input - k * band - low : band);
    }

    /** Runs `run` with the filter type and the channel count as constants, so that its loop
        over the samples holds no tests. Both channels go in one loop: their recursions are
        independent and overlap. */
    template <typename Run>
    void withTypeAndChannels (int type, bool stereo, Run&& run)
    {
        using Low = std::integral_constant<int, 0>;
        using High = std::integral_constant<int, 1>;
        using Band = std::integral_constant<int, 2>;

        if (stereo)
        {
            if (type == 0)
                run (Low(), std::true_type());
            else if (type == 1)
                run (High(), std::true_type());
            else
                run (Band(), std::true_type());
        }
        else
        {
            if (type == 0)
                run (Low(), std::false_type());
            else if (type == 1)
                run (High(), std::false_type());
            else
                run (Band(), std::false_type());
        }
    }
}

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
}

float SweepFilter::startCutoff() const noexcept
{
    // The next process call glides on from the smoothed cutoff, or starts at its target (the
    // base cutoff at progress 0) when there is none yet.
    if (smoothedCutoff >= 0.0f)
        return smoothedCutoff;
    return juce::jlimit (20.0f, (float) (0.45 * sampleRate), baseCutoff);
}

int SweepFilter::getWarmUpSamples() const noexcept
{
    // The filter's memory decays as exp (-k pi fc t): ln (100) of that is -40 dB.
    const double k = 2.0 - 1.9 * (double) resonance;
    const double decayPerSample = k * 3.141592653589793 * (double) startCutoff() / sampleRate;
    const double samples = std::ceil (4.6 / std::max (decayPerSample, 1.0e-9));
    return (int) juce::jlimit (16.0, (double) getMaxWarmUpSamples(), samples);
}

void SweepFilter::restartWith (float* const* history, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < 2; ++c)
        ic1eq[c] = ic2eq[c] = 0.0f;

    const int numToProcess = juce::jmin (channels, numChannels);
    if (numSamples <= 0 || numToProcess <= 0)
        return;

    // One cutoff for the whole history: the coefficients are found once.
    const float k = 2.0f - 1.9f * resonance;
    const float g = std::tan (3.1415927f * startCutoff() / (float) sampleRate);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;

    float* left = history[0];
    float* right = numToProcess > 1 ? history[1] : nullptr;
    float l1 = 0.0f, l2 = 0.0f, r1 = 0.0f, r2 = 0.0f;

    withTypeAndChannels (type, right != nullptr,
                         [&] (auto filterType, auto stereo)
                         {
                             constexpr int t = decltype (filterType)::value;

                             for (int i = 0; i < numSamples; ++i)
                             {
                                 left[i] = filterSample<t> (left[i], a1, a2, a3, k, l1, l2);

                                 if (stereo)
                                     right[i] = filterSample<t> (right[i], a1, a2, a3, k, r1, r2);
                             }
                         });

    // A non-finite history sample would stay in the integrators for good.
    const float states[2][2] = { { l1, l2 }, { r1, r2 } };
    for (int c = 0; c < numToProcess; ++c)
    {
        const bool finite = std::isfinite (states[c][0] + states[c][1]);
        ic1eq[c] = finite ? states[c][0] : 0.0f;
        ic2eq[c] = finite ? states[c][1] : 0.0f;
    }
}

void SweepFilter::process (float* const* channelData, int numChannels, int startSample, int numSamples,
                           double progressStart, double progressStep) noexcept
{
    const int numToProcess = juce::jmin (channels, numChannels);
    if (numSamples <= 0 || numToProcess <= 0)
        return;

    const float maxCutoff = (float) (0.45 * sampleRate);
    const float k = 2.0f - 1.9f * resonance;
    const float rate = (float) sampleRate;

    // 2^(p * octaves) follows the linear progress as a geometric series: one multiply per
    // sample instead of an exp2, restarted exactly at every call.
    const double octaves = (double) sweepOctaves;
    double sweepFactor = std::exp2 (progressStart * octaves);
    const double sweepRatio = std::exp2 (progressStep * octaves);
    const double endFactor = std::exp2 (octaves);

    // Runs of samples in three passes: the smoothed cutoff (a recursion), the coefficients
    // (vectorised), then the filter itself (a recursion).
    constexpr int runLength = 64;
    float cutoffs[runLength], a1s[runLength], a2s[runLength], a3s[runLength];

    for (int first = 0; first < numSamples; first += runLength)
    {
        const int count = std::min (runLength, numSamples - first);

        // Within the sweep (0 < p < 1 over the whole run, p rising) and after the first sample
        // since a reset, the cutoff needs neither the progress nor the start test per sample.
        const double runFirstProgress = progressStart + (double) first * progressStep;
        const double runLastProgress = progressStart + (double) (first + count - 1) * progressStep;
        const bool insideSweep =
            progressStep >= 0.0 && runFirstProgress > 0.0 && runLastProgress < 1.0 && smoothedCutoff >= 0.0f;

        if (insideSweep)
        {
            float smoothed = smoothedCutoff;

            for (int r = 0; r < count; ++r, sweepFactor *= sweepRatio)
            {
                float target = baseCutoff * (float) sweepFactor;
                if (target < 20.0f)
                    target = 20.0f;
                else if (target > maxCutoff)
                    target = maxCutoff;

                smoothed += (target - smoothed) * 0.002f;
                cutoffs[r] = smoothed;
            }

            smoothedCutoff = smoothed;
        }
        else
        {
            for (int r = 0; r < count; ++r, sweepFactor *= sweepRatio)
            {
                const double p = progressStart + (double) (first + r) * progressStep;
                const double factor = p <= 0.0 ? 1.0 : (p >= 1.0 ? endFactor : sweepFactor);
                float target = baseCutoff * (float) factor;
                if (target < 20.0f)
                    target = 20.0f;
                else if (target > maxCutoff)
                    target = maxCutoff;

                if (smoothedCutoff < 0.0f)
                    smoothedCutoff = target;
                else
                    smoothedCutoff += (target - smoothedCutoff) * 0.002f;

                cutoffs[r] = smoothedCutoff;
            }
        }

        for (int r = 0; r < count; ++r)
        {
            const float g = fast_math::tan (3.1415927f * cutoffs[r] / rate);
            const float a1 = 1.0f / (1.0f + g * (g + k));
            a1s[r] = a1;
            a2s[r] = g * a1;
            a3s[r] = g * (g * a1);
        }

        float* left = channelData[0] + startSample + first;
        float* right = numToProcess > 1 ? channelData[1] + startSample + first : nullptr;
        float l1 = ic1eq[0], l2 = ic2eq[0], r1 = ic1eq[1], r2 = ic2eq[1];

        withTypeAndChannels (type, right != nullptr,
                             [&] (auto filterType, auto stereo)
                             {
                                 constexpr int t = decltype (filterType)::value;

                                 for (int r = 0; r < count; ++r)
                                 {
                                     const float a1 = a1s[r], a2 = a2s[r], a3 = a3s[r];
                                     left[r] = filterSample<t> (left[r], a1, a2, a3, k, l1, l2);

                                     if (stereo)
                                         right[r] = filterSample<t> (right[r], a1, a2, a3, k, r1, r2);
                                 }
                             });

        ic1eq[0] = l1;
        ic2eq[0] = l2;
        if (right != nullptr)
        {
            ic1eq[1] = r1;
            ic2eq[1] = r2;
        }
    }

    // A non-finite input sample (from upstream) would stay in the integrators for good.
    for (int c = 0; c < numToProcess; ++c)
        if (! std::isfinite (ic1eq[c] + ic2eq[c]))
            ic1eq[c] = ic2eq[c] = 0.0f;
}
