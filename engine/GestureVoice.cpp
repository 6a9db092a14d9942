/*
 * Runs one gesture's effect chain over a block. prepare sizes every effect and buffer and must
 * come before anything else. start copies the gesture's 60 values, arms the stutter looper and the
 * divide replay from the shared capture buffer, and latches the module switches. controlUpdate
 * turns the values, motion curve and macros into effect parameters. process calls renderStretch,
 * which sends a copy of the dry input through the replays and effects into work and crossfades it
 * into the outputs, keeping the faded wet signal in wet; it then calls addTails, which feeds wet
 * through delay and reverb, advances elapsed time and stops the replays once the voice has faded
 * out.
 */
#include "GestureVoice.h"
#include "CaptureBuffer.h"
#include "FastMath.h"
#include "MotionCurve.h"
#include "TransportClock.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Positions of the values in a gesture record.
    enum Value : int
    {
        // The order must match the record order of the gesture values, because values[] is indexed
        // by these names; a shifted entry would read the neighbouring parameter.
        stutterOnValue = 0, stutterDivision, stutterDivisionType, stutterSmoothing, stutterReverse,
        gateOnValue, gateDivision, gateDepth, gateAttack, gateRelease, gatePattern,
        filterOnValue, filterType, filterCutoff, filterResonance, filterMod,
        pitchOnValue, pitchSemitones, pitchGlide,
        delayOnValue, delayDivision, delayFeedback, delayFilterFreq, delayMix, delayPingPong,
        crushOnValue, crushBits, crushRate, crushMix,
        tapeOnValue, tapeCurve,
        reverbOnValue, reverbSize, reverbDamp, reverbMix,
        divideOnValue, divideFactor, divideBars, divideSmoothing,
        flangerOnValue, flangerRate, flangerDepth, flangerFeedback, flangerMix, flangerStereo,
        driveOnValue, driveAmount, driveTone, driveMix,
        ringOnValue, ringFreq, ringMix,
        motionTarget, motionShape, motionDirection, motionAmount,
        macroRepeat, macroMovement, macroSpace, macroDestroy
    };

    // The on switches that refresh keeps across a value update, so a module cannot turn on or off
    // in the middle of a running gesture.
    constexpr int moduleSwitches[] = { stutterOnValue, gateOnValue, filterOnValue, pitchOnValue, delayOnValue,
                                       crushOnValue, tapeOnValue, reverbOnValue, divideOnValue, flangerOnValue,
                                       driveOnValue, ringOnValue };

    // Motion targets.
    enum Target : int { targetOff = 0, targetCutoff, targetPitch, targetGateDepth, targetCrushMix,
                        // targetVolume is 6, the highest value controlUpdate accepts before it
                        // caps a motion target.
                        targetDelayMix, targetVolume };

    constexpr float halfPi = 3.1415927f * 0.5f;

    /** A choice value as its index: truncated, clamped to 0..maxIndex (NaN counts as 0). */
    int choiceIndex (float value, int maxIndex) noexcept
    {
        // The comparison is negated so that NaN, for which every comparison is false, also returns
        // 0.
        if (! (value >= 0.0f))
            return 0;
        return value >= (float) maxIndex ? maxIndex : (int) value;
    }

    float clamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }
    bool isOn (float x) noexcept     { return x > 0.5f; }
}

int GestureVoice::noteDenominator (float choice) noexcept
{
    // Choice 3 gives 1 << 3 = 8; a stored 9.7 is capped at index 6, giving 64.
    return 1 << choiceIndex (choice, 6);
}

