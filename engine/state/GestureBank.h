#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "gesture/GestureRecord.h"

/** The 64 gestures (4 banks of 16 pads). Keeps three things in step: the slots that
    the audio thread reads, the GESTURES subtree of the state tree, and the 60
    per-gesture parameters, which always show the selected gesture of the current bank. */
class GestureBank : public juce::AudioProcessorValueTreeState::Listener, private juce::Timer
{
public:
    explicit GestureBank (juce::AudioProcessorValueTreeState& stateToUse);
    ~GestureBank() override;

    //==============================================================================
    /** Repairs the GESTURES subtree, then reads all 64 slots and the selected pad
        from it and shows the selected gesture. Message thread. */
    void reloadFromState();

    /** Writes every slot edited since the last write-back into its GESTURE element.
        Message thread: the parameter store's own timer writes the same tree there. */
    void flushDirtySlot();

    /** Writes the slots still waiting for their write-back into a copy of the state
        tree (a save), leaving the live tree and the waiting marks as they are.
        Any thread, with the tree lock held. */
    void writePendingSlotsInto (juce::ValueTree& savedState) const;

    /** Selects a pad of the current bank (clamped to 0..15) and shows its values. */
    void selectGesture (int pad);

    /** Switches to a bank (clamped to 0..3) and shows the same pad of it. */
    void selectBank (int bank);

    /** Sends every parameter's current value to the host again. */
    void resendParameterValues();

    //==============================================================================
    /** Puts a tree in place of the live state (a restore, a preset, an undo step): repairs
        its GESTURES subtree, reads the 64 slots and the selected pad from it, switches to
        `bank` (clamped to 0..3), and gives the per-gesture PARAM elements the selected
        gesture's values, so that the parameters show that gesture with the swap itself and
        nothing is left to send afterwards. Edits waiting for their write-back belong to the
        old tree and are dropped; an edit made after the swap is kept. Any thread; takes the
        tree lock. */
    void replaceState (juce::ValueTree incoming, int bank);

    /** Held by everything on the message thread that writes or reads the state tree
        outside the parameter store's own calls, and by state saves and restores, which
        may arrive on another thread. A tree is not safe to touch from two threads at
        once, not even on different branches: every change notifies the root's listeners. */
    const juce::CriticalSection& getTreeLock() const noexcept { return treeLock; }

    /** The live state tree, taken under the tree lock so that a restore on another thread
        cannot swap it away while the handle is being copied. */
    juce::ValueTree getLiveState() const;

    //==============================================================================
    juce::String getGestureName (int pad) const;
    int getPadKey (int pad) const;
    juce::String getGestureSummary (int pad, int divisionOffset) const;
    juce::Colour getPadColour (int pad) const;
    void setPadKey (int pad, int keyCode);
    juce::ValueTree getGesturesTree() const;

    /** The value a tree may hold for one per-gesture parameter, made safe: a value
        that is not finite takes the table default, any other is clamped to the
        parameter's range. */
    float sanitisedValue (int index, double value) const noexcept;

    //==============================================================================
    // Whole-gesture editing, message thread. Intensity: 0 SUBTLE, 1 CREATIVE, 2 EXTREME.

    /** Draws new values for the selected gesture of the current bank, sparing locked modules. */
    void generateSelected (int intensity);
    /** Draws new values for the 16 gestures of the current bank. */
    void generateAll (int intensity);
    /** Draws new values for the 16 gestures of a bank. */
    void generateBank (int bank, int intensity);

    /** Switches off and resets the unlocked modules of the selected gesture, and its motion and macros. */
    void clearSelected();
    void clearAll();
    void clearBank (int bank);

    /** Copies a gesture of the current bank (without its name and colour). */
    void copyGesture (int pad);
    /** Pastes the copied gesture onto a pad of the current bank; the target keeps its name and colour. */
    void pasteGesture (int pad);
    /** Copies the 16 gestures of a bank (without names and colours). */
    void copyBank (int bank);
    /** Pastes the copied bank onto a bank; the targets keep their names and colours. */
    void pasteBank (int bank);

