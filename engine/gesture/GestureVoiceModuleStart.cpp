#include "gesture/GestureVoice.h"
#include "capture/CaptureBuffer.h"
#include "dsp/FastMath.h"

#include <algorithm>

// What a pitch shifter, filter or flanger holds when it starts on this voice.

void GestureVoice::planModuleMemories (int samplesAfterStart) noexcept
{
    // Only a module that ran up to now has the audio just before the start in its memory. A
    // start that has not rendered yet leaves the memories as they were before it, so a second
    // start before the first sample keeps what the first found.
    auto& plan = pendingMemories;
    if (! plan.pending)
    {
        const bool wasRendering = isPlaying() || fadeGain > 0.0001f;
        plan.pitchWasRunning = wasRendering && pitchOn;
        plan.filterWasRunning = wasRendering && filterOn;
        plan.flangerWasRunning = wasRendering && flangerOn;
    }

    plan.pending = true;
    plan.captureEnd = capture != nullptr ? (std::int64_t) capture->totalWritten.load (std::memory_order_acquire) : 0;
    plan.liveStart = plan.captureEnd - std::max (0, samplesAfterStart);
}

void GestureVoice::restartModuleMemories() noexcept
{
    // A pitch shifter or flanger that starts now would otherwise read silence (or an earlier
    // gesture's audio) until its taps reach what it receives from now on: a dropout and a
    // click; a filter would ring with an earlier gesture's state. Their memories take the
    // audio that came before the first sample each will receive instead, shaped as the stages
    // before it would have shaped it, so that the two join. Modules that ran up to now keep
    // theirs. Each takes only as much as it can reach.
    const auto& plan = pendingMemories;
    pendingMemories.pending = false;

    const bool restartPitch = pitchOn && ! plan.pitchWasRunning;
    const bool restartFilter = filterOn && ! plan.filterWasRunning;
    const bool restartFlanger = flangerOn && ! plan.flangerWasRunning;
    if (! (restartPitch || restartFilter || restartFlanger))
        return;

    float* input[2] = { history[0].data(), history[1].data() };

    if (restartPitch)
    {
        const int count = pitchShifter.getReachSamples();
        readSourceBefore (0, count);
        pitchShifter.restartWith (input, channels, count);
        pitchUsed = true;
    }

    if (restartFilter || restartFlanger)
    {
        // Right after its start the pitch shifter plays its input a fixed delay late. The
        // filter warms up on the audio before what the flanger takes, shaping that too.
        const int gap = pitchOn ? pitchShifter.getStartDelay() : 0;
        const int warmUp = filterOn ? filter.getWarmUpSamples() : 0;
        const int flangerCount = restartFlanger ? flanger.getRestartSamples() : 0;
        readSourceBefore (gap, warmUp + flangerCount);
        fadeInHistory (0, warmUp + flangerCount);

        if (restartFilter)
        {
            filter.restartWith (input, channels, warmUp + flangerCount);
        }
        else if (filterOn && restartFlanger)
        {
            SweepFilter shaping = filter;
            shaping.restartWith (input, channels, warmUp + flangerCount);
        }

        if (restartFlanger)
        {
            if (warmUp > 0)
                fadeInHistory (warmUp, flangerCount);

            float* line[2] = { input[0] + warmUp, input[1] + warmUp };
            flanger.restartWith (line, channels, flangerCount);
            flangerUsed = true;
        }
    }
}

void GestureVoice::readSourceBefore (int gap, int count) noexcept
{
    // The `count` samples that the chain's source gave before its first sample, ending `gap`
    // samples before it, oldest first. The replays copy the input up to the end of the block
    // that starts them and play their copy from its beginning (a backwards loop from its
    // latest sample); the live input goes on from the start.
    const auto& plan = pendingMemories;
    const bool forwardLoop = looper.isActive() && ! looper.isReverse();

    if (divideBuffer.isPlaying() || forwardLoop)
    {
        // The input before the replay's beginning leads into it, where the capture holds it.
        // A replay that begins with the first sample captured, or with the oldest still held,
        // has no such input: its own end leads into it instead.
        const int length = divideBuffer.isPlaying() ? divideBuffer.getLoopLength() : looper.getLoopLength();
        const auto first = plan.captureEnd - length;
        const auto held = capture != nullptr ? std::min<std::int64_t> (plan.captureEnd, capture->capacity.load()) : 0;

        if (first - gap - count >= plan.captureEnd - held)
            readInputBefore (first - gap, count);
        else
            readReplayEndBefore (gap, count);
    }
    else if (looper.isActive())
    {
        readInputBefore (plan.captureEnd - 1 - gap, count);
    }
    else
    {
        readInputBefore (plan.liveStart - gap, count);
    }
}