//==============================================================================
void GestureVoice::prepare (double newSampleRate, int newMaxBlockSize, int numChannels, const CaptureBuffer& captureBuffer)
{
    capture = &captureBuffer;
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maxBlockSize = std::max (0, newMaxBlockSize);
    channels = juce::jlimit (1, 2, numChannels);

    // The replays copy their captured input as they go: the processor writes at most one
    // block of maxBlockSize samples into the capture buffer before each block's rendering.
    const int storeSamples = 1 + (int) (12.0 * sampleRate);
    looper.prepare (sampleRate, channels, storeSamples, maxBlockSize);
    divideBuffer.prepare (sampleRate, channels, storeSamples, maxBlockSize);
    gate.prepare (sampleRate);
    ringModulator.prepare (sampleRate, channels);
    drive.prepare (sampleRate, channels);
    pitchShifter.prepare (sampleRate, channels);
    filter.prepare (sampleRate, channels);
    flanger.prepare (sampleRate, channels);
    tapeStop.prepare (sampleRate, channels);
    delay.prepare (sampleRate, channels);
    crusher.prepare (channels);
    destroyStage.prepare (channels);
    reverb.prepare (sampleRate, maxBlockSize);

    // Each scratch pair holds one block indexed by the block's own sample positions, which is why
    // renderStretch and addTails cap numSamples at maxBlockSize - startSample.
    for (auto* buffers : { work, wet, reverbScratch, tailScratch })
        for (int c = 0; c < 2; ++c)
            buffers[c].assign ((size_t) maxBlockSize, 0.0f);

    // At 48000 Hz the tails last 192000 samples and fade over their last 4800; the fade is at
    // least 1 sample so addTails can divide by it.
    tailLength = (std::int64_t) (4.0 * sampleRate);
    tailFadeSamples = std::max<std::int64_t> (1, (std::int64_t) (0.1 * sampleRate));

    // Setting every flag makes the clearEffectMemory inside reset clear all four memories after a
    // prepare.
    pitchUsed = flangerUsed = delayUsed = reverbUsed = true; // cleared just below
    reset();
}

