/*
 * Runs the reverb in chunks of at most 256 samples, the length of its stack arrays. Each chunk
 * first blanks any delays still pending from a reset. It then scales the summed input by `gain`
 * and feeds it to eight parallel damped combs per channel in runCombs. The comb sums pass through
 * four all-passes in series and are mixed with the dry signal through cross-fed wet gains. The
 * constructor calls setSampleRate, so the delays are sized before any processing.
 */
#include "dsp/CombReverb.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
// With SSE2 or x64, runCombs handles four combs per register. Otherwise only its scalar loop runs,
// and it gives the same result.
#define QUORVANE_COMB_VECTORS 1
#else
#define QUORVANE_COMB_VECTORS 0
#endif

namespace
{
    // Tunings in samples at 44.1 kHz; the right channel's delays are longer by the spread.
    constexpr short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    constexpr short allPassTunings[] = { 556, 441, 341, 225 };
    // The right channel's combs and all-passes use the tuning plus 23 samples before scaling, so
    // the two channels decorrelate.
    constexpr int stereoSpread = 23;

    /** Adding and taking away 0.1 flushes values too small to matter to zero, as the
        reverb always has: it is part of the result, not only of its speed. */
    inline float undenormalise (float x) noexcept
    {
        // A value too small to change 0.1 in float comes back as exactly 0. Larger values may lose
        // their lowest bits, which is why this is part of the output.
        x += 0.1f;
        x -= 0.1f;
        return x;
    }

#if QUORVANE_COMB_VECTORS
    /** One sample of four combs: reads `output`, updates the damping states `last` and
        returns what the combs write back. */
    inline __m128 combStep (__m128& last, __m128 output, __m128 keep, __m128 damp, __m128 input, __m128 level) noexcept
    {
        // This applies the scalar loop's arithmetic to four combs at once, in the same order, so
        // each lane matches the scalar result bit for bit. The add and subtract of `tenth` is
        // undenormalise on each lane.
        const __m128 tenth = _mm_set1_ps (0.1f);
        last = _mm_add_ps (_mm_mul_ps (output, keep), _mm_mul_ps (last, damp));
        last = _mm_sub_ps (_mm_add_ps (last, tenth), tenth);
        const __m128 written = _mm_add_ps (input, _mm_mul_ps (last, level));
        return _mm_sub_ps (_mm_add_ps (written, tenth), tenth);
    }
#endif

    /** The next `numSamples` values of a smoothed value, as getNextValue would give them. */
    void fillSmoothed (juce::SmoothedValue<float>& value, float* destination, int numSamples) noexcept
    {
        // When no glide runs, getNextValue would return the target every time, so one fill
        // replaces the calls.
        if (! value.isSmoothing())
        {
            std::fill (destination, destination + numSamples, value.getTargetValue());
            return;
        }

        for (int i = 0; i < numSamples; ++i)
            destination[i] = value.getNextValue();
    }
}

//==============================================================================
void CombReverb::Delay::setSize (int newSize)
{
    // The size is at least 1, so a zero or negative size still gives a buffer the head can wrap
    // in.
    newSize = std::max (1, newSize);
    // The buffer is reallocated, and the index moved to 0, only when the size changes.
    if (newSize != size)
    {
        index = 0;
        buffer.assign ((size_t) newSize, 0.0f);
        size = newSize;
    }
    // Every call silences the delay, so setSampleRate always leaves the reverb empty.
    clear();
}

void CombReverb::Delay::clear() noexcept
{
    last = 0.0f;
    // The whole buffer is zeroed here, so a lazy blank still pending from reset is cancelled.
    unblanked = 0;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

void CombReverb::Delay::blankAhead (int numSamples) noexcept
{
    // The head reads each sample and then writes it: blanking the next ones before they are
    // read gives exactly what a cleared delay would give.
    const int count = std::min (numSamples, unblanked);
    if (count <= 0)
        return;

    // The blanked stretch may wrap. With size 100, index 90 and count 20, samples 90..99 are
    // filled first and then 0..9.
    const int untilEnd = std::min (count, size - index);
    std::fill (buffer.begin() + index, buffer.begin() + index + untilEnd, 0.0f);
    std::fill (buffer.begin(), buffer.begin() + (count - untilEnd), 0.0f);
    unblanked -= count;
}

//==============================================================================
CombReverb::CombReverb()
{
    setParameters (Parameters());
    // Calling setSampleRate after setParameters also resets the smoothers, so the first values
    // start at their targets without a glide.
    setSampleRate (44100.0);
}

void CombReverb::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    // With wetLevel 0.33 and width 1, wet is 0.99, wetGain1 is 0.99 and wetGain2 is 0. With width
    // 0, both gains are 0.495.
    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    // Freeze stops new input (gain 0), and updateDamping sets feedback to 1 with no damping, so
    // the combs keep what they hold.
    gain = newParameters.freezeMode >= 0.5f ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void CombReverb::updateDamping() noexcept
{
    if (parameters.freezeMode >= 0.5f)
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * 0.4f);
        // A roomSize of 0..1 gives feedback 0.7..0.98, and a damping of 0..1 gives 0..0.4.
        feedback.setTargetValue (parameters.roomSize * 0.28f + 0.7f);
    }
}

