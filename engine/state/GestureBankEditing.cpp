// Whole-gesture editing of the gesture bank: random generation with module locks,
// clearing, and the gesture and bank clipboards.

#include "state/GestureBank.h"
#include "state/StateProperties.h"
#include "state/StateValues.h"

#include <initializer_list>

namespace
{
    // Removed from every clipboard copy, so a paste leaves the target gesture's own name and
    // colour in place.
    const juce::Identifier nameId ("name");
    const juce::Identifier colourId ("colour");

    /** The draws of one generation, with JUCE's shared generator. */
    struct Draw
    {
        // The shared generator; `factor` scales only the probabilities that go through `scaled`,
        // not ranges or picks.
        juce::Random& random;
        float factor;

        float u() { return random.nextFloat(); }
        float chance (float p) { return u() < p ? 1.0f : 0.0f; }
        // The chance is p times the intensity factor, capped at 0.95 so a module is never certain
        // to come on: gate's 0.4 becomes 0.24 for SUBTLE (factor 0.6) and 0.56 for EXTREME (factor
        // 1.4).
        float scaled (float p) { return u() < juce::jmin (0.95f, p * factor) ? 1.0f : 0.0f; }
        float range (float a, float b) { return a + u() * (b - a); }
        // Uniform over the list's entries, so repeated entries weight the draw: in { 2, 2, 3, 3,
        // 3, 4 } the value 3 comes up half the time.
        float pick (std::initializer_list<float> list) { return *(list.begin() + random.nextInt ((int) list.size())); }
        // Log-uniform between base and base * 2^octaves: exponential (200, 5.3) spans 200 to about
        // 7880, and exponential (1000, 3) spans 1000 to 8000.
        float exponential (float base, float octaves) { return base * std::pow (2.0f, octaves * u()); }
    };

    // Bit `module` of the lock mask; module 3 tests the value 8.
    bool isLocked (int locks, int module) noexcept
    {
        return (locks & (1 << module)) != 0;
    }
}

