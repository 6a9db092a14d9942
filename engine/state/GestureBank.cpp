/*
 * Keeps one slot of gesture values for each pad in each bank. The slots mirror the gesture
 * parameters of the parameter store and persist as GESTURE children of a GESTURES node in its
 * state tree. Edits flow from parameterChanged into the selected slot; the slot is marked in a
 * 64-bit dirty mask and written back to the tree by a 4 Hz timer. Choosing a pad or bank flows the
 * other way: applySlot pushes the slot's values to the parameters. While values are pushed,
 * showingThread names the pushing thread so the listener can drop its own reports, and treeLock
 * serialises work on the live tree.
 */
#include "state/GestureBank.h"
#include "gesture/GestureChoices.h"
#include "state/StateProperties.h"
#include "state/StateValues.h"

namespace
{
    const juce::Identifier gesturesType ("GESTURES");
    const juce::Identifier gestureType ("GESTURE");
    const juce::Identifier nameId ("name");
    const juce::Identifier colourId ("colour");
    const juce::Identifier selectedGestureId ("selectedGesture");
    const juce::Identifier activeBankId ("activeBank");

    juce::Identifier padKeyId (int pad)
    {
        return state_properties::padKey (pad);
    }
}

GestureBank::GestureBank (juce::AudioProcessorValueTreeState& stateToUse) : apvts (stateToUse)
{
    for (auto& slot : slots)
        for (auto& value : slot.values)
            value.store (0.0f);

    for (int i = 0; i < numGestureValues; ++i)
    {
        const juce::String id (gestureParameterTable[(size_t) i].id);
        attributeIds[(size_t) i] = attributeNameFor (id);

        // Both bounds start at the default, so an id with no parameter clamps every value to its
        // default.
        minValues[(size_t) i] = maxValues[(size_t) i] = gestureParameterTable[(size_t) i].defaultValue;
        if (auto* parameter = apvts.getParameter (id))
        {
            const auto& range = parameter->getNormalisableRange();
            minValues[(size_t) i] = range.start;
            maxValues[(size_t) i] = range.end;
            // The tolerance is the larger of half a step and 1e-5 of the span. For example, 0..1
            // with step 0.01 gives 0.005, and a continuous 20..20000 gives 0.1998.
            echoTolerance[(size_t) i] = juce::jmax (0.5f * range.interval, 1.0e-5f * (range.end - range.start));
        }

        // Listeners are added before reloadFromState pushes the selected slot, so the reports it
        // causes reach isOwnEcho.
        apvts.addParameterListener (id, this);

        for (auto& slot : slots)
            slot.set (i, gestureParameterTable[(size_t) i].defaultValue);
    }

    reloadFromState();

    startTimerHz (4);
}

GestureBank::~GestureBank()
{
    // The timer stops first, so no flush runs while the listeners are being removed.
    stopTimer();

    for (const auto& row : gestureParameterTable)
        apvts.removeParameterListener (row.id, this);
}

//==============================================================================
void GestureBank::ensureGestureTree (juce::ValueTree& state)
{
    auto gestures = state.getChildWithName (gesturesType);
    if (! gestures.isValid())
    {
        gestures = juce::ValueTree (gesturesType);
        state.appendChild (gestures, nullptr);
    }

    // Only the first numPads children that still carry a "G" plus number name get a note name; any
    // other name is kept.
    for (int i = 0; i < juce::jmin (numPads, gestures.getNumChildren()); ++i)
    {
        auto child = gestures.getChild (i);
        if (child.getProperty (nameId).toString() == "G" + juce::String (i + 1))
            child.setProperty (nameId, noteNames[(size_t) i], nullptr);
    }

    // Missing slots are appended with default values. Name and colour cycle per pad: slot 17 takes
    // pad 1's name and colour 1, since 17 % 16 is 1.
    while (gestures.getNumChildren() < numGestureSlots)
    {
        const int i = gestures.getNumChildren();
        juce::ValueTree child (gestureType);
        child.setProperty (nameId, noteNames[(size_t) (i % numPads)], nullptr);
        child.setProperty (colourId, i % numPads, nullptr);
        for (int j = 0; j < numGestureValues; ++j)
            child.setProperty (attributeIds[(size_t) j], gestureParameterTable[(size_t) j].defaultValue, nullptr);
        gestures.appendChild (child, nullptr);
    }

    if (! gestures.hasProperty (selectedGestureId))
        gestures.setProperty (selectedGestureId, 0, nullptr);

    // The bank is not kept in the tree; it lives only in currentBank.
    gestures.removeProperty (activeBankId, nullptr);
}