void CombReverb::setSampleRate (double sampleRate)
{
    // The rate is truncated to whole Hz, and a non-positive rate falls back to 44100.
    const int rate = (int) (sampleRate > 0.0 ? sampleRate : 44100.0);

    for (int i = 0; i < numCombs; ++i)
    {
        // Each tuning is scaled by rate / 44100 with integer division. At 48 kHz, the first left
        // comb gets 48000 × 1116 / 44100 = 1214 samples and its right partner gets 48000 × 1139 /
        // 44100 = 1239.
        combs[i].setSize ((rate * combTunings[i]) / 44100);
        combs[numCombs + i].setSize ((rate * (combTunings[i] + stereoSpread)) / 44100);
    }

    for (int i = 0; i < numAllPasses; ++i)
    {
        allPasses[i].setSize ((rate * allPassTunings[i]) / 44100);
        allPasses[numAllPasses + i].setSize ((rate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    const double smoothTime = 0.01;
    // Each smoothed value glides over 10 ms. Resetting it also snaps its current value to its
    // target.
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate > 0.0 ? sampleRate : 44100.0, smoothTime);
}

void CombReverb::reset() noexcept
{
    // Clearing the delays outright (tens of thousands of samples) would cost the block that
    // silences the reverb far more than an ordinary block; they are blanked as they are read.
    auto forget = [] (Delay& delay)
    {
        delay.last = 0.0f;
        // The damping state is one float and is zeroed at once. The whole buffer is marked as
        // pending, to be blanked as the head reaches it.
        delay.unblanked = delay.size;
    };

    for (auto& comb : combs)
        forget (comb);
    for (auto& allPass : allPasses)
        forget (allPass);

    // This flag makes the next processChunk blank each delay just ahead of its head.
    blanking = true;
}

//==============================================================================
void CombReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    // Each chunk is at most chunkSamples long, because processChunk works in stack arrays of that
    // size.
    for (int done = 0; done < numSamples; done += chunkSamples)
        processChunk (left + done, right + done, std::min (chunkSamples, numSamples - done));
}

void CombReverb::processMono (float* samples, int numSamples) noexcept
{
    // A null right channel makes processChunk run only the left bank of combs and all-passes.
    for (int done = 0; done < numSamples; done += chunkSamples)
        processChunk (samples + done, nullptr, std::min (chunkSamples, numSamples - done));
}

void CombReverb::processChunk (float* left, float* right, int numSamples) noexcept
{
    const bool stereo = right != nullptr;
    const int numBanks = stereo ? 2 : 1;

    if (blanking)
    {
        blanking = false;
        for (int bank = 0; bank < 2; ++bank)
        {
            for (int j = bank * numCombs; j < (bank + 1) * numCombs; ++j)
            {
                // In mono the right bank is never read, so it is not blanked. Its pending samples
                // keep `blanking` true until a stereo chunk reaches them.
                if (bank < numBanks)
                    combs[j].blankAhead (numSamples);
                // The flag is recomputed over both banks, so it stays set while any delay still
                // has pending samples.
                blanking = blanking || combs[j].unblanked > 0;
            }
            for (int j = bank * numAllPasses; j < (bank + 1) * numAllPasses; ++j)
            {
                if (bank < numBanks)
                    allPasses[j].blankAhead (numSamples);
                blanking = blanking || allPasses[j].unblanked > 0;
            }
        }
    }

    alignas (16) float input[chunkSamples];
    alignas (16) float damp[chunkSamples];
    alignas (16) float feedbackLevel[chunkSamples];
    alignas (16) float out[2][chunkSamples];

    for (int i = 0; i < numSamples; ++i)
        input[i] = (stereo ? left[i] + right[i] : left[i]) * gain;

    fillSmoothed (damping, damp, numSamples);
    fillSmoothed (feedback, feedbackLevel, numSamples);

    // The combs, with the sum of their outputs per channel.
    float* sums[2] = { out[0], out[1] };
    runCombs (numBanks, input, damp, feedbackLevel, sums, numSamples);

    // The all-passes in series, each over the whole run.
    for (int bank = 0; bank < numBanks; ++bank)
    {
        // The all-passes work in place on the comb sums in out[bank].
        float* signal = out[bank];

        for (int j = 0; j < numAllPasses; ++j)
        {
            auto& allPass = allPasses[bank * numAllPasses + j];
            float* buffer = allPass.buffer.data();
            int p = allPass.index;

            for (int i = 0; i < numSamples;)
            {
                // Each run stops at the buffer end, so the inner loop never wraps. The index then
                // wraps by comparison.
                const int run = std::min (numSamples - i, allPass.size - p);
                float* __restrict stored = buffer + p;
                float* __restrict x = signal + i;
                for (int k = 0; k < run; ++k)
                {
                    const float bufferedValue = stored[k];
                    // Each all-pass stores the input plus half the stored value, and outputs the
                    // stored value minus the input.
                    stored[k] = undenormalise (x[k] + bufferedValue * 0.5f);
                    x[k] = bufferedValue - x[k];
                }
                i += run;
                p = p + run == allPass.size ? 0 : p + run;
            }

            allPass.index = p;
        }
    }

    // Output gains. They only glide for 10 ms after a change of settings.
    const bool gliding = dryGain.isSmoothing() || wetGain1.isSmoothing() || (stereo && wetGain2.isSmoothing());

    if (! gliding)
    {
        const float dry = dryGain.getTargetValue(), wet1 = wetGain1.getTargetValue(), wet2 = wetGain2.getTargetValue();

        if (stereo)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float outL = out[0][i], outR = out[1][i];
                // Each output channel takes its own reverb times wet1 plus the other channel's
                // reverb times wet2.
                left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
                right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                left[i] = out[0][i] * wet1 + left[i] * dry;
        }
        return;
    }

    // This path steps every smoothed gain once per sample. In mono, wetGain2 is not stepped.
    for (int i = 0; i < numSamples; ++i)
    {
        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();

        if (stereo)
        {
            const float wet2 = wetGain2.getNextValue();
            const float outL = out[0][i], outR = out[1][i];
            left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
            right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
        }
        else
        {
            left[i] = out[0][i] * wet1 + left[i] * dry;
        }
    }
}

