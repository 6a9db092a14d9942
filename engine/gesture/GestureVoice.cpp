/*
 * Renders one gesture on top of the host's output. Each stretch copies the dry input into a work
 * buffer, runs it through the stages the gesture switched on (replays, gate, pitch, filter,
 * flanger, ring, crusher, drive, tape stop, destroy), and blends it in with an equal-power fade.
 * It then adds delay and reverb tails. The tails, ringOut and makingWay pointers swap among the
 * tail sets, so an earlier gesture's tails can ring out beside a new one while an older set fades
 * out within milliseconds. prepare must run before start; process calls renderStretch and then
 * addTails, which consumes the wet buffer and the stretchRendered flag that renderStretch leaves.
 */
#include "gesture/GestureVoice.h"
#include "capture/CaptureBuffer.h"
#include "dsp/FastMath.h"
#include "gesture/GestureChoices.h"
#include "dsp/MotionCurve.h"
#include "gesture/TransportClock.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Motion targets.
    enum Target : int
    {
        // controlUpdate maps the motionTarget value to one of these: below 1 gives targetOff,
        // otherwise the value is truncated and capped at 6, so 2.7 gives targetPitch and 9 gives
        // targetVolume.
        targetOff = 0,
        targetCutoff,
        targetPitch,
        targetGateDepth,
        targetCrushMix,
        targetDelayMix,
        targetVolume
    };

    // The equal-power fade maps fadeGain 0..1 to an angle 0..π/2: its sine weights the wet signal
    // and its cosine what the output already holds.
    constexpr float halfPi = 3.1415927f * 0.5f;

    // A gain that follows the motion curve takes the curve's value every this many samples of
    // the gesture and glides in a straight line between them. The points lie on the gesture's
    // own time line, not on the blocks, so that every buffer size gives the same gains.
    constexpr int motionStepSamples = 32;

    // Used to turn percentage values, once multiplied by 0.01, into a 0..1 range.
    float clamp01 (float x) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, x);
    }
    // A switch value counts as on only above 0.5, so exactly 0.5 reads as off.
    bool isOn (float x) noexcept
    {
        return x > 0.5f;
    }
}

//==============================================================================
void GestureVoice::prepare (double newSampleRate, int newMaxBlockSize, int numChannels,
                            const CaptureBuffer& captureBuffer)
{
    // Only a pointer is kept, so the capture buffer must outlive every later start; start checks
    // the pointer for null before it starts either replay.
    capture = &captureBuffer;
    // A non-positive rate falls back to 48 kHz, so the sample counts derived below never come out
    // zero or negative.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maxBlockSize = std::max (0, newMaxBlockSize);
    // Held to one or two channels because every scratch buffer and pointer array below holds
    // exactly two.
    channels = juce::jlimit (1, 2, numChannels);

    // The replays copy their captured input as they go: the processor writes at most one
    // block of maxBlockSize samples into the capture buffer before each block's rendering.
    const int storeSamples = 1 + (int) (12.0 * sampleRate);
    // Each replay store holds twelve seconds plus one sample at the chosen rate, e.g. 576001
    // samples at 48 kHz.
    looper.prepare (sampleRate, channels, storeSamples, maxBlockSize);
    divideBuffer.prepare (sampleRate, channels, storeSamples, maxBlockSize);
    gate.prepare (sampleRate);
    ringModulator.prepare (sampleRate, channels);
    drive.prepare (sampleRate, channels);
    pitchShifter.prepare (sampleRate, channels);
    filter.prepare (sampleRate, channels);
    flanger.prepare (sampleRate, channels);
    tapeStop.prepare (sampleRate, channels);
    crusher.prepare (channels);
    destroyStage.prepare (channels);

    for (auto& set : tailSets)
        set.prepare (sampleRate, channels, maxBlockSize);
    // tails is the set the current gesture feeds, ringOut the set an earlier gesture's tails ring
    // out in; later hand-overs swap these pointers instead of moving any module state.
    tails = &tailSets[0];
    ringOut = &tailSets[1];

    // Every per-stretch buffer is one block long; renderStretch and addTails clamp numSamples to
    // maxBlockSize - startSample so that indexing by startSample stays inside them.
    for (auto* buffers : { work, wet, reverbScratch, tailScratch })
        for (int c = 0; c < 2; ++c)
            buffers[c].assign ((size_t) maxBlockSize, 0.0f);
    wetGains.assign ((size_t) maxBlockSize, 0.0f);
    silence.assign ((size_t) maxBlockSize, 0.0f);
    for (auto& buffer : history)
        buffer.assign ((size_t) std::max (pitchShifter.getWindowSamples() + 2,
                                          flanger.getLineSamples() + filter.getMaxWarmUpSamples()),
                       0.0f);

    // At 48 kHz the tails last 192000 samples, their closing fade 4800, and the make-way fade 240;
    // the floor of 1 keeps the divisions by these lengths defined.
    tailLength = (std::int64_t) (4.0 * sampleRate);
    tailFadeSamples = std::max<std::int64_t> (1, (std::int64_t) (0.1 * sampleRate));
    makeWayFadeSamples = std::max<std::int64_t> (1, (std::int64_t) (0.005 * sampleRate));
    // The make-way leftover never needs more than makeWayFadeSamples per channel, since both the
    // unread part and a newly rendered rest are bounded by that length.
    for (auto& buffer : fadeOutBuffer)
        buffer.assign ((size_t) makeWayFadeSamples, 0.0f);

    // Marking both as written makes the clear inside reset really reset the pitch and flanger
    // memories after preparing.
    pitchUsed = flangerUsed = true; // cleared just below
    reset();
}

