#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

#include "capture/CaptureBuffer.h"
#include "dsp/OutputLimiter.h"
#include "gesture/EngineSettings.h"
#include "gesture/GestureEngine.h"
#include "gesture/TransportClock.h"
#include "midi/MidiClockFollower.h"
#include "midi/MidiLearn.h"
#include "state/GestureBank.h"
#include "state/PresetManager.h"
#include "state/RootProperties.h"
#include "state/UndoHistory.h"

/** The plug-in processor: owns the parameters, the gestures, the engine and the
    output stage, and fixes the order in which everything runs in each block. */
class QuorvaneProcessor : public juce::AudioProcessor, public juce::AsyncUpdater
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

    /** A new QuorvaneEditor; defined with the editor, so that the engine includes nothing of it. */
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
    /** Applies what MIDI changed (learned parameter values, a bank) and saves the MIDI mappings
        after a change. Message thread: asynchronous updates, and a 30 Hz poll of the learn pass. */
    void handleAsyncUpdate() override;

    /** Switches the bank shown and played (clamped to 0..3); playing gestures stop. Message thread. */
    void setActiveBank (int bank);

    //==============================================================================
    // MIDI learn: all message thread.

    /** Gives a pad its default note back (none when another pad holds that note) and saves the mappings. */
    void resetPadNote (int pad);

    /** Saves the mappings soon; the editor calls it after clearing a mapping. */
    void markMidiMappingsDirty();

    /** "midi-mappings.xml" in the presets folder. */
    juce::File getMidiMappingsFile() const;

    /** Reads the mappings file into the learn tables; a missing or damaged file changes nothing. */
    void loadMidiMappings();

    /** Writes what this instance learned, cleared or reset since it last read or wrote the
        mappings file into the file as it stands; what other instances wrote there stays. */
    void saveMidiMappings();

    //==============================================================================
    // State history, message thread only.

    /** Records the whole state for undo (at most 16 steps) and forgets the redo steps. */
    void pushUndoSnapshot();
    /** Steps back one snapshot; false when there is none. The UI settings stay as they are. */
    bool undo();
    /** Steps forward one snapshot; false when there is none. The UI settings stay as they are. */
    bool redo();
    /** The undo and redo steps, for what can be undone or redone. */
    const UndoHistory& getUndoHistory() const noexcept { return undoHistory; }
    /** Forgets every undo and redo step. */
    void clearUndoHistory() { undoHistory.clear(); }

    /** Swaps the live state with the alternate one (taking the live one as the alternate the first time). */
    void toggleAB();
    /** Makes the live state the alternate one. */
    void storeAB();
    /** True while the alternate state that toggleAB swapped in is the live one. */
    bool isShowingB() const noexcept { return abShowingB; }
    /** Replaces the live state with a copy of a tree and reloads the gestures from it. */
    void loadStateTree (const juce::ValueTree& tree);

    //==============================================================================
    /** The root properties of the live state (UI settings, intensity, preset name), read and
        written safely against a save or restore on the host's thread. Message thread. */
    RootProperties& getRootProperties() noexcept { return rootProperties; }

    /** The MIDI-learn tables: the editor arms and cancels learns, clears mappings and takes a
        refused note through them. */
    MidiLearnTables& getMidiLearn() noexcept { return midiLearn; }
    const MidiLearnTables& getMidiLearn() const noexcept { return midiLearn; }

    /** The musical time of the last block (audio thread; tests read it between blocks). */
    const TransportClock& getTransport() const noexcept { return transport; }

    /** The follower of an incoming MIDI clock (audio thread; tests read it between blocks). */
    const MidiClockFollower& getMidiClock() const noexcept { return midiClock; }

    // Written by the audio thread once per block (the source first), read by the editor.
    std::atomic<double> currentBpm { 120.0 };
    std::atomic<int> tempoSource { tempoFromInternalClock };

    //==============================================================================
    // The parts the processor owns and the editor works with.

    juce::AudioProcessorValueTreeState apvts;
    GestureBank gestureBank { apvts };

    /** Starts and stops the gestures and renders the wet signal. */
    GestureEngine engine;

    /** User and factory presets and the favourites (message thread). */
    PresetManager presetManager { apvts, {}, [this] { gestureBank.flushDirtySlot(); } };

    /** The last 12 seconds of input, written while the effect is on; the waveform display reads it. */
    CaptureBuffer captureBuffer;

private:
    //==============================================================================
    /** Puts a tree in place of the live state, keeping the current bank (message thread). */
    void replaceWholeState (juce::ValueTree newState);
    /** Puts a snapshot from the history in place of the live state, keeping the UI settings. */
    void restoreFromHistory (juce::ValueTree snapshot);
    void readLegacyMidiMappings (const juce::ValueTree& restored);

    void followMidiClock (const juce::MidiBuffer& midi, int numSamples) noexcept;
    TempoSource chooseTempoSource (int numSamples) noexcept;
    void processEnabled (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void applyOutputStage (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    /** Completes an armed learn, or applies learned controllers and notes; leaves the buffer as it is. */
    void processMidiLearn (const juce::MidiBuffer& midi) noexcept;
    void dispatchLearnedMessage (const midi_learn::LearnMessage& message) noexcept;

    void applyLearnedParameterValues();

    //==============================================================================
    RootProperties rootProperties { gestureBank };

    TransportClock transport;
    OutputLimiter limiter;
    juce::AudioBuffer<float> dryBuffer;
    juce::SmoothedValue<float> dryWetSmoothed { 1.0f };
    juce::SmoothedValue<float> outputGainSmoothed { 1.0f };

    MidiClockFollower midiClock;
    int internalClockSamplesBehind = 0; // length of the last block when it ran on the internal clock
    bool engineResetWhileOff = false;   // the engine was silenced when the effect was switched off

    bool lastTriggerState = false;

    // Message thread only.
    UndoHistory undoHistory;
    juce::ValueTree abAlternate;
    bool abShowingB = false;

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

    MidiLearnTables midiLearn;

    // Set once by the constructor.
    std::array<juce::RangedAudioParameter*, midi_learn::numLearnableParameters> learnableParameters {};
    std::array<int, midi_learn::numLearnableParameters> learnableGestureIndices {}; // record index, -1: none

    // Written by the learn pass, taken by the message thread: the latest value (0..127) that a learned
    // controller or note gave each learnable parameter, with the gesture slot the pass stored it into,
    // as (slot + 1) * 128 + value; -1 when none is waiting. The audio thread cannot notify the host and
    // the parameter listeners itself without taking their locks.
    std::array<std::atomic<int>, midi_learn::numLearnableParameters> learnedParameterValues;

    // Learn pass only (audio thread).
    std::array<bool, numBanks> bankTargetHeld {};

    /** Looks on the message thread for what the learn pass left; posting a message from the audio
        thread would take the message queue's lock. */
    struct MidiLearnPoll final : private juce::Timer
    {
        explicit MidiLearnPoll (QuorvaneProcessor& p) : owner (p) { startTimerHz (30); }
        ~MidiLearnPoll() override { stopTimer(); }
        void timerCallback() override { owner.handleAsyncUpdate(); }
        QuorvaneProcessor& owner;
    };

    MidiLearnPoll midiLearnPoll { *this }; // last member: stops before anything it reaches is gone

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneProcessor)
};
