// The modules' fast paths (incremental sines, table-free approximations, block-wise loops)
// against plain per-sample implementations of their formulas: every output sample must stay
// within 1e-5 of the plain computation.
#include "TestHelpers.h"
#include "gesture/VoiceRig.h"

#include "dsp/DriveStage.h"
#include "dsp/Flanger.h"
#include "dsp/PitchShifter.h"
#include "dsp/ReverbSend.h"
#include "dsp/SweepFilter.h"
#include "dsp/TapeStop.h"

using namespace testing_support;

namespace
{
    constexpr float tolerance = 1.0e-5f;

    /** Block lengths that a host may use, one after the other: odd, tiny and long ones. */
    constexpr int blockPattern[] = { 128, 1, 7, 512, 33, 256, 2, 100, 480, 64 };

    /** Calls process (start, count) over `total` samples in the blocks of blockPattern. */
    template <typename ProcessFn>
    void inBlocks (int total, ProcessFn&& process)
    {
        // The pattern repeats cyclically and the last block is clipped to what is left: a total of
        // 140 gives blocks of 128, 1, 7 and then 4 instead of 512. A total of zero or less makes
        // no call.
        int start = 0;
        for (size_t b = 0; start < total; ++b)
        {
            const int count = std::min (blockPattern[b % std::size (blockPattern)], total - start);
            process (start, count);
            start += count;
        }
    }

    /** A signal with music's spectrum tilt: a few partials that wander slowly, plus soft noise. */
    juce::AudioBuffer<float> musicLike (int numChannels, int numSamples, double rate, float amplitude = 0.5f)
    {
        // The lowest partial of channel ch sits at 220 + 30·ch Hz, with a 0.7 Hz vibrato of depth
        // 2 rad, so the channels differ. The peak is at most 0.97 × amplitude. The seed is fixed
        // at 3 on each call, so equal arguments always give the same buffer.
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        juce::Random random (3);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const double t = (double) i / rate;
                const double x = 0.5 * std::sin (twoPi * (220.0 + 30.0 * ch) * t + 2.0 * std::sin (twoPi * 0.7 * t))
                                 + 0.3 * std::sin (twoPi * 1330.0 * t) + 0.15 * std::sin (twoPi * 4100.0 * t + ch);
                buffer.setSample (ch, i,
                                  amplitude * (float) x + 0.02f * amplitude * (random.nextFloat() * 2.0f - 1.0f));
            }
        }
        return buffer;
    }

    void expectClose (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected,
                      const std::string& what, int numChannels = -1)
    {
        // A negative numChannels compares every channel of expected. Actual must have at least
        // that many channels and samples.
        const int channels = numChannels < 0 ? expected.getNumChannels() : numChannels;
        float worst = 0.0f;
        int worstChannel = 0, worstSample = 0;
        for (int ch = 0; ch < channels; ++ch)
        {
            for (int i = 0; i < expected.getNumSamples(); ++i)
            {
                const float difference = std::abs (actual.getSample (ch, i) - expected.getSample (ch, i));
                // The negated comparison lets a NaN difference take the worst slot, which a plain
                // > never would. Ties keep the earlier sample.
                if (! (difference <= worst))
                {
                    worst = difference;
                    worstChannel = ch;
                    worstSample = i;
                }
            }
        }
        // The message names the sample with the largest difference and gives both values there.
        EXPECT_LE (worst, tolerance) << what << ": channel " << worstChannel << " sample " << worstSample << " is "
                                     << actual.getSample (worstChannel, worstSample) << ", formula "
                                     << expected.getSample (worstChannel, worstSample);
    }
}

//==============================================================================
namespace
{
    /** The reverb as the juce::Reverb it is defined by, fully wet and fully wide. */
    struct PlainReverb
    {
        // With wet 1, dry 0 and width 1, juce::Reverb outputs only the reverb tail, so scaling it
        // by the send level gives the expected send. Freeze is off, so room and damping take
        // effect.
        static juce::Reverb::Parameters wetOnly (float room, float damp)
        {
            juce::Reverb::Parameters p;
            p.roomSize = room;
            p.damping = damp;
            p.wetLevel = 1.0f;
            p.dryLevel = 0.0f;
            p.width = 1.0f;
            p.freezeMode = 0.0f;
            return p;
        }

