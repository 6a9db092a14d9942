/*
 * Checks gesture generation, clearing, copy and paste, generation locks and undo on the bank.
 * Generation is random, so the range test draws many gestures into bank 1 and checks each value
 * against fixed bounds. The share of gestures meeting a condition is checked against an expected
 * probability within a statistical tolerance. The helpers copy a slot record into a plain array,
 * count switched-on modules, and check that a module's run of values is untouched.
 */
#include "TestHelpers.h"
#include "state/GestureBank.h"

#include <functional>
#include <map>
#include <set>

using namespace testing_support;

namespace
{
    // Intensity levels as passed to the generate calls. The range test requires at least intensity
    // + 1 active modules.
    constexpr int subtle = 0, creative = 1, extreme = 2;

    int idx (const char* id)
    {
        // gestureValueIndex gives a negative index for an unknown id. The failure is reported, but
        // the negative value is still returned.
        const int i = gestureValueIndex (id);
        EXPECT_GE (i, 0) << id;
        return i;
    }

    using Values = std::array<float, numGestureValues>;

    Values valuesOf (const GestureRecord& record)
    {
        // Snapshots every value of a record into an array, so whole gestures can be compared with
        // ==.
        Values v {};
        for (int i = 0; i < numGestureValues; ++i)
            v[(size_t) i] = record.get (i);
        return v;
    }

    int activeModules (const Values& v)
    {
        int count = 0;
        // Counts modules whose .on value is above 0.5. Counting starts at module 1, so the stutter
        // is left out.
        for (int m = 1; m < numModules; ++m)
            count += v[(size_t) moduleValueRanges[(size_t) m].first] > 0.5f ? 1 : 0;
        return count;
    }

    bool moduleUnchanged (const Values& before, const Values& after, int module)
    {
        const auto run = moduleValueRanges[(size_t) module];
        for (int i = run.first; i <= run.last; ++i)
            if (before[(size_t) i] != after[(size_t) i])
                return false;
        return true;
    }

    struct Editing : public ::testing::Test
    {
        QuorvaneProcessor processor;
        // Bound after processor, in declaration order, so the reference points at a constructed
        // bank.
        GestureBank& bank = processor.gestureBank;

        /** Generates bank 1 (not the current one) `rounds` times and returns every gesture drawn. */
        std::vector<Values> generateMany (int intensity, int rounds)
        {
            std::vector<Values> all;
            for (int r = 0; r < rounds; ++r)
            {
                // Each round overwrites the same slots 16..31 (bank 1 × 16 + pad), and their
                // values are collected after every round.
                bank.generateBank (1, intensity);
                for (int pad = 0; pad < numPads; ++pad)
                    all.push_back (valuesOf (bank.slots[(size_t) (16 + pad)]));
            }
            return all;
        }

        // Reads a slot's stored attributes from the GESTURES tree rather than from its record.
        juce::ValueTree gesture (int slot) { return bank.getGesturesTree().getChild (slot); }
        float param (const char* id) { return getParam (processor.apvts, id); }
    };

    /** The share of gestures for which a condition holds, checked against its expectation
        with a tolerance of five standard deviations. */
    void expectShare (const std::vector<Values>& all, const std::function<bool (const Values&)>& condition,
                      double expected, const char* what)
    {
        int hits = 0;
        for (const auto& v : all)
            hits += condition (v) ? 1 : 0;
        const double n = (double) all.size();
        // The tolerance is five binomial standard errors plus 0.005, so an expected share of 0
        // still has a small margin. For example, p = 0.2 over 2400 draws gives 5·sqrt(0.16/2400) +
        // 0.005 ≈ 0.046.
        const double tolerance = 5.0 * std::sqrt (expected * (1.0 - expected) / n) + 0.005;
        EXPECT_NEAR (hits / n, expected, tolerance) << what;
    }
}

