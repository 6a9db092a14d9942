#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The undo and redo steps: whole-state snapshots, newest last. Message thread only. */
class UndoHistory
{
public:
    UndoHistory() = default;

    /** The most undo steps kept; a snapshot beyond them drops the oldest. */
    static constexpr size_t maxUndoSteps = 16;

    /** Records a snapshot as the newest undo step and forgets the redo steps. */
    void push (juce::ValueTree snapshot);

    bool canUndo() const noexcept { return ! undoStack.empty(); }
    bool canRedo() const noexcept { return ! redoStack.empty(); }

    size_t getNumUndoSteps() const noexcept { return undoStack.size(); }
    size_t getNumRedoSteps() const noexcept { return redoStack.size(); }

    /** The newest undo snapshot, taken off the history, with `current` kept as the newest redo
        step; call only when canUndo(). Neither stack is trimmed: the snapshot only changes sides. */
    juce::ValueTree stepBack (juce::ValueTree current);

    /** The mirror of stepBack: the newest redo snapshot, with `current` kept for undo. */
    juce::ValueTree stepForward (juce::ValueTree current);

    /** Forgets every step. */
    void clear();

private:
    std::vector<juce::ValueTree> undoStack, redoStack;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoHistory)
};
