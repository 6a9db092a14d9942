#include "QuorvaneProcessor.h"
#include "state/GlobalParameters.h"
#include "state/ParameterLayout.h"
#include "state/StateProperties.h"

#include <limits>
#include <optional>

namespace
{
    int truncatedChoice (const std::atomic<float>* value, int maxIndex) noexcept
    {
        return juce::jlimit (0, maxIndex, (int) value->load());
    }
}

QuorvaneProcessor::QuorvaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, state_properties::stateType, createParameterLayout())
{
    enabledParam = apvts.getRawParameterValue (global_parameters::enabled);
    dryWetParam = apvts.getRawParameterValue (global_parameters::dryWet);
    outputGainParam = apvts.getRawParameterValue (global_parameters::outputGain);
    triggerParam = apvts.getRawParameterValue (global_parameters::gestureTrigger);
    triggerModeParam = apvts.getRawParameterValue (global_parameters::triggerMode);
    gestureLengthParam = apvts.getRawParameterValue (global_parameters::gestureLength);
    quantizeParam = apvts.getRawParameterValue (global_parameters::quantize);
    latchParam = apvts.getRawParameterValue (global_parameters::latch);
    limiterParam = apvts.getRawParameterValue (global_parameters::limiter);
    repeatDivParam = apvts.getRawParameterValue (global_parameters::repeatDiv);
    clockBpmParam = apvts.getRawParameterValue (global_parameters::clockBpm);

    // A loaded preset replaces the tree like a restore.
    presetManager.replaceState = [this] (const juce::ValueTree& tree) { replaceWholeState (tree); };
    presetManager.getLiveState = [this] { return gestureBank.getLiveState(); };

    for (int k = 0; k < midi_learn::numLearnableParameters; ++k)
    {
        learnableParameters[(size_t) k] = apvts.getParameter (midi_learn::learnableParameterIds[k]);
        learnableGestureIndices[(size_t) k] = gestureValueIndex (midi_learn::learnableParameterIds[k]);
    }

    for (auto& value : learnedParameterValues)
        value.store (-1);

    loadMidiMappings();
}

QuorvaneProcessor::~QuorvaneProcessor()
{
    cancelPendingUpdate();

    // A learned mapping whose save is still waiting would otherwise be lost.
    if (midiLearn.takeMappingsChanged())
        saveMidiMappings();
}

//==============================================================================
bool QuorvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    if (in == out)
        return true;

    return in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo();
}

void QuorvaneProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const int numChannels = juce::jmax (1, getTotalNumOutputChannels());
    maximumBlockSize = juce::jmax (0, maximumBlockSize);

    transport.setSampleRate (sampleRate);
    midiClock.prepare (sampleRate);

    // Twelve seconds of input per output channel.
    captureBuffer.prepare (numChannels,
                           (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), sampleRate * 12.0));
    engine.prepare (sampleRate, maximumBlockSize, numChannels, captureBuffer);

    if (dryBuffer.getNumChannels() != numChannels || dryBuffer.getNumSamples() != maximumBlockSize)
        dryBuffer.setSize (numChannels, maximumBlockSize);

    const int rampLength = (int) std::floor (sampleRate * 0.02);
    dryWetSmoothed.reset (rampLength);
    outputGainSmoothed.reset (rampLength);

    limiter.prepare (sampleRate);
}

void QuorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    // 1. A mono input feeding a stereo output: put the input on every output channel.
    if (numSamples > 0 && ! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels() && ch < buffer.getNumChannels();
             ++ch)
            buffer.copyFrom (ch, 0, buffer, 0, 0, numSamples);

    // 2. MIDI clock, then the tempo and the beat position at the start of this block.
    followMidiClock (midi, numSamples);
    const auto source = chooseTempoSource (numSamples);

    // 3. MIDI learn and learned controllers and notes.
    processMidiLearn (midi);

    // 4. The effect itself, when it is switched on (its own steps are in processEnabled).
    processEnabled (buffer, midi);

    // Everything in this block used the position at its start; the internal clock catches
    // up with this block at the start of the next one.
    internalClockSamplesBehind = source == tempoFromInternalClock ? numSamples : 0;
}

void QuorvaneProcessor::followMidiClock (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    int last = 0;

    for (const auto event : midi)
    {
        if (event.numBytes < 1)
            continue;

        const auto status = event.data[0];
        if (status != 0xf8 && status != 0xfa && status != 0xfb && status != 0xfc && status != 0xf2)
            continue;

        // Intervals between ticks are measured to the sample, across blocks.
        const int position = juce::jlimit (0, numSamples, event.samplePosition);
        midiClock.advance (position - last);
        last = position;

        switch (status)
        {
            case 0xf8: midiClock.handleClock(); break;
            case 0xfa: midiClock.handleStart(); break;
            case 0xfb: midiClock.handleContinue(); break;
            case 0xfc: midiClock.handleStop(); break;
            default:
                if (event.numBytes >= 3)
                    midiClock.handleSongPosition ((event.data[1] & 0x7f) + 128 * (event.data[2] & 0x7f));
                break;
        }
    }

    midiClock.advance (numSamples - last);
}

