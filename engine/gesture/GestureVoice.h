#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "capture/DivideBuffer.h"
#include "capture/StutterLooper.h"
#include "dsp/BitCrusher.h"
#include "dsp/DriveStage.h"
#include "dsp/Flanger.h"
#include "dsp/GainRamp.h"
#include "dsp/GateStage.h"
#include "dsp/PitchShifter.h"
#include "dsp/ReverbSend.h"
#include "dsp/RingModulator.h"
#include "dsp/SweepFilter.h"
#include "dsp/TapeStop.h"
#include "dsp/TempoDelay.h"
#include "gesture/GestureRecord.h"

class CaptureBuffer;
struct TransportClock;

/** Plays one gesture: holds a copy of its 60 values, owns one of every effect module, runs
    the motion and the macros, and crossfades its result into the output at equal power.
    A released voice fades out at its own speed and lets its delay and reverb ring on for
    a few seconds, ending them with a short fade.

    A new gesture may take the voice while the delay and reverb of its last one still ring.
    The voice keeps two sets of delay and reverb for that: the new gesture gets the set with
    silent memories, and the ringing set goes on decaying beside it, fed silence, as after a
    release. When the second set is itself still ringing from the gesture before, the older
    tails make way: their last fade is rendered at once and played out from a buffer.

    Rendering a stretch is split in two so that the engine can apply the fades of both of
    its voices before either adds its tails: `renderStretch` runs the chain and the fade,
    `addTails` adds delay and reverb. `process` does both for a voice on its own.
    Audio thread only, except `progress`. */
class GestureVoice
{
public:
    GestureVoice() = default;

    /** Allocates every module and buffer for the rate, the longest stretch and 1..2 channels. */
    void prepare (double newSampleRate, int newMaxBlockSize, int numChannels, const CaptureBuffer& captureBuffer);

    /** Silence at once: stops everything and clears every module's memory. No allocation. */
    void reset() noexcept;

    /** Starts a gesture: takes the module switches from `values`, copies the captured input
        for the stutter and the divide replay, and begins fading in. lengthSamples is the
        gesture length (-1 for Hold: the progress then spans barSamples). samplesAfterStart is
        how much of the input already captured comes at or after the start (the rest of the
        block that starts it): the live input the voice renders next follows the captured
        input that lies before those samples. */
    void start (const float* values, const TransportClock& transport, std::int64_t lengthSamples,
                std::int64_t barSamples, float repeatFactor, int samplesAfterStart = 0) noexcept;

    /** Fades out from the next rendered sample; delay and reverb ring on afterwards. */
    void release() noexcept { playTarget = 0.0f; }

    /** The macros as factors: movement and space 0..2, destroy 0..1 (clamped). */
    void setMacros (float movement, float space, float destroy) noexcept;
    /** The raw motion values: target, shape, direction, amount. */
    void setMotion (float target, float shape, float direction, float amount) noexcept;
    /** Live stutter loop length in samples (only while playing a gesture with stutter on). */
    void setLoopLength (int samples) noexcept;
    /** Live divide replay speed (only while playing a gesture with divide on). */
    void setDivideSpeed (float speed) noexcept;
    /** Live gate step in samples (only for a gesture started with the gate on). */
    void setGateStepSamples (int samples) noexcept;
    /** Live delay time in samples (only for a gesture started with the delay on). */
    void setDelayStepSamples (int samples) noexcept;
    /** Takes every value except the module on switches, which stay as they were at the start. */
    void refresh (const float* values) noexcept;

    /** Runs the chain over [startSample, startSample + numSamples) and crossfades it into
        outputs (which hold the input or the other voice's result). */
    void renderStretch (float* const* outputs, const float* const* dry, int numChannels, int startSample,
                        int numSamples) noexcept;
    /** Adds delay and reverb of the stretch last rendered into outputs and advances the voice. */
    void addTails (float* const* outputs, int numChannels, int startSample, int numSamples) noexcept;
    /** renderStretch followed by addTails, for a voice that plays alone. */
    void process (float* const* outputs, const float* const* dry, int numChannels, int startSample,
                  int numSamples) noexcept;

    /** Playing, fading or ringing its tails (its own gesture's or an earlier one's). */
    bool isActive() const noexcept
    {
        return playTarget > 0.5f || fadeGain > 0.0001f || tailSamples > 0 || ringOutSamples > 0
               || makeWayDone < makeWayLength || fadeOutRead < fadeOutEnd;
    }
    /** Playing a gesture (not released). */
    bool isPlaying() const noexcept { return playTarget > 0.5f; }
    bool isGateOn() const noexcept { return gateOn; }
    bool isDelayOn() const noexcept { return delayOn; }

    float getFadeGain() const noexcept { return fadeGain; }
    std::int64_t getLengthSamples() const noexcept { return lengthSamples; }
    /** Samples the delay and reverb of the voice's own gesture may still ring. */
    std::int64_t getTailSamples() const noexcept { return tailSamples; }
    std::uint32_t getRandomSeed() const noexcept { return randomSeed; }
    const StutterLooper& getLooper() const noexcept { return looper; }

    /** Length of the fade that ends the tails, in samples. */
    std::int64_t getTailFadeSamples() const noexcept { return tailFadeSamples; }

    // Written by the audio thread at every start and rendered stretch, read by the editor's
    // displays: the position within the gesture, 0..1 (0 when not playing).
    std::atomic<float> progress { 0.0f };

private:
    /** A delay and a reverb with their memories. */
    struct TailModules
    {
        TempoDelay delay;
        ReverbSend reverb;
        bool delayUsed = false, reverbUsed = false; // written since their last clear