void GestureVoice::TailModules::prepare (double sampleRate, int numChannels, int maxBlockSize)
{
    delay.prepare (sampleRate, numChannels);
    reverb.prepare (sampleRate, maxBlockSize);
    // Fresh modules count as clean, so the next clear skips resetting them.
    delayUsed = reverbUsed = false;
}

void GestureVoice::TailModules::clear() noexcept
{
    // Only memories that were written since their last clear cost anything to clear.
    if (delayUsed)
        delay.reset();
    if (reverbUsed)
        reverb.reset();
    delayUsed = reverbUsed = false;
}

// Returns the voice to idle: stages reset, all tail sets cleared, no fade, no ring-out or make-way
// pending, and the wet gain back at unity.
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
    ringOutSamples = 0;
    ringOutDelayOn = ringOutReverbOn = false;
    makeWayDelayOn = makeWayReverbOn = false;
    makeWayDone = makeWayLength = 0;
    makeWayRingLeft = 0;
    fadeOutRead = fadeOutEnd = 0;
    progress.store (0.0f);
    wetGain.jumpTo (1.0f);
    movingGainTarget = targetOff;
    stretchRendered = false;

    stutterOn = divideOn = gateOn = pitchOn = filterOn = flangerOn = driveOn = ringOn = crushOn = tapeOn = delayOn =
        reverbOn = false;
    pendingMemories = {};
}

// Also clears every tail set, so ring-out and make-way sets lose their contents too; reset zeroes
// their sample counters alongside.
void GestureVoice::clearEffectMemory() noexcept
{
    // Only memories that were written since their last clear cost anything to clear.
    if (pitchUsed)
        pitchShifter.reset();
    if (flangerUsed)
        flanger.reset();
    pitchUsed = flangerUsed = false;

    for (auto& set : tailSets)
        set.clear();
}

// Hands the current gesture's tails over to ring out with the switches and remaining length they
// had; the set that was ringOut becomes tails, and start clears it before the new gesture feeds
// it.
void GestureVoice::letTailsRingOut() noexcept
{
    // Only one earlier gesture's tails ring out at a time: older ones still ringing make way.
    if (ringOutSamples > 0)
        renderRingOutFade();

    std::swap (tails, ringOut);
    ringOutDelayOn = delayOn;
    ringOutReverbOn = reverbOn;
    ringOutSamples = tailSamples;
    tailSamples = 0;
}

void GestureVoice::renderRingOutFade() noexcept
{
    // The tails that make way fade out over a few milliseconds, from the level they have now
    // (lower already when their own closing fade has begun). The fade is rendered block by
    // block as it plays, so that the start that makes way costs little more than an ordinary
    // block. Only when a still newer start needs the set before the fade has ended is the
    // rest of it rendered at once, on top of what an earlier such rest still has to play.
    if (makeWayDone < makeWayLength && maxBlockSize > 0)
    {
        // rest is what the making-way set still has to play of its short fade; left is the part of
        // an earlier leftover not yet added to the output.
        const int rest = makeWayLength - makeWayDone;
        const int left = fadeOutEnd - fadeOutRead;

        for (int c = 0; c < channels; ++c)
        {
            float* buffer = fadeOutBuffer[c].data();
            // Moves the unread leftover to the front and zeroes the space after it, so the new
            // rest can be added on top of it from sample 0.
            std::copy (buffer + fadeOutRead, buffer + fadeOutEnd, buffer);
            std::fill (buffer + left, buffer + std::max (left, rest), 0.0f);
        }

        fadeOutRead = 0;
        // E.g. 100 unread samples and a rest of 240 give a leftover of 240 samples, the first 100
        // holding both.
        fadeOutEnd = std::max (left, rest);

        // Rendered in block-sized pieces because renderMakeWay works in tailScratch, which is one
        // block long.
        for (int done = 0; done < rest;)
        {
            const int count = std::min (maxBlockSize, rest - done);
            float* pieces[2] = { fadeOutBuffer[0].data() + done, fadeOutBuffer[1].data() + done };
            renderMakeWay (pieces, channels, 0, count);
            done += count;
        }
    }

    // The ringing set takes the making-way role, and the set it replaces becomes ringOut, which
    // the caller then swaps into tails.
    std::swap (makingWay, ringOut);
    makeWayDelayOn = ringOutDelayOn;
    makeWayReverbOn = ringOutReverbOn;
    makeWayRingLeft = ringOutSamples;
    // The fade never runs past what the ring-out had left to play.
    makeWayLength = (int) std::min (ringOutSamples, makeWayFadeSamples);
    makeWayDone = 0;
    // Starts from the gain the ring-out's own closing fade has reached: 2400 samples left of a
    // 4800-sample fade give 0.5, anything at or beyond 4800 gives 1.
    makeWayStartGain = std::min (1.0f, (float) ringOutSamples * (1.0f / (float) tailFadeSamples));

    ringOutSamples = 0;
}