TEST_F (Editing, GeneratedValuesStayInTheirRangesAndFollowTheIntensityRules)
{
    for (int intensity : { subtle, creative, extreme })
    {
        SCOPED_TRACE (intensity);
        // 150 rounds of 16 pads give 2400 gestures for each intensity.
        const auto all = generateMany (intensity, 150);
        const bool isSubtle = intensity == subtle, isExtreme = intensity == extreme;

        // Stutter division indices allowed for each intensity.
        const std::set<float> divisions = isSubtle    ? std::set<float> { 2, 3, 4 }
                                          : isExtreme ? std::set<float> { 2, 3, 4, 5, 6 }
                                                      : std::set<float> { 1, 2, 3, 4, 5 };
        const std::set<float> semitones { -24, -12, -7, -5, 5, 7, 12, 24 };
        const std::set<float> repeats { 0, 25, 50, 75, 100 };

        auto within = [] (float v, float lo, float hi) { return v >= lo && v <= hi; };

        for (const auto& v : all)
        {
            for (int i = 0; i < numGestureValues; ++i)
            {
                const auto& range =
                    processor.apvts.getParameter (gestureParameterTable[(size_t) i].id)->getNormalisableRange();
                ASSERT_TRUE (within (v[(size_t) i], range.start, range.end))
                    << gestureParameterTable[(size_t) i].id << " " << v[(size_t) i];
            }

            // At least intensity + 1 non-stutter modules must be on: one for subtle, three for
            // extreme.
            ASSERT_GE (activeModules (v), intensity + 1);
            ASSERT_EQ (divisions.count (v[(size_t) idx ("stutter.division")]), 1u);
            ASSERT_EQ (semitones.count (v[(size_t) idx ("pitch.semitones")]), 1u);
            ASSERT_EQ (repeats.count (v[(size_t) idx ("macro.repeat")]), 1u);

            // gate.pattern must be a whole number used as a bit pattern, with at least two bits
            // set.
            const int pattern = (int) v[(size_t) idx ("gate.pattern")];
            ASSERT_EQ ((float) pattern, v[(size_t) idx ("gate.pattern")]);
            ASSERT_GE (juce::countNumberOfBits ((uint32_t) pattern), 2);

            ASSERT_TRUE (isSubtle ? within (v[(size_t) idx ("gate.depth")], 40, 80)
                                  : within (v[(size_t) idx ("gate.depth")], 60, 100));
            // The cutoff must lie between 200 and 200·2^5.3, which is about 7880.
            ASSERT_TRUE (within (v[(size_t) idx ("filter.cutoff")], 200, 200 * std::pow (2.0f, 5.3f)));
            ASSERT_TRUE (isExtreme ? within (v[(size_t) idx ("filter.resonance")], 40, 65)
                                   : within (v[(size_t) idx ("filter.resonance")], 20, 60));
            ASSERT_TRUE (isExtreme ? within (v[(size_t) idx ("crush.bits")], 5, 9)
                                   : within (v[(size_t) idx ("crush.bits")], 5, 12));
            ASSERT_TRUE (isExtreme ? within (v[(size_t) idx ("flanger.feedback")], 40, 60)
                                   : within (v[(size_t) idx ("flanger.feedback")], 15, 50));
            ASSERT_TRUE (isExtreme ? within (v[(size_t) idx ("drive.amount")], 30, 70)
                                   : within (v[(size_t) idx ("drive.amount")], 15, 50));
            ASSERT_TRUE (isExtreme ? within (v[(size_t) idx ("ringmod.mix")], 30, 80)
                                   : within (v[(size_t) idx ("ringmod.mix")], 30, 55));
            ASSERT_TRUE (within (v[(size_t) idx ("ringmod.freq")], 40, 1280));
            ASSERT_TRUE (within (v[(size_t) idx ("delay.filterFreq")], 1000, 8000));
            ASSERT_TRUE (isSubtle    ? within (v[gesture_value::motionAmount], 20, 50)
                         : isExtreme ? within (v[gesture_value::motionAmount], 50, 100)
                                     : within (v[gesture_value::motionAmount], 30, 80));
            ASSERT_TRUE (isSubtle    ? within (v[gesture_value::macroMovement], 30, 60)
                         : isExtreme ? within (v[gesture_value::macroMovement], 50, 90)
                                     : within (v[gesture_value::macroMovement], 35, 75));
            ASSERT_TRUE (within (v[gesture_value::macroSpace], 25, 70));

            const float destroy = v[gesture_value::macroDestroy];
            // Destroy is always zero for subtle; for the other intensities it is either zero or in
            // 15..50.
            ASSERT_TRUE (isSubtle ? destroy == 0.0f : (destroy == 0.0f || within (destroy, 15, 50)));
        }

        // The remaining checks compare shares with their expected probabilities. The reverse,
        // two-octave and destroy shares depend on intensity; the others are the same for every
        // intensity.
        expectShare (
            all, [] (const Values& v) { return v[(size_t) idx ("stutter.on")] > 0.5f; }, 0.9, "stutter on");
        expectShare (
            all, [] (const Values& v) { return v[(size_t) idx ("stutter.divisionType")] == 0.0f; }, 0.7, "straight");
        expectShare (
            all, [] (const Values& v) { return v[(size_t) idx ("stutter.divisionType")] == 1.0f; }, 0.15, "dotted");
        expectShare (
            all, [] (const Values& v) { return v[(size_t) idx ("stutter.reverse")] > 0.5f; }, isExtreme ? 0.35 : 0.2,
            "reverse");
        expectShare (
            all, [] (const Values& v) { return std::abs (v[(size_t) idx ("pitch.semitones")]) == 24.0f; },
            isSubtle ? 0.05 : (isExtreme ? 0.4 : 0.15), "two octaves");
        expectShare (
            all, [] (const Values& v) { return v[gesture_value::macroDestroy] > 0.0f; },
            isSubtle ? 0.0 : (isExtreme ? 0.5 : 0.25), "destroy");
        expectShare (
            all, [] (const Values& v) { return v[gesture_value::motionTarget] == 0.0f; }, 0.3, "motion off");
        // 85 is drawn directly, or replaces one of the nine patterns with fewer than two bits.
        expectShare (
            all, [] (const Values& v) { return v[(size_t) idx ("gate.pattern")] == 85.0f; }, 10.0 / 256.0,
            "pattern 85");
    }
}