        // Preparing and resetting before the first block leaves the delay lines empty, so the
        // reference starts silent like the freshly prepared send.
        PlainReverb (double rate)
        {
            reverb.setParameters (wetOnly (0.5f, 0.5f));
            reverb.setSampleRate (rate);
            reverb.reset();
        }

        // Parameters are only pushed when room or damping actually changed. The lambda calls this
        // with the same values every block.
        void setRoom (float room, float damp)
        {
            const auto& now = reverb.getParameters();
            if (now.roomSize != room || now.damping != damp)
                reverb.setParameters (wetOnly (room, damp));
        }

        // The reverb is public so the test calls processMono or processStereo on it directly.
        juce::Reverb reverb;
    };
}

TEST (ModuleFormula, ReverbSendIsTheJuceReverbAtTheSendLevel)
{
    struct Case
    {
        double rate;
        int channels;
    };
    // The cases cover mono, stereo and four sample rates.
    for (const auto c : { Case { 48000.0, 2 }, Case { 44100.0, 1 }, Case { 22050.0, 2 }, Case { 96000.0, 2 } })
    {
        // This is 0.8 s of input, for example 38400 samples at 48 kHz. That is long enough for the
        // room, damping and level to change several times.
        const int total = (int) (0.8 * c.rate);
        const auto source = musicLike (c.channels, total, c.rate, 0.8f);

        ReverbSend send;
        send.prepare (c.rate, 512);
        // Each scratch buffer holds 512 samples, the block size given to prepare and the largest
        // block in blockPattern.
        std::vector<float> scratchLeft (512), scratchRight (512);
        PlainReverb plain (c.rate);

        juce::AudioBuffer<float> actual (c.channels, total), expected (c.channels, total);
        actual.clear();
        expected.clear();
        // juce::Reverb works in place, so it runs on this copy while source stays untouched for
        // the send.
        auto copy = source;

        inBlocks (total,
                  [&] (int start, int count)
                  {
                      // The room and the send move every few blocks, so the gains glide as they do live.
                      const float room = 0.2f + 0.6f * (float) ((start / 4000) % 3) / 2.0f;
                      // Room cycles 0.2, 0.5, 0.8 every 4000 samples, damping alternates 0.9 and
                      // 0.5 every 6000, and the level steps 0.3 to 0.6 every 5000. For example,
                      // start 12000 gives room 0.2, damping 0.9 and level 0.5. Values change only
                      // at block starts.
                      const float damp = 0.9f - 0.4f * (float) ((start / 6000) % 2);
                      const float level = 0.3f + 0.1f * (float) ((start / 5000) % 4);
                      send.setRoom (room, damp);
                      send.setSendLevel (level);
                      plain.setRoom (room, damp);

                      // The send takes whole-buffer pointers plus an absolute start, not pointers
                      // offset to the block.
                      send.process (source.getArrayOfReadPointers(), actual.getArrayOfWritePointers(), c.channels,
                                    start, count, scratchLeft.data(), scratchRight.data());

                      // One channel goes through juce's mono path, so the mono case is compared
                      // against processMono.
                      if (c.channels == 1)
                          plain.reverb.processMono (copy.getWritePointer (0, start), count);
                      else
                          plain.reverb.processStereo (copy.getWritePointer (0, start), copy.getWritePointer (1, start),
                                                      count);

                      // The expected send is the wet tail times this block's level, a constant
                      // with no ramp inside the block.
                      for (int ch = 0; ch < c.channels; ++ch)
                          for (int i = start; i < start + count; ++i)
                              expected.setSample (ch, i, copy.getSample (ch, i) * level);
                  });

        expectClose (actual, expected, "reverb at " + std::to_string (c.rate));

        // Reset clears both alike.
        send.reset();
        plain.reverb.reset();
        juce::AudioBuffer<float> afterReset (c.channels, 1024);
        afterReset.clear();
        // Only the first 512 of afterReset's 1024 samples are written and checked, as one block
        // from a state both resets have cleared.
        send.process (source.getArrayOfReadPointers(), afterReset.getArrayOfWritePointers(), c.channels, 0, 512,
                      scratchLeft.data(), scratchRight.data());
        auto plainCopy = source;
        if (c.channels == 1)
            plain.reverb.processMono (plainCopy.getWritePointer (0), 512);
        else
            plain.reverb.processStereo (plainCopy.getWritePointer (0), plainCopy.getWritePointer (1), 512);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 512; ++i)
                EXPECT_NEAR (afterReset.getSample (ch, i), plainCopy.getSample (ch, i) * send.getSendLevel(),
                             tolerance);
    }
}