float GestureBank::sanitisedValue (int index, double value) const noexcept
{
    // A non-finite value falls back to the default, and a finite one is clamped; 1.7 on a 0..1
    // range gives 1.0.
    if (! std::isfinite (value))
        return gestureParameterTable[(size_t) index].defaultValue;

    return (float) juce::jlimit ((double) minValues[(size_t) index], (double) maxValues[(size_t) index], value);
}

void GestureBank::readSlotFromTree (int slot, const juce::ValueTree& gesture)
{
    auto& record = slots[(size_t) slot];
    for (int j = 0; j < numGestureValues; ++j)
    {
        const auto* stored = gesture.getPropertyPointer (attributeIds[(size_t) j]);
        const double value =
            stored != nullptr ? static_cast<double> (*stored) : (double) gestureParameterTable[(size_t) j].defaultValue;
        record.set (j, sanitisedValue (j, value));
    }
}

void GestureBank::readSlotsAndSelection (const juce::ValueTree& state)
{
    const auto gestures = state.getChildWithName (gesturesType);

    for (int i = 0; i < numGestureSlots; ++i)
        readSlotFromTree (i, gestures.getChild (i));

    // The stored selection is read back as a pad index, with 0 when it is missing.
    selectedPad.store (state_values::readIndex (gestures.getProperty (selectedGestureId), 0, 0, numPads - 1));
    noteChange();
}

void GestureBank::reloadFromState()
{
    // Held across ensuring, reading and applying, so a timer flush cannot write into the tree
    // midway.
    const juce::ScopedLock sl (treeLock);
    ensureGestureTree (apvts.state);
    readSlotsAndSelection (apvts.state);
    applySlot (selectedPad.load());
}

void GestureBank::replaceState (juce::ValueTree incoming, int bank)
{
    static const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");

    const juce::ScopedLock sl (treeLock);

    ensureGestureTree (incoming);
    // Cleared before the slots are reread, so edits made to the previous state are not flushed
    // into the incoming one.
    dirtySlots.store (0);
    readSlotsAndSelection (incoming);
    currentBank.store (clampBank (bank));

    // A PARAM element that already holds the gesture's value (up to the parameter's own
    // rounding) is left as it is, so that a state restored and saved again stays the same.
    const auto& record = slots[(size_t) slotOf (selectedPad.load())];
    for (int i = 0; i < numGestureValues; ++i)
    {
        const juce::String id (gestureParameterTable[(size_t) i].id);
        auto element = incoming.getChildWithProperty (idProperty, id);
        if (! element.isValid())
        {
            element = juce::ValueTree (paramType);
            element.setProperty (idProperty, id, nullptr);
            incoming.appendChild (element, nullptr);
        }

        const auto* stored = element.getPropertyPointer (valueProperty);
        // A missing value becomes NaN. Any comparison with NaN is false, so the negated test below
        // writes the slot's value; a stored 0.5 against a slot value of 0.5004 with tolerance
        // 0.005 is kept.
        const double storedValue = stored != nullptr ? static_cast<double> (*stored) : std::nan ("");
        if (! (std::abs (storedValue - (double) record.get (i)) <= (double) echoTolerance[(size_t) i]))
            element.setProperty (valueProperty, record.get (i), nullptr);
    }

    // Marks this thread while the store takes the new state, so the parameter reports it triggers
    // here are checked as echoes rather than stored into the slot.
    showingThread.store (juce::Thread::getCurrentThreadId());
    apvts.replaceState (incoming);
    showingThread.store (nullptr);

    // The names live in the tree, which is only now the live one.
    noteChange();
}

