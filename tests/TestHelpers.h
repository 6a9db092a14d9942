#pragma once

// Shared fixtures and measurements for the processor and engine tests.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "QuorvaneProcessor.h"
#include "MessageLoop.h"
#include "RealtimeGuard.h"
#include "ScopedConfigFolder.h"
#include "state/GlobalParameters.h"

namespace testing_support
{
    constexpr double twoPi = 6.283185307179586;

    /** Sets a parameter by its plain value, as a host or the editor would. */
    inline void setParam (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float plainValue)
    {
        auto* p = apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        if (p != nullptr)
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    inline float getParam (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
    {
        auto* raw = apvts.getRawParameterValue (id);
        EXPECT_NE (raw, nullptr) << id;
        return raw != nullptr ? raw->load() : 0.0f;
    }

    /** A fingerprint of rendered audio, bit for bit (FNV-1a over the samples' bytes): equal
        only when every sample is the same, down to the sign of a zero. */
    struct Fnv1a
    {
        std::uint64_t hash = 0xcbf29ce484222325ull;

        void add (const float* data, int numSamples)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, data + i, sizeof (bits));
                for (int b = 0; b < 4; ++b)
                {
                    hash ^= (bits >> (8 * b)) & 0xffu;
                    hash *= 0x100000001b3ull;
                }
            }
        }
    };

    /** A play head whose position the test sets directly. */
    struct TestPlayHead final : public juce::AudioPlayHead
    {
        std::optional<double> bpm;
        std::optional<double> ppq;
        std::optional<juce::AudioPlayHead::TimeSignature> timeSignature;
        bool playing = false;
        bool hasPosition = true;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            PositionInfo info;
            if (bpm)
                info.setBpm (*bpm);
            if (ppq)
                info.setPpqPosition (*ppq);
            if (timeSignature)
                info.setTimeSignature (*timeSignature);
            info.setIsPlaying (playing);
            return info;
        }
    };

    /** Fills every channel of a buffer with a sine starting at phase sample `start`. */
    inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, float amplitude,
                          int64_t start = 0)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i,
                                  amplitude * (float) std::sin (twoPi * frequency * (double) (start + i) / sampleRate));
    }

    /** Deterministic noise in -amplitude..amplitude, different on each channel. */
    inline void fillNoise (juce::AudioBuffer<float>& buffer, float amplitude, int seed = 1)
    {
        juce::Random random (seed);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    }

    /** Appends numSamples of stereo noise to a capture buffer in blocks of `block`, as the
        processor writes it; a new seed gives different noise. */
    inline void captureNoise (CaptureBuffer& capture, int numSamples, int seed, int block = 512)
    {
        juce::Random random (seed);
        std::vector<float> left ((size_t) block), right ((size_t) block);
        for (int start = 0; start < numSamples; start += block)
        {
            const int n = std::min (block, numSamples - start);
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = random.nextFloat() - 0.5f;
                right[(size_t) i] = random.nextFloat() - 0.5f;
            }
            const float* channels[] = { left.data(), right.data() };
            capture.write (channels, 2, n);
        }
    }

    inline float peakLevel (const float* data, int numSamples)
    {
        float peak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (data[i]));
        return peak;
    }

    /** The largest difference between two neighbouring samples: a click shows as a step far
        above the signal's own. */
    inline float largestStep (const float* data, int numSamples)
    {
        float largest = 0.0f;
        for (int i = 1; i < numSamples; ++i)
            largest = std::max (largest, std::abs (data[i] - data[i - 1]));
        return largest;
    }

    inline double rmsLevel (const float* data, int numSamples)
    {
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += (double) data[i] * data[i];
        return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
    }

    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }

    /** Magnitude of one frequency in a signal (single-bin DFT, Hann window). */
    inline double magnitudeAt (const float* data, int numSamples, double frequency, double sampleRate)
    {
        double re = 0.0, im = 0.0, windowSum = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (twoPi * i / (numSamples - 1));
            const double phase = twoPi * frequency * i / sampleRate;
            re += w * data[i] * std::cos (phase);
            im -= w * data[i] * std::sin (phase);
            windowSum += w;
        }
        return 2.0 * std::sqrt (re * re + im * im) / windowSum;
    }

    /** The strongest frequency between lo and hi Hz, searched in steps of `step` Hz
        and refined by a parabola through the neighbours. */
    inline double dominantFrequency (const float* data, int numSamples, double sampleRate, double lo = 20.0,
                                     double hi = 20000.0, double step = 1.0)
    {
        double best = lo, bestMag = -1.0;
        for (double f = lo; f <= hi; f += step)
        {
            const double m = magnitudeAt (data, numSamples, f, sampleRate);
            if (m > bestMag)
            {
                bestMag = m;
                best = f;
            }
        }
        const double a = magnitudeAt (data, numSamples, best - step, sampleRate);
        const double c = magnitudeAt (data, numSamples, best + step, sampleRate);
        const double denom = a - 2.0 * bestMag + c;
        return denom != 0.0 ? best + 0.5 * step * (a - c) / denom : best;
    }

    /** Perceived pitch of a periodic signal between lo and hi Hz: the lag of the strongest
        normalised autocorrelation, refined by a parabola. Unlike a spectral peak it follows
        the period of an amplitude-modulated tone, not its strongest side band. */
    inline double pitchByAutocorrelation (const float* data, int numSamples, double sampleRate, double lo, double hi)
    {
        const int minLag = std::max (1, (int) std::floor (sampleRate / hi));
        const int maxLag = std::min (numSamples / 2, (int) std::ceil (sampleRate / lo));
        const int span = numSamples - maxLag - 1;

        auto correlation = [&] (int lag)
        {
            double xy = 0.0, xx = 0.0, yy = 0.0;
            for (int i = 0; i < span; ++i)
            {
                xy += (double) data[i] * data[i + lag];
                xx += (double) data[i] * data[i];
                yy += (double) data[i + lag] * data[i + lag];
            }
            return xx > 0.0 && yy > 0.0 ? xy / std::sqrt (xx * yy) : 0.0;
        };

        int bestLag = minLag;
        double best = -2.0;
        for (int lag = minLag; lag <= maxLag; ++lag)
        {
            const double r = correlation (lag);
            if (r > best)
            {
                best = r;
                bestLag = lag;
            }
        }
        const double a = correlation (bestLag - 1), c = correlation (bestLag + 1);
        const double denom = a - 2.0 * best + c;
        const double lag = denom != 0.0 ? bestLag + 0.5 * (a - c) / denom : (double) bestLag;
        return sampleRate / lag;
    }

    /** Gain (linear) of a steady sine through an in-place process function: feeds `numSamples`
        of the sine in blocks of `blockSize` and measures the last `measureSamples` of the output
        against the input amplitude at the same frequency. */
    template <typename ProcessFn>
    double sineGain (ProcessFn&& processBlock, double frequency, double sampleRate, int numSamples = 9600,
                     int measureSamples = 4800, int blockSize = 256)
    {
        constexpr float amplitude = 0.25f;
        std::vector<float> signal ((size_t) numSamples);
        for (int i = 0; i < numSamples; ++i)
            signal[(size_t) i] = amplitude * (float) std::sin (twoPi * frequency * i / sampleRate);

        for (int start = 0; start < numSamples; start += blockSize)
        {
            float* channels[] = { signal.data() + start };
            processBlock (channels, std::min (blockSize, numSamples - start));
        }

        return magnitudeAt (signal.data() + numSamples - measureSamples, measureSamples, frequency, sampleRate)
               / amplitude;
    }

    inline double toDecibels (double gain)
    {
        return 20.0 * std::log10 (std::max (gain, 1.0e-12));
    }

    /** Runs one block and fails the test when the block allocated, freed, locked or opened a file. */
    inline void processRealtimeChecked (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                                        juce::MidiBuffer& midi)
    {
        realtime_guard::Scope guard;
        processor.processBlock (buffer, midi);
        const auto counts = guard.finish();
        EXPECT_EQ (counts.total(), 0) << "processBlock on the audio thread: " << counts.allocations << " allocations, "
                                      << counts.frees << " frees, " << counts.locks << " locks, " << counts.fileOpens
                                      << " file opens";
    }

    /** A processor prepared at a given rate and block size, with a stereo layout. */
    struct PreparedProcessor
    {
        explicit PreparedProcessor (double sr = 48000.0, int block = 512, int inputs = 2, int outputs = 2)
            : sampleRate (sr), blockSize (block)
        {
            processor = std::make_unique<QuorvaneProcessor>();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
            layout.outputBuses.add (outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
            EXPECT_TRUE (processor->setBusesLayout (layout));
            processor->setRateAndBufferSizeDetails (sr, block);
            processor->prepareToPlay (sr, block);
        }

        QuorvaneProcessor& operator*() { return *processor; }
        QuorvaneProcessor* operator->() { return processor.get(); }

        void set (const juce::String& id, float plainValue) { setParam (processor->apvts, id, plainValue); }

        /** Runs one block in place with optional MIDI, checking that it is real-time safe. */
        void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer midi = {})
        {
            processRealtimeChecked (*processor, buffer, midi);
        }

        std::unique_ptr<QuorvaneProcessor> processor;
        double sampleRate;
        int blockSize;
    };
}
