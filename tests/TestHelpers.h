#pragma once

// Shared fixtures and measurements for the processor and engine tests.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "CaptureBuffer.h"
#include "GestureRecord.h"
#include "GestureVoice.h"
#include "QuorvaneProcessor.h"
#include "TransportClock.h"
#include "MessageLoop.h"
#include "RealtimeGuard.h"
#include "ScopedConfigFolder.h"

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
            if (bpm) info.setBpm (*bpm);
            if (ppq) info.setPpqPosition (*ppq);
            if (timeSignature) info.setTimeSignature (*timeSignature);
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
                buffer.setSample (ch, i, amplitude * (float) std::sin (twoPi * frequency * (double) (start + i) / sampleRate));
    }

    /** Deterministic noise in -amplitude..amplitude, different on each channel. */
    inline void fillNoise (juce::AudioBuffer<float>& buffer, float amplitude, int seed = 1)
    {
        juce::Random random (seed);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    }

    inline float peakLevel (const float* data, int numSamples)
    {
        float peak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (data[i]));
        return peak;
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
    inline double dominantFrequency (const float* data, int numSamples, double sampleRate,
                                     double lo = 20.0, double hi = 20000.0, double step = 1.0)
    {
        double best = lo, bestMag = -1.0;
        for (double f = lo; f <= hi; f += step)
        {
            const double m = magnitudeAt (data, numSamples, f, sampleRate);
            if (m > bestMag) { bestMag = m; best = f; }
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
            if (r > best) { best = r; bestLag = lag; }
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
    double sineGain (ProcessFn&& processBlock, double frequency, double sampleRate,
                     int numSamples = 9600, int measureSamples = 4800, int blockSize = 256)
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

    inline double toDecibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

    /** Runs one block and fails the test when the block allocated, freed, locked or opened a file. */
    inline void processRealtimeChecked (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                                        juce::MidiBuffer& midi)
    {
        realtime_guard::Scope guard;
        processor.processBlock (buffer, midi);
        const auto counts = guard.finish();
        EXPECT_EQ (counts.total(), 0) << "processBlock on the audio thread: " << counts.allocations << " allocations, "
                                      << counts.frees << " frees, " << counts.locks << " locks, "
                                      << counts.fileOpens << " file opens";
    }

    /** A gesture voice on its own, fed from a capture buffer at 120 BPM and 48 kHz, with
        the gesture's 60 values at their defaults. */
    struct VoiceRig
    {
        static constexpr double sampleRate = 48000.0;
        static constexpr int barSamples = 96000; // one 4/4 bar at 120 BPM

        explicit VoiceRig (int channels = 2, int blockSize = 512)
            : numChannels (channels), block (blockSize)
        {
            capture.prepare (channels, (int) (12.0 * sampleRate));
            transport.setSampleRate (sampleRate);
            transport.setTempo (120.0);
            voice.prepare (sampleRate, block, channels, capture);

            for (int i = 0; i < numGestureValues; ++i)
                values[i] = gestureParameterTable[(size_t) i].defaultValue;
        }

        /** Sets one of the gesture's values by its parameter ID. */
        void set (const char* id, float value)
        {
            for (int i = 0; i < numGestureValues; ++i)
                if (juce::String (gestureParameterTable[(size_t) i].id) == id)
                {
                    values[i] = value;
                    return;
                }
            ADD_FAILURE() << "no gesture value " << id;
        }

        /** Writes a signal into the capture buffer, block by block, as the processor does. */
        void captureInput (const juce::AudioBuffer<float>& input)
        {
            for (int start = 0; start < input.getNumSamples(); start += block)
            {
                const int n = std::min (block, input.getNumSamples() - start);
                const float* channels[2] = { input.getReadPointer (0, start),
                                             input.getReadPointer (std::min (1, input.getNumChannels() - 1), start) };
                capture.write (channels, input.getNumChannels(), n);
            }
        }

        void start (std::int64_t lengthSamples = barSamples, float repeatFactor = 1.0f)
        {
            realtime_guard::Scope guard;
            voice.start (values, transport, lengthSamples, barSamples, repeatFactor);
            EXPECT_EQ (guard.finish().total(), 0) << "a gesture start allocated, freed or locked";
        }

        /** Renders numSamples: dry is `dryValue` (or the given buffer), the outputs start at
            `outputValue` (what the other voice or the input left there). */
        juce::AudioBuffer<float> render (int numSamples, float dryValue = 0.0f, float outputValue = 0.0f,
                                         int stretch = -1)
        {
            juce::AudioBuffer<float> dry (numChannels, numSamples);
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::fill (dry.getWritePointer (c), dryValue, numSamples);
            return render (dry, outputValue, stretch);
        }

        /** Renders the given dry signal, the outputs starting at `outputValue` in every stretch. */
        juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& dryInput, float outputValue = 0.0f,
                                         int stretch = -1)
        {
            const int numSamples = dryInput.getNumSamples();
            juce::AudioBuffer<float> out (numChannels, numSamples);
            juce::AudioBuffer<float> dry (numChannels, block);
            const int step = stretch > 0 ? stretch : block;

            for (int start = 0; start < numSamples; start += step)
            {
                const int n = std::min (step, numSamples - start);
                juce::AudioBuffer<float> outputs (numChannels, block);
                for (int c = 0; c < numChannels; ++c)
                {
                    dry.copyFrom (c, 0, dryInput, std::min (c, dryInput.getNumChannels() - 1), start, n);
                    juce::FloatVectorOperations::fill (outputs.getWritePointer (c), outputValue, block);
                }
                {
                    realtime_guard::Scope guard;
                    voice.process (outputs.getArrayOfWritePointers(), dry.getArrayOfReadPointers(), numChannels, 0, n);
                    EXPECT_EQ (guard.finish().total(), 0) << "the voice allocated, freed or locked";
                }
                for (int c = 0; c < numChannels; ++c)
                    out.copyFrom (c, start, outputs, c, 0, n);
            }
            return out;
        }

        /** Renders a sine of `frequency` Hz as the live input (outputs start at 0). */
        juce::AudioBuffer<float> renderSine (int numSamples, double frequency, float amplitude = 0.5f)
        {
            juce::AudioBuffer<float> dry (numChannels, numSamples);
            fillSine (dry, frequency, sampleRate, amplitude);
            return render (dry);
        }

        void switchOffEveryModule()
        {
            for (int index : { 0, 5, 11, 16, 19, 25, 29, 31, 35, 39, 45, 49 })
                values[index] = 0.0f;
        }

        int numChannels, block;
        CaptureBuffer capture;
        TransportClock transport;
        GestureVoice voice;
        float values[numGestureValues] {};
    };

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