TEST_F (Editing, GenerationSparesLockedModules)
{
    // Locks four modules. Over 100 extreme rounds, slot 16's locked runs must stay identical, and
    // at least three non-stutter modules must still be on.
    bank.setGenerateLock (stutterModule, true);
    bank.setGenerateLock (gateModule, true);
    bank.setGenerateLock (delayModule, true);
    bank.setGenerateLock (ringModModule, true);

    for (int round = 0; round < 100; ++round)
    {
        const auto before = valuesOf (bank.slots[16]);
        bank.generateBank (1, extreme);
        const auto after = valuesOf (bank.slots[16]);
        for (int m : { stutterModule, gateModule, delayModule, ringModModule })
            ASSERT_TRUE (moduleUnchanged (before, after, m)) << m;
        ASSERT_GE (activeModules (after), 3);
    }
}

TEST_F (Editing, WithEveryModuleLockedOnlyMotionAndMacrosChange)
{
    // With every module locked, no value below motionTarget may change. macro.space must change in
    // more than 15 of the 20 rounds, and slot 0 keeps no non-stutter module on.
    for (int m = 0; m < numModules; ++m)
        bank.setGenerateLock (m, true);

    int motionChanges = 0;
    for (int round = 0; round < 20; ++round)
    {
        const auto before = valuesOf (bank.slots[0]);
        bank.generateSelected (extreme);
        const auto after = valuesOf (bank.slots[0]);
        for (int i = 0; i < gesture_value::motionTarget; ++i)
            ASSERT_EQ (before[(size_t) i], after[(size_t) i]) << i;
        // Counts rounds in which macro.space actually changed; a random draw can occasionally
        // repeat a value, hence the threshold of 15 rather than 20.
        motionChanges += before[gesture_value::macroSpace] != after[gesture_value::macroSpace] ? 1 : 0;
    }
    EXPECT_GT (motionChanges, 15);
    EXPECT_EQ (activeModules (valuesOf (bank.slots[0])), 0);

    // Modules 1..11 locked: the minimum-active step gives up and switches nothing on.
    bank.setGenerateLock (stutterModule, false);
    for (int round = 0; round < 20; ++round)
    {
        bank.generateSelected (extreme);
        ASSERT_EQ (activeModules (valuesOf (bank.slots[0])), 0);
    }
}