//==============================================================================
int GestureBank::slotOf (int pad) const noexcept
{
    // For example, bank 2 and pad 5 give slot 2 * 16 + 5 = 37.
    return clampBank (currentBank.load()) * numPads + clampPad (pad);
}

juce::ValueTree GestureBank::gestureChild (int slot) const
{
    return getLiveState().getChildWithName (gesturesType).getChild (slot);
}

juce::ValueTree GestureBank::getLiveState() const
{
    // The copy is taken under the lock; a ValueTree is a shared handle, so callers work on the
    // live tree.
    const juce::ScopedLock sl (treeLock);
    return apvts.state;
}

void GestureBank::applySlot (int pad)
{
    const auto& record = slots[(size_t) slotOf (pad)];

    // Set around the pushes, so each report from setValueNotifyingHost on this thread can be
    // recognised as this push's echo.
    showingThread.store (juce::Thread::getCurrentThreadId());
    for (int i = 0; i < numGestureValues; ++i)
        if (auto* parameter = apvts.getParameter (gestureParameterTable[(size_t) i].id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (record.get (i)));
    showingThread.store (nullptr);
}

bool GestureBank::isOwnEcho (int index, float value) const noexcept
{
    // A report from any other thread is always taken as an edit.
    if (showingThread.load() != juce::Thread::getCurrentThreadId())
        return false;

    // The parameter store reports the parameter's value at the time of the report: another
    // thread may have set it in between, and then it is that thread's edit, not an echo.
    const float shown = slots[(size_t) slotOf (selectedPad.load())].get (index);
    return std::abs (value - shown) <= echoTolerance[(size_t) index];
}

void GestureBank::parameterChanged (const juce::String& parameterID, float newValue)
{
    for (int i = 0; i < numGestureValues; ++i)
    {
        if (parameterID == gestureParameterTable[(size_t) i].id)
        {
            // Only gesture parameters are stored, and the search stops at the first matching id.
            if (! isOwnEcho (i, newValue))
                storeSelectedValue (i, newValue);
            return;
        }
    }
}

int GestureBank::storeSelectedValue (int index, float plainValue) noexcept
{
    const int slot = getSelectedSlot();
    slots[(size_t) slot].set (index, plainValue);
    // One bit per slot, so slot 37 sets bit 37; the timer writes the slot to the tree later.
    dirtySlots.fetch_or (uint64_t (1) << slot);
    noteChange();
    return slot;
}

//==============================================================================
void GestureBank::writeSlotInto (juce::ValueTree gesture, int slot) const
{
    // An invalid child, such as a slot the tree lacks, is skipped.
    if (! gesture.isValid())
        return;

    const auto& record = slots[(size_t) slot];
    for (int j = 0; j < numGestureValues; ++j)
        gesture.setProperty (attributeIds[(size_t) j], record.get (j), nullptr);
}

void GestureBank::writeSlotToTree (int slot)
{
    writeSlotInto (gestureChild (slot), slot);
}

void GestureBank::writePendingSlotsInto (juce::ValueTree& savedState) const
{
    const auto gestures = savedState.getChildWithName (gesturesType);
    // The bits are read, not cleared, so the timer still flushes these slots into the live tree
    // after they are copied into the saved one; the loop ends after the highest set bit.
    auto pending = dirtySlots.load();
    for (int slot = 0; pending != 0; ++slot, pending >>= 1)
        if ((pending & 1) != 0)
            writeSlotInto (gestures.getChild (slot), slot);
}

void GestureBank::flushDirtySlot()
{
    const juce::ScopedLock sl (treeLock);

    // Taken atomically, so a bit set during the writes waits for the next tick instead of being
    // lost.
    auto pending = dirtySlots.exchange (0);
    for (int slot = 0; pending != 0; ++slot, pending >>= 1)
        if ((pending & 1) != 0)
            writeSlotToTree (slot);
}

void GestureBank::timerCallback()
{
    flushDirtySlot();
}

//==============================================================================
void GestureBank::selectGesture (int pad)
{
    pad = clampPad (pad);
    // Choosing the pad already selected re-applies nothing.
    if (pad == selectedPad.load())
        return;

    // Every edited slot keeps its own dirty bit, so the change of selection loses none.
    const juce::ScopedLock sl (treeLock);
    selectedPad.store (pad);
    // The selection is also written to the tree, so a saved state reopens on this pad.
    getGesturesTree().setProperty (selectedGestureId, pad, nullptr);
    applySlot (pad);
}

void GestureBank::selectBank (int bank)
{
    bank = clampBank (bank);
    if (bank == currentBank.load())
        return;

    // Only the atomic changes; ensureGestureTree strips any bank stored in the tree.
    currentBank.store (bank);
    noteChange();
    applySlot (selectedPad.load());
}

void GestureBank::resendParameterValues()
{
    // Every ranged parameter is pushed again with its current value, so the host hears each one
    // even when unchanged. showingThread is not set here, so the gesture parameters among them
    // reach the selected slot as edits.
    for (auto* parameter : apvts.processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (auto* value = apvts.getRawParameterValue (ranged->getParameterID()))
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value->load()));
    }
}

