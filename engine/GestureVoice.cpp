#include "GestureVoice.h"
#include "CaptureBuffer.h"
#include "TransportClock.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Positions of the values this voice reads in a gesture record.
    enum Value : int
    {
        stutterOnValue = 0, stutterDivision = 1, stutterSmoothing = 3,
        gateOnValue = 5, gateDivision = 6,
        filterOnValue = 11, pitchOnValue = 16,
        delayOnValue = 19, delayDivision = 20,
        crushOnValue = 25, tapeOnValue = 29, reverbOnValue = 31, divideOnValue = 35,
        flangerOnValue = 39, driveOnValue = 45, ringOnValue = 49,
        motionTarget = 52, macroMovement = 57, macroSpace = 58, macroDestroy = 59
    };

    constexpr float halfPi = 3.1415927f * 0.5f;

    /** A choice value as its index: truncated, clamped to 0..maxIndex (NaN counts as 0). */
    int choiceIndex (float value, int maxIndex) noexcept
    {
        if (! (value >= 0.0f))
            return 0;
        return value >= (float) maxIndex ? maxIndex : (int) value;
    }

    int noteDenominator (float choice) noexcept { return 1 << choiceIndex (choice, 6); }
    bool isOn (float x) noexcept                { return x > 0.5f; }
}

//==============================================================================
void GestureVoice::prepare (double newSampleRate, int newMaxBlockSize, int numChannels, const CaptureBuffer& captureBuffer)
{
    capture = &captureBuffer;
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maxBlockSize = std::max (0, newMaxBlockSize);
    channels = juce::jlimit (1, 2, numChannels);

    for (auto* buffers : { work, wet })
        for (int c = 0; c < 2; ++c)
            buffers[c].assign ((size_t) maxBlockSize, 0.0f);

    tailLength = (std::int64_t) (4.0 * sampleRate);
    reset();
}

void GestureVoice::reset() noexcept
{
    fadeGain = 0.0f;
    playTarget = 0.0f;
    elapsedSamples = 0;
    tailSamples = 0;
    progress.store (0.0f);
    wetGain = 1.0f;
    stretchRendered = false;

    stutterOn = divideOn = gateOn = pitchOn = filterOn = flangerOn = driveOn = ringOn = crushOn
        = tapeOn = delayOn = reverbOn = false;
}

void GestureVoice::start (const float* newValues, const TransportClock& transport, std::int64_t newLengthSamples,
                          std::int64_t barSamples, float repeatFactor) noexcept
{
    std::copy (newValues, newValues + numValues, values);

    const float smoothingMs = juce::jlimit (1.0f, 50.0f, values[stutterSmoothing]);
    fadeStep = (float) (1.0 / std::max ((double) smoothingMs * 0.001 * sampleRate, 1.0));

    stutterOn = isOn (values[stutterOnValue]);
    loopLength = (int) ((float) transport.samplesPerDivision (noteDenominator (values[stutterDivision]), 0)
                        * juce::jlimit (0.25f, 4.0f, repeatFactor));
    divideOn = isOn (values[divideOnValue]);
    gateOn = isOn (values[gateOnValue]);
    gateStepSamples = transport.samplesPerDivision (noteDenominator (values[gateDivision]), 0);
    pitchOn = isOn (values[pitchOnValue]);
    filterOn = isOn (values[filterOnValue]);
    flangerOn = isOn (values[flangerOnValue]);
    driveOn = isOn (values[driveOnValue]);
    ringOn = isOn (values[ringOnValue]);
    crushOn = isOn (values[crushOnValue]);
    tapeOn = isOn (values[tapeOnValue]);
    delayOn = isOn (values[delayOnValue]);
    delayStepSamples = transport.samplesPerDivision (noteDenominator (values[delayDivision]), 0);
    reverbOn = isOn (values[reverbOnValue]);

    elapsedSamples = 0;
    setMacros (values[macroMovement] / 50.0f, values[macroSpace] / 50.0f, values[macroDestroy] / 100.0f);
    lengthSamples = std::max<std::int64_t> (1, newLengthSamples > 0 ? newLengthSamples : barSamples);
    playTarget = 1.0f;
    tailSamples = (delayOn || reverbOn) ? tailLength : 0;
    wetGain = 1.0f;
}