TEST_F (Editing, GeneratingShowsTheSelectedGestureAndOtherBanksLeaveTheParametersAlone)
{
    // Generating the shown pad pushes its new values into the parameters, which must match the
    // slot to within 0.051. The tree gets the values directly, so no slot is left dirty.
    bank.selectGesture (4);
    bank.generateSelected (creative);
    const auto v = valuesOf (bank.slots[4]);
    EXPECT_NEAR (param ("macro.space"), v[gesture_value::macroSpace], 0.051f);
    EXPECT_NEAR ((float) gesture (4).getProperty ("macro_space"), v[gesture_value::macroSpace], 1e-6f);
    EXPECT_EQ (bank.dirtySlots.load(), 0u);

    const float shown = param ("macro.space");
    // Bank 2 is not shown, so the parameter keeps its value while slot 40 (bank 2, pad 8) and its
    // stored attribute change together.
    bank.generateBank (2, extreme);
    EXPECT_EQ (param ("macro.space"), shown);
    EXPECT_NEAR ((float) gesture (40).getProperty ("macro_space"), bank.slots[40].get (gesture_value::macroSpace),
                 1e-6f);

    // generateAll fills the 16 pads of the current bank; at subtle intensity, destroy is zero on
    // every one of them.
    bank.generateAll (subtle);
    for (int pad = 0; pad < numPads; ++pad)
        EXPECT_EQ (bank.slots[(size_t) pad].get (gesture_value::macroDestroy), 0.0f);
}

TEST_F (Editing, ClearingResetsUnlockedModulesMotionAndMacros)
{
    bank.generateAll (extreme);
    bank.setGenerateLock (stutterModule, true);
    bank.setGenerateLock (filterModule, true);
    bank.selectGesture (2);
    const auto before = valuesOf (bank.slots[2]);

    // Clearing pad 2 leaves the stutter and filter runs untouched because they are locked.
    bank.clearSelected();
    const auto after = valuesOf (bank.slots[2]);
    EXPECT_TRUE (moduleUnchanged (before, after, stutterModule));
    EXPECT_TRUE (moduleUnchanged (before, after, filterModule));
    for (int m = 0; m < numModules; ++m)
    {
        if (m == stutterModule || m == filterModule)
            continue;
        const auto run = moduleValueRanges[(size_t) m];
        // A cleared unlocked module is switched off even when its default switch is on, and its
        // other values return to the table defaults.
        EXPECT_EQ (after[(size_t) run.first], 0.0f) << m;
        for (int i = run.first + 1; i <= run.last; ++i)
            EXPECT_EQ (after[(size_t) i], gestureParameterTable[(size_t) i].defaultValue) << i;
    }
    for (int i = gesture_value::motionTarget; i < numGestureValues; ++i)
        EXPECT_EQ (after[(size_t) i], gestureParameterTable[(size_t) i].defaultValue) << i;
    // The shown pad was cleared, so the parameters follow and gate.on reads 0.
    EXPECT_FLOAT_EQ (param ("gate.on"), 0.0f);

    // Without the stutter lock the stutter is switched off too, although its default is on.
    bank.setGenerateLock (stutterModule, false);
    // clearAll covers pads 0..15 of the current bank. The tree is written at once, so stored child
    // 9 already reads stutter_on 0.
    bank.clearAll();
    for (int pad = 0; pad < numPads; ++pad)
        EXPECT_EQ (bank.slots[(size_t) pad].get (0), 0.0f);
    EXPECT_EQ ((float) gesture (9).getProperty ("stutter_on"), 0.0f);

    // Everything locked: only the eight motion and macro values change.
    for (int m = 0; m < numModules; ++m)
        bank.setGenerateLock (m, true);
    // With every module locked, clearing bank 3 changes no value below motionTarget in slot 50
    // (bank 3, pad 2).
    bank.generateBank (3, extreme);
    const auto locked = valuesOf (bank.slots[50]);
    bank.clearBank (3);
    const auto cleared = valuesOf (bank.slots[50]);
    for (int i = 0; i < gesture_value::motionTarget; ++i)
        EXPECT_EQ (cleared[(size_t) i], locked[(size_t) i]);
}

