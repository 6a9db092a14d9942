// The plug-in state: saving and restoring the state tree, undo and redo, the A/B pair.

#include "QuorvaneProcessor.h"
#include "state/SafeXml.h"
#include "state/StateProperties.h"
#include "state/StateValues.h"

namespace
{
    const juce::Identifier gesturesType ("GESTURES");
    const juce::Identifier legacyActiveBank ("activeBank");
}

//==============================================================================
void QuorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree saved;
    {
        // Gesture edits still waiting for their write-back go into the live tree when the
        // save runs on the message thread. A host may save from a thread of its own while
        // the message thread writes the live tree (the parameter store's timer does, under
        // a lock of its own), so there they go into the copy only.
        const juce::ScopedLock sl (gestureBank.getTreeLock());
        if (juce::MessageManager::existsAndIsCurrentThread())
            gestureBank.flushDirtySlot();

        saved = apvts.copyState();
        gestureBank.writePendingSlotsInto (saved);
        saved.setProperty (state_properties::uiActiveBank, gestureBank.currentBank.load(), nullptr);
    }

    if (auto xml = saved.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = parseXmlBlobSafely (data, sizeInBytes);

    // The tag must match exactly: a root of another spelling would replace the state tree's type.
    if (xml == nullptr || xml->getTagName() != state_properties::stateType.toString())
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    if (! restored.isValid())
        return;

    state_values::keepWhatAStateDefines (apvts, restored);
    readLegacyMidiMappings (restored);

    int bank = state_values::readIndex (restored.getProperty (state_properties::uiActiveBank), -1, -1, 1 << 20);
    if (bank < 0)
        bank = state_values::readIndex (restored.getChildWithName (gesturesType).getProperty (legacyActiveBank), 0, 0,
                                        1 << 20);

    for (int pad = 0; pad < numPads; ++pad)
        restored.removeProperty (state_properties::padKey (pad), nullptr);

    state_values::sanitiseParameterValues (apvts, restored);

    // A parameter the state does not mention keeps its current value.
    state_values::addMissingParameterValues (apvts, restored);

    // The whole restore happens here, on the caller's thread: when it returns, the bank, the
    // slots and every parameter hold the restored state, and nothing is left to run later that
    // could set a parameter or call the host. A host reads the parameters back at once.
    const juce::ScopedLock sl (gestureBank.getTreeLock());
    gestureBank.replaceState (restored, bank);
    gestureBank.resendParameterValues();
}

void QuorvaneProcessor::readLegacyMidiMappings (const juce::ValueTree& restored)
{
    // Old states carried the controller assignments; the mappings file has replaced them,
    // so they count only while there is no file yet.
    if (getMidiMappingsFile().existsAsFile())
        return;

    bool anyMapped = false;
    for (int target = 0; target < midi_learn::numMappedTargets; ++target)
    {
        const int mapping =
            state_values::readIndex (restored.getProperty (state_properties::legacyMacroCC (target)), -1,
                                     std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        midiLearn.setMacroMapping (target, mapping);
        anyMapped = anyMapped || mapping != -1;
    }

    if (anyMapped)
        markMidiMappingsDirty();
}

//==============================================================================
void QuorvaneProcessor::replaceWholeState (juce::ValueTree newState)
{
    gestureBank.replaceState (std::move (newState), gestureBank.currentBank.load());
}

void QuorvaneProcessor::pushUndoSnapshot()
{
    gestureBank.flushDirtySlot();
    undoHistory.push (apvts.copyState());
}

bool QuorvaneProcessor::undo()
{
    if (! undoHistory.canUndo())
        return false;

    gestureBank.flushDirtySlot();
    restoreFromHistory (undoHistory.stepBack (apvts.copyState()));
    return true;
}

bool QuorvaneProcessor::redo()
{
    if (! undoHistory.canRedo())
        return false;

    gestureBank.flushDirtySlot();
    restoreFromHistory (undoHistory.stepForward (apvts.copyState()));
    return true;
}

void QuorvaneProcessor::restoreFromHistory (juce::ValueTree snapshot)
{
    // The screen and keyboard settings are not part of the history.
    state_properties::keepUiOnlyProperties (snapshot, gestureBank.getLiveState());
    replaceWholeState (std::move (snapshot));
}

void QuorvaneProcessor::toggleAB()
{
    gestureBank.flushDirtySlot();
    auto kept = apvts.copyState();

    if (! abAlternate.isValid())
        abAlternate = kept.createCopy();

    pushUndoSnapshot();
    replaceWholeState (abAlternate.createCopy());

    abAlternate = kept;
    abShowingB = ! abShowingB;
}

void QuorvaneProcessor::storeAB()
{
    gestureBank.flushDirtySlot();
    abAlternate = apvts.copyState();
}

void QuorvaneProcessor::loadStateTree (const juce::ValueTree& tree)
{
    replaceWholeState (tree.createCopy());
}