// Renders the making-way set from silent input into tailScratch and adds it to the outputs under
// the lower of its closing-fade gain and a straight fall to zero.
void GestureVoice::renderMakeWay (float* const* outputs, int ch, int startSample, int numSamples) noexcept
{
    const int count = std::min (numSamples, makeWayLength - makeWayDone);
    if (count <= 0)
        return;

    const float* silent[2] = { silence.data(), silence.data() };
    // The scratch pointers are already offset by startSample, so the stages below are called with
    // a start of 0.
    float* scratch[2] = { tailScratch[0].data() + startSample, tailScratch[1].data() + startSample };

    for (int c = 0; c < channels; ++c)
        std::fill (scratch[c], scratch[c] + count, 0.0f);

    if (makeWayDelayOn)
        makingWay->delay.process (silent, scratch, channels, 0, count);
    if (makeWayReverbOn)
        makingWay->reverb.process (silent, scratch, channels, 0, count, reverbScratch[0].data(),
                                   reverbScratch[1].data());

    const float closingPerSample = 1.0f / (float) tailFadeSamples;
    const float makeWayPerSample = makeWayStartGain / (float) makeWayFadeSamples;

    for (int c = 0; c < std::min (ch, channels); ++c)
    {
        float* out = outputs[c] + startSample;
        for (int j = 0; j < count; ++j)
        {
            const auto k = makeWayDone + j;
            // The gain the set's own closing fade would have at this sample, e.g. 0.5 with 2400
            // samples of ring left and a 4800-sample fade.
            const float closing = std::min (1.0f, (float) (makeWayRingLeft - k) * closingPerSample);
            // Falls in a straight line from the start gain to zero over makeWayFadeSamples: from
            // 0.5 over 240 samples it drops about 0.0021 per sample.
            const float makingWayGain = makeWayStartGain - (float) k * makeWayPerSample;
            out[j] += std::max (0.0f, std::min (closing, makingWayGain)) * scratch[c][j];
        }
    }

    // Advanced once per call, so the fade continues across blocks from where it stopped.
    makeWayDone += count;
}

//==============================================================================
void GestureVoice::start (const float* newValues, const TransportClock& transport, std::int64_t newLengthSamples,
                          std::int64_t barSamples, float repeatFactor, int samplesAfterStart) noexcept
{
    // Called before any memory is cleared below and before the new values are copied in.
    planModuleMemories (samplesAfterStart);

    // What an idle voice still holds in its delay, reverb, pitch or flanger memory belongs
    // to an earlier gesture that has finished; it must not replay now. Taking a voice that
    // still sounds, the delay and reverb of its last gesture ring out beside the new one,
    // whose own delay and reverb start from silence.
    if (! isActive())
    {
        clearEffectMemory();
    }
    else
    {
        // Only a gesture whose delay or reverb still has tail left is handed over to ring out.
        if ((delayOn || reverbOn) && tailSamples > 0)
            letTailsRingOut();
        tails->clear();
    }

    std::copy (newValues, newValues + numGestureValues, values);

    const float smoothingMs = juce::jlimit (1.0f, 50.0f, values[gesture_value::stutterSmoothing]);
    // fadeStep spreads the wet fade over the smoothing time: 10 ms at 48 kHz is 480 samples, a
    // step of 1/480 per sample.
    fadeStep = (float) (1.0 / std::max ((double) smoothingMs * 0.001 * sampleRate, 1.0));

    // Clamped to the int range so the int loop length below cannot overflow.
    const int barLength = (int) juce::jlimit<std::int64_t> (0, std::numeric_limits<int>::max(), barSamples);

    stutterOn = isOn (values[gesture_value::stutterOn]);
    if (stutterOn && capture != nullptr)
    {
        const int denominator = divisionDenominator (values[gesture_value::stutterDivision]);
        const int type = choiceIndex (values[gesture_value::stutterDivisionType], 2);
        const float factor = juce::jlimit (0.25f, 4.0f, repeatFactor);
        // The loop is the transport's division length scaled by the repeat factor, held to
        // 0.25..4, so a 12000-sample division with factor 2 loops 24000 samples.
        const int loop = (int) ((float) transport.samplesPerDivision (denominator, type) * factor);
        // The first length passed is never shorter than a bar.
        looper.start (*capture, std::max (loop, barLength), loop, smoothingMs,
                      isOn (values[gesture_value::stutterReverse]));
    }
    else
    {
        looper.stop();
    }

    divideOn = isOn (values[gesture_value::divideOn]);
    if (divideOn && capture != nullptr)
    {
        // The replay length is a whole number of bars taken from the gesture's bar setting.
        const auto wanted = barSamples * divideReplayBars (values[gesture_value::divideBars]);
        divideBuffer.start (*capture, wanted, divideReplaySpeed (values[gesture_value::divideFactor]),
                            values[gesture_value::divideSmoothing]);
    }
    else
    {
        divideBuffer.stop();
    }

    gateOn = isOn (values[gesture_value::gateOn]);
    gateStepSamples = transport.samplesPerDivision (divisionDenominator (values[gesture_value::gateDivision]), 0);

    pitchOn = isOn (values[gesture_value::pitchOn]);
    if (pitchOn)
        pitchShifter.setCurrentRatio (1.0);

    filterOn = isOn (values[gesture_value::filterOn]);
    flangerOn = isOn (values[gesture_value::flangerOn]);
    driveOn = isOn (values[gesture_value::driveOn]);
    ringOn = isOn (values[gesture_value::ringModOn]);
    crushOn = isOn (values[gesture_value::crushOn]);

    tapeOn = isOn (values[gesture_value::tapeOn]);
    if (tapeOn)
    {
        // The curve percentage maps to an exponent from 1 to 4: 50 gives 2.5.
        tapeStop.setExponent (1.0 + 3.0 * (double) clamp01 (values[gesture_value::tapeCurve] * 0.01f));
        tapeStop.restart();
    }

    delayOn = isOn (values[gesture_value::delayOn]);
    delayStepSamples = transport.samplesPerDivision (divisionDenominator (values[gesture_value::delayDivision]), 0);

    // Unsigned arithmetic wraps, and the seed differs from one start to the next, so each gesture
    // can take another course of the motion curve.
    randomSeed = 0x489E78B4u - startCount * 0x7A143589u;
    startCount += 1;
    reverbOn = isOn (values[gesture_value::reverbOn]);

    elapsedSamples = 0;
    // Movement and space divide by 50 so that 50 is neutral and are held to 0..2; destroy divides
    // by 100 and is held to 0..1.
    setMacros (values[gesture_value::macroMovement] / 50.0f, values[gesture_value::macroSpace] / 50.0f,
               values[gesture_value::macroDestroy] / 100.0f);
    // A non-positive length falls back to one bar, and the floor of 1 keeps every division by
    // lengthSamples defined.
    lengthSamples = std::max<std::int64_t> (1, newLengthSamples > 0 ? newLengthSamples : barSamples);
    playTarget = 1.0f;
    tailSamples = (delayOn || reverbOn) ? tailLength : 0;

    // The new gesture's position from the start: until this voice renders, the displays would
    // otherwise read the position its previous gesture last published.
    progress.store (0.0f);

    // Without ramping, so the new gesture's gains take their values at once instead of gliding
    // from the previous gesture's.
    controlUpdate (0.0, false);
}