//==============================================================================
int GestureBank::getGenerateLocks() const
{
    // Reads the lock mask from the live tree, with 0 (nothing locked) as the fallback and the full
    // int range as bounds, so no high lock bits are clamped away.
    return state_values::readIndex (getLiveState().getProperty (state_properties::generateLocks), 0,
                                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void GestureBank::setGenerateLock (int module, bool locked)
{
    // The module is clamped to 0..numModules-1 before shifting, so an out-of-range index changes
    // the first or last module's lock instead of shifting past the mask.
    const int bit = 1 << juce::jlimit (0, numModules - 1, module);
    const int locks = getGenerateLocks();

    // The mask is read before the lock is taken, because getLiveState takes the tree lock itself.
    const juce::ScopedLock sl (treeLock);
    // The whole mask is written back: with locks 0b0101, unlocking module 2 stores 0b0001.
    apvts.state.setProperty (state_properties::generateLocks, locked ? (locks | bit) : (locks & ~bit), nullptr);
}

//==============================================================================
void GestureBank::generateSlot (int slot, int intensity)
{
    // Any intensity below 1 counts as SUBTLE and any above 1 as EXTREME, so out-of-range values
    // still give a valid level.
    const int level = intensity < 1 ? 0 : (intensity > 1 ? 2 : 1);
    const bool subtle = level == 0, extreme = level == 2;
    Draw draw { juce::Random::getSystemRandom(), subtle ? 0.6f : (extreme ? 1.4f : 1.0f) };

    // The locks are read once per slot; a locked module's block is skipped entirely and keeps its
    // previous values.
    const int locks = getGenerateLocks();
    auto& record = slots[(size_t) slot];
    // Writes the record only; each caller writes the slot to its GESTURE element afterwards.
    auto set = [&record] (int index, float value) { record.set (index, value); };

    if (! isLocked (locks, stutterModule))
    {
        // A plain chance rather than a scaled one: stutter is on nine times in ten at every
        // intensity.
        set (gesture_value::stutterOn, draw.chance (0.9f));
        set (gesture_value::stutterDivision, subtle    ? draw.pick ({ 2, 2, 3, 3, 3, 4 })
                                             : extreme ? draw.pick ({ 3, 4, 4, 5, 5, 6, 2 })
                                                       : draw.pick ({ 2, 3, 3, 3, 4, 4, 4, 5, 1 }));
        // Division type 0 with probability 0.7; otherwise 1 or 2, each 0.15.
        float type = 0.0f;
        if (draw.u() >= 0.7f)
            type = draw.u() < 0.5f ? 1.0f : 2.0f;
        set (gesture_value::stutterDivisionType, type);
        set (gesture_value::stutterReverse, draw.chance (extreme ? 0.35f : 0.2f));
        set (gesture_value::stutterSmoothing, draw.range (4, 20));
    }

    if (! isLocked (locks, gateModule))
    {
        set (gesture_value::gateOn, draw.scaled (0.4f));
        set (gesture_value::gateDivision, draw.pick ({ 3, 4, 4, 5 }));
        set (gesture_value::gateDepth, subtle ? draw.range (40, 80) : draw.range (60, 100));
        set (gesture_value::gateAttack, draw.range (0.5f, 5));
        set (gesture_value::gateRelease, draw.range (10, 80));
        // A pattern with fewer than two set bits (0 or a single bit) is replaced by 85, which has
        // four set bits.
        int pattern = draw.random.nextInt (256);
        if (juce::countNumberOfBits ((uint32_t) pattern) < 2)
            pattern = 85;
        set (gesture_value::gatePattern, (float) pattern);
    }

    if (! isLocked (locks, pitchModule))
    {
        set (gesture_value::pitchOn, draw.scaled (0.3f));
        const float octaveChance = subtle ? 0.05f : (extreme ? 0.4f : 0.15f);
        // With probability octaveChance the shift is two octaves (±24); otherwise it is picked
        // from the list.
        set (gesture_value::pitchSemitones,
             draw.u() < octaveChance ? draw.pick ({ -24, 24 }) : draw.pick ({ -12, -7, -5, 5, 7, 12 }));
        set (gesture_value::pitchGlide, draw.range (20, 200));
    }

    if (! isLocked (locks, filterModule))
    {
        set (gesture_value::filterOn, draw.scaled (0.5f));
        set (gesture_value::filterType, (float) draw.random.nextInt (3));
        set (gesture_value::filterCutoff, draw.exponential (200, 5.3f));
        set (gesture_value::filterResonance, extreme ? draw.range (40, 65) : draw.range (20, 60));
        set (gesture_value::filterMod, draw.range (-3, 3));
    }

    if (! isLocked (locks, crushModule))
    {
        set (gesture_value::crushOn, draw.scaled (0.25f));
        // Bits span 5..9 for EXTREME and 5..12 otherwise.
        set (gesture_value::crushBits, 5 + (extreme ? 4 : 7) * draw.u());
        set (gesture_value::crushRate, draw.range (1, 12));
        set (gesture_value::crushMix, draw.range (60, 85));
    }

    if (! isLocked (locks, tapeStopModule))
    {
        set (gesture_value::tapeOn, draw.scaled (extreme ? 0.25f : 0.1f));
        set (gesture_value::tapeCurve, draw.range (20, 80));
    }

    if (! isLocked (locks, delayModule))
    {
        set (gesture_value::delayOn, draw.scaled (0.35f));
        set (gesture_value::delayDivision, draw.pick ({ 2, 3, 3, 4 }));
        set (gesture_value::delayFeedback, draw.range (20, 60));
        set (gesture_value::delayFilterFreq, draw.exponential (1000, 3));
        set (gesture_value::delayMix, draw.range (20, 50));
        set (gesture_value::delayPingPong, draw.chance (0.6f));
    }

    if (! isLocked (locks, reverbModule))
    {
        set (gesture_value::reverbOn, draw.scaled (0.25f));
        set (gesture_value::reverbSize, draw.range (30, 80));
        set (gesture_value::reverbDamp, draw.range (30, 70));
        set (gesture_value::reverbMix, draw.range (15, 40));
    }

    if (! isLocked (locks, divideModule))
    {
        set (gesture_value::divideOn, draw.scaled (extreme ? 0.2f : 0.1f));
        set (gesture_value::divideFactor, draw.pick ({ 0, 0, 1, 2 }));
        set (gesture_value::divideBars, draw.pick ({ 0, 0, 1 }));
        set (gesture_value::divideSmoothing, draw.range (8, 30));
    }

    if (! isLocked (locks, flangerModule))
    {
        set (gesture_value::flangerOn, draw.scaled (0.3f));
        set (gesture_value::flangerRate, draw.range (0.08f, 1.5f));
        set (gesture_value::flangerDepth, draw.range (2, 10));
        set (gesture_value::flangerFeedback, extreme ? draw.range (40, 60) : draw.range (15, 50));
        set (gesture_value::flangerMix, draw.range (35, 65));
        set (gesture_value::flangerStereo, draw.chance (0.7f));
    }

    if (! isLocked (locks, driveModule))
    {
        set (gesture_value::driveOn, draw.scaled (0.3f));
        set (gesture_value::driveAmount, extreme ? draw.range (30, 70) : draw.range (15, 50));
        set (gesture_value::driveTone, draw.range (35, 75));
        set (gesture_value::driveMix, draw.range (70, 100));
    }

    if (! isLocked (locks, ringModModule))
    {
        set (gesture_value::ringModOn, draw.scaled (extreme ? 0.25f : 0.12f));
        // Spans 40 to 1280 (five octaves above 40).
        set (gesture_value::ringModFreq, draw.exponential (40, 5));
        set (gesture_value::ringModMix, extreme ? draw.range (30, 80) : draw.range (30, 55));
    }

    // Motion and macros are never locked.
    set (gesture_value::motionTarget, draw.u() < 0.3f ? 0.0f : (float) (1 + draw.random.nextInt (6)));
    set (gesture_value::motionShape, (float) draw.random.nextInt (6));
    set (gesture_value::motionDirection, (float) draw.random.nextInt (3));
    set (gesture_value::motionAmount,
         subtle ? draw.range (20, 50) : (extreme ? draw.range (50, 100) : draw.range (30, 80)));
    // 50 is drawn half the time (four of the eight entries).
    set (gesture_value::macroRepeat, draw.pick ({ 25, 50, 50, 50, 50, 75, 0, 100 }));
    set (gesture_value::macroMovement,
         subtle ? draw.range (30, 60) : (extreme ? draw.range (50, 90) : draw.range (35, 75)));
    set (gesture_value::macroSpace, draw.range (25, 70));

    // SUBTLE never sets destroy; CREATIVE does a quarter of the time and EXTREME half the time,
    // each then drawing 15..50.
    float destroy = 0.0f;
    if (! subtle && draw.u() < (extreme ? 0.5f : 0.25f))
        destroy = draw.range (15, 50);
    set (gesture_value::macroDestroy, destroy);

    // At least one (SUBTLE), two (CREATIVE) or three (EXTREME) effect modules on; stutter does not count.
    const int minimumActive = level + 1;
    // Counts modules 1 and up whose on switch (the first value of the module's run) is set; module
    // 0, stutter, is left out. Locked modules that are already on count too.
    int active = 0;
    for (int module = 1; module < numModules; ++module)
        if (record.get (moduleValueRanges[(size_t) module].first) > 0.5f)
            ++active;

    // Switches on random unlocked modules until the minimum is met, trying at most 40 times; if
    // too many modules are locked and off, the gesture keeps fewer active modules than the
    // minimum.
    for (int attempts = 0; active < minimumActive && attempts < 40; ++attempts)
    {
        const int module = 1 + draw.random.nextInt (numModules - 1);
        if (isLocked (locks, module))
            continue;

        // Only a module that is still off is counted, so drawing an already-on module wastes an
        // attempt without raising the count.
        const int onSwitch = moduleValueRanges[(size_t) module].first;
        if (record.get (onSwitch) < 0.5f)
        {
            record.set (onSwitch, 1.0f);
            ++active;
        }
    }
}

void GestureBank::clearSlot (int slot)
{
    // Uses the same locks as generation: a locked module keeps both its on switch and its
    // settings.
    const int locks = getGenerateLocks();
    auto& record = slots[(size_t) slot];

    for (int module = 0; module < numModules; ++module)
    {
        if (isLocked (locks, module))
            continue;

        const auto run = moduleValueRanges[(size_t) module];
        // The first value of each module's run is its on switch; the rest of the run returns to
        // the table defaults.
        record.set (run.first, 0.0f); // off, stutter included
        for (int i = run.first + 1; i <= run.last; ++i)
            record.set (i, gestureParameterTable[(size_t) i].defaultValue);
    }

    // Motion and macros, never locked, go back to their defaults: motion off, macros neutral.
    for (int i = 0; i < numGestureValues; ++i)
        if (gestureParameterTable[(size_t) i].module == noModule)
            record.set (i, gestureParameterTable[(size_t) i].defaultValue);
}

//==============================================================================
void GestureBank::generateSelected (int intensity)
{
    // The lock is held across the whole sequence: the record is changed, then written to its
    // GESTURE element, then the change counter moves, then applySlot shows the slot in the
    // parameters.
    const juce::ScopedLock sl (treeLock);
    const int slot = slotOf (selectedPad.load());
    generateSlot (slot, intensity);
    writeSlotToTree (slot);
    noteChange();
    applySlot (selectedPad.load());
}

void GestureBank::generateAll (int intensity)
{
    // Uses the bank being shown; generateBank clamps it.
    generateBank (currentBank.load(), intensity);
}

void GestureBank::generateBank (int bank, int intensity)
{
    // A bank covers slots bank * 16 to bank * 16 + 15: bank 2 is slots 32..47.
    bank = clampBank (bank);
    const juce::ScopedLock sl (treeLock);
    for (int pad = 0; pad < numPads; ++pad)
    {
        generateSlot (bank * numPads + pad, intensity);
        writeSlotToTree (bank * numPads + pad);
    }

    noteChange();

    // The parameters show only the current bank, so they are refreshed only when that bank was the
    // one generated.
    if (bank == currentBank.load())
        applySlot (selectedPad.load());
}

void GestureBank::clearSelected()
{
    const juce::ScopedLock sl (treeLock);
    const int slot = slotOf (selectedPad.load());
    // Clears the record before the write-back, the same order that generateSelected uses.
    clearSlot (slot);
    writeSlotToTree (slot);
    noteChange();
    applySlot (selectedPad.load());
}

void GestureBank::clearAll()
{
    clearBank (currentBank.load());
}

void GestureBank::clearBank (int bank)
{
    // Clamped before the slot arithmetic, so every slot index written stays within the 64 slots.
    bank = clampBank (bank);
    const juce::ScopedLock sl (treeLock);
    for (int pad = 0; pad < numPads; ++pad)
    {
        clearSlot (bank * numPads + pad);
        writeSlotToTree (bank * numPads + pad);
    }

    noteChange();

    if (bank == currentBank.load())
        applySlot (selectedPad.load());
}

//==============================================================================
juce::ValueTree GestureBank::clipboardCopyOf (int slot) const
{
    // An invalid tree is returned when the GESTURE element is missing; each caller checks for
    // that.
    const auto gesture = gestureChild (slot);
    if (! gesture.isValid())
        return {};

    // A deep copy, so later edits to the live element do not reach the clipboard.
    auto copy = gesture.createCopy();
    copy.removeProperty (nameId, nullptr);
    copy.removeProperty (colourId, nullptr);
    return copy;
}

void GestureBank::copyAttributesInto (const juce::ValueTree& source, juce::ValueTree& target, int slot)
{
    // Only per-gesture attributes that are present in the source are copied; the target keeps
    // anything else, including its name and colour.
    for (const auto& id : attributeIds)
        if (const auto* value = source.getPropertyPointer (id))
            target.setProperty (id, *value, nullptr);

    // The slot is then read back from the updated element, so the record that the audio thread
    // reads matches the tree.
    readSlotFromTree (slot, target);
    noteChange();
}

void GestureBank::copyGesture (int pad)
{
    const juce::ScopedLock sl (treeLock);
    const int slot = slotOf (pad);
    // Writes the slot first, so the copy includes edits that have not reached the tree yet.
    writeSlotToTree (slot);

    // A failed copy leaves the previous clipboard contents in place.
    if (auto copy = clipboardCopyOf (slot); copy.isValid())
        gestureClipboard = copy;
}

void GestureBank::pasteGesture (int pad)
{
    // Clamped so the comparison with selectedPad below matches the slot that is written.
    pad = clampPad (pad);
    const juce::ScopedLock sl (treeLock);
    const int slot = slotOf (pad);
    auto target = gestureChild (slot);
    // Does nothing before the first copy, or when the target element is missing.
    if (! gestureClipboard.isValid() || ! target.isValid())
        return;

    copyAttributesInto (gestureClipboard, target, slot);

    // The parameters show only the selected pad, so they are refreshed only when the paste landed
    // on it.
    if (pad == selectedPad.load())
        applySlot (pad);
}

void GestureBank::copyBank (int bank)
{
    bank = clampBank (bank);
    const juce::ScopedLock sl (treeLock);

    // Every edit still waiting for its write-back goes into the copy, not only the selected one.
    flushDirtySlot();

    // A pad whose element is missing gets an invalid entry, which pasteBank skips.
    for (int pad = 0; pad < numPads; ++pad)
        bankClipboard[(size_t) pad] = clipboardCopyOf (bank * numPads + pad);

    // Set even if some entries are invalid; it only records that a bank copy has been made.
    bankClipboardFilled = true;
}

void GestureBank::pasteBank (int bank)
{
    // Does nothing before the first copyBank.
    if (! bankClipboardFilled)
        return;

    bank = clampBank (bank);
    const juce::ScopedLock sl (treeLock);

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int slot = bank * numPads + pad;
        auto target = gestureChild (slot);
        // Each pad is pasted on its own, so an invalid clipboard entry or a missing target skips
        // only that pad.
        if (bankClipboard[(size_t) pad].isValid() && target.isValid())
            copyAttributesInto (bankClipboard[(size_t) pad], target, slot);
    }

    // Refreshes the parameters only if the pasted bank is the one being shown.
    if (bank == currentBank.load())
        applySlot (selectedPad.load());
}