TEST_F (Editing, CopyAndPasteAGestureKeepTheTargetsNameAndColour)
{
    bank.pasteGesture (3); // nothing copied yet: nothing happens
    EXPECT_EQ (bank.slots[3].get (idx ("gate.depth")), 100.0f);

    gesture (1).setProperty ("name", "Source", nullptr);
    gesture (3).setProperty ("name", "Target", nullptr);
    gesture (3).setProperty ("colour", 9, nullptr);

    bank.selectGesture (1);
    setParam (processor.apvts, "gate.depth", 12.0f); // pending: the copy must carry it
    setParam (processor.apvts, "reverb.on", 1.0f);
    // The copy includes the pending 12. The clipboard holds no name or colour, so a paste keeps
    // the target's.
    bank.copyGesture (1);
    EXPECT_FALSE (bank.gestureClipboard.hasProperty ("name"));
    EXPECT_FALSE (bank.gestureClipboard.hasProperty ("colour"));

    bank.pasteGesture (3);
    EXPECT_FLOAT_EQ (bank.slots[3].get (idx ("gate.depth")), 12.0f);
    EXPECT_EQ (bank.getGestureName (3), "Target");
    EXPECT_EQ ((int) gesture (3).getProperty ("colour"), 9);
    // Pad 3 is not shown, so the parameters stay on pad 1's values.
    EXPECT_FLOAT_EQ (param ("gate.depth"), 12.0f); // shown pad 1 unchanged

    bank.selectGesture (5);
    bank.pasteGesture (5); // onto the shown pad: the parameters follow
    EXPECT_FLOAT_EQ (param ("reverb.on"), 1.0f);
    EXPECT_FLOAT_EQ (param ("gate.depth"), 12.0f);
    // Pad 5 keeps its default name, F1.
    EXPECT_EQ (bank.getGestureName (5), "F1");
}

TEST_F (Editing, BankCopyCarriesEveryPendingEditAndKeepsNamesOnPaste)
{
    bank.pasteBank (1); // nothing copied yet
    EXPECT_EQ (bank.slots[16].get (idx ("gate.depth")), 100.0f);

    bank.selectGesture (2);
    // Pads 2 and 3 of bank 0 are both edited before any write-back has run.
    setParam (processor.apvts, "gate.depth", 21.0f); // waits for its write-back...
    bank.selectGesture (3);                          // ...while another pad is selected
    setParam (processor.apvts, "gate.depth", 31.0f);
    gesture (16 + 2).setProperty ("name", "Kept", nullptr);

    // copyBank must pick up both pending edits. It also fills the bank clipboard, which the empty
    // pasteBank earlier had to ignore.
    bank.copyBank (0);
    EXPECT_TRUE (bank.bankClipboardFilled);
    bank.pasteBank (1);
    EXPECT_FLOAT_EQ (bank.slots[16 + 2].get (idx ("gate.depth")), 21.0f);
    EXPECT_FLOAT_EQ (bank.slots[16 + 3].get (idx ("gate.depth")), 31.0f);
    EXPECT_EQ ((float) gesture (16 + 2).getProperty ("gate_depth"), 21.0f);
    // Pasting a bank keeps the target's names and colours: name Kept on slot 18, and default
    // colour 5 on slot 21.
    EXPECT_EQ (gesture (16 + 2).getProperty ("name").toString(), "Kept");
    EXPECT_EQ ((int) gesture (16 + 5).getProperty ("colour"), 5);
    // Bank 1 is not shown, so the parameters keep pad 3's 31.
    EXPECT_FLOAT_EQ (param ("gate.depth"), 31.0f);

    // Pasting into the current bank shows the selected pad's new values.
    bank.generateBank (2, extreme);
    bank.copyBank (2);
    bank.pasteBank (0);
    // Pad 3 is selected in bank 0, so pasting into bank 0 writes slot 3 and shows its new
    // macro.space to within the parameter tolerance.
    EXPECT_NEAR (param ("macro.space"), bank.slots[2 * 16 + 3].get (gesture_value::macroSpace), 0.051f);
    EXPECT_EQ (bank.slots[3].get (gesture_value::macroSpace), bank.slots[2 * 16 + 3].get (gesture_value::macroSpace));
}