void GestureVoice::setMacros (float movement, float space, float destroy) noexcept
{
    movementFactor = juce::jlimit (0.0f, 2.0f, movement);
    spaceFactor = juce::jlimit (0.0f, 2.0f, space);
    destroyAmount = juce::jlimit (0.0f, 1.0f, destroy);
}

// The new motion settings take effect at the next controlUpdate.
void GestureVoice::setMotion (float target, float shape, float direction, float amount) noexcept
{
    values[gesture_value::motionTarget] = target;
    values[gesture_value::motionShape] = shape;
    values[gesture_value::motionDirection] = direction;
    values[gesture_value::motionAmount] = amount;
}

// Only a playing stutter takes a new loop length.
void GestureVoice::setLoopLength (int samples) noexcept
{
    if (stutterOn && isPlaying())
        looper.setLoopLength (samples);
}

// The speed is held to 0.2..4 before it reaches the replay.
void GestureVoice::setDivideSpeed (float speed) noexcept
{
    if (divideOn && isPlaying())
        divideBuffer.setSpeed (juce::jlimit (0.2, 4.0, (double) speed));
}

// Stored only; controlUpdate passes it to the gate on the next stretch.
void GestureVoice::setGateStepSamples (int samples) noexcept
{
    if (gateOn)
        gateStepSamples = samples;
}

// Stored only; controlUpdate applies it to the delay, kept within its line, on the next stretch.
void GestureVoice::setDelayStepSamples (int samples) noexcept
{
    if (delayOn)
        delayStepSamples = samples;
}

// Takes new values but keeps the first value of each module's range as it was, so a refresh cannot
// change those values mid-gesture.
void GestureVoice::refresh (const float* newValues) noexcept
{
    float switches[numModules];
    for (int module = 0; module < numModules; ++module)
        switches[module] = values[moduleValueRanges[(size_t) module].first];

    std::copy (newValues, newValues + numGestureValues, values);

    for (int module = 0; module < numModules; ++module)
        values[moduleValueRanges[(size_t) module].first] = switches[module];
}

//==============================================================================
float GestureVoice::motionDepth() const noexcept
{
    // The amount percentage scaled by the movement macro, held to 0..1: amount 60 with movement
    // 1.5 gives 0.9.
    return clamp01 (values[gesture_value::motionAmount] * 0.01f * movementFactor);
}

float GestureVoice::motionCurveAt (double p) const noexcept
{
    return motion_curve::value (choiceIndex (values[gesture_value::motionShape], 255),
                                choiceIndex (values[gesture_value::motionDirection], 255), p, randomSeed);
}

float GestureVoice::motionFactorAtPosition (std::int64_t position) const noexcept
{
    // Straight between the curve's points, which lie every motionStepSamples from the start.
    const auto progressAt = [this] (std::int64_t samples)
    { return juce::jlimit (0.0, 1.0, (double) samples / (double) lengthSamples); };
    const float a = motionDepth();
    // E.g. position 70 lies between the points 64 and 96, so the factor is 6/32 of the way from
    // the first to the second.
    const auto point = position - position % motionStepSamples;
    // Depth a blends between 1 and the curve: a = 0.5 with a curve value of 0.2 gives 0.6.
    const float before = 1.0f - a + a * motionCurveAt (progressAt (point));
    if (point == position)
        return before;

    const float after = 1.0f - a + a * motionCurveAt (progressAt (point + motionStepSamples));
    return before + (after - before) * (float) (position - point) / (float) motionStepSamples;
}