//==============================================================================
juce::ValueTree GestureBank::getGesturesTree() const
{
    return getLiveState().getChildWithName (gesturesType);
}

juce::String GestureBank::getGestureName (int pad) const
{
    pad = clampPad (pad);
    const auto* name = gestureChild (slotOf (pad)).getPropertyPointer (nameId);
    // Falls back to the pad's note name when the slot's child or its name is missing.
    return name != nullptr ? name->toString() : juce::String (noteNames[(size_t) pad]);
}

int GestureBank::getPadKey (int pad) const
{
    pad = clampPad (pad);
    const int defaultKey = (int) defaultPadKeys[pad];
    // Keys live on the root of the state, not per slot, so every bank shares a pad's key; a
    // missing key gives the pad's entry in defaultPadKeys.
    return state_values::readIndex (getLiveState().getProperty (padKeyId (pad), defaultKey), defaultKey,
                                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void GestureBank::setPadKey (int pad, int keyCode)
{
    const juce::ScopedLock sl (treeLock);
    apvts.state.setProperty (padKeyId (clampPad (pad)), keyCode, nullptr);
    noteChange();
}

juce::Colour GestureBank::getPadColour (int pad) const
{
    pad = clampPad (pad);
    // The colour index is stored per slot and kept within the pad range, defaulting to the pad's
    // own index.
    const int colour =
        state_values::readIndex (gestureChild (slotOf (pad)).getProperty (colourId, pad), pad, 0, numPads - 1);
    return juce::Colour (padColours[(size_t) colour]);
}

juce::String GestureBank::getGestureSummary (int pad, int divisionOffset) const
{
    static const char* const divisions[] = { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };

    const auto& record = slots[(size_t) slotOf (pad)];
    auto truncated = [] (float v) { return std::isfinite (v) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, v) : 0; };

    int d = choiceIndex (record.get (gesture_value::stutterDivision), 6);
    // The offset shifts the division and the result is clamped; index 3 ("1/8") with +2 gives
    // "1/32", and with +5 it stops at "1/64".
    d = juce::jlimit (0, 6, d + divisionOffset);
    juce::String text (divisions[d]);

    // A non-finite value reads as 0. Type 1 appends "." and type 2 appends "T"; anything else adds
    // nothing.
    const int type = truncated (record.get (gesture_value::stutterDivisionType));
    if (type == 1)
        text << ".";
    else if (type == 2)
        text << "T";

    if (record.get (gesture_value::stutterReverse) > 0.5f)
        text << " R";

    juce::String letters;
    // Module 0 is skipped. Each other module whose first value is above 0.5 adds its letter, so a
    // result reads like "1/4. R  [..]".
    for (int module = 1; module < numModules; ++module)
        if (record.get (moduleValueRanges[(size_t) module].first) > 0.5f)
            letters << juce::String::charToString ((juce::juce_wchar) moduleSummaryLetters[(size_t) module]);

    if (letters.isNotEmpty())
        text << "  [" << letters << "]";

    return text;
}
