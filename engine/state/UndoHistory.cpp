/*
 * Undo and redo are two stacks of whole-state snapshots. push adds an undo step and empties redo.
 * stepBack and stepForward each move the caller's current state onto the opposite stack and return
 * that stack's newest snapshot.
 */
#include "state/UndoHistory.h"

void UndoHistory::push (juce::ValueTree snapshot)
{
    undoStack.push_back (std::move (snapshot));

    // The oldest snapshot, at the front, goes once the 17th is pushed, so the stack never exceeds
    // 16.
    if (undoStack.size() > maxUndoSteps)
        undoStack.erase (undoStack.begin());

    redoStack.clear();
}

namespace
{
    juce::ValueTree moveNewest (std::vector<juce::ValueTree>& from, std::vector<juce::ValueTree>& to,
                                juce::ValueTree current)
    {
        jassert (! from.empty());
        // The current state goes onto the opposite stack before the snapshot is taken off, so a
        // later step in the other direction returns to it.
        to.push_back (std::move (current));
        auto snapshot = std::move (from.back());
        from.pop_back();
        return snapshot;
    }
}

juce::ValueTree UndoHistory::stepBack (juce::ValueTree current)
{
    return moveNewest (undoStack, redoStack, std::move (current));
}

juce::ValueTree UndoHistory::stepForward (juce::ValueTree current)
{
    return moveNewest (redoStack, undoStack, std::move (current));
}

void UndoHistory::clear()
{
    undoStack.clear();
    redoStack.clear();
}