// Turns a motion factor into the gain of its target; the delay mix is also scaled by the space
// macro and held to 0..1, and any other target takes the factor itself.
float GestureVoice::motionGainFor (int target, float factor) const noexcept
{
    switch (target)
    {
        case targetGateDepth: return values[gesture_value::gateDepth] * 0.01f * factor;
        case targetCrushMix: return values[gesture_value::crushMix] * 0.01f * factor;
        case targetDelayMix: return clamp01 (factor * spaceFactor * values[gesture_value::delayMix] * 0.01f);
        default: return factor; // the volume
    }
}

// Only the gate depth, crusher mix, delay level and volume can move within a stretch; for other
// targets nothing ramps here.
void GestureVoice::rampMovingGainTo (float factor) noexcept
{
    const float gain = motionGainFor (movingGainTarget, factor);
    switch (movingGainTarget)
    {
        case targetGateDepth: gate.rampDepthTo (gain); break;
        case targetCrushMix: crusher.rampMixTo (gain); break;
        case targetDelayMix: tails->delay.rampWetLevelTo (gain); break;
        case targetVolume: wetGain.rampTo (gain); break;
        default: break;
    }
}

template <typename RenderPiece>
void GestureVoice::followMotion (int startSample, int numSamples, RenderPiece&& renderPiece) noexcept
{
    // The stretch in pieces that end on the curve's points (or the stretch's end): over each
    // the moving gain glides to the curve's value where the piece ends.
    const int end = startSample + numSamples;
    for (int first = startSample; first < end;)
    {
        const auto position = elapsedSamples + (first - startSample);
        // E.g. with elapsedSamples 100 and first at startSample, 100 % 32 is 4, so the piece ends
        // 28 samples on, at position 128, a point of the curve.
        const int last = (int) std::min<std::int64_t> (end, first + motionStepSamples - position % motionStepSamples);
        // The gain is set to reach the curve's value at the piece's end, so consecutive pieces
        // join into one line.
        rampMovingGainTo (motionFactorAtPosition (elapsedSamples + (last - startSample)));
        renderPiece (first, last - first);
        first = last;
    }
}