void GestureVoice::setMacros (float movement, float space, float destroy) noexcept
{
    movementFactor = juce::jlimit (0.0f, 2.0f, movement);
    spaceFactor = juce::jlimit (0.0f, 2.0f, space);
    destroyAmount = juce::jlimit (0.0f, 1.0f, destroy);
}

void GestureVoice::setMotion (float target, float shape, float direction, float amount) noexcept
{
    values[motionTarget] = target;
    values[motionTarget + 1] = shape;
    values[motionTarget + 2] = direction;
    values[motionTarget + 3] = amount;
}

void GestureVoice::setLoopLength (int samples) noexcept
{
    if (stutterOn && isPlaying())
        loopLength = std::max (1, samples);
}

void GestureVoice::setDivideSpeed (float speed) noexcept
{
    if (divideOn && isPlaying())
        divideSpeed = juce::jlimit (0.2f, 4.0f, speed);
}

void GestureVoice::setGateStepSamples (int samples) noexcept
{
    if (gateOn)
        gateStepSamples = samples;
}

void GestureVoice::setDelayStepSamples (int samples) noexcept
{
    if (delayOn)
        delayStepSamples = samples;
}

void GestureVoice::refresh (const float* newValues) noexcept
{
    static constexpr int switches[] = { stutterOnValue, gateOnValue, filterOnValue, pitchOnValue, delayOnValue,
                                        crushOnValue, tapeOnValue, reverbOnValue, divideOnValue, flangerOnValue,
                                        driveOnValue, ringOnValue };
    float kept[std::size (switches)];
    for (size_t i = 0; i < std::size (switches); ++i)
        kept[i] = values[switches[i]];

    std::copy (newValues, newValues + numValues, values);

    for (size_t i = 0; i < std::size (switches); ++i)
        values[switches[i]] = kept[i];
}

//==============================================================================
void GestureVoice::renderStretch (float* const* outputs, const float* const* dry, int numChannels,
                                  int startSample, int numSamples) noexcept
{
    stretchRendered = false;
    numSamples = std::min (numSamples, maxBlockSize - startSample);
    if (! isActive() || numSamples <= 0 || startSample < 0)
        return;

    stretchRendered = true;
    const int ch = std::min (numChannels, 2);
    const int end = startSample + numSamples;
    const bool rendering = playTarget > 0.5f || fadeGain > 0.0001f;

    const double p = juce::jlimit (0.0, 1.0, (double) elapsedSamples / (double) lengthSamples);
    progress.store (isPlaying() ? (float) p : 0.0f);

    // The chain: no modules yet, so the wet signal is the live input.
    if (rendering)
        for (int c = 0; c < ch; ++c)
            std::copy (dry[c] + startSample, dry[c] + end, work[c].data() + startSample);

    // Equal-power wet fade; sine and cosine change only while the fade moves.
    float s = std::sin (fadeGain * halfPi);
    float k = std::cos (fadeGain * halfPi);

    for (int i = startSample; i < end; ++i)
    {
        if (fadeGain != playTarget)
        {
            fadeGain = fadeGain < playTarget ? std::min (fadeGain + fadeStep, playTarget)
                                             : std::max (fadeGain - fadeStep, playTarget);
            s = std::sin (fadeGain * halfPi);
            k = std::cos (fadeGain * halfPi);
        }

        for (int c = 0; c < ch; ++c)
        {
            const float w = rendering ? work[c][(size_t) i] * wetGain * s : 0.0f;
            wet[c][(size_t) i] = w;
            if (fadeGain > 0.0f)
                outputs[c][i] = k * outputs[c][i] + w;
        }
    }
}

void GestureVoice::addTails (float* const* /*outputs*/, int /*numChannels*/, int /*startSample*/, int numSamples) noexcept
{
    if (! stretchRendered)
        return;

    stretchRendered = false;
    elapsedSamples += numSamples;

    // Delay and reverb ring from `wet` here once they are in the chain.
    if (playTarget < 0.5f && fadeGain <= 0.0001f)
    {
        tailSamples = std::max<std::int64_t> (0, tailSamples - numSamples);
        progress.store (0.0f);
    }
}

void GestureVoice::process (float* const* outputs, const float* const* dry, int numChannels,
                            int startSample, int numSamples) noexcept
{
    renderStretch (outputs, dry, numChannels, startSample, numSamples);
    addTails (outputs, numChannels, startSample, numSamples);
}