    /** The generate locks: bit n set = ModuleId n is spared by generation and clearing. */
    int getGenerateLocks() const;
    /** Sets or clears the lock of one module (clamped to 0..11). */
    void setGenerateLock (int module, bool locked);

    /** The gesture clipboard (invalid until the first copy) and the bank clipboard. Message thread. */
    juce::ValueTree gestureClipboard;
    std::array<juce::ValueTree, numPads> bankClipboard;
    bool bankClipboardFilled = false;

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Stores one per-gesture value (a record index, plain units) into the selected
        gesture's slot and marks the slot for its write-back, as a change of that parameter
        does; returns that slot. Any thread; takes no lock. */
    int storeSelectedValue (int index, float plainValue) noexcept;

    /** The slot of the selected gesture of the current bank: bank * 16 + pad. */
    int getSelectedSlot() const noexcept { return slotOf (selectedPad.load()); }

    //==============================================================================
    /** The slots and the selection as the gesture engine reads them. */
    GestureSlotsView getSlotsView() const noexcept { return { slots, currentBank, selectedPad }; }

    /** The 64 gestures, slot = bank * 16 + pad. Written by the message thread and by
        parameter changes on any thread; read by the audio thread. */
    std::array<GestureRecord, numGestureSlots> slots;

    // Written on the message thread (and by a state restore); read anywhere.
    std::atomic<int> selectedPad { 0 };
    std::atomic<int> currentBank { 0 };

    /** Bit n set: slot n holds an edit that is not yet in its GESTURE element.
        Set by parameter changes on any thread, taken by the write-back. */
    std::atomic<uint64_t> dirtySlots { 0 };

    /** Moves on whenever something the pads show of the gestures may have changed: a value of
        any slot, a gesture's name (a new tree), the current bank or a pad key. Raised after the
        change on whichever thread makes it, never lowered; the editor compares it once a tick
        and redraws the gestures only when it moved. */
    uint32_t getChangeCount() const noexcept { return changeCount.load(); }

    static juce::String attributeNameFor (const juce::String& parameterId)
    {
        return parameterId.replaceCharacter ('.', '_');
    }

private:
    void timerCallback() override;

    void generateSlot (int slot, int intensity);
    void clearSlot (int slot);
    void copyAttributesInto (const juce::ValueTree& source, juce::ValueTree& target, int slot);
    juce::ValueTree clipboardCopyOf (int slot) const;

    void noteChange() noexcept { changeCount.fetch_add (1); }
    void ensureGestureTree (juce::ValueTree& state);
    bool isOwnEcho (int index, float value) const noexcept;
    void readSlotsAndSelection (const juce::ValueTree& state);
    void readSlotFromTree (int slot, const juce::ValueTree& gesture);
    void applySlot (int pad);
    void writeSlotToTree (int slot);
    void writeSlotInto (juce::ValueTree gesture, int slot) const;
    int slotOf (int pad) const noexcept;
    juce::ValueTree gestureChild (int slot) const;

    static int clampPad (int pad) noexcept { return juce::jlimit (0, numPads - 1, pad); }
    static int clampBank (int bank) noexcept { return juce::jlimit (0, numBanks - 1, bank); }

    juce::AudioProcessorValueTreeState& apvts;
    std::array<juce::Identifier, numGestureValues> attributeIds;
    std::array<float, numGestureValues> minValues {}, maxValues {};

    /** How far a value may move on its way through a parameter (snapped to the parameter's
        steps, converted to 0..1 and back) and still be the value the bank put there. */
    std::array<float, numGestureValues> echoTolerance {};

    /** The thread on which the bank is putting a gesture's values into the parameters, while
        it does so; the changes reported back on that thread are its own. Edits from any other
        thread at the same time are edits, and land in the slot. */
    std::atomic<juce::Thread::ThreadID> showingThread { nullptr };

    juce::CriticalSection treeLock;

    std::atomic<uint32_t> changeCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureBank)
};
