/*
 * A single gesture voice is wired to its own capture buffer and transport for the voice tests, at
 * 48 kHz and 120 BPM. The constructor prepares the capture buffer, the transport and the voice,
 * then loads every gesture value with its parameter default. Tests change values with set, fill
 * the capture buffer with captureInput, call start and then render through one of the render
 * methods. start and render run the voice inside a realtime_guard scope and fail the test if the
 * scope counts anything.
 */
#pragma once

// A gesture voice on its own, with its capture buffer and transport, for the voice tests.

#include "TestHelpers.h"
#include "capture/CaptureBuffer.h"
#include "gesture/GestureRecord.h"
#include "gesture/GestureVoice.h"
#include "gesture/TransportClock.h"

namespace testing_support
{
    namespace voice_rig
    {
        constexpr double rate = 48000.0;
        // At 120 BPM a beat is 0.5 s, so 24000 samples at 48 kHz, and a four-beat bar is 96000.
        constexpr int barAt120 = 96000;
    }

    /** A voice on its own, fed from a capture buffer at 120 BPM and 48 kHz. */
    struct VoiceRig
    {
        explicit VoiceRig (int channels = 2, int blockSize = 512) : numChannels (channels), block (blockSize)
        {
            // The buffer holds 12 seconds per channel: 12 × 48000 = 576000 samples.
            capture.prepare (channels, (int) (12.0 * voice_rig::rate));
            transport.setSampleRate (voice_rig::rate);
            transport.setTempo (120.0);
            voice.prepare (voice_rig::rate, block, channels, capture);

            // values starts at each parameter's default, so a test only sets what it changes.
            for (int i = 0; i < numGestureValues; ++i)
                values[i] = gestureParameterTable[(size_t) i].defaultValue;
        }

        /** Sets one of the gesture's values by its parameter ID. */
        void set (const char* id, float value)
        {
            // IDs are compared as juce::String and the first match is written. An unknown ID
            // records a non-fatal failure and leaves every value as it was.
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
                // Only two channel pointers are built. A mono input gives min(1, 0) = 0 for the
                // second, so its one channel is passed twice.
                const float* channels[2] = { input.getReadPointer (0, start),
                                             input.getReadPointer (std::min (1, input.getNumChannels() - 1), start) };
                capture.write (channels, input.getNumChannels(), n);
            }
        }

        void start (std::int64_t lengthSamples = voice_rig::barAt120, float repeatFactor = 1.0f)
        {
            realtime_guard::Scope guard;
            // The bar length passed is always the 120 BPM bar, whatever lengthSamples is.
            voice.start (values, transport, lengthSamples, voice_rig::barAt120, repeatFactor);
            EXPECT_EQ (guard.finish().total(), 0) << "a gesture start allocated, freed or locked";
        }

        /** Renders numSamples: dry is `dryValue` (or the given buffer), the outputs start at
            `outputValue` (what the other voice or the input left there). */
        juce::AudioBuffer<float> render (int numSamples, float dryValue = 0.0f, float outputValue = 0.0f,
                                         int stretch = -1)
        {
            juce::AudioBuffer<float> out (numChannels, numSamples);
            juce::AudioBuffer<float> dry (numChannels, block);
            // A positive stretch replaces the block as the chunk length. For example, stretch 100
            // renders 1000 samples in ten process calls.
            const int step = stretch > 0 ? stretch : block;

            for (int start = 0; start < numSamples; start += step)
            {
                const int n = std::min (step, numSamples - start);
                // outputs is refilled with outputValue for each chunk, so every call starts from
                // the same content that stands for what was already there.
                juce::AudioBuffer<float> outputs (numChannels, block);
                for (int c = 0; c < numChannels; ++c)
                {
                    juce::FloatVectorOperations::fill (dry.getWritePointer (c), dryValue, block);
                    juce::FloatVectorOperations::fill (outputs.getWritePointer (c), outputValue, block);
                }
                {
                    realtime_guard::Scope guard;
                    // The voice always writes from offset 0, and only the first n samples of each
                    // chunk are copied into out.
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
            juce::AudioBuffer<float> out (numChannels, numSamples);
            juce::AudioBuffer<float> dry (numChannels, block), outputs (numChannels, block);

            for (int start = 0; start < numSamples; start += block)
            {
                const int n = std::min (block, numSamples - start);
                // The chunk's start sample is passed to fillSine along with the frequency, rate
                // and amplitude.
                fillSine (dry, frequency, voice_rig::rate, amplitude, start);
                outputs.clear();
                // Unlike render, this call runs without a realtime guard.
                voice.process (outputs.getArrayOfWritePointers(), dry.getArrayOfReadPointers(), numChannels, 0, n);
                for (int c = 0; c < numChannels; ++c)
                    out.copyFrom (c, start, outputs, c, 0, n);
            }
            return out;
        }

        /** Renders a given live input (outputs start at 0); channels beyond the input's repeat its last. */
        juce::AudioBuffer<float> renderInput (const juce::AudioBuffer<float>& input)
        {
            const int numSamples = input.getNumSamples();
            juce::AudioBuffer<float> out (numChannels, numSamples);
            juce::AudioBuffer<float> dry (numChannels, block), outputs (numChannels, block);

            for (int start = 0; start < numSamples; start += block)
            {
                const int n = std::min (block, numSamples - start);
                // min(c, last channel) makes output channels beyond the input's count reuse its
                // last channel.
                for (int c = 0; c < numChannels; ++c)
                    dry.copyFrom (c, 0, input, std::min (c, input.getNumChannels() - 1), start, n);
                outputs.clear();
                voice.process (outputs.getArrayOfWritePointers(), dry.getArrayOfReadPointers(), numChannels, 0, n);
                for (int c = 0; c < numChannels; ++c)
                    out.copyFrom (c, start, outputs, c, 0, n);
            }
            return out;
        }

        void switchOffEveryModule()
        {
            // These are fixed positions in values, so they must stay in step with the order of
            // gestureParameterTable.
            for (int index : { 0, 5, 11, 16, 19, 25, 29, 31, 35, 39, 45, 49 })
                values[index] = 0.0f;
        }

        int numChannels, block;
        CaptureBuffer capture;
        TransportClock transport;
        GestureVoice voice;
        // values is kept in gestureParameterTable order and passed whole to voice.start.
        float values[numGestureValues] {};
    };
}
