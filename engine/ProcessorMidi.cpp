// The processor's MIDI side: the learn pass on the audio thread, the learned values handed to
// the parameters on the message thread, and the mappings file.

#include "QuorvaneProcessor.h"
#include "midi/MidiMappingsFile.h"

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
        const int target = learnTarget.load();

        if (target < 0)
            dispatchLearnedMessage (message);
        else if (target < firstPadTarget)
            learnMappedTarget (target, message);
        else if (target < numLearnTargets)
            learnPadNote (target - firstPadTarget, message);
    }
}

void QuorvaneProcessor::dispatchLearnedMessage (const LearnMessage& message) noexcept
{
    const int source = message.kind == LearnMessage::controller ? message.number : noteMapping (message.number);

    for (int k = 0; k < numMappedTargets; ++k)
    {
        if (macroMappings[(size_t) k].load() != source)
            continue;

        if (k < numLearnableParameters)
        {
            if (message.kind == LearnMessage::noteOff)
                continue;

            // Controller value or velocity, 0..127, across the parameter's normalised (skewed) range.
            // The selected gesture takes it at once, so the engine plays it from this block on;
            // the message thread hands it to the parameter, its listeners and the host.
            const float normalised = (float) message.value / 127.0f;
            if (auto* parameter = learnableParameters[(size_t) k];
                parameter != nullptr && learnableGestureIndices[(size_t) k] >= 0)
                gestureBank.storeSelectedValue (learnableGestureIndices[(size_t) k],
                                                parameter->convertFrom0to1 (normalised));

            learnedParameterValues[(size_t) k].store (normalised);
        }
        else
        {
            const int bank = k - firstBankTarget;
            const bool pressed =
                message.kind == LearnMessage::controller ? message.value > 63 : message.kind == LearnMessage::noteOn;

            // A bank switches once per press: the source has to be released before it switches again.
            if (pressed && ! bankTargetHeld[(size_t) bank])
                pendingBank.store (bank);

            bankTargetHeld[(size_t) bank] = pressed;
        }
    }
}

void QuorvaneProcessor::learnMappedTarget (int target, const LearnMessage& message) noexcept
{
    if (message.kind == LearnMessage::controller)
    {
        if (! isLearnableController (message.number))
            return;

        macroMappings[(size_t) target].store (message.number);
        completeLearn();
    }
    else if (message.kind == LearnMessage::noteOn)
    {
        // A note that plays a pad is refused: the editor shows which pad holds it, and the learn stays armed.
        for (const auto& padNote : padNotes)
        {
            if (padNote.load() == message.number)
            {
                learnConflictNote.store (message.number);
                return;
            }
        }

        macroMappings[(size_t) target].store (noteMapping (message.number));
        completeLearn();
    }
}

void QuorvaneProcessor::learnPadNote (int pad, const LearnMessage& message) noexcept
{
    if (message.kind != LearnMessage::noteOn)
        return;

    const int note = message.number;

    // The note leaves any other pad, which goes back to its default note (or to none when that is this note).
    for (int j = 0; j < numPads; ++j)
    {
        if (j != pad && padNotes[(size_t) j].load() == note)
        {
            const int fallback = defaultPadNote (j);
            padNotes[(size_t) j].store (fallback == note ? -1 : fallback);
        }
    }

    // ... and any target it was mapped to.
    for (auto& mapping : macroMappings)
        if (mapping.load() == noteMapping (note))
            mapping.store (noMapping);

    padNotes[(size_t) pad].store (note);
    completeLearn();
}

void QuorvaneProcessor::completeLearn() noexcept
{
    learnTarget.store (learnNone);
    midiMappingsDirty.store (true);
}

//==============================================================================
void QuorvaneProcessor::applyLearnedParameterValues()
{
    for (size_t k = 0; k < learnedParameterValues.size(); ++k)
    {
        const float value = learnedParameterValues[k].exchange (-1.0f);
        if (value >= 0.0f && learnableParameters[k] != nullptr)
            learnableParameters[k]->setValueNotifyingHost (value);
    }
}

//==============================================================================
void QuorvaneProcessor::resetPadNote (int pad)
{
    if (! juce::isPositiveAndBelow (pad, numPads))
        return;

    const int note = defaultPadNote (pad);
    bool heldElsewhere = false;
    for (int j = 0; j < numPads; ++j)
        heldElsewhere = heldElsewhere || (j != pad && padNotes[(size_t) j].load() == note);

    padNotes[(size_t) pad].store (heldElsewhere ? -1 : note);
    markMidiMappingsDirty();
}

void QuorvaneProcessor::markMidiMappingsDirty()
{
    midiMappingsDirty.store (true);
    triggerAsyncUpdate();
}

//==============================================================================
juce::File QuorvaneProcessor::getMidiMappingsFile() const
{
    return presetManager.presetsFolder().getChildFile ("midi-mappings.xml");
}

void QuorvaneProcessor::loadMidiMappings()
{
    midi_mappings_file::read (getMidiMappingsFile(), macroMappings, padNotes);
}

void QuorvaneProcessor::saveMidiMappings()
{
    midi_mappings_file::write (getMidiMappingsFile(), macroMappings, padNotes);
}