//==============================================================================
TEST (ModuleFormula, TapeStopFollowsItsCurveInDoublePrecision)
{
    constexpr double rate = 48000.0;
    for (const double exponent : { 1.0, 1.75, 2.5, 4.0 })
    {
        // A 36000-sample stop (0.75 s at 48 kHz) is followed by 2000 samples where progress is
        // clamped to 1 and the speed is 0.
        const int length = 36000;
        const int total = length + 2000; // past the end: standstill
        const auto input = musicLike (2, total, rate);

        TapeStop tape;
        tape.prepare (rate, 2);
        tape.setExponent (exponent);
        tape.restart();

        auto actual = input;
        // Each block gets only its starting progress and the per-sample step. The reference uses
        // i·step, so progress must advance per sample inside a block.
        const double step = 1.0 / (double) length;
        inBlocks (total,
                  [&] (int start, int count) {
                      tape.process (actual.getArrayOfWritePointers(), 2, start, count,
                                    juce::jlimit (0.0, 1.0, start * step), step);
                  });

        // speed = max (1 - p^exponent, 0), gain = speed^0.4, the read head advancing by the speed.
        juce::AudioBuffer<float> expected (2, total);
        // The read head starts at 0 and, since the speed never exceeds 1, never passes the current
        // sample.
        double readPosition = 0.0;
        for (int i = 0; i < total; ++i)
        {
            const double p = juce::jlimit (0.0, 1.0, i * step);
            // For example, exponent 2 at sample 18000 gives p 0.5, speed 0.75 and gain 0.75^0.4 ≈
            // 0.891.
            const double speed = std::max (1.0 - std::pow (p, exponent), 0.0);
            const auto gain = (float) std::pow (speed, 0.4);
            const auto i0 = (int) readPosition;
            // readPosition is never negative, so trunc and the int cast agree and frac lies in [0,
            // 1).
            const auto frac = (float) (readPosition - std::trunc (readPosition));
            for (int ch = 0; ch < 2; ++ch)
            {
                const float next = i0 + 1 <= i ? input.getSample (ch, i0 + 1) : 0.0f;
                expected.setSample (ch, i, ((1.0f - frac) * input.getSample (ch, i0) + frac * next) * gain);
            }
            readPosition += speed;
        }

        expectClose (actual, expected, "tape stop, exponent " + std::to_string (exponent));
    }
}

