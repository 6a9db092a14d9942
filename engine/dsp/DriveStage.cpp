#include "dsp/DriveStage.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Make-up gain after the curve by drive amount, interpolated linearly between the points.
    constexpr int makeupPoints = 17;
    constexpr float makeupAmounts[makeupPoints] = { 0.0f,  0.05f, 0.1f,  0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f,
                                                    0.45f, 0.5f,  0.55f, 0.6f,  0.7f, 0.8f,  0.9f, 1.0f };
    constexpr float makeupGains[makeupPoints] = { 1.0f,     0.92324f, 0.76101f, 0.60963f, 0.50145f, 0.43055f,
                                                  0.38433f, 0.35325f, 0.33143f, 0.31544f, 0.3033f,  0.2938f,
                                                  0.28622f, 0.27499f, 0.26726f, 0.26178f, 0.25782f };

    float clamp01 (float x) noexcept
    {
        // NaN settles on 0 rather than reaching the gains.
        return x > 0.0f ? std::min (x, 1.0f) : 0.0f;
    }
}

void DriveStage::prepare (double newSampleRate, int numChannels) noexcept
{
    sampleRate = newSampleRate;
    channels = std::clamp (numChannels, 1, 2);
    reset();
}

void DriveStage::reset() noexcept
{
    toneState[0] = toneState[1] = 0.0f;
}

float DriveStage::makeupGainFor (float amount) noexcept
{
    const float d = clamp01 (amount);
    int i = 0;
    while (i < makeupPoints - 1 && d > makeupAmounts[i + 1])
        ++i;

    const int next = std::min (i + 1, makeupPoints - 1);
    const float lo = makeupAmounts[i], hi = makeupAmounts[next];
    const float f = hi > lo ? (d - lo) / (hi - lo) : 0.0f;
    return makeupGains[i] + (makeupGains[next] - makeupGains[i]) * f;
}

float DriveStage::toneFrequencyFor (float tone) noexcept
{
    return std::min (18000.0f, std::exp2 (clamp01 (tone) * 4.5f) * 800.0f);
}

void DriveStage::setAmount (float amount) noexcept
{
    const float d = clamp01 (amount);
    driveGain = 39.0f * d * d + 1.0f;
    makeupGain = makeupGainFor (d);
}

void DriveStage::setTone (float tone) noexcept
{
    const float fc = toneFrequencyFor (tone);
    toneCoefficient = 1.0f - std::exp ((float) ((double) fc * -6.2831853 / sampleRate));
}

void DriveStage::setMix (float newMix) noexcept
{
    mix = clamp01 (newMix);
}

void DriveStage::process (float* const* data, int numChannels, int startSample, int numSamples) noexcept
{
    const int numToProcess = std::min (channels, numChannels);
    if (numToProcess <= 0 || numSamples <= 0)
        return;

    // The amounts in locals: the stores to the channels would otherwise make the compiler
    // reload them from the members on every sample.
    const float dry = 1.0f - mix, wet = mix;
    const float gainIn = driveGain, gainOut = makeupGain, coefficient = toneCoefficient;

    // The curve runs over a run of samples at once (it vectorises); the tone filter after it
    // is a recursion and goes sample by sample.
    constexpr int runLength = 64;
    float shaped[2][runLength];
    float state[2] = { toneState[0], toneState[1] };

    for (int first = startSample; first < startSample + numSamples; first += runLength)
    {
        const int count = std::min (runLength, startSample + numSamples - first);

        for (int c = 0; c < numToProcess; ++c)
        {
            const float* x = data[c] + first;
            for (int k = 0; k < count; ++k)
                shaped[c][k] = fast_math::tanh (x[k] * gainIn) * gainOut;
        }

        // Both channels' filters in one loop: their recursions are independent and overlap.
        float* left = data[0] + first;
        float* right = numToProcess > 1 ? data[1] + first : nullptr;

        for (int k = 0; k < count; ++k)
        {
            state[0] += (shaped[0][k] - state[0]) * coefficient;
            left[k] = dry * left[k] + wet * state[0];

            if (right != nullptr)
            {
                state[1] += (shaped[1][k] - state[1]) * coefficient;
                right[k] = dry * right[k] + wet * state[1];
            }
        }
    }

    // A non-finite input sample would stay in the tone filter for good.
    for (int c = 0; c < numToProcess; ++c)
        toneState[c] = std::isfinite (state[c]) ? state[c] : 0.0f;
}
