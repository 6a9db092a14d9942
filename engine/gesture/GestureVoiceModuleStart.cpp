#include "gesture/GestureVoice.h"
#include "capture/CaptureBuffer.h"

#include <algorithm>

// What a pitch shifter, filter or flanger holds when it starts on this voice.

void GestureVoice::restartModuleMemories (bool pitchWasRunning, bool filterWasRunning, bool flangerWasRunning,
                                          int samplesAfterStart) noexcept
{
    // A pitch shifter or flanger that starts now would otherwise read silence (or an earlier
    // gesture's audio) until its taps reach what it receives from now on: a dropout and a
    // click; a filter would ring with an earlier gesture's state. Their memories take the
    // audio that came before the first sample each will receive instead, shaped as the stages
    // before it would have shaped it, so that the two join. Modules that ran up to now keep theirs.
    const bool restartPitch = pitchOn && ! pitchWasRunning;
    const bool restartFilter = filterOn && ! filterWasRunning;
    const bool restartFlanger = flangerOn && ! flangerWasRunning;
    if (! (restartPitch || restartFilter || restartFlanger))
        return;

    const auto sourceStart = sourceStartPosition (samplesAfterStart);
    float* input[2] = { history[0].data(), history[1].data() };

    if (restartPitch)
    {
        const int count = pitchShifter.getHistorySamples();
        readInputBefore (sourceStart, count);
        pitchShifter.restartWith (input, channels, count);
        pitchUsed = true;
    }

    if (restartFilter || restartFlanger)
    {
        // Right after its start the pitch shifter plays its input a fixed delay late.
        const int count = flanger.getLineSamples();
        readInputBefore (sourceStart - (pitchOn ? pitchShifter.getStartDelay() : 0), count);

        if (restartFilter)
        {
            filter.restartWith (input, channels, count);
        }
        else if (filterOn)
        {
            SweepFilter shaping = filter;
            shaping.restartWith (input, channels, count);
        }

        if (restartFlanger)
        {
            flanger.restartWith (input, channels, count);
            flangerUsed = true;
        }
    }
}

std::int64_t GestureVoice::sourceStartPosition (int samplesAfterStart) const noexcept
{
    // The capture position of the first sample the chain's source gives. The replays copy the
    // input up to the end of the block that starts them and play their copy from its
    // beginning (a backwards loop from its latest sample); the live input goes on from the start.
    const auto written = capture != nullptr ? (std::int64_t) capture->totalWritten.load (std::memory_order_acquire) : 0;

    if (divideBuffer.isPlaying())
        return written - divideBuffer.getLoopLength();
    if (looper.isActive())
        return looper.isReverse() ? written - 1 : written - looper.getLoopLength();
    return written - std::max (0, samplesAfterStart);
}

void GestureVoice::readInputBefore (std::int64_t end, int count) noexcept
{
    // The `count` captured samples before position `end`, oldest first; silence where nothing
    // was captured. The oldest fade in, so that a memory filled with them holds no step of
    // its own: a filter would ring with it and a flanger's feedback would repeat it.
    const auto first = end - count;
    const int missing = (int) juce::jlimit<std::int64_t> (0, count, -first);
    const int fadeIn = std::min (count / 4, 256);

    for (int c = 0; c < channels; ++c)
    {
        float* dest = history[c].data();
        std::fill (dest, dest + missing, 0.0f);
        if (capture != nullptr)
            capture->readSamples (c, (std::uint64_t) (first + missing), dest + missing, count - missing);
        else
            std::fill (dest + missing, dest + count, 0.0f);

        for (int k = 0; k < fadeIn; ++k)
            dest[k] *= (float) (k + 1) / (float) (fadeIn + 1);
    }
}