//==============================================================================
TEST (ModuleFormula, SweepFilterCoefficientsFollowTheSmoothedCutoffEverySample)
{
    struct Case
    {
        int type;
        float base;
        float octaves;
        float resonance;
        double rate;
    };
    // Type 0 outputs low, type 1 outputs x − k·band − low, and type 2 outputs band, as in the
    // reference below. The cases include a downward sweep. Two cases hit the upper clamp: 15000·2²
    // exceeds 0.45·96000, and 30·2⁹ exceeds 0.45·22050.
    const Case cases[] = { { 0, 200.0f, 6.0f, 0.3f, 48000.0 },
                           { 1, 8000.0f, -5.0f, 0.9f, 48000.0 },
                           { 2, 1000.0f, 3.0f, 1.0f, 44100.0 },
                           { 0, 15000.0f, 2.0f, 0.0f, 96000.0 },
                           { 2, 30.0f, 9.0f, 0.6f, 22050.0 } };

    for (const auto& c : cases)
    {
        const int length = 20000;
        const int total = length + 1500;
        const auto input = musicLike (2, total, c.rate);

        SweepFilter filter;
        filter.prepare (c.rate, 2);
        filter.setType (c.type);
        filter.setBaseCutoff (c.base);
        filter.setResonance (c.resonance);
        filter.setSweepOctaves (c.octaves);

        auto actual = input;
        const double step = 1.0 / (double) length;
        inBlocks (total,
                  [&] (int start, int count) {
                      filter.process (actual.getArrayOfWritePointers(), 2, start, count,
                                      juce::jlimit (0.0, 1.0, start * step), step);
                  });

        juce::AudioBuffer<float> expected (2, total);
        const float maxCutoff = (float) (0.45 * c.rate);
        // k runs from 2 at resonance 0 down to 0.1 at resonance 1, the sharpest setting.
        const float k = 2.0f - 1.9f * c.resonance;
        // A negative value marks "unset". The first sample jumps to its target, and after that the
        // cutoff moves 0.2 % of the remaining gap per sample, a time constant of about 500
        // samples.
        float smoothed = -1.0f;
        float ic1[2] = {}, ic2[2] = {};
        for (int i = 0; i < total; ++i)
        {
            const double p = juce::jlimit (0.0, 1.0, i * step);
            // For example, base 200 Hz, 6 octaves and p 0.5 give 200·2³ = 1600 Hz before clamping.
            float target = c.base * std::exp2 ((float) (p * (double) c.octaves));
            target = juce::jlimit (20.0f, maxCutoff, target);
            smoothed = smoothed < 0.0f ? target : smoothed + (target - smoothed) * 0.002f;
            // The prewarped gain and all three coefficients are recomputed every sample from the
            // smoothed cutoff, so the module must not hold them for a whole block.
            const float g = std::tan (3.1415927f * smoothed / (float) c.rate);
            const float a1 = 1.0f / (1.0f + g * (g + k)), a2 = g * a1, a3 = g * a2;
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = input.getSample (ch, i);
                // ic1 and ic2 are the two integrator states per channel. Each is updated
                // trapezoidally as twice its new output minus itself.
                const float diff = x - ic2[ch];
                const float band = a1 * ic1[ch] + a2 * diff;
                const float low = ic2[ch] + a2 * ic1[ch] + a3 * diff;
                ic1[ch] = 2.0f * band - ic1[ch];
                ic2[ch] = 2.0f * low - ic2[ch];
                expected.setSample (ch, i, c.type == 0 ? low : (c.type == 1 ? x - k * band - low : band));
            }
        }

        expectClose (actual, expected, "filter type " + std::to_string (c.type) + " from " + std::to_string (c.base));
    }
}