TempoSource QuorvaneProcessor::chooseTempoSource (int numSamples) noexcept
{
    auto source = tempoFromInternalClock;
    std::optional<juce::AudioPlayHead::PositionInfo> hostPosition;

    if (auto* hostPlayHead = getPlayHead())
        if (auto position = hostPlayHead->getPosition())
            if (position->getBpm().hasValue())
                hostPosition = *position;

    if (hostPosition.has_value())
    {
        const auto timeSignature = hostPosition->getTimeSignature();
        transport.setFromHost (*hostPosition->getBpm(),
                               hostPosition->getPpqPosition().orFallback (transport.ppqPosition),
                               hostPosition->getIsPlaying(), timeSignature.hasValue() ? timeSignature->numerator : 0,
                               timeSignature.hasValue() ? timeSignature->denominator : 0);
        source = tempoFromHost;
    }
    else if (midiClock.locked)
    {
        // The follower has already been advanced over the whole block: step back to its start.
        transport.setFromHost (midiClock.bpm, midiClock.getPositionBefore (numSamples), midiClock.isPlaying(), 0, 0);
        source = tempoFromMidiClock;
    }
    else
    {
        // The internal clock always runs. Move it over the previous block at that block's
        // tempo, so that it stands at the start of this one, then take the new tempo.
        transport.advanceInternal (internalClockSamplesBehind);
        transport.setTempo ((double) clockBpmParam->load());
    }

    tempoSource.store (source);
    currentBpm.store (transport.bpm);
    return source;
}

void QuorvaneProcessor::processEnabled (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (dryBuffer.getNumChannels(), buffer.getNumChannels());

    // 1. Switched off: the audio passes untouched. The engine is silenced once, when the
    // effect goes off; it does not run while off, so there is nothing to clear again.
    if (enabledParam->load() < 0.5f)
    {
        if (! engineResetWhileOff)
            engine.reset();

        engineResetWhileOff = true;
        return;
    }

    engineResetWhileOff = false;

    // Only the effect's own signal path needs denormals flushed; switched off, the audio
    // passes untouched, and setting and restoring the flags is a good part of a short block.
    juce::ScopedNoDenormals noDenormals;

    // 2. A block longer than prepared (or before any prepare) passes untouched too.
    if (numSamples > dryBuffer.getNumSamples())
        return;

    // 3. Dry copy.
    if (numSamples > 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            if (buffer.hasBeenCleared())
                dryBuffer.clear (ch, 0, numSamples);
            else
                dryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
        }
    }

    // 4. Capture: the input after the channel copy, before the engine.
    if (numChannels > 0)
        captureBuffer.write (buffer.getArrayOfReadPointers(), numChannels, numSamples);

    // 5. Engine settings.
    const bool triggerOn = triggerParam->load() > 0.5f;
    EngineSettings settings;
    settings.triggerMode = truncatedChoice (triggerModeParam, 1);
    settings.gestureLength = truncatedChoice (gestureLengthParam, 7);
    settings.quantize = truncatedChoice (quantizeParam, 6);
    settings.triggerEdge = triggerOn == lastTriggerState ? 0 : (triggerOn ? 1 : -1);
    settings.latch = latchParam->load() > 0.5f;
    settings.repeatDiv = repeatDivParam->load() > 0.5f;
    std::array<int, numPads> padNoteTable;
    for (size_t pad = 0; pad < padNoteTable.size(); ++pad)
        padNoteTable[pad] = midiLearn.getPadNote ((int) pad);
    settings.padNoteTable = padNoteTable.data();
    lastTriggerState = triggerOn;

    // 6. The engine turns the first numChannels channels of the buffer into the wet signal.
    engine.process (buffer.getArrayOfWritePointers(), dryBuffer.getArrayOfReadPointers(), numChannels, numSamples, midi,
                    transport, gestureBank.getSlotsView(), settings);

    // 7. Mix, gain and limiter.
    applyOutputStage (buffer, numChannels, numSamples);
}

void QuorvaneProcessor::applyOutputStage (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    dryWetSmoothed.setTargetValue (dryWetParam->load() * 0.01f);
    const float gainDb = outputGainParam->load();
    outputGainSmoothed.setTargetValue (gainDb > -100.0f ? std::pow (10.0f, gainDb * 0.05f) : 0.0f);

    auto* const* out = buffer.getArrayOfWritePointers();
    auto* const* dry = dryBuffer.getArrayOfReadPointers();

    if (dryWetSmoothed.isSmoothing() || outputGainSmoothed.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float w = dryWetSmoothed.getNextValue();
            const float g = outputGainSmoothed.getNextValue();
            for (int ch = 0; ch < numChannels; ++ch)
                out[ch][i] = ((1.0f - w) * dry[ch][i] + w * out[ch][i]) * g;
        }
    }
    else
    {
        // Settled: the same arithmetic with constant factors, vectorised; fully wet at unity
        // gain (the usual case) leaves the engine's output as it is.
        const float w = dryWetSmoothed.getCurrentValue();
        const float g = outputGainSmoothed.getCurrentValue();
        if (w != 1.0f || g != 1.0f)
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                juce::FloatVectorOperations::multiply (out[ch], w, numSamples);
                juce::FloatVectorOperations::addWithMultiply (out[ch], dry[ch], 1.0f - w, numSamples);
                juce::FloatVectorOperations::multiply (out[ch], g, numSamples);
            }
        }
    }

    if (limiterParam->load() > 0.5f)
        limiter.process (out, numChannels, numSamples);
}

//==============================================================================
void QuorvaneProcessor::handleAsyncUpdate()
{
    applyLearnedParameterValues();

    if (midiLearn.takeMappingsChanged())
        saveMidiMappings();

    // A bank pressed through MIDI.
    const int bank = midiLearn.takePendingBank();
    if (bank >= 0)
        setActiveBank (juce::jmin (bank, numBanks - 1));
}

void QuorvaneProcessor::setActiveBank (int bank)
{
    bank = juce::jlimit (0, numBanks - 1, bank);
    if (bank == gestureBank.currentBank.load())
        return;

    // Both voices and a queued pad stop at the next block.
    engine.requestStop (-1);
    gestureBank.selectBank (bank);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorvaneProcessor();
}