void GestureVoice::controlUpdate (double p, bool rampGains) noexcept
{
    // The gains that follow the motion curve ramp over each stretch from their last value,
    // so that they do not step once per block; a start takes its own values at once. While
    // the motion moves one of them, the stretch's rendering walks it along the curve.
    const float M = movementFactor;
    const float a = motionDepth();
    // Values below 1 switch the motion off; higher ones are truncated and capped at the volume
    // target.
    const int target = values[gesture_value::motionTarget] >= 1.0f
                           ? (int) std::min (values[gesture_value::motionTarget], 6.0f)
                           : targetOff;
    // When the motion is off factorFor returns 1 for every stage, so this value only matters for
    // the pitch and cutoff offsets, which also check the target.
    const float c = target == targetOff ? 0.5f : motionCurveAt (p);
    const float u = 1.0f - a + a * c;
    const auto factorFor = [&] (int module) { return target == module ? u : 1.0f; };

    const bool targetOn = (target == targetGateDepth && gateOn) || (target == targetCrushMix && crushOn)
                          || (target == targetDelayMix && delayOn) || target == targetVolume;
    // A gain moves sample by sample only with a positive depth and its stage on; pitch and cutoff
    // get their offset once per stretch instead.
    movingGainTarget = a > 0.0f && targetOn ? target : targetOff;

    if (stutterOn)
    {
        looper.setSmoothing (values[gesture_value::stutterSmoothing]);
        looper.setReverse (isOn (values[gesture_value::stutterReverse]));
    }

    if (divideOn)
        divideBuffer.setSmoothing (values[gesture_value::divideSmoothing]);

    if (tapeOn)
        tapeStop.setExponent (1.0 + 3.0 * (double) clamp01 (values[gesture_value::tapeCurve] * 0.01f));

    if (gateOn)
    {
        gate.setStepSamples (gateStepSamples);
        const float depth = motionGainFor (targetGateDepth, factorFor (targetGateDepth));
        if (rampGains)
            gate.rampDepthTo (depth);
        else
            gate.setDepth (depth);
        gate.setTimes (values[gesture_value::gateAttack], values[gesture_value::gateRelease]);
        gate.setPattern (choiceIndex (values[gesture_value::gatePattern], 255));
    }

    if (pitchOn)
    {
        // The curve's distance from 0.5 times depth gives the offset in semitones, up to ±12:
        // curve value 1 at depth 1 adds 12.
        const double offset = target == targetPitch ? (double) ((c - 0.5f) * 24.0f * a) : 0.0;
        pitchShifter.setTargetRatio (std::pow (2.0, ((double) values[gesture_value::pitchSemitones] + offset) / 12.0));
        const double glide = (double) values[gesture_value::pitchGlide] * 0.001 * sampleRate;
        // Glide time in samples becomes a one-pole coefficient: 20 ms at 48 kHz is 960 samples,
        // about 0.00104; a glide of one sample or less jumps straight to the target.
        pitchShifter.setGlideCoefficient (glide <= 1.0 ? 1.0 : 1.0 - std::exp (-1.0 / glide));
    }

    if (filterOn)
    {
        // The cutoff moves up to two octaves either way at full depth.
        const float octaves = target == targetCutoff ? (c - 0.5f) * 4.0f * a : 0.0f;
        filter.setType (choiceIndex (values[gesture_value::filterType], 2));
        filter.setBaseCutoff (values[gesture_value::filterCutoff] * std::exp2 (octaves));
        filter.setResonance (clamp01 (values[gesture_value::filterResonance] * 0.01f));
        filter.setSweepOctaves (M * values[gesture_value::filterMod]);
    }

    if (flangerOn)
    {
        // The depth in milliseconds, held to 0.1..20, becomes samples: 5 ms at 48 kHz is 240.
        const float depth =
            juce::jlimit (0.1f, 20.0f, values[gesture_value::flangerDepth]) * 0.001f * (float) sampleRate;
        // Rate in Hz becomes an LFO phase increment in radians per sample.
        flanger.setLfoIncrement ((double) juce::jlimit (0.02f, 10.0f, values[gesture_value::flangerRate])
                                 * 6.283185307179586 / sampleRate);
        flanger.setDelay (depth, depth + 2.0f);
        flanger.setFeedback (juce::jlimit (0.0f, 0.95f, values[gesture_value::flangerFeedback] * 0.01f));
        flanger.setMix (clamp01 (values[gesture_value::flangerMix] * 0.01f));
        flanger.setQuadrature (isOn (values[gesture_value::flangerStereo]));
    }

    if (driveOn)
    {
        drive.setAmount (clamp01 (values[gesture_value::driveAmount] * 0.01f));
        drive.setTone (clamp01 (values[gesture_value::driveTone] * 0.01f));
        drive.setMix (clamp01 (values[gesture_value::driveMix] * 0.01f));
    }

    if (ringOn)
    {
        ringModulator.setFrequency (values[gesture_value::ringModFreq]);
        ringModulator.setMix (clamp01 (values[gesture_value::ringModMix] * 0.01f));
    }

    if (crushOn)
    {
        const float bits = values[gesture_value::crushBits], rate = values[gesture_value::crushRate];
        const float mix = motionGainFor (targetCrushMix, factorFor (targetCrushMix));
        if (rampGains)
            crusher.setParametersRampingMix (bits, rate, mix);
        else
            crusher.setParameters (bits, rate, mix);
    }

    // The destroy stage is configured and run only above the crusher's threshold.
    if (destroyAmount > BitCrusher::destroyThreshold)
        destroyStage.setDestroyAmount (destroyAmount);

    if (delayOn)
    {
        auto& delay = tails->delay;
        // The delay time is kept between 1 and one less than the line's length.
        delay.setDelaySamples (juce::jlimit (1, std::max (1, delay.getLineSamples() - 1), delayStepSamples));
        delay.setFeedback (juce::jlimit (0.0f, 0.95f, values[gesture_value::delayFeedback] * 0.01f));
        delay.setFilterFrequency (values[gesture_value::delayFilterFreq]);
        const float level = motionGainFor (targetDelayMix, factorFor (targetDelayMix));
        if (rampGains)
            delay.rampWetLevelTo (level);
        else
            delay.setWetLevel (level);
        delay.setPingPong (isOn (values[gesture_value::delayPingPong]));
    }

    if (reverbOn)
    {
        auto& reverb = tails->reverb;
        reverb.setRoom (clamp01 (values[gesture_value::reverbSize] * 0.01f),
                        clamp01 (values[gesture_value::reverbDamp] * 0.01f));
        reverb.setSendLevel (clamp01 (values[gesture_value::reverbMix] * 0.01f * spaceFactor));
    }

    // Sets the volume last, after every stage has been configured for this stretch.
    const float volume = motionGainFor (targetVolume, factorFor (targetVolume));
    if (rampGains)
        wetGain.rampTo (volume);
    else
        wetGain.jumpTo (volume);
}