//==============================================================================
TEST (ModuleFormula, DriveIsTanhThroughTheToneFilter)
{
    constexpr double rate = 48000.0;
    struct Case
    {
        float amount, tone, mix, level;
    };
    // Amounts run from 0 to 1, mixes from 0.5 to 1 and input levels from 0.05 to 4.
    for (const auto c :
         { Case { 0.0f, 0.5f, 1.0f, 0.5f }, Case { 0.3f, 0.0f, 0.7f, 1.0f }, Case { 1.0f, 1.0f, 1.0f, 1.5f },
           Case { 0.6f, 0.8f, 0.5f, 0.05f }, Case { 0.05f, 0.3f, 1.0f, 4.0f } })
    {
        const int total = 9000;
        auto input = musicLike (2, total, rate, c.level);
        // Some very quiet and some very loud stretches: the curve's ends and its middle.
        for (int i = 0; i < 500; ++i)
        {
            // Channel 0 is cut to 1e-4 over samples 3000–3499 and channel 1 is boosted 30× over
            // 5000–5499. These stretches put tanh in its nearly linear region and its saturated
            // region.
            input.setSample (0, 3000 + i, 1.0e-4f * input.getSample (0, 3000 + i));
            input.setSample (1, 5000 + i, 30.0f * input.getSample (1, 5000 + i));
        }

        DriveStage drive;
        drive.prepare (rate, 2);
        drive.setAmount (c.amount);
        drive.setTone (c.tone);
        drive.setMix (c.mix);

        auto actual = input;
        inBlocks (total,
                  [&] (int start, int count) { drive.process (actual.getArrayOfWritePointers(), 2, start, count); });

        juce::AudioBuffer<float> expected (2, total);
        for (int ch = 0; ch < 2; ++ch)
        {
            // The tone filter state is per channel and starts at zero, so the module must start
            // from silence too.
            float state = 0.0f;
            for (int i = 0; i < total; ++i)
            {
                const float x = input.getSample (ch, i);
                // The drive gain, makeup gain and tone coefficient are read from the module, not
                // derived here. The test therefore checks the per-sample path, not how amount and
                // tone map to those values.
                const float y = std::tanh (x * drive.getDriveGain()) * drive.getMakeupGain();
                state += (y - state) * drive.getToneCoefficient();
                // The mix is a linear crossfade between the untouched input and the filtered
                // drive.
                expected.setSample (ch, i, (1.0f - drive.getMix()) * x + drive.getMix() * state);
            }
        }

        expectClose (actual, expected, "drive " + std::to_string (c.amount));
    }
}

//==============================================================================
TEST (ModuleFormula, PitchShifterWindowsAreDoublePrecisionSines)
{
    constexpr double rate = 48000.0;
    struct Case
    {
        double startRatio, targetRatio, glide;
    };
    // A glide of 1 jumps to the target on the first sample, and smaller glides close that fraction
    // of the gap per sample. The last case keeps the ratio at 1.
    for (const auto c : { Case { 1.0, 0.5, 1.0 }, Case { 1.0, 2.0, 0.0005 }, Case { 1.0, 1.4983, 0.01 },
                          Case { 1.0, 0.7491, 0.002 }, Case { 1.0, 1.0, 1.0 } })
    {
        const int total = 24000;
        const auto input = musicLike (2, total, rate);

        PitchShifter shifter;
        shifter.prepare (rate, 2);
        shifter.setCurrentRatio (c.startRatio);
        shifter.setTargetRatio (c.targetRatio);
        shifter.setGlideCoefficient (c.glide);

        auto actual = input;
        inBlocks (total,
                  [&] (int start, int count) { shifter.process (actual.getArrayOfWritePointers(), 2, start, count); });

        const int W = shifter.getWindowSamples();
        // The line holds two windows plus 64 samples. Tap distances stay below W, so a tap and its
        // interpolation neighbour never reach the slot being written.
        const int L = 2 * W + 64;
        std::vector<float> buffers[2] = { std::vector<float> ((size_t) L), std::vector<float> ((size_t) L) };
        int writeIndex = 0;
        double tapDelay = 0.0, ratio = c.startRatio;
        juce::AudioBuffer<float> expected (2, total);
        for (int i = 0; i < total; ++i)
        {
            // The ratio glides before it is used, so with glide 1 even the first sample uses the
            // target.
            ratio += (c.targetRatio - ratio) * c.glide;
            for (int ch = 0; ch < 2; ++ch)
                buffers[ch][(size_t) writeIndex] = input.getSample (ch, i);
            // The tap delay changes by 1 − ratio per sample and wraps into [0, W). Ratio 2
            // shortens it by one sample each sample, and ratio 0.5 lengthens it by half a sample.
            tapDelay += 1.0 - ratio;
            while (tapDelay < 0.0)
                tapDelay += W;
            while (tapDelay >= W)
                tapDelay -= W;
            // The second tap lies half a window away. For example, W 1680 and tapDelay 1000 give
            // d2 = 1840 − 1680 = 160.
            double d2 = tapDelay + W / 2.0;
            if (d2 >= W)
                d2 -= W;
            // The windows are zero where a tap wraps. Because the taps are W/2 apart, w1 and w2
            // are sine and cosine of one angle, so their sum lies between 1 and √2 and norm
            // between about 0.707 and 1.
            const auto w1 = (float) std::sin (3.14159265358979 * tapDelay / W);
            const auto w2 = (float) std::sin (3.14159265358979 * d2 / W);
            const float norm = 1.0f / (w1 + w2 + 0.000001f);
            for (int ch = 0; ch < 2; ++ch)
            {
                float taps[2];
                const double distances[2] = { tapDelay, d2 };
                for (int t = 0; t < 2; ++t)
                {
                    // Reads from before the first writes land in the zero-initialised line.
                    double position = writeIndex - distances[t];
                    while (position < 0.0)
                        position += L;
                    const int i0 = ((int) position) % L;
                    const auto frac = (float) (position - std::floor (position));
                    taps[t] = frac * buffers[ch][(size_t) ((i0 + 1) % L)] + (1.0f - frac) * buffers[ch][(size_t) i0];
                }
                expected.setSample (ch, i, (taps[0] * w1 + taps[1] * w2) * norm);
            }
            writeIndex = (writeIndex + 1) % L;
        }

        expectClose (actual, expected, "pitch ratio " + std::to_string (c.targetRatio));
    }
}