        void prepare (double sampleRate, int numChannels, int maxBlockSize);
        void clear() noexcept;
    };

    void controlUpdate (double p, bool rampGains) noexcept;
    float motionDepth() const noexcept;
    float motionCurveAt (double p) const noexcept;
    float motionFactorAtPosition (std::int64_t position) const noexcept;
    float motionGainFor (int target, float factor) const noexcept;
    void rampMovingGainTo (float factor) noexcept;
    template <typename RenderPiece>
    void followMotion (int startSample, int numSamples, RenderPiece&& renderPiece) noexcept;
    void clearEffectMemory() noexcept;
    void planModuleMemories (int samplesAfterStart) noexcept;
    void restartModuleMemories() noexcept;
    void readSourceBefore (int gap, int count) noexcept;
    void readInputBefore (std::int64_t end, int count) noexcept;
    void readReplayEndBefore (int gap, int count) noexcept;
    void fadeInHistory (int from, int count) noexcept;
    void letTailsRingOut() noexcept;
    void renderRingOutFade() noexcept;
    void renderMakeWay (float* const* outputs, int ch, int startSample, int numSamples) noexcept;
    void runTails (TailModules&, bool withDelay, bool withReverb, const float* const* source, std::int64_t samplesLeft,
                   bool ending, bool delayFollowsMotion, float* const* outputs, int ch, int startSample,
                   int numSamples) noexcept;
    void addRingOutFade (float* const* outputs, int ch, int startSample, int numSamples) noexcept;

    const CaptureBuffer* capture = nullptr;
    double sampleRate = 48000.0;
    int maxBlockSize = 0;
    int channels = 2;

    StutterLooper looper;
    DivideBuffer divideBuffer;
    GateStage gate;
    PitchShifter pitchShifter;
    SweepFilter filter;
    Flanger flanger;
    DriveStage drive;
    RingModulator ringModulator;
    BitCrusher crusher;
    TapeStop tapeStop;
    BitCrusher destroyStage;

    // The three sets of delay and reverb: `tails` is fed by the voice's gesture, `ringOut`
    // rings out the tails of the gesture the voice played before it, and `makingWay` fades
    // out the tails of the one before that, which make way for the newer ones.
    TailModules tailSets[3];
    TailModules* tails = &tailSets[0];
    TailModules* ringOut = &tailSets[1];
    TailModules* makingWay = &tailSets[2];

    float values[numGestureValues] {};

    bool stutterOn = false, divideOn = false, gateOn = false, pitchOn = false, filterOn = false, flangerOn = false,
         driveOn = false, ringOn = false, crushOn = false, tapeOn = false, delayOn = false, reverbOn = false;

    // Whether the pitch and flanger memories hold anything since their last clear.
    bool pitchUsed = false, flangerUsed = false;

    // The pitch shifter, filter and flanger of a start take the audio before it into their
    // memories when the voice renders the start's first sample: a start that never sounds
    // (another one replaces it at the same offset) costs nothing for them.
    struct PendingMemories
    {
        bool pending = false;
        bool pitchWasRunning = false, filterWasRunning = false, flangerWasRunning = false;
        std::int64_t liveStart = 0;  // capture position of the first live sample the start renders
        std::int64_t captureEnd = 0; // samples captured when the replays took their copies
    };
    PendingMemories pendingMemories;

    int gateStepSamples = 1;
    int delayStepSamples = 1;
    float movementFactor = 1.0f;
    float spaceFactor = 1.0f;
    float destroyAmount = 0.0f;
    GainRamp wetGain; // the motion target Volume sets it

    // The gain that follows the motion curve within the stretch being rendered (a motion
    // target with a depth above 0 whose module is on), else 0. Set by the control update.
    int movingGainTarget = 0;
    std::uint32_t randomSeed = 1;
    std::uint32_t startCount = 0;
    float fadeGain = 0.0f;
    float playTarget = 0.0f;
    float fadeStep = 0.001f;
    std::int64_t elapsedSamples = 0;
    std::int64_t lengthSamples = 1;
    std::int64_t tailSamples = 0;
    std::int64_t tailLength = 0;
    std::int64_t tailFadeSamples = 1;
    std::int64_t makeWayFadeSamples = 1; // the fade of tails that make way for newer ones
    bool stretchRendered = false;

    // The tails ringing out on `ringOut`: which of its modules ring, and for how many samples more.
    bool ringOutDelayOn = false, ringOutReverbOn = false;
    std::int64_t ringOutSamples = 0;

    // The tails fading out on `makingWay`, rendered block by block: which of its modules ring,
    // how far the fade has come, how long it is, the gain it starts from, and the samples
    // the tails had left to ring when they began to make way (their own closing fade).
    bool makeWayDelayOn = false, makeWayReverbOn = false;
    int makeWayDone = 0, makeWayLength = 0;
    float makeWayStartGain = 0.0f;
    std::int64_t makeWayRingLeft = 0;

    // The rest of a make-way fade that had to give its set to a newer one before it ended,
    // rendered ahead: samples
    // [fadeOutRead, fadeOutEnd) of fadeOutBuffer are still to be added to the output.
    int fadeOutRead = 0, fadeOutEnd = 0;

    std::vector<float> work[2], wet[2], reverbScratch[2], tailScratch[2], fadeOutBuffer[2];
    std::vector<float> wetGains;   // the wet gain of each sample of the stretch being rendered
    std::vector<float> silence;    // the input of tails that ring out
    std::vector<float> history[2]; // the input before a start, for the memories of modules that start

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureVoice)
};
