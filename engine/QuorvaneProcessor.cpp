#include "QuorvaneProcessor.h"
#include "ParameterLayout.h"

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
      apvts (*this, nullptr, "BrevatoneState", createParameterLayout())
{
    enabledParam = apvts.getRawParameterValue ("global.enabled");
    dryWetParam = apvts.getRawParameterValue ("global.dryWet");
    outputGainParam = apvts.getRawParameterValue ("global.outputGain");
    triggerParam = apvts.getRawParameterValue ("stutter.trigger");
    triggerModeParam = apvts.getRawParameterValue ("global.triggerMode");
    gestureLengthParam = apvts.getRawParameterValue ("global.gestureLength");
    quantizeParam = apvts.getRawParameterValue ("global.quantize");
    latchParam = apvts.getRawParameterValue ("global.latch");
    limiterParam = apvts.getRawParameterValue ("global.limiter");
    repeatDivParam = apvts.getRawParameterValue ("macro.repeatDiv");
    clockBpmParam = apvts.getRawParameterValue ("clock.bpm");
}

QuorvaneProcessor::~QuorvaneProcessor()
{
    restoreCompletion.cancelPendingUpdate();
    cancelPendingUpdate();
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

    if (dryBuffer.getNumChannels() != numChannels || dryBuffer.getNumSamples() != maximumBlockSize)
        dryBuffer.setSize (numChannels, maximumBlockSize);

    const int rampLength = (int) std::floor (sampleRate * 0.02);
    dryWetSmoothed.reset (rampLength);
    outputGainSmoothed.reset (rampLength);

    limiter.prepare (sampleRate);
}

void QuorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midi*/)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (dryBuffer.getNumChannels(), buffer.getNumChannels());

    // 1. A mono input feeding a stereo output: put the input on every output channel.
    if (numSamples > 0 && ! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels() && ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, 0, buffer, 0, 0, numSamples);

    // 2-4. MIDI clock, tempo source and MIDI learn plug in here.
    tempoSource.store (tempoFromInternalClock);
    currentBpm.store ((double) clockBpmParam->load());

    // 5. Switched off: the audio passes untouched.
    if (enabledParam->load() < 0.5f)
        return;

    // 6. A block longer than prepared (or before any prepare) passes untouched too.
    if (numSamples > dryBuffer.getNumSamples())
        return;

    // 7. Dry copy.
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

    // 8. Capture plugs in here.

    // 9. Engine settings.
    const bool triggerOn = triggerParam->load() > 0.5f;
    EngineSettings settings;
    settings.triggerMode = truncatedChoice (triggerModeParam, 1);
    settings.gestureLength = truncatedChoice (gestureLengthParam, 7);
    settings.quantize = truncatedChoice (quantizeParam, 6);
    settings.triggerEdge = triggerOn == lastTriggerState ? 0 : (triggerOn ? 1 : -1);
    settings.latch = latchParam->load() > 0.5f;
    settings.repeatDiv = repeatDivParam->load() > 0.5f;
    lastTriggerState = triggerOn;
    juce::ignoreUnused (settings);

    // 10. The engine renders the wet signal into the buffer here; until then the wet signal is the input.

    // 11-13. Mix, gain and limiter.
    applyOutputStage (buffer, numChannels, numSamples);
}

void QuorvaneProcessor::applyOutputStage (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    dryWetSmoothed.setTargetValue (dryWetParam->load() * 0.01f);
    const float gainDb = outputGainParam->load();
    outputGainSmoothed.setTargetValue (gainDb > -100.0f ? std::pow (10.0f, gainDb * 0.05f) : 0.0f);

    auto* const* out = buffer.getArrayOfWritePointers();
    auto* const* dry = dryBuffer.getArrayOfReadPointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const float w = dryWetSmoothed.getNextValue();
        const float g = outputGainSmoothed.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            out[ch][i] = ((1.0f - w) * dry[ch][i] + w * out[ch][i]) * g;
    }

    if (limiterParam->load() > 0.5f)
        limiter.process (out, numChannels, numSamples);
}

//==============================================================================
juce::AudioProcessorEditor* QuorvaneProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void QuorvaneProcessor::handleAsyncUpdate()
{
}

void QuorvaneProcessor::setActiveBank (int bank)
{
    bank = juce::jlimit (0, numBanks - 1, bank);
    if (bank == gestureBank.currentBank.load())
        return;

    // Both voices and a queued pad stop at the next block once the engine is in: engine.requestStop (-1).
    gestureBank.selectBank (bank);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorvaneProcessor();
}