void CombReverb::runCombs (int numBanks, const float* input, const float* damp, const float* feedbackLevel,
                           float* const* sums, int numSamples) noexcept
{
    // Each comb: output = read; last = output x (1 - damp) + last x damp; write input + last x
    // feedback. A channel's output is the sum of its eight combs' outputs, added in comb order.
    Delay* bank = combs;
    const int count = numBanks * numCombs;

    alignas (16) float keep[chunkSamples];
    // `keep` is precomputed once per chunk because each comb uses it at every sample.
    for (int i = 0; i < numSamples; ++i)
        keep[i] = 1.0f - damp[i];

    for (int i = 0; i < numSamples;)
    {
        // A run in which no comb's index wraps.
        int run = numSamples - i;
        // The run is limited by the comb closest to its buffer end, so no index wraps inside it
        // and all the combs advance together.
        for (int j = 0; j < count; ++j)
            run = std::min (run, bank[j].size - bank[j].index);

        int k = 0;

#if QUORVANE_COMB_VECTORS
        // Four combs per register; four samples at a time, moved between the combs' own
        // runs and per-sample registers by transposing.
        const int numGroups = count / 4;
        // Each register holds the damping states of four consecutive combs. Mono uses 2 groups (8
        // combs) and stereo uses 4.
        __m128 last[2 * numCombs / 4];
        float* rows[2 * numCombs];
        for (int j = 0; j < count; ++j)
            rows[j] = bank[j].buffer.data() + bank[j].index;
        for (int g = 0; g < numGroups; ++g)
            last[g] = _mm_setr_ps (bank[4 * g].last, bank[4 * g + 1].last, bank[4 * g + 2].last, bank[4 * g + 3].last);

        for (; k + 4 <= run; k += 4)
        {
            const int n = i + k;
            // Each sample's settings are broadcast to all four lanes, since the four combs in a
            // group share them.
            const __m128 keeps[4] = { _mm_set1_ps (keep[n]), _mm_set1_ps (keep[n + 1]), _mm_set1_ps (keep[n + 2]),
                                      _mm_set1_ps (keep[n + 3]) };
            const __m128 damps[4] = { _mm_set1_ps (damp[n]), _mm_set1_ps (damp[n + 1]), _mm_set1_ps (damp[n + 2]),
                                      _mm_set1_ps (damp[n + 3]) };
            const __m128 inputs[4] = { _mm_set1_ps (input[n]), _mm_set1_ps (input[n + 1]), _mm_set1_ps (input[n + 2]),
                                       _mm_set1_ps (input[n + 3]) };
            const __m128 levels[4] = { _mm_set1_ps (feedbackLevel[n]), _mm_set1_ps (feedbackLevel[n + 1]),
                                       _mm_set1_ps (feedbackLevel[n + 2]), _mm_set1_ps (feedbackLevel[n + 3]) };

            __m128 sum = _mm_setzero_ps();

            for (int g = 0; g < numGroups; ++g)
            {
                float* const r0 = rows[4 * g] + k;
                float* const r1 = rows[4 * g + 1] + k;
                float* const r2 = rows[4 * g + 2] + k;
                float* const r3 = rows[4 * g + 3] + k;

                // After loading, row s_r holds the next four outputs of comb 4g + r.
                __m128 s0 = _mm_loadu_ps (r0), s1 = _mm_loadu_ps (r1), s2 = _mm_loadu_ps (r2), s3 = _mm_loadu_ps (r3);

                // Each row is one comb's four outputs: the channel's sums add them row by row.
                if (g % 2 == 0)
                    sum = _mm_setzero_ps();
                // Groups 0 and 1 are the left bank, and groups 2 and 3 are the right. Each lane
                // adds the combs in index order, matching the scalar sum, and the sum is stored
                // after the second group of each bank.
                sum = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (sum, s0), s1), s2), s3);
                if (g % 2 == 1)
                    _mm_storeu_ps (sums[g / 2] + n, sum);

                // After the transpose, s_j holds sample j's output for the four combs. Running the
                // steps from s0 to s3 carries each comb's damping state through the samples in
                // time order.
                _MM_TRANSPOSE4_PS (s0, s1, s2, s3);

                __m128 l = last[g];
                s0 = combStep (l, s0, keeps[0], damps[0], inputs[0], levels[0]);
                s1 = combStep (l, s1, keeps[1], damps[1], inputs[1], levels[1]);
                s2 = combStep (l, s2, keeps[2], damps[2], inputs[2], levels[2]);
                s3 = combStep (l, s3, keeps[3], damps[3], inputs[3], levels[3]);
                last[g] = l;

                // Transposing back turns each row into one comb's four written values, which go
                // back where they were read.
                _MM_TRANSPOSE4_PS (s0, s1, s2, s3);
                _mm_storeu_ps (r0, s0);
                _mm_storeu_ps (r1, s1);
                _mm_storeu_ps (r2, s2);
                _mm_storeu_ps (r3, s3);
            }
        }

        // The damping states are stored back into the combs, so the scalar tail and the next run
        // continue from them.
        for (int g = 0; g < numGroups; ++g)
        {
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, last[g]);
            for (int r = 0; r < 4; ++r)
                bank[4 * g + r].last = lanes[r];
        }
#endif

        // This loop handles the samples left after the groups of four, and every sample when
        // vectors are off.
        for (; k < run; ++k)
        {
            const int n = i + k;
            for (int b = 0; b < numBanks; ++b)
            {
                float sum = 0.0f;
                for (int j = b * numCombs; j < (b + 1) * numCombs; ++j)
                {
                    auto& comb = bank[j];
                    // index + k stays inside the buffer, because the run never passes any comb's
                    // buffer end.
                    float& stored = comb.buffer[(size_t) (comb.index + k)];
                    const float output = stored;
                    sum += output;
                    comb.last = undenormalise (output * keep[n] + comb.last * damp[n]);
                    stored = undenormalise (input[n] + comb.last * feedbackLevel[n]);
                }
                sums[b][n] = sum;
            }
        }

        for (int j = 0; j < count; ++j)
        {
            auto& comb = bank[j];
            // An index that reaches the end of its buffer wraps to 0, so each comb's index stays
            // within its buffer.
            comb.index = comb.index + run == comb.size ? 0 : comb.index + run;
        }

        i += run;
    }
}