//==============================================================================
void GestureVoice::renderStretch (float* const* outputs, const float* const* dry, int numChannels, int startSample,
                                  int numSamples) noexcept
{
    // addTails renders tails only after a stretch that passed the checks below, so the flag starts
    // cleared on every call.
    stretchRendered = false;
    movingGainTarget = targetOff; // until the control update finds one
    // Clamped so the stretch never runs past the block-sized buffers; an empty or out-of-range
    // stretch returns with nothing added.
    numSamples = std::min (numSamples, maxBlockSize - startSample);
    if (! isActive() || numSamples <= 0 || startSample < 0)
        return;

    stretchRendered = true;
    const int ch = std::min (numChannels, 2);
    const int end = startSample + numSamples;
    // A voice renders while it plays or while its fade is still audible; past that only its tails
    // continue.
    const bool rendering = playTarget > 0.5f || fadeGain > 0.0001f;
    const bool feedsTails = (delayOn || reverbOn) && tailSamples > 0;

    const double p = juce::jlimit (0.0, 1.0, (double) elapsedSamples / (double) lengthSamples);
    // Progress is published only while playing; a fading or idle voice shows 0.
    progress.store (isPlaying() ? (float) p : 0.0f);

    float* workChannels[2] = { work[0].data(), work[1].data() };

    // Runs a stage over the stretch; when the motion moves its gain, in pieces along the curve.
    const auto renderMoving = [&] (int target, auto&& render)
    {
        if (movingGainTarget == target)
            followMotion (startSample, numSamples, render);
        else
            render (startSample, numSamples);
    };

    if (rendering)
    {
        // Ramps the gains from their last values toward this stretch's, so they do not step once
        // per block.
        controlUpdate (p, true);
        if (pendingMemories.pending)
            restartModuleMemories();
        const double progressStep = 1.0 / (double) lengthSamples;

        // The dry input is copied to the same offsets in the work buffer, which every stage then
        // processes in place.
        for (int c = 0; c < ch; ++c)
            std::copy (dry[c] + startSample, dry[c] + end, workChannels[c] + startSample);

        // The stages run in a fixed order: replays first, then gate, pitch, filter, flanger, ring,
        // crusher, drive, tape stop and destroy.
        looper.render (workChannels, ch, startSample, numSamples);
        divideBuffer.process (workChannels, ch, startSample, numSamples);

        if (gateOn)
            renderMoving (targetGateDepth, [&] (int first, int count)
                          { gate.process (workChannels, ch, first, count, elapsedSamples + (first - startSample)); });
        if (pitchOn)
        {
            pitchShifter.process (workChannels, ch, startSample, numSamples);
            pitchUsed = true;
        }
        if (filterOn)
            filter.process (workChannels, ch, startSample, numSamples, p, progressStep);
        if (flangerOn)
        {
            flanger.process (workChannels, ch, startSample, numSamples);
            flangerUsed = true;
        }
        if (ringOn)
            ringModulator.process (workChannels, ch, startSample, numSamples);
        if (crushOn)
            renderMoving (targetCrushMix,
                          [&] (int first, int count) { crusher.process (workChannels, ch, first, count); });
        if (driveOn)
            drive.process (workChannels, ch, startSample, numSamples);
        if (tapeOn)
            tapeStop.process (workChannels, ch, startSample, numSamples, p, progressStep);
        if (destroyAmount > BitCrusher::destroyThreshold)
            destroyStage.process (workChannels, ch, startSample, numSamples);
    }

    if (! rendering)
    {
        // Nothing was rendered: the wet signal is silence, whatever the work buffer holds.
        for (int c = 0; c < ch; ++c)
            std::fill (workChannels[c] + startSample, workChannels[c] + end, 0.0f);
    }

    // The wet gain of each sample (silence when nothing was rendered).
    float* gains = wetGains.data();
    if (rendering)
        renderMoving (targetVolume,
                      [&] (int first, int count)
                      {
                          // Each piece takes the next count values of the wet gain's ramp, so the
                          // per-sample gains carry the volume motion.
                          const auto line = wetGain.next (count);
                          for (int k = 0; k < count; ++k)
                              gains[first + k] = line.at (k);
                      });
    else
        std::fill (gains + startSample, gains + end, 0.0f);

    // Equal-power wet fade. While the fade stands still its gains are constant; while it moves,
    // its gains are found for a run of samples at a time (the sine and cosine vectorise).
    int i = startSample;

    while (i < end && fadeGain != playTarget)
    {
        constexpr int runLength = 64;
        float fades[runLength], sines[runLength], cosines[runLength];
        int count = 0;

        for (; count < runLength && i + count < end && fadeGain != playTarget; ++count)
        {
            // The fade steps toward playTarget by fadeStep and never overshoots, so the loop ends
            // exactly on the target.
            fadeGain = playTarget > fadeGain ? std::min (fadeGain + fadeStep, playTarget)
                                             : std::max (fadeGain - fadeStep, playTarget);
            fades[count] = fadeGain;
        }

        for (int k = 0; k < count; ++k)
        {
            float s, c;
            fast_math::sinCos (fades[k] * halfPi, s, c);
            // The sine already includes the wet gain of each sample, so one product gives the
            // faded wet signal.
            sines[k] = s * gains[i + k];
            cosines[k] = c;
        }

        for (int c = 0; c < ch; ++c)
        {
            const float* source = work[(size_t) c].data() + i;
            float* w = wet[(size_t) c].data() + i;
            float* out = outputs[c] + i;

            // The wet buffer is written only when delay or reverb will read it in addTails.
            if (feedsTails)
                for (int k = 0; k < count; ++k)
                    w[k] = source[k] * sines[k];

            for (int k = 0; k < count; ++k)
            {
                const float mixed = cosines[k] * out[k] + source[k] * sines[k];
                // While the fade is at zero the output passes through unchanged.
                out[k] = fades[k] > 0.0f ? mixed : out[k];
            }
        }

        i += count;
    }

    if (i < end)
    {
        // The fade stands still here: fadeGain 0.5 gives θ = π/4, wet and existing output both
        // weighted about 0.707.
        const float theta = fadeGain * halfPi;
        const float sine = std::sin (theta), k = std::cos (theta);

        for (int c = 0; c < ch; ++c)
        {
            const float* source = work[(size_t) c].data();
            float* out = outputs[c];

            if (feedsTails)
            {
                float* w = wet[(size_t) c].data();
                for (int j = i; j < end; ++j)
                    w[j] = source[j] * (sine * gains[j]);
            }

            // A fade at zero leaves the output untouched, even though the wet buffer above may
            // still be filled.
            if (fadeGain > 0.0f)
                for (int j = i; j < end; ++j)
                    out[j] = k * out[j] + source[j] * (sine * gains[j]);
        }
    }
}