TEST_F (Editing, LocksAreABitMaskOnTheRoot)
{
    // Module m maps to bit m of generateLocks on the root: module 3 gives 8, and clearing the lock
    // gives 0 again.
    EXPECT_EQ (bank.getGenerateLocks(), 0);
    bank.setGenerateLock (3, true);
    EXPECT_EQ (bank.getGenerateLocks(), 8);
    EXPECT_EQ ((int) processor.apvts.state.getProperty ("generateLocks"), 8);
    bank.setGenerateLock (3, false);
    EXPECT_EQ (bank.getGenerateLocks(), 0);

    // Out-of-range modules are clamped before the shift.
    bank.setGenerateLock (40, true);
    bank.setGenerateLock (-2, true);
    // Module 40 is clamped to 11 and module -2 to 0, giving (1 << 11) | 1 = 2049.
    EXPECT_EQ (bank.getGenerateLocks(), (1 << 11) | 1);

    processor.apvts.state.setProperty ("generateLocks", "nan", nullptr);
    // A non-numeric stored value reads as no locks.
    EXPECT_EQ (bank.getGenerateLocks(), 0);
}

TEST_F (Editing, EachOperationIsOneUndoStep)
{
    struct Operation
    {
        const char* name;
        std::function<void()> run;
    };
    // Fills both clipboards and bank 3 first, so the paste and clear operations have values to
    // change.
    bank.copyGesture (0);
    bank.copyBank (0);
    bank.generateBank (3, extreme);

    const Operation operations[] = {
        { "generateSelected", [&] { bank.generateSelected (extreme); } },
        { "generateAll", [&] { bank.generateAll (creative); } },
        { "clearSelected", [&] { bank.clearSelected(); } },
        { "clearAll", [&] { bank.clearAll(); } },
        { "pasteGesture", [&] { bank.pasteGesture (0); } },
        { "pasteBank", [&] { bank.pasteBank (3); } },
    };

    for (const auto& operation : operations)
    {
        SCOPED_TRACE (operation.name);
        // Each operation starts from an empty history, with bank 3 and pad 0 (slot 48) shown and a
        // gate.depth edit still pending.
        processor.clearUndoHistory();
        processor.setActiveBank (3);
        bank.selectGesture (0);
        setParam (processor.apvts, "gate.depth", 44.0f); // an edit not yet written back

        std::vector<Values> slotsBefore;
        for (const auto& slot : bank.slots)
            slotsBefore.push_back (valuesOf (slot));

        // The snapshot must already hold the pending edit: slot 48 stores 44 in the saved GESTURES
        // tree.
        processor.pushUndoSnapshot();
        const auto before = processor.apvts.copyState().getChildWithName ("GESTURES");
        EXPECT_EQ ((float) before.getChild (48).getProperty ("gate_depth"), 44.0f);
        operation.run();
        EXPECT_FALSE (processor.apvts.copyState().getChildWithName ("GESTURES").isEquivalentTo (before));

        // One undo must restore the tree, every slot record and the shown parameter. A second undo
        // must find nothing, so the operation was recorded as exactly one step.
        ASSERT_TRUE (processor.undo());
        EXPECT_TRUE (processor.apvts.copyState().getChildWithName ("GESTURES").isEquivalentTo (before));
        for (size_t s = 0; s < bank.slots.size(); ++s)
            ASSERT_EQ (valuesOf (bank.slots[s]), slotsBefore[s]) << s;
        EXPECT_FLOAT_EQ (param ("gate.depth"), 44.0f);
        EXPECT_FALSE (processor.undo());
    }
}