void GestureVoice::reset() noexcept
{
    looper.reset();
    divideBuffer.reset();
    gate.reset();
    filter.reset();
    tapeStop.reset();
    drive.reset();
    ringModulator.reset();
    crusher.reset();
    destroyStage.reset();
    clearEffectMemory();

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

void GestureVoice::clearEffectMemory() noexcept
{
    // Only memories that were written since their last clear cost anything to clear.
    if (pitchUsed)   pitchShifter.reset();
    if (flangerUsed) flanger.reset();
    if (delayUsed)   delay.reset();
    if (reverbUsed)  reverb.reset();
    // From here the next clear skips these memories until process or addTails marks them written
    // again.
    pitchUsed = flangerUsed = delayUsed = reverbUsed = false;
}

//==============================================================================
void GestureVoice::start (const float* newValues, const TransportClock& transport, std::int64_t newLengthSamples,
                          std::int64_t barSamples, float repeatFactor) noexcept
{
    // What an idle voice still holds in its delay, reverb, pitch or flanger memory belongs
    // to an earlier gesture that has finished; it must not replay now.
    if (! isActive())
        clearEffectMemory();

    // newValues must hold at least numValues floats.
    std::copy (newValues, newValues + numValues, values);

    const float smoothingMs = juce::jlimit (1.0f, 50.0f, values[stutterSmoothing]);
    // Smoothing of 8 ms at 48000 Hz is 384 samples, so fadeStep is about 0.0026 and a full fade
    // from 0 to 1 takes 384 samples.
    fadeStep = (float) (1.0 / std::max ((double) smoothingMs * 0.001 * sampleRate, 1.0));

    // Negative bar lengths become 0, and lengths beyond int range are capped.
    const int barLength = (int) juce::jlimit<std::int64_t> (0, std::numeric_limits<int>::max(), barSamples);

    stutterOn = isOn (values[stutterOnValue]);
    if (stutterOn && capture != nullptr)
    {
        const int denominator = noteDenominator (values[stutterDivision]);
        const int type = choiceIndex (values[stutterDivisionType], 2);
        const float factor = juce::jlimit (0.25f, 4.0f, repeatFactor);
        // The loop is the note division scaled by the clamped repeat factor; looper.start receives
        // the larger of loop and bar length alongside the loop itself.
        const int loop = (int) ((float) transport.samplesPerDivision (denominator, type) * factor);
        looper.start (*capture, std::max (loop, barLength), loop, smoothingMs, isOn (values[stutterReverse]));
    }
    else
    {
        looper.stop();
    }

    divideOn = isOn (values[divideOnValue]);
    if (divideOn && capture != nullptr)
    {
        const auto wanted = barSamples * DivideBuffer::replayBarsFor (values[divideBars]);
        // DivideBuffer::start clamps the wanted length to what the capture holds, and leaves the
        // replay inactive when nothing has been captured since prepare.
        divideBuffer.start (*capture, wanted, DivideBuffer::replaySpeedFor (values[divideFactor]),
                            values[divideSmoothing]);
    }
    else
    {
        divideBuffer.stop();
    }

    gateOn = isOn (values[gateOnValue]);
    gateStepSamples = transport.samplesPerDivision (noteDenominator (values[gateDivision]), 0);

    pitchOn = isOn (values[pitchOnValue]);
    // The shifter starts at ratio 1, so it glides from the unshifted pitch toward the target that
    // controlUpdate sets.
    if (pitchOn)
        pitchShifter.setCurrentRatio (1.0);

    filterOn = isOn (values[filterOnValue]);
    flangerOn = isOn (values[flangerOnValue]);
    driveOn = isOn (values[driveOnValue]);
    ringOn = isOn (values[ringOnValue]);
    crushOn = isOn (values[crushOnValue]);

    tapeOn = isOn (values[tapeOnValue]);
    if (tapeOn)
    {
        // The exponent runs from 1 to 4: a curve of 50 gives 1 + 3 * 0.5 = 2.5.
        tapeStop.setExponent (1.0 + 3.0 * (double) clamp01 (values[tapeCurve] * 0.01f));
        tapeStop.restart();
    }

    delayOn = isOn (values[delayOnValue]);
    delayStepSamples = transport.samplesPerDivision (noteDenominator (values[delayDivision]), 0);

    // Each start gets a different motion-curve seed from the running start count, so repeated
    // plays of a gesture need not trace the same random shape.
    randomSeed = 0x489E78B4u - startCount * 0x7A143589u;
    startCount += 1;
    reverbOn = isOn (values[reverbOnValue]);

    elapsedSamples = 0;
    // Movement and space of 50 map to a factor of 1.0, within 0 to 2; destroy maps 0..100 onto
    // 0..1.
    setMacros (values[macroMovement] / 50.0f, values[macroSpace] / 50.0f, values[macroDestroy] / 100.0f);
    // A non-positive length falls back to one bar, and the floor of 1 keeps the later divisions by
    // lengthSamples defined.
    lengthSamples = std::max<std::int64_t> (1, newLengthSamples > 0 ? newLengthSamples : barSamples);
    playTarget = 1.0f;
    // The tail countdown runs only when a module with memory is on; otherwise addTails has nothing
    // to drain.
    tailSamples = (delayOn || reverbOn) ? tailLength : 0;

    // The effects take the new gesture's parameters before its first block renders.
    controlUpdate (0.0);
}

void GestureVoice::setMacros (float movement, float space, float destroy) noexcept
{
    movementFactor = juce::jlimit (0.0f, 2.0f, movement);
    spaceFactor = juce::jlimit (0.0f, 2.0f, space);
    destroyAmount = juce::jlimit (0.0f, 1.0f, destroy);
}

void GestureVoice::setMotion (float target, float shape, float direction, float amount) noexcept
{
    // These write only the voice's own copy; the next refresh or start replaces them with the
    // record's values.
    values[motionTarget] = target;
    values[motionShape] = shape;
    values[motionDirection] = direction;
    values[motionAmount] = amount;
}

void GestureVoice::setLoopLength (int samples) noexcept
{
    if (stutterOn && isPlaying())
        looper.setLoopLength (samples);
}

void GestureVoice::setDivideSpeed (float speed) noexcept
{
    if (divideOn && isPlaying())
        divideBuffer.setSpeed (juce::jlimit (0.2, 4.0, (double) speed));
}

void GestureVoice::setGateStepSamples (int samples) noexcept
{
    // Stored only; gate.setStepSamples applies it at the next controlUpdate.
    if (gateOn)
        gateStepSamples = samples;
}

void GestureVoice::setDelayStepSamples (int samples) noexcept
{
    // Stored only; the next controlUpdate passes it to the delay line, clamped to the line length.
    if (delayOn)
        delayStepSamples = samples;
}

void GestureVoice::refresh (const float* newValues) noexcept
{
    float switches[std::size (moduleSwitches)];
    for (size_t i = 0; i < std::size (moduleSwitches); ++i)
        switches[i] = values[moduleSwitches[i]];

    std::copy (newValues, newValues + numValues, values);

    for (size_t i = 0; i < std::size (moduleSwitches); ++i)
        values[moduleSwitches[i]] = switches[i];
}

//==============================================================================
void GestureVoice::controlUpdate (double p) noexcept
{
    const float M = movementFactor;
    const float a = clamp01 (values[motionAmount] * 0.01f * M);
    // A target of 1 or more is truncated and capped at targetVolume; anything below, including
    // NaN, means off.
    const int target = values[motionTarget] >= 1.0f ? (int) std::min (values[motionTarget], 6.0f) : targetOff;
    const float c = target == targetOff ? 0.5f
                                        : motion_curve::value (choiceIndex (values[motionShape], 255), choiceIndex (values[motionDirection], 255),
                                                              p, randomSeed);
    // u scales a parameter between 1 - a and 1: with amount 50 and movement 1, a = 0.5, so a curve
    // value of 0 gives u = 0.5 and a value of 1 gives u = 1.
    const float u = 1.0f - a + a * c;

    if (stutterOn)
    {
        looper.setSmoothing (values[stutterSmoothing]);
        looper.setReverse (isOn (values[stutterReverse]));
    }

    if (divideOn)
        divideBuffer.setSmoothing (values[divideSmoothing]);

    if (tapeOn)
        tapeStop.setExponent (1.0 + 3.0 * (double) clamp01 (values[tapeCurve] * 0.01f));

    if (gateOn)
    {
        gate.setStepSamples (gateStepSamples);
        gate.setDepth (values[gateDepth] * 0.01f * (target == targetGateDepth ? u : 1.0f));
        gate.setTimes (values[gateAttack], values[gateRelease]);
        gate.setPattern (choiceIndex (values[gatePattern], 255));
    }

    if (pitchOn)
    {
        // Pitch motion swings by up to 12 semitones either way at full depth, centred on a curve
        // value of 0.5.
        const double offset = target == targetPitch ? (double) ((c - 0.5f) * 24.0f * a) : 0.0;
        // Semitones become a frequency ratio: -12 gives 2^(-1) = 0.5.
        pitchShifter.setTargetRatio (std::pow (2.0, ((double) values[pitchSemitones] + offset) / 12.0));
        const double glide = (double) values[pitchGlide] * 0.001 * sampleRate;
        // One-pole glide: 80 ms at 48000 Hz is 3840 samples, a coefficient of about 0.00026; a
        // glide of one sample or less jumps at once with coefficient 1.
        pitchShifter.setGlideCoefficient (glide <= 1.0 ? 1.0 : 1.0 - std::exp (-1.0 / glide));
    }

    if (filterOn)
    {
        // Cutoff motion moves up to 2 octaves either way at full depth.
        const float octaves = target == targetCutoff ? (c - 0.5f) * 4.0f * a : 0.0f;
        filter.setType (choiceIndex (values[filterType], 2));
        filter.setBaseCutoff (values[filterCutoff] * std::exp2 (octaves));
        filter.setResonance (clamp01 (values[filterResonance] * 0.01f));
        filter.setSweepOctaves (M * values[filterMod]);
    }

    if (flangerOn)
    {
        // Depth in milliseconds becomes samples; the centre delay of depth + 2 keeps the flanger's
        // shortest delay at 2 samples, which its single-wrap read relies on.
        const float depth = juce::jlimit (0.1f, 20.0f, values[flangerDepth]) * 0.001f * (float) sampleRate;
        // Hertz become radians per sample: 0.25 Hz at 48000 Hz is about 0.0000327.
        flanger.setLfoIncrement ((double) juce::jlimit (0.02f, 10.0f, values[flangerRate]) * 6.283185307179586 / sampleRate);
        flanger.setDelay (depth, depth + 2.0f);
        flanger.setFeedback (juce::jlimit (0.0f, 0.95f, values[flangerFeedback] * 0.01f));
        flanger.setMix (clamp01 (values[flangerMix] * 0.01f));
        flanger.setQuadrature (isOn (values[flangerStereo]));
    }

    if (driveOn)
    {
        drive.setAmount (clamp01 (values[driveAmount] * 0.01f));
        drive.setTone (clamp01 (values[driveTone] * 0.01f));
        drive.setMix (clamp01 (values[driveMix] * 0.01f));
    }

    if (ringOn)
    {
        ringModulator.setFrequency (values[ringFreq]);
        ringModulator.setMix (clamp01 (values[ringMix] * 0.01f));
    }

    if (crushOn)
        crusher.setParameters (values[crushBits], values[crushRate],
                               values[crushMix] * 0.01f * (target == targetCrushMix ? u : 1.0f));

    // The destroy stage only works above BitCrusher's threshold, and process runs it under the
    // same test.
    if (destroyAmount > BitCrusher::destroyThreshold)
        destroyStage.setDestroyAmount (destroyAmount);

    if (delayOn)
    {
        // The delay length stays within 1 and one less than the line length.
        delay.setDelaySamples (juce::jlimit (1, std::max (1, delay.getLineSamples() - 1), delayStepSamples));
        delay.setFeedback (juce::jlimit (0.0f, 0.95f, values[delayFeedback] * 0.01f));
        delay.setFilterFrequency (values[delayFilterFreq]);
        // Space can push the wet level past full: space 2 with mix 60 gives 1.2, which the clamp
        // holds at 1.
        delay.setWetLevel (clamp01 ((target == targetDelayMix ? u : 1.0f) * spaceFactor * values[delayMix] * 0.01f));
        delay.setPingPong (isOn (values[delayPingPong]));
    }

    if (reverbOn)
    {
        reverb.setRoom (clamp01 (values[reverbSize] * 0.01f), clamp01 (values[reverbDamp] * 0.01f));
        reverb.setSendLevel (clamp01 (values[reverbMix] * 0.01f * spaceFactor));
    }

    // Volume motion scales the wet signal in the crossfade of renderStretch.
    wetGain = target == targetVolume ? u : 1.0f;
}

//==============================================================================
void GestureVoice::renderStretch (float* const* outputs, const float* const* dry, int numChannels,
                                  int startSample, int numSamples) noexcept
{
    // Cleared first so addTails skips a stretch that this call returns from early.
    stretchRendered = false;
    numSamples = std::min (numSamples, maxBlockSize - startSample);
    if (! isActive() || numSamples <= 0 || startSample < 0)
        return;

    stretchRendered = true;
    const int ch = std::min (numChannels, 2);
    const int end = startSample + numSamples;
    // A voice keeps rendering while it plays and while its fade-out has not reached silence.
    const bool rendering = playTarget > 0.5f || fadeGain > 0.0001f;
    const bool feedsTails = (delayOn || reverbOn) && tailSamples > 0;

    // Progress through the gesture is from 0 to 1; it drives the motion curve, the filter sweep
    // and the tape stop.
    const double p = juce::jlimit (0.0, 1.0, (double) elapsedSamples / (double) lengthSamples);
    progress.store (isPlaying() ? (float) p : 0.0f);

    float* workChannels[2] = { work[0].data(), work[1].data() };

    if (rendering)
    {
        controlUpdate (p);
        const double progressStep = 1.0 / (double) lengthSamples;

        // The chain works on a copy of the dry input at the same offsets, so the outputs still
        // hold the dry signal for the crossfade.
        for (int c = 0; c < ch; ++c)
            std::copy (dry[c] + startSample, dry[c] + end, workChannels[c] + startSample);

        looper.render (workChannels, ch, startSample, numSamples);
        // divideBuffer.process leaves work untouched unless a replay is playing.
        divideBuffer.process (workChannels, ch, startSample, numSamples);

        if (gateOn)    gate.process (workChannels, ch, startSample, numSamples, elapsedSamples);
        if (pitchOn)   { pitchShifter.process (workChannels, ch, startSample, numSamples); pitchUsed = true; }
        if (filterOn)  filter.process (workChannels, ch, startSample, numSamples, p, progressStep);
        if (flangerOn) { flanger.process (workChannels, ch, startSample, numSamples); flangerUsed = true; }
        if (ringOn)    ringModulator.process (workChannels, ch, startSample, numSamples);
        if (crushOn)   crusher.process (workChannels, ch, startSample, numSamples);
        if (driveOn)   drive.process (workChannels, ch, startSample, numSamples);
        if (tapeOn)    tapeStop.process (workChannels, ch, startSample, numSamples, p, progressStep);
        if (destroyAmount > BitCrusher::destroyThreshold)
            destroyStage.process (workChannels, ch, startSample, numSamples);
    }

    if (! rendering)
    {
        // Nothing was rendered: the wet signal is silence, whatever the work buffer holds.
        for (int c = 0; c < ch; ++c)
            std::fill (workChannels[c] + startSample, workChannels[c] + end, 0.0f);
    }

    // Equal-power wet fade. While the fade stands still its gains are constant; while it moves,
    // its gains are found for a run of samples at a time (the sine and cosine vectorise).
    const float gain = rendering ? wetGain : 0.0f;
    int i = startSample;

    // While the fade moves, its gains are found in runs of up to 64 samples.
    while (i < end && fadeGain != playTarget)
    {
        constexpr int runLength = 64;
        float fades[runLength], sines[runLength], cosines[runLength];
        int count = 0;

        for (; count < runLength && i + count < end && fadeGain != playTarget; ++count)
        {
            // Each sample steps fadeGain by fadeStep toward playTarget, clamped so it lands
            // exactly on the target and ends the loop.
            fadeGain = playTarget > fadeGain ? std::min (fadeGain + fadeStep, playTarget)
                                             : std::max (fadeGain - fadeStep, playTarget);
            fades[count] = fadeGain;
        }

        for (int k = 0; k < count; ++k)
        {
            float s, c;
            // The wet rises with the sine and the dry falls with the cosine; at fadeGain 0.5 both
            // are about 0.707, keeping equal power.
            fast_math::sinCos (fades[k] * halfPi, s, c);
            sines[k] = s * gain;
            cosines[k] = c;
        }

        for (int c = 0; c < ch; ++c)
        {
            const float* source = work[(size_t) c].data() + i;
            float* w = wet[(size_t) c].data() + i;
            float* out = outputs[c] + i;

            // The pre-fade wet signal is kept only when delay or reverb tails will read it in
            // addTails.
            if (feedsTails)
                for (int k = 0; k < count; ++k)
                    w[k] = source[k] * sines[k];

            for (int k = 0; k < count; ++k)
            {
                const float mixed = cosines[k] * out[k] + source[k] * sines[k];
                // At a fade of 0 the output keeps its dry value instead of the computed mix, so
                // nothing in the work buffer reaches it.
                out[k] = fades[k] > 0.0f ? mixed : out[k];
            }
        }

        i += count;
    }

    // The rest of the stretch has a steady fade, so one sine and cosine serve every remaining
    // sample.
    if (i < end)
    {
        const float theta = fadeGain * halfPi;
        const float s = std::sin (theta) * gain, k = std::cos (theta);

        for (int c = 0; c < ch; ++c)
        {
            const float* source = work[(size_t) c].data();
            float* out = outputs[c];

            if (feedsTails)
            {
                float* w = wet[(size_t) c].data();
                for (int j = i; j < end; ++j)
                    w[j] = source[j] * s;
            }

            // A voice faded to 0 leaves the outputs as they are.
            if (fadeGain > 0.0f)
                for (int j = i; j < end; ++j)
                    out[j] = k * out[j] + source[j] * s;
        }
    }
}

void GestureVoice::addTails (float* const* outputs, int numChannels, int startSample, int numSamples) noexcept
{
    // Runs only after renderStretch has rendered this same stretch, and clears the flag so a
    // second call does nothing.
    if (! stretchRendered)
        return;

    stretchRendered = false;
    numSamples = std::min (numSamples, maxBlockSize - startSample);
    const int ch = std::min (numChannels, 2);
    const bool fadedOut = playTarget < 0.5f && fadeGain <= 0.0001f;

    if ((delayOn || reverbOn) && tailSamples > 0)
    {
        const float* wetChannels[2] = { wet[0].data(), wet[1].data() };

        // The last stretch of the tails fades to silence instead of stopping dead.
        const bool endingTails = fadedOut && tailSamples - numSamples < tailFadeSamples;
        float* tailChannels[2] = { tailScratch[0].data(), tailScratch[1].data() };
        // Ending tails go through scratch so they can be gain-ramped before being added to the
        // outputs.
        float* const* destination = endingTails ? tailChannels : outputs;

        if (endingTails)
            for (int c = 0; c < ch; ++c)
                std::fill (tailChannels[c] + startSample, tailChannels[c] + startSample + numSamples, 0.0f);

        if (delayOn)
        {
            delay.process (wetChannels, destination, ch, startSample, numSamples);
            delayUsed = true;
        }

        if (reverbOn)
        {
            reverb.process (wetChannels, destination, ch, startSample, numSamples,
                            reverbScratch[0].data(), reverbScratch[1].data());
            reverbUsed = true;
        }

        if (endingTails)
        {
            const float perSample = 1.0f / (float) tailFadeSamples;
            for (int j = 0; j < numSamples; ++j)
            {
                const auto remaining = tailSamples - j;
                // With tailSamples 100 and a fade of 4800 samples, the gain is 100 / 4800, about
                // 0.021, at the first sample and falls to 0 from the hundredth sample on.
                const float g = remaining <= 0 ? 0.0f : std::min (1.0f, (float) remaining * perSample);
                for (int c = 0; c < ch; ++c)
                    outputs[c][startSample + j] += g * tailChannels[c][startSample + j];
            }
        }
    }

    // Elapsed time advances here, so the next stretch's progress and gate timing start after this
    // one.
    elapsedSamples += numSamples;

    if (fadedOut)
    {
        looper.stop();
        divideBuffer.stop();
        // Once faded out, the replays stop and the tail countdown runs down; at 0 the tails are no
        // longer rendered or fed.
        tailSamples = std::max<std::int64_t> (0, tailSamples - numSamples);
        progress.store (0.0f);
    }
}

void GestureVoice::process (float* const* outputs, const float* const* dry, int numChannels,
                            int startSample, int numSamples) noexcept
{
    // The order matters: addTails reads the wet signal and the flag that renderStretch leaves
    // behind.
    renderStretch (outputs, dry, numChannels, startSample, numSamples);
    addTails (outputs, numChannels, startSample, numSamples);
}