//==============================================================================
TEST (ModuleFormula, FlangerReadsAtTheSineOfItsPhase)
{
    constexpr double rate = 48000.0;
    struct Case
    {
        double hz;
        float depthMs, feedback, mix;
        bool quadrature;
        int channels;
    };
    for (const auto c : { Case { 0.5, 5.0f, 0.6f, 0.5f, true, 2 }, Case { 10.0, 20.0f, 0.95f, 1.0f, false, 2 },
                          Case { 0.02, 0.1f, 0.0f, 0.3f, true, 1 }, Case { 3.0, 12.0f, 0.3f, 0.7f, true, 2 } })
    {
        const int total = 30000;
        const auto input = musicLike (c.channels, total, rate);

        Flanger flanger;
        flanger.prepare (rate, c.channels);
        // This is the phase increment in radians per sample; 0.5 Hz at 48 kHz gives about 6.5e-5.
        const double increment = c.hz * 6.283185307179586 / rate;
        // The module keeps the depth within its line.
        const float depth = std::min (c.depthMs * 0.001f * (float) rate, flanger.getMaxDepthSamples());
        flanger.setLfoIncrement (increment);
        flanger.setDelay (depth, depth + 2.0f);
        flanger.setFeedback (c.feedback);
        flanger.setMix (c.mix);
        flanger.setQuadrature (c.quadrature);

        auto actual = input;
        inBlocks (total, [&] (int start, int count)
                  { flanger.process (actual.getArrayOfWritePointers(), c.channels, start, count); });

        // The reference uses the module's own line length, so its wrap and interpolation indices
        // match.
        const int N = flanger.getLineSamples();
        std::vector<float> lines[2] = { std::vector<float> ((size_t) N), std::vector<float> ((size_t) N) };
        int writeIndex = 0;
        double phase = 0.0;
        juce::AudioBuffer<float> expected (c.channels, total);
        for (int i = 0; i < total; ++i)
        {
            const auto s0 = (float) std::sin (phase);
            // Quadrature gives channel 1 a sine 90° ahead. In mono, or without quadrature, both
            // channels share s0.
            const float s1 = c.quadrature && c.channels >= 2 ? (float) std::sin (phase + 3.14159265358979 / 2.0) : s0;
            for (int ch = 0; ch < c.channels; ++ch)
            {
                // The delay is depth + 2 samples plus the sine times depth, so it sweeps from 2 to
                // 2·depth + 2 samples. For example, 5 ms at 48 kHz is 240, giving 2 to 482.
                float position = (float) writeIndex - ((ch == 0 ? s0 : s1) * depth + (depth + 2.0f));
                while (position < 0.0f)
                    position += (float) N;
                const int i0 = ((int) position) % N;
                const float frac = position - std::floor (position);
                const float delayed =
                    (1.0f - frac) * lines[ch][(size_t) i0] + frac * lines[ch][(size_t) ((i0 + 1) % N)];
                const float x = input.getSample (ch, i);
                // The line is read before it is written, and the delay never drops below 2
                // samples, so the read never sees this sample. The output mixes dry x with the
                // delayed signal, without the feedback.
                lines[ch][(size_t) writeIndex] = delayed * c.feedback + x;
                expected.setSample (ch, i, (1.0f - c.mix) * x + c.mix * delayed);
            }
            writeIndex = (writeIndex + 1) % N;
            // The phase wraps once it passes 2π.
            phase += increment;
            if (phase > 6.283185307179586)
                phase -= 6.283185307179586;
        }

        expectClose (actual, expected, "flanger at " + std::to_string (c.hz) + " Hz");
    }
}

