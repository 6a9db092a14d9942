// The plug-in state: saving and restoring the state tree, undo and redo, the A/B pair.

#include "QuorvaneProcessor.h"
#include "SafeXml.h"
#include "StateProperties.h"
#include "StateValues.h"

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

        // A restore whose gesture reload is still on its way already chose the bank.
        const int restoredBank = pendingRestoreBank.load();
        saved.setProperty (state_properties::uiActiveBank,
                           restoredBank >= 0 ? restoredBank : gestureBank.currentBank.load(), nullptr);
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

    readLegacyMidiMappings (restored);

    int bank = state_values::readIndex (restored.getProperty (state_properties::uiActiveBank), -1, -1, 1 << 20);
    if (bank < 0)
        bank = state_values::readIndex (restored.getChildWithName (gesturesType).getProperty (legacyActiveBank), 0, 0, 1 << 20);

    for (int pad = 0; pad < numPads; ++pad)
        restored.removeProperty (state_properties::padKey (pad), nullptr);

    state_values::sanitiseParameterValues (apvts, restored);

    // A parameter the state does not mention keeps its current value.
    state_values::addMissingParameterValues (apvts, restored);

    {
        // No write-back of an edit made before the restore may land in the restored tree.
        const juce::ScopedLock sl (gestureBank.getTreeLock());
        gestureBank.beginStateReplacement();
        apvts.replaceState (restored);
        gestureBank.resendParameterValues();
        pendingRestoreBank.store (juce::jlimit (0, numBanks - 1, bank));
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
        finishStateRestore();
    else
        restoreCompletion.triggerAsyncUpdate();
}

void QuorvaneProcessor::finishStateRestore()
{
    const juce::ScopedLock sl (gestureBank.getTreeLock());

    const int bank = pendingRestoreBank.exchange (-1);
    if (bank < 0)
        return;

    gestureBank.currentBank.store (bank);
    gestureBank.reloadFromState();
}

void QuorvaneProcessor::readLegacyMidiMappings (const juce::ValueTree& restored)
{
    // Old states carried the controller assignments; the mappings file has replaced them,
    // so they count only while there is no file yet.
    if (getMidiMappingsFile().existsAsFile())
        return;

    bool anyMapped = false;
    for (int target = 0; target < (int) macroMappings.size(); ++target)
    {
        const int mapping = state_values::readIndex (restored.getProperty (state_properties::legacyMacroCC (target)), -1,
                                                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        macroMappings[(size_t) target].store (mapping);
        anyMapped = anyMapped || mapping != -1;
    }

    if (anyMapped)
    {
        midiMappingsDirty.store (true);
        triggerAsyncUpdate();
    }
}

//==============================================================================
void QuorvaneProcessor::replaceWholeState (const juce::ValueTree& newState)
{
    const juce::ScopedLock sl (gestureBank.getTreeLock());
    gestureBank.beginStateReplacement();
    apvts.replaceState (newState);
    gestureBank.reloadFromState();
}

void QuorvaneProcessor::pushUndoSnapshot()
{
    gestureBank.flushDirtySlot();
    undoStack.push_back (apvts.copyState());

    if (undoStack.size() > maxUndoSteps)
        undoStack.erase (undoStack.begin());

    redoStack.clear();
}

namespace
{
    /** Moves the newest snapshot of `from` into the live state, and the live state onto `to`. */
    template <typename ReplaceFn>
    bool stepHistory (std::vector<juce::ValueTree>& from, std::vector<juce::ValueTree>& to,
                      GestureBank& bank, juce::AudioProcessorValueTreeState& apvts, ReplaceFn&& replace)
    {
        if (from.empty())
            return false;

        bank.flushDirtySlot();
        to.push_back (apvts.copyState());

        // The screen and keyboard settings are not part of the history.
        auto snapshot = from.back().createCopy();
        state_properties::keepUiOnlyProperties (snapshot, bank.getLiveState());
        replace (snapshot);

        from.pop_back();
        return true;
    }
}

bool QuorvaneProcessor::undo()
{
    return stepHistory (undoStack, redoStack, gestureBank, apvts, [this] (const juce::ValueTree& t) { replaceWholeState (t); });
}

bool QuorvaneProcessor::redo()
{
    return stepHistory (redoStack, undoStack, gestureBank, apvts, [this] (const juce::ValueTree& t) { replaceWholeState (t); });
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
