#include "dsp/GateStage.h"

#include <algorithm>
#include <cmath>

void GateStage::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void GateStage::reset() noexcept
{
    gain = 1.0f;
}

void GateStage::setStepSamples (int samplesPerStep) noexcept
{
    stepSamples = std::max (1, samplesPerStep);
}

namespace
{
    float floorFor (float depth) noexcept
    {
        // A negative or NaN depth leaves the closed steps open.
        return 1.0f - (depth > 0.0f ? std::min (1.0f, depth) : 0.0f);
    }
}

void GateStage::setDepth (float depth) noexcept
{
    floor.jumpTo (floorFor (depth));
}

void GateStage::rampDepthTo (float depth) noexcept
{
    floor.rampTo (floorFor (depth));
}

void GateStage::setTimes (float attackMs, float releaseMs) noexcept
{
    attackCoefficient = coefficientFor (attackMs, sampleRate);
    releaseCoefficient = coefficientFor (releaseMs, sampleRate);
}

void GateStage::setPattern (int stepPattern) noexcept
{
    pattern = stepPattern & 0xFF;
}

float GateStage::coefficientFor (float milliseconds, double rate) noexcept
{
    const double samples = (double) milliseconds * 0.001 * rate;
    return samples > 1.0 ? (float) (1.0 - std::exp (-1.0 / samples)) : 1.0f;
}

void GateStage::process (float* const* channels, int numChannels, int startSample, int numSamples,
                         std::int64_t elapsedSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // The step index is found once per stretch and then counted forward, so a change of the
    // step length re-divides the elapsed time and the step may jump, as a musician expects.
    const std::int64_t elapsed = std::max<std::int64_t> (0, elapsedSamples);
    int step = (int) ((elapsed / stepSamples) % 8);
    int samplesIntoStep = (int) (elapsed % stepSamples);
    bool open = ((pattern >> step) & 1) != 0;
    const auto closedGain = floor.next (numSamples);

    // Runs of samples: the gain (a recursion) first, then the channels (vectorised).
    constexpr int runLength = 64;
    float gains[runLength];

    for (int first = startSample; first < startSample + numSamples; first += runLength)
    {
        const int count = std::min (runLength, startSample + numSamples - first);

        for (int k = 0; k < count; ++k)
        {
            const float target = open ? 1.0f : closedGain.at (first - startSample + k);
            gain += (target - gain) * (target > gain ? attackCoefficient : releaseCoefficient);
            gains[k] = gain;

            if (++samplesIntoStep >= stepSamples)
            {
                samplesIntoStep = 0;
                step = (step + 1) & 7;
                open = ((pattern >> step) & 1) != 0;
            }
        }

        for (int c = 0; c < numChannels; ++c)
        {
            float* samples = channels[c] + first;
            for (int k = 0; k < count; ++k)
                samples[k] *= gains[k];
        }
    }
}
