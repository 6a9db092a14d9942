#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

#include "EngineSettings.h"
#include "GestureBank.h"
#include "OutputLimiter.h"
#include "PresetManager.h"

/** The plug-in processor: owns the parameters, the gestures, the engine and the
    output stage, and fixes the order in which everything runs in each block. */
class QuorvaneProcessor : public juce::AudioProcessor,
                          public juce::AsyncUpdater
{
public:
    QuorvaneProcessor();
    ~QuorvaneProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Quorvane"; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 4.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // A program without a name is reported as an error by VST3 validators.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout&) const override;

    //==============================================================================
    void handleAsyncUpdate() override;

    /** Switches the bank shown and played (clamped to 0..3); playing gestures stop. Message thread. */
    void setActiveBank (int bank);

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;
    GestureBank gestureBank { apvts };
    PresetManager presetManager { apvts,
                                  [this] { gestureBank.reloadFromState(); },
                                  [this] { gestureBank.flushDirtySlot(); } };

    // Written by the audio thread once per block, read by the editor.
    std::atomic<double> currentBpm { 120.0 };
    std::atomic<int> tempoSource { tempoFromInternalClock };

private:
    void applyOutputStage (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    OutputLimiter limiter;
    juce::AudioBuffer<float> dryBuffer;
    juce::SmoothedValue<float> dryWetSmoothed { 1.0f };
    juce::SmoothedValue<float> outputGainSmoothed { 1.0f };

    bool lastTriggerState = false;

    // Raw parameter values read by the audio thread (plain units).
    std::atomic<float>* enabledParam = nullptr;
    std::atomic<float>* dryWetParam = nullptr;
    std::atomic<float>* outputGainParam = nullptr;
    std::atomic<float>* triggerParam = nullptr;
    std::atomic<float>* triggerModeParam = nullptr;
    std::atomic<float>* gestureLengthParam = nullptr;
    std::atomic<float>* quantizeParam = nullptr;
    std::atomic<float>* latchParam = nullptr;
    std::atomic<float>* limiterParam = nullptr;
    std::atomic<float>* repeatDivParam = nullptr;
    std::atomic<float>* clockBpmParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneProcessor)
};