void GestureVoice::readInputBefore (std::int64_t end, int count) noexcept
{
    // The `count` captured samples before position `end`, oldest first; silence where nothing
    // was captured.
    const auto first = end - count;
    const int missing = (int) juce::jlimit<std::int64_t> (0, count, -first);

    for (int c = 0; c < channels; ++c)
    {
        float* dest = history[c].data();
        std::fill (dest, dest + missing, 0.0f);
        if (capture != nullptr)
            capture->readSamples (c, (std::uint64_t) (first + missing), dest + missing, count - missing);
        else
            std::fill (dest + missing, dest + count, 0.0f);
    }
}

void GestureVoice::readReplayEndBefore (int gap, int count) noexcept
{
    // The replay's end, as if it had looped round to its beginning already. Over the last
    // stretch before the beginning, as long as the replay's own seam, the end blends at equal
    // power into the beginning read backwards, which meets the first sample without a step.
    const bool divide = divideBuffer.isPlaying();
    const int length = divide ? divideBuffer.getLoopLength() : looper.getLoopLength();
    const int seam = std::max (1, divide ? divideBuffer.getCrossfadeSamples() : looper.getCrossfadeSamples());
    if (length <= 0)
        return;

    auto readReplay = [&] (int c, int index, float* dest, int n)
    {
        if (divide)
            divideBuffer.readReplayed (c, index, dest, n);
        else
            looper.readReplayed (c, index, dest, n);
    };

    // history[i] lies `gap + count - i` samples before the first sample.
    const int total = gap + count;

    for (int c = 0; c < channels; ++c)
    {
        float* dest = history[c].data();

        for (int i = 0; i < count;)
        {
            int index = (int) (((std::int64_t) length - (total - i)) % length);
            index = index < 0 ? index + length : index;
            const int n = std::min (count - i, length - index);
            readReplay (c, index, dest + i, n);
            i += n;
        }

        // The joint: `distance` from the first sample, 1..seam, reads the beginning at that index.
        constexpr int runLength = 64;
        float beginning[runLength];

        for (int i = std::max (0, total - seam); i < count;)
        {
            const int n = std::min (runLength, count - i);
            const int nearest = total - (i + n - 1); // the distance of the run's last sample
            const int firstIndex = std::min (nearest, length - 1);
            const int lastIndex = std::min (total - i, length - 1);
            readReplay (c, firstIndex, beginning, lastIndex - firstIndex + 1);

            for (int k = 0; k < n; ++k)
            {
                const int distance = total - (i + k);
                const float backwards = beginning[std::min (distance, length - 1) - firstIndex];
                float toEnd, toBeginning;
                fast_math::sinCos ((float) distance / (float) seam * 1.5707963f, toEnd, toBeginning);
                dest[i + k] = toEnd * dest[i + k] + toBeginning * backwards;
            }

            i += n;
        }
    }
}

void GestureVoice::fadeInHistory (int from, int count) noexcept
{
    // The oldest samples fade in, so that a memory filled with them holds no step of its own:
    // a filter would ring with it and a flanger's feedback would repeat it. (The pitch
    // shifter's taps read its oldest sample at full weight: it takes its history as it is.)
    const int fadeIn = std::min (count / 4, 256);

    for (int c = 0; c < channels; ++c)
    {
        float* dest = history[c].data() + from;
        for (int k = 0; k < fadeIn; ++k)
            dest[k] *= (float) (k + 1) / (float) (fadeIn + 1);
    }
}
