/*
 * Tests UndoHistory as two stacks of snapshots. push records a state and forgets any redo steps.
 * stepBack takes the current state, keeps it for redo and returns the newest undo snapshot.
 * stepForward does the same in the other direction. The first test expects the oldest snapshots to
 * be dropped once sixteen are held.
 */
#include "state/UndoHistory.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Identifier stepId ("step");

    // Each snapshot carries its step number, so a returned tree can be matched to the call that
    // stored it.
    juce::ValueTree snapshot (int step)
    {
        juce::ValueTree tree ("STATE");
        tree.setProperty (stepId, step, nullptr);
        return tree;
    }

    int stepOf (const juce::ValueTree& tree)
    {
        // -1 stands for a tree without the property; every snapshot made here has it.
        return (int) tree.getProperty (stepId, -1);
    }
}

TEST (UndoHistory, KeepsTheNewestSixteenStepsAndStepsBackNewestFirst)
{
    UndoHistory history;
    EXPECT_FALSE (history.canUndo());

    for (int step = 0; step < 20; ++step)
        history.push (snapshot (step));

    ASSERT_EQ (history.getNumUndoSteps(), UndoHistory::maxUndoSteps);

    // Steps 0..3 were dropped; each step back keeps the state it leaves for redo.
    for (int step = 19; step >= 4; --step)
        EXPECT_EQ (stepOf (history.stepBack (snapshot (100 + step))), step);

    EXPECT_FALSE (history.canUndo());
    EXPECT_EQ (history.getNumRedoSteps(), 16u);

    // Stepping forward returns the states left, newest-left first, and they go back to undo.
    EXPECT_EQ (stepOf (history.stepForward (snapshot (50))), 104);
    EXPECT_EQ (stepOf (history.stepForward (snapshot (51))), 105);
    EXPECT_EQ (history.getNumUndoSteps(), 2u);
    // Stepping back now returns 51, the state that was passed to the most recent stepForward.
    EXPECT_EQ (stepOf (history.stepBack (snapshot (52))), 51);
}

TEST (UndoHistory, ANewSnapshotForgetsTheRedoSteps)
{
    UndoHistory history;
    history.push (snapshot (1));
    history.push (snapshot (2));
    EXPECT_EQ (stepOf (history.stepBack (snapshot (3))), 2);
    ASSERT_TRUE (history.canRedo());

    history.push (snapshot (4));

    EXPECT_FALSE (history.canRedo());
    EXPECT_EQ (history.getNumUndoSteps(), 2u);

    history.clear();
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());
}
