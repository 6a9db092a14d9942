// The processor's MIDI side: the learn pass on the audio thread, the learned values handed to
// the parameters on the message thread, and the mappings file.

#include "QuorvaneProcessor.h"

using namespace midi_learn;

//==============================================================================
void QuorvaneProcessor::processMidiLearn (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto message = LearnMessage::fromRaw (metadata.data, metadata.numBytes);
        if (message.kind == LearnMessage::other)
            continue;

        // Read anew for every message: a learn completed earlier in this block already counts.
        const int target = midiLearn.getLearnTarget();

        if (target < 0)
            dispatchLearnedMessage (message);
        else if (target < firstPadTarget)
            midiLearn.learnMappedTarget (target, message);
        else if (target < numLearnTargets)
            midiLearn.learnPadNote (target - firstPadTarget, message);
    }
}

void QuorvaneProcessor::dispatchLearnedMessage (const LearnMessage& message) noexcept
{
    const int source = message.kind == LearnMessage::controller ? message.number : noteMapping (message.number);

    for (int k = 0; k < numMappedTargets; ++k)
    {
        if (midiLearn.getMacroMapping (k) != source)
            continue;

        if (k < numLearnableParameters)
        {
            if (message.kind == LearnMessage::noteOff)
                continue;

            // Controller value or velocity, 0..127, across the parameter's normalised (skewed) range.
            // The selected gesture takes it at once, so the engine plays it from this block on;
            // the message thread hands it to the parameter, its listeners and the host.
            const float normalised = (float) message.value / 127.0f;
            int slot = -1;
            if (auto* parameter = learnableParameters[(size_t) k];
                parameter != nullptr && learnableGestureIndices[(size_t) k] >= 0)
                slot = gestureBank.storeSelectedValue (learnableGestureIndices[(size_t) k],
                                                       parameter->convertFrom0to1 (normalised));

            learnedParameterValues[(size_t) k].store ((slot + 1) * 128 + message.value);
        }
        else
        {
            const int bank = k - firstBankTarget;
            const bool pressed =
                message.kind == LearnMessage::controller ? message.value > 63 : message.kind == LearnMessage::noteOn;

            // A bank switches once per press: the source has to be released before it switches again.
            if (pressed && ! bankTargetHeld[(size_t) bank])
                midiLearn.requestBank (bank);

            bankTargetHeld[(size_t) bank] = pressed;
        }
    }
}

//==============================================================================
void QuorvaneProcessor::applyLearnedParameterValues()
{
    // The parameters show the selected gesture, and a change of one is stored into it. A value
    // already went into the gesture that was selected when it arrived: when another one is
    // selected by now, the parameter shows that one and must not take the value into it.
    const int selectedSlot = gestureBank.getSelectedSlot();

    for (size_t k = 0; k < learnedParameterValues.size(); ++k)
    {
        const int learned = learnedParameterValues[k].exchange (-1);
        if (learned < 0 || learnableParameters[k] == nullptr)
            continue;

        const int slot = learned / 128 - 1;
        if (slot < 0 || slot == selectedSlot)
            learnableParameters[k]->setValueNotifyingHost ((float) (learned % 128) / 127.0f);
    }
}

//==============================================================================
void QuorvaneProcessor::resetPadNote (int pad)
{
    if (! juce::isPositiveAndBelow (pad, numPads))
        return;

    midiLearn.resetPadNote (pad);
    markMidiMappingsDirty();
}

void QuorvaneProcessor::markMidiMappingsDirty()
{
    midiLearn.markMappingsChanged();
    triggerAsyncUpdate();
}

//==============================================================================
juce::File QuorvaneProcessor::getMidiMappingsFile() const
{
    return presetManager.presetsFolder().getChildFile ("midi-mappings.xml");
}

void QuorvaneProcessor::loadMidiMappings()
{
    midiLearn.loadFrom (getMidiMappingsFile());
}

void QuorvaneProcessor::saveMidiMappings()
{
    midiLearn.saveTo (getMidiMappingsFile());
}