void GestureVoice::addTails (float* const* outputs, int numChannels, int startSample, int numSamples) noexcept
{
    // Tails follow only a stretch that renderStretch accepted, and only once per stretch, since
    // the flag is cleared here.
    if (! stretchRendered)
        return;

    stretchRendered = false;
    numSamples = std::min (numSamples, maxBlockSize - startSample);
    const int ch = std::min (numChannels, 2);
    // Only after the fade has fully closed do the tails start counting down toward silence.
    const bool fadedOut = playTarget < 0.5f && fadeGain <= 0.0001f;

    if ((delayOn || reverbOn) && tailSamples > 0)
    {
        const float* wetChannels[2] = { wet[0].data(), wet[1].data() };
        // The current tails take the faded wet signal and may follow the motion when the delay mix
        // is the moving target.
        runTails (*tails, delayOn, reverbOn, wetChannels, tailSamples, fadedOut, movingGainTarget == targetDelayMix,
                  outputs, ch, startSample, numSamples);
    }

    if (ringOutSamples > 0)
    {
        const float* silent[2] = { silence.data(), silence.data() };
        // A ring-out gets silence as input and is always ending, so it closes with its fade.
        runTails (*ringOut, ringOutDelayOn, ringOutReverbOn, silent, ringOutSamples, true, false, outputs, ch,
                  startSample, numSamples);
        ringOutSamples = std::max<std::int64_t> (0, ringOutSamples - numSamples);
    }

    // Both make-way parts are added after the tails: the fade still being rendered and any
    // leftover rendered at once earlier.
    renderMakeWay (outputs, ch, startSample, numSamples);
    addRingOutFade (outputs, ch, startSample, numSamples);

    // Advanced only after everything for this stretch is rendered, so positions inside it count
    // from the stretch's start.
    elapsedSamples += numSamples;

    if (fadedOut)
    {
        // Once faded out the replays stop, and the tail countdown begins.
        looper.stop();
        divideBuffer.stop();
        tailSamples = std::max<std::int64_t> (0, tailSamples - numSamples);
        progress.store (0.0f);
    }
}

void GestureVoice::runTails (TailModules& set, bool withDelay, bool withReverb, const float* const* source,
                             std::int64_t samplesLeft, bool ending, bool delayFollowsMotion, float* const* outputs,
                             int ch, int startSample, int numSamples) noexcept
{
    // The last stretch of the tails fades to silence instead of stopping dead.
    const bool endingTails = ending && samplesLeft - numSamples < tailFadeSamples;
    float* tailChannels[2] = { tailScratch[0].data(), tailScratch[1].data() };
    // Near the end the tails render into a zeroed scratch first, so their own output alone can be
    // faded before it is added.
    float* const* destination = endingTails ? tailChannels : outputs;

    if (endingTails)
        for (int c = 0; c < ch; ++c)
            std::fill (tailChannels[c] + startSample, tailChannels[c] + startSample + numSamples, 0.0f);

    if (withDelay)
    {
        const auto renderDelay = [&] (int first, int count)
        { set.delay.process (source, destination, ch, first, count); };
        // The delay follows the curve in pieces only when the delay mix is the moving gain.
        if (delayFollowsMotion)
            followMotion (startSample, numSamples, renderDelay);
        else
            renderDelay (startSample, numSamples);
        // Marks the memory as written, so the next clear resets it.
        set.delayUsed = true;
    }

    if (withReverb)
    {
        set.reverb.process (source, destination, ch, startSample, numSamples, reverbScratch[0].data(),
                            reverbScratch[1].data());
        set.reverbUsed = true;
    }

    if (endingTails)
    {
        const float perSample = 1.0f / (float) tailFadeSamples;
        for (int j = 0; j < numSamples; ++j)
        {
            const auto remaining = samplesLeft - j;
            // Remaining samples over the fade length, capped at 1 and 0 once none are left: 2400
            // of 4800 gives 0.5.
            const float g = remaining <= 0 ? 0.0f : std::min (1.0f, (float) remaining * perSample);
            for (int c = 0; c < ch; ++c)
                outputs[c][startSample + j] += g * tailChannels[c][startSample + j];
        }
    }
}

// Adds the next part of the make-way leftover rendered all at once, at most one stretch's worth
// per call.
void GestureVoice::addRingOutFade (float* const* outputs, int ch, int startSample, int numSamples) noexcept
{
    const int count = std::min (numSamples, fadeOutEnd - fadeOutRead);
    if (count <= 0)
        return;

    for (int c = 0; c < std::min (ch, channels); ++c)
        juce::FloatVectorOperations::add (outputs[c] + startSample, fadeOutBuffer[c].data() + fadeOutRead, count);

    fadeOutRead += count;
    // Once the leftover has played out both indices return to 0, so the next leftover starts from
    // the front.
    if (fadeOutRead >= fadeOutEnd)
        fadeOutRead = fadeOutEnd = 0;
}

// renderStretch must run first: it fills the wet buffer and sets the flag that addTails needs.
void GestureVoice::process (float* const* outputs, const float* const* dry, int numChannels, int startSample,
                            int numSamples) noexcept
{
    renderStretch (outputs, dry, numChannels, startSample, numSamples);
    addTails (outputs, numChannels, startSample, numSamples);
}
