#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

#include "CaptureBuffer.h"
#include "EngineSettings.h"
#include "GestureBank.h"
#include "MidiClockFollower.h"
#include "OutputLimiter.h"
#include "TransportClock.h"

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
    // State history, message thread only.

    /** Records the whole state for undo (at most 16 steps) and forgets the redo steps. */
    void pushUndoSnapshot();
    /** Steps back one snapshot; false when there is none. The UI settings stay as they are. */
    bool undo();
    /** Steps forward one snapshot; false when there is none. The UI settings stay as they are. */
    bool redo();
    /** Swaps the live state with the alternate one (taking the live one as the alternate the first time). */
    void toggleAB();
    /** Makes the live state the alternate one. */
    void storeAB();
    /** Replaces the live state with a copy of a tree and reloads the gestures from it. */
    void loadStateTree (const juce::ValueTree& tree);

    static constexpr size_t maxUndoSteps = 16;

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;
    GestureBank gestureBank { apvts };

    /** The musical time of the last block (audio thread; tests read it between blocks). */
    const TransportClock& getTransport() const noexcept { return transport; }

    /** The follower of an incoming MIDI clock (audio thread; tests read it between blocks). */
    const MidiClockFollower& getMidiClock() const noexcept { return midiClock; }

private:
    /** A restore that arrived on another thread finishes on the message thread through
        this member: being owned by the processor, it can never run after the processor
        is gone (its destructor cancels a pending call). */
    struct RestoreCompletion final : public juce::AsyncUpdater
    {
        explicit RestoreCompletion (QuorvaneProcessor& p) : owner (p) {}
        ~RestoreCompletion() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { owner.finishStateRestore(); }
        QuorvaneProcessor& owner;
    };

    void finishStateRestore();
    void replaceWholeState (const juce::ValueTree& newState);
    void sanitiseParameterValues (juce::ValueTree& restored) const;
    void readLegacyMidiMappings (const juce::ValueTree& restored);

    TransportClock transport;

public:
    /** The last 12 seconds of input, written while the effect is on; the waveform display reads it. */
    CaptureBuffer captureBuffer;

private:
    OutputLimiter limiter;
    juce::AudioBuffer<float> dryBuffer;
    juce::SmoothedValue<float> dryWetSmoothed { 1.0f };
    juce::SmoothedValue<float> outputGainSmoothed { 1.0f };

public:
    // Written by the audio thread once per block (the source first), read by the editor.
    std::atomic<double> currentBpm { 120.0 };
    std::atomic<int> tempoSource { tempoFromInternalClock };

private:
    void followMidiClock (const juce::MidiBuffer& midi, int numSamples) noexcept;
    TempoSource chooseTempoSource (int numSamples) noexcept;
    void processEnabled (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void applyOutputStage (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    MidiClockFollower midiClock;
    int internalClockSamplesBehind = 0; // length of the last block when it ran on the internal clock

    bool lastTriggerState = false;

public:
    // Whole-state snapshots, newest last; message thread only.
    std::vector<juce::ValueTree> undoStack, redoStack;
    juce::ValueTree abAlternate;
    bool abShowingB = false;

private:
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

    // The bank a restore chose, until its message-thread half has run (-1: none).
    // Written by the restoring thread, taken on the message thread.
    std::atomic<int> pendingRestoreBank { -1 };
    RestoreCompletion restoreCompletion { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneProcessor)
};