//==============================================================================
TEST (ModuleFormula, VoiceWetFadeIsEqualPowerEverySample)
{
    // All modules off: the voice's wet signal is the live input. Over a 50 ms fade in and,
    // after a release, out again, each output sample is cos (theta) x what the output held
    // plus sin (theta) x the wet signal, theta = fade gain x pi / 2.
    VoiceRig rig;
    rig.switchOffEveryModule();
    // The 50 ms smoothing sets the fade length that fadeStep below assumes.
    rig.set ("stutter.smoothing", 50.0f);
    rig.start();

    const int total = 6000, releaseAt = 3100;
    const auto dry = musicLike (2, total, voice_rig::rate);
    auto held = musicLike (2, total, voice_rig::rate, 0.3f);
    // The held output is a reversed copy at 0.3 amplitude, so it is not a scaled copy of dry.
    held.reverse (0, total);
    auto actual = held;

    int start = 0;
    for (size_t b = 0; start < total; ++b)
    {
        // Blocks follow the pattern, capped at 512, and are split so the release falls exactly on
        // a block start. The block starting at 2622 is cut from 480 to 478 to end at 3100.
        int count = std::min ({ blockPattern[b % std::size (blockPattern)], total - start, 512 });
        if (start < releaseAt && start + count > releaseAt)
            count = releaseAt - start;
        if (start == releaseAt)
            rig.voice.release();

        float* outputs[2] = { actual.getWritePointer (0, start), actual.getWritePointer (1, start) };
        const float* inputs[2] = { dry.getReadPointer (0, start), dry.getReadPointer (1, start) };
        // Pointers are offset to the block and the start argument is 0, unlike the module tests,
        // which pass absolute starts.
        rig.voice.process (outputs, inputs, 2, 0, count);
        start += count;
    }

    juce::AudioBuffer<float> expected (2, total);
    // The fade advances one step per sample, covering the full range over 50 ms; at 48 kHz that is
    // 1/2400 per sample.
    const auto fadeStep = (float) (1.0 / (50.0 * 0.001 * voice_rig::rate));
    float fade = 0.0f;
    for (int i = 0; i < total; ++i)
    {
        const float target = i < releaseAt ? 1.0f : 0.0f;
        // The fade moves linearly toward 1 before the release and toward 0 after it, stopping at
        // its target.
        fade = target > fade ? std::min (fade + fadeStep, target) : std::max (fade - fadeStep, target);
        // Because cos² + sin² = 1, held and wet signals of equal power keep that power throughout
        // the fade.
        const float theta = fade * 3.1415927f * 0.5f;
        for (int ch = 0; ch < 2; ++ch)
        {
            const float w = dry.getSample (ch, i) * std::sin (theta);
            expected.setSample (ch, i,
                                fade > 0.0f ? std::cos (theta) * held.getSample (ch, i) + w : held.getSample (ch, i));
        }
    }

    expectClose (actual, expected, "wet fade");
}
