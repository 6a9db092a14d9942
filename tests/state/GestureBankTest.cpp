/*
 * Checks the gesture bank: the tables that tie gesture values to modules and defaults, the
 * GESTURES child of the processor's state tree, and how selection, parameter edits, the deferred
 * write-back, bank switching and restores move values between the parameters, the per-slot records
 * and the tree. Each Bank test gets a fresh processor, so slots, parameters and tree all start at
 * the table defaults. The helpers read a slot record, a stored tree attribute or a parameter, and
 * set parameters through the shared test helpers. Restores go through loadGestures, which swaps
 * the whole state and then reloads the bank.
 */
#include "TestHelpers.h"
#include "state/GestureBank.h"

#include <functional>
#include <thread>

using namespace testing_support;

namespace
{
    // Linear search of gestureParameterTable by id. An unknown id records a test failure and falls
    // back to index 0, so the calling test keeps running without indexing out of range.
    int indexOf (const char* id)
    {
        for (int i = 0; i < numGestureValues; ++i)
            if (juce::String (gestureParameterTable[(size_t) i].id) == id)
                return i;
        ADD_FAILURE() << "no gesture value " << id;
        return 0;
    }

    // Returns the live GESTURES child of the processor's state, or an invalid tree if there is
    // none; the fresh-state test asserts that it is valid.
    juce::ValueTree gestures (QuorvaneProcessor& p)
    {
        return p.apvts.state.getChildWithName ("GESTURES");
    }

    /** Replaces the live tree's GESTURES with the given one and reloads the bank, as a restore does. */
    void loadGestures (QuorvaneProcessor& p, const juce::ValueTree& newGestures)
    {
        // Works on a copy, so the processor sees one replaceState instead of separate child edits.
        // An invalid newGestures leaves the state with no GESTURES child at all.
        auto state = p.apvts.copyState();
        state.removeChild (state.getChildWithName ("GESTURES"), nullptr);
        if (newGestures.isValid())
            state.appendChild (newGestures, nullptr);
        p.apvts.replaceState (state);
        // The bank is reloaded explicitly after the state swap, as a restore does. The slot checks
        // in the restore tests depend on this call having run.
        p.gestureBank.reloadFromState();
    }

    juce::ValueTree gesturesFromXml (const juce::String& xml)
    {
        // A parse failure is reported as a test failure and yields an invalid tree, which
        // loadGestures turns into a state without GESTURES.
        auto parsed = juce::parseXML (xml);
        EXPECT_NE (parsed, nullptr);
        return parsed != nullptr ? juce::ValueTree::fromXml (*parsed) : juce::ValueTree();
    }

    // Fixture with one processor per test. bank is a reference into that processor, so it must be
    // declared after processor; members are initialised in declaration order.
    struct Bank : public ::testing::Test
    {
        QuorvaneProcessor processor;
        GestureBank& bank = processor.gestureBank;

        // Reads the in-memory slot record, which an edit reaches immediately.
        float slotValue (int slot, const char* id) { return bank.slots[(size_t) slot].get (indexOf (id)); }
        float treeValue (int slot, const char* id)
        {
            // Reads the stored tree attribute, named by attributeNameFor; the tests show dots
            // becoming underscores, for example gate.depth becomes gate_depth. An edit appears
            // here only after the write-back.
            return (float) gestures (processor).getChild (slot).getProperty (GestureBank::attributeNameFor (id));
        }
        void set (const char* id, float value) { setParam (processor.apvts, id, value); }
        float param (const char* id) { return getParam (processor.apvts, id); }
    };
}

// Each module owns one contiguous run of table indices, and the run's first entry is the module's
// .on switch. Runs must not overlap, and every index from motionTarget onward must belong to no
// module.
TEST (GestureTables, ModuleRunsCoverTheModuleValuesAndStartWithTheirSwitch)
{
    // The runs in ModuleId order: stutter, gate, pitch, filter, crush, tape stop, delay, reverb,
    // divide, flanger, drive, ring mod.
    const std::array<ModuleValueRange, numModules> expectedRuns { { { 0, 4 },
                                                                    { 5, 10 },
                                                                    { 16, 18 },
                                                                    { 11, 15 },
                                                                    { 25, 28 },
                                                                    { 29, 30 },
                                                                    { 19, 24 },
                                                                    { 31, 34 },
                                                                    { 35, 38 },
                                                                    { 39, 44 },
                                                                    { 45, 48 },
                                                                    { 49, 51 } } };
    for (int m = 0; m < numModules; ++m)
    {
        EXPECT_EQ (moduleValueRanges[(size_t) m].first, expectedRuns[(size_t) m].first) << m;
        EXPECT_EQ (moduleValueRanges[(size_t) m].last, expectedRuns[(size_t) m].last) << m;
    }

    // owner records which module claimed each index, with -1 meaning unclaimed. A second claim on
    // the same index fails the check inside the loop.
    std::array<int, numGestureValues> owner;
    owner.fill (-1);
    for (int m = 0; m < numModules; ++m)
    {
        const auto run = moduleValueRanges[(size_t) m];
        EXPECT_TRUE (juce::String (gestureParameterTable[(size_t) run.first].id).endsWith (".on")) << m;
        for (int i = run.first; i <= run.last; ++i)
        {
            EXPECT_EQ (owner[(size_t) i], -1) << i;
            owner[(size_t) i] = m;
        }
    }
    for (int i = 0; i < numGestureValues; ++i)
    {
        // Indices below motionTarget must be claimed and those from motionTarget on must not. The
        // table's own module column must agree with owner, so unowned rows must hold -1 there as
        // well.
        EXPECT_EQ (owner[(size_t) i] == -1, i >= gesture_value::motionTarget) << gestureParameterTable[(size_t) i].id;
        EXPECT_EQ (owner[(size_t) i], (int) gestureParameterTable[(size_t) i].module)
            << gestureParameterTable[(size_t) i].id;
    }
}

// row.defaultValue is in plain units, so the parameter's normalised default is converted back with
// convertFrom0to1 before the comparison.
TEST (GestureTables, DefaultsAreTheParameterDefaults)
{
    QuorvaneProcessor processor;
    for (const auto& row : gestureParameterTable)
    {
        auto* parameter = processor.apvts.getParameter (row.id);
        ASSERT_NE (parameter, nullptr) << row.id;
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue) << row.id;
    }
}

// A fresh state holds 64 GESTURE children and selectedGesture 0. Names and colours repeat every 16
// pads, so slot 19 gets noteNames[3] and colour 3.
TEST_F (Bank, FreshStateHoldsSixtyFourDefaultGesturesInAttributeOrder)
{
    const auto tree = gestures (processor);
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getNumChildren(), numGestureSlots);
    EXPECT_EQ ((int) tree.getProperty ("selectedGesture"), 0);

    for (int i = 0; i < numGestureSlots; ++i)
    {
        const auto child = tree.getChild (i);
        EXPECT_TRUE (child.hasType ("GESTURE"));
        // Two leading properties (name, colour) come before one property per value, so property j
        // + 2 holds value j, in table order.
        ASSERT_EQ (child.getNumProperties(), numGestureValues + 2);
        EXPECT_EQ (child.getPropertyName (0).toString(), "name");
        EXPECT_EQ (child.getPropertyName (1).toString(), "colour");
        EXPECT_EQ (child.getProperty ("name").toString(), noteNames[(size_t) (i % 16)]);
        EXPECT_EQ ((int) child.getProperty ("colour"), i % 16);
        for (int j = 0; j < numGestureValues; ++j)
        {
            const juce::String id (gestureParameterTable[(size_t) j].id);
            EXPECT_EQ (child.getPropertyName (j + 2).toString(), id.replaceCharacter ('.', '_'));
            EXPECT_EQ ((float) child.getProperty (child.getPropertyName (j + 2)),
                       gestureParameterTable[(size_t) j].defaultValue);
            EXPECT_EQ (bank.slots[(size_t) i].get (j), gestureParameterTable[(size_t) j].defaultValue);
        }
    }

    EXPECT_EQ (bank.getGestureName (3), "D#1");
    EXPECT_EQ (bank.getPadKey (0), 81);
    EXPECT_EQ (bank.getPadKey (1), 90);
    EXPECT_EQ (bank.getPadColour (5), juce::Colour (0xff9d9e9b));
    // After construction no slot is waiting for a write-back.
    EXPECT_EQ (bank.dirtySlots.load(), 0u);
}

// The parameters act as a view of the selected slot. An edit goes straight into that slot, and
// selecting a pad copies its values into the parameters. Parameters outside the table, such as
// dryWet, keep their value across selections.
TEST_F (Bank, SelectingCopiesValuesIntoTheParametersAndEditsBackIntoTheSlot)
{
    set ("gate.depth", 42.0f);
    EXPECT_FLOAT_EQ (slotValue (0, "gate.depth"), 42.0f);

    bank.selectGesture (3);
    // Slot 3 still holds the default of 100, so selecting it replaces the 42 shown for slot 0.
    EXPECT_FLOAT_EQ (param ("gate.depth"), 100.0f);
    set ("filter.cutoff", 500.0f);
    set (global_parameters::dryWet, 30.0f); // not a gesture value
    EXPECT_FLOAT_EQ (slotValue (3, "filter.cutoff"), 500.0f);
    // Slot 0 keeps the cutoff default of 1200, because the cutoff edit went to slot 3.
    EXPECT_FLOAT_EQ (slotValue (0, "filter.cutoff"), 1200.0f);

    bank.selectGesture (0);
    EXPECT_FLOAT_EQ (param ("gate.depth"), 42.0f);
    EXPECT_FLOAT_EQ (param ("filter.cutoff"), 1200.0f);
    EXPECT_FLOAT_EQ (param (global_parameters::dryWet), 30.0f);
    EXPECT_EQ ((int) gestures (processor).getProperty ("selectedGesture"), 0);

    // Pad indices are clamped to 0..15: 20 becomes 15 and -4 becomes 0.
    bank.selectGesture (20);
    EXPECT_EQ (bank.selectedPad.load(), 15);
    bank.selectGesture (-4);
    EXPECT_EQ (bank.selectedPad.load(), 0);
}

// The cases run in order on one bank, so each one starts from the state the previous cases left.
// Each case compares the change count before and after its action against the expected flag.
TEST_F (Bank, ChangeCountMovesWithEveryChangeOfWhatThePadsShowAndOnlyThen)
{
    struct Case
    {
        const char* what;
        std::function<void()> run;
        bool moves;
    };

    // An edit made on another thread still moves the count. Selecting a pad, flushing and copying
    // do not. Repeating selectBank (2) does not either, because bank 2 is already current by then.
    const Case cases[] = {
        { "an edit of the selected gesture", [this] { set ("stutter.reverse", 1.0f); }, true },
        { "an edit from another thread", [this] { std::thread ([this] { set ("gate.on", 1.0f); }).join(); }, true },
        { "a value that is no gesture's", [this] { set ("global.dryWet", 40.0f); }, false },
        { "selecting another pad", [this] { bank.selectGesture (4); }, false },
        { "the write-back", [this] { bank.flushDirtySlot(); }, false },
        { "another bank", [this] { bank.selectBank (2); }, true },
        { "the same bank again", [this] { bank.selectBank (2); }, false },
        { "generating", [this] { bank.generateSelected (1); }, true },
        { "generating another bank", [this] { bank.generateBank (3, 2); }, true },
        { "clearing", [this] { bank.clearSelected(); }, true },
        { "copying", [this] { bank.copyGesture (1); }, false },
        { "pasting", [this] { bank.pasteGesture (9); }, true },
        { "a reload", [this] { bank.reloadFromState(); }, true },
        { "a state put in place", [this] { bank.replaceState (processor.apvts.copyState(), 1); }, true },
        { "a pad key", [this] { bank.setPadKey (3, 'A'); }, true },
    };

    for (const auto& c : cases)
    {
        const auto before = bank.getChangeCount();
        c.run();
        EXPECT_EQ (bank.getChangeCount() != before, c.moves) << c.what;
    }
}

// Selection writes the parameters, and those writes must not be taken as user edits: the dirty
// mask stays zero.
TEST_F (Bank, ValuesPushedBySelectionNeverComeBackAsEdits)
{
    // The value is written straight into the slot, bypassing the parameters. The mask is then
    // zeroed, so any bit seen afterwards can only come from the selection.
    bank.slots[5].set (indexOf ("gate.depth"), 10.0f);
    bank.dirtySlots.store (0);
    bank.selectGesture (5);
    EXPECT_FLOAT_EQ (param ("gate.depth"), 10.0f);
    EXPECT_EQ (bank.dirtySlots.load(), 0u);

    // The same pad again does nothing: the parameters keep what they show.
    bank.slots[5].set (indexOf ("gate.depth"), 77.0f);
    // Reselecting pad 5 does nothing, so the 77 written into the slot is not pushed and the
    // parameter still shows 10.
    bank.selectGesture (5);
    EXPECT_FLOAT_EQ (param ("gate.depth"), 10.0f);
}

TEST_F (Bank, EditsReachTheTreeWithinAQuarterSecond)
{
    // The edit reaches the slot at once, but the tree only through a write-back driven by the
    // message loop. pumpMessagesUntil waits for that write-back, after which dirtySlots is clear
    // again.
    set ("gate.depth", 25.0f);
    EXPECT_FLOAT_EQ (treeValue (0, "gate.depth"), 100.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return treeValue (0, "gate.depth") == 25.0f; }));
    EXPECT_EQ (bank.dirtySlots.load(), 0u);
}

TEST_F (Bank, NoEditIsLostWhenTheSelectionChangesBeforeTheWriteBack)
{
    // Three slots are edited before any write-back runs: slot 0, slot 1, and slot 33 (bank 2 × 16
    // + pad 1). All three edits must land, while the untouched slot 2 keeps its default of 100.
    set ("gate.depth", 11.0f); // gesture A, pad 0
    bank.selectGesture (1);
    set ("gate.depth", 22.0f); // gesture B, pad 1
    processor.setActiveBank (2);
    set ("gate.depth", 33.0f); // pad 1 of bank 2

    // Forces the pending write-back to run now instead of waiting for the message loop.
    bank.flushDirtySlot();
    EXPECT_FLOAT_EQ (treeValue (0, "gate.depth"), 11.0f);
    EXPECT_FLOAT_EQ (treeValue (1, "gate.depth"), 22.0f);
    EXPECT_FLOAT_EQ (treeValue (33, "gate.depth"), 33.0f);
    EXPECT_FLOAT_EQ (treeValue (2, "gate.depth"), 100.0f);
}

TEST_F (Bank, BankSelectionShowsTheSamePadOfTheNewBankAndClamps)
{
    bank.slots[3 * 16 + 2].set (indexOf ("delay.mix"), 80.0f);
    bank.selectGesture (2);

    // Bank 5 is clamped to 3. The selected pad 2 then maps to slot 3 × 16 + 2 = 50, so its 80 is
    // shown, and a later edit lands in slot 50 while slot 2 stays at its default of 35.
    processor.setActiveBank (5);
    EXPECT_EQ (bank.currentBank.load(), 3);
    EXPECT_FLOAT_EQ (param ("delay.mix"), 80.0f);

    set ("delay.mix", 12.0f);
    EXPECT_FLOAT_EQ (slotValue (50, "delay.mix"), 12.0f);
    EXPECT_FLOAT_EQ (slotValue (2, "delay.mix"), 35.0f);

    // -1 is clamped to bank 0, so slot 2's default of 35 is shown again.
    processor.setActiveBank (-1);
    EXPECT_EQ (bank.currentBank.load(), 0);
    EXPECT_FLOAT_EQ (param ("delay.mix"), 35.0f);

    // The bank is not part of the live tree.
    EXPECT_FALSE (processor.apvts.state.hasProperty ("uiActiveBank"));
}

TEST_F (Bank, ReloadTakesStoredValuesAndFillsWhatIsMissing)
{
    // The tree to restore holds only 12 of the 64 children. Each child stores the values below the
    // drive run and those from motionTarget on, with index 7 (gate.depth) set to 10 + i.
    juce::ValueTree tree ("GESTURES");
    tree.setProperty ("selectedGesture", 4, nullptr);
    for (int i = 0; i < 12; ++i)
    {
        juce::ValueTree child ("GESTURE");
        // The loop stops before drive's first index, so the drive and ring mod values are absent
        // and must fall back to the table defaults.
        for (int j = 0; j < moduleValueRanges[driveModule].first; ++j)
            child.setProperty (GestureBank::attributeNameFor (gestureParameterTable[(size_t) j].id),
                               j == 7 ? 10.0f + (float) i : gestureParameterTable[(size_t) j].defaultValue, nullptr);
        for (int j = gesture_value::motionTarget; j < numGestureValues; ++j)
            child.setProperty (GestureBank::attributeNameFor (gestureParameterTable[(size_t) j].id), 1.0f, nullptr);
        tree.appendChild (child, nullptr);
    }

    loadGestures (processor, tree);

    const auto live = gestures (processor);
    EXPECT_EQ (live.getNumChildren(), 64);
    // The stored selectedGesture of 4 becomes the selected pad.
    EXPECT_EQ (bank.selectedPad.load(), 4);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_FLOAT_EQ (slotValue (i, "gate.depth"), 10.0f + (float) i);
        EXPECT_FLOAT_EQ (slotValue (i, "drive.amount"), 35.0f); // missing: default
        EXPECT_FLOAT_EQ (slotValue (i, "ringmod.freq"), 220.0f);
        EXPECT_FLOAT_EQ (slotValue (i, "macro.destroy"), 1.0f);
        // Missing values are filled in only in the slot records; the stored children stay
        // incomplete.
        EXPECT_FALSE (live.getChild (i).hasProperty ("drive_amount")); // existing children are not completed
    }
    // Pad 4 is shown after the restore, so gate.depth reads 10 + 4 = 14.
    EXPECT_FLOAT_EQ (param ("gate.depth"), 14.0f);
    EXPECT_EQ (bank.getGestureName (3), "D#1");
    // Children 12..63 are created with defaults: child 12 gets noteNames[12], which is C2, and
    // slot 40 gets the default gate.depth of 100.
    EXPECT_EQ (live.getChild (12).getProperty ("name").toString(), "C2");
    EXPECT_FLOAT_EQ (slotValue (40, "gate.depth"), 100.0f);
}

TEST_F (Bank, LegacyNamesAndActiveBankAreMigrated)
{
    // Builds a legacy tree: a root activeBank property, and G-numbered names on several children
    // of the default tree.
    auto tree = gestures (processor).createCopy();
    tree.setProperty ("activeBank", 2, nullptr);
    tree.getChild (7).setProperty ("name", "G8", nullptr);
    tree.getChild (0).setProperty ("name", "G1", nullptr);
    tree.getChild (1).setProperty ("name", "G1", nullptr);  // not the default of pad 1
    tree.getChild (23).setProperty ("name", "G8", nullptr); // beyond the first bank
    tree.getChild (5).setProperty ("name", "Riser", nullptr);

    // After loading, the root activeBank is dropped. A G name is replaced by the pad's default
    // name only when it equals G followed by the pad number plus one, and only in the first 16
    // children. So pad 7's G8 becomes G1 and pad 0's G1 becomes C1, while pad 1's G1, child 23's
    // G8 and the custom Riser are kept.
    loadGestures (processor, tree);
    const auto live = gestures (processor);
    EXPECT_FALSE (live.hasProperty ("activeBank"));
    EXPECT_EQ (live.getChild (7).getProperty ("name").toString(), "G1");
    EXPECT_EQ (live.getChild (0).getProperty ("name").toString(), "C1");
    EXPECT_EQ (live.getChild (1).getProperty ("name").toString(), "G1");
    EXPECT_EQ (live.getChild (23).getProperty ("name").toString(), "G8");
    EXPECT_EQ (bank.getGestureName (5), "Riser");
}

TEST_F (Bank, NonFiniteAndHugeValuesFromATreeBecomeSafeSlotValues)
{
    // Ten hostile strings, matching the modulo 10 used below. Each value attribute gets one of
    // them, rotated by slot plus value index.
    const char* const hostile[] = { "nan", "-nan", "inf", "-inf", "1e39", "-1e39", "1e300", "-3.4e38", "12abc", "" };

    // selectedGesture and every colour are non-numeric text as well.
    juce::String xml ("<GESTURES selectedGesture=\"nan\">");
    for (int i = 0; i < numGestureSlots; ++i)
    {
        xml << "<GESTURE name=\"x\" colour=\"inf\"";
        for (int j = 0; j < numGestureValues; ++j)
            xml << " " << GestureBank::attributeNameFor (gestureParameterTable[(size_t) j].id) << "=\""
                << hostile[(i + j) % 10] << "\"";
        xml << "/>";
    }
    xml << "</GESTURES>";

    loadGestures (processor, gesturesFromXml (xml));

    // Whatever the text was, every slot value must end up finite and inside its parameter's
    // normalisable range.
    for (int j = 0; j < numGestureValues; ++j)
    {
        auto* parameter = processor.apvts.getParameter (gestureParameterTable[(size_t) j].id);
        const auto& range = parameter->getNormalisableRange();
        for (int i = 0; i < numGestureSlots; ++i)
        {
            const float v = bank.slots[(size_t) i].get (j);
            ASSERT_TRUE (std::isfinite (v)) << i << " " << j;
            EXPECT_GE (v, range.start);
            EXPECT_LE (v, range.end);
        }
    }

    // Non-finite text takes the default; huge values sit at the range ends.
    const int cutoff = indexOf ("filter.cutoff");
    // Recomputes the string filter.cutoff got in each slot, using the same rotation. Text
    // containing nan or inf takes the default 1200. 1e39 and 1e300 clamp to the range end 18000,
    // and other negatives clamp to 40. 12abc and the empty string match no branch and are only
    // checked by the range test above.
    for (int i = 0; i < numGestureSlots; ++i)
    {
        const juce::String text = hostile[(i + cutoff) % 10];
        const float v = slotValue (i, "filter.cutoff");
        if (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf"))
        {
            EXPECT_FLOAT_EQ (v, 1200.0f) << text;
        }
        else if (text == "1e39" || text == "1e300")
        {
            EXPECT_FLOAT_EQ (v, 18000.0f) << text;
        }
        else if (text.startsWith ("-"))
        {
            EXPECT_FLOAT_EQ (v, 40.0f) << text;
        }
    }

    // A non-numeric selectedGesture falls back to pad 0, and a non-numeric colour falls back to
    // padColours[0].
    EXPECT_EQ (bank.selectedPad.load(), 0);
    EXPECT_EQ (bank.getPadColour (0), juce::Colour (padColours[0]));
    for (const auto& row : gestureParameterTable)
        EXPECT_TRUE (std::isfinite (param (row.id))) << row.id;
}

TEST_F (Bank, ValidValuesLoadExactlyAsStored)
{
    // Valid text loads exactly as stored, even 0.2333, which is off the parameter's step grid, and
    // 0.7, which is not a whole switch value.
    auto tree = gestures (processor).createCopy();
    auto child = tree.getChild (9);
    child.setProperty ("flanger_rate", "0.2333", nullptr); // between the parameter's steps
    child.setProperty ("stutter_on", "0.7", nullptr);
    child.setProperty ("filter_type", "2", nullptr);
    child.setProperty ("pitch_semitones", "-24", nullptr);
    tree.setProperty ("selectedGesture", "99", nullptr);

    loadGestures (processor, tree);
    EXPECT_FLOAT_EQ (slotValue (9, "flanger.rate"), 0.2333f);
    EXPECT_FLOAT_EQ (slotValue (9, "stutter.on"), 0.7f);
    EXPECT_FLOAT_EQ (slotValue (9, "filter.type"), 2.0f);
    EXPECT_FLOAT_EQ (slotValue (9, "pitch.semitones"), -24.0f);
    // A stored selectedGesture of 99 is clamped to pad 15.
    EXPECT_EQ (bank.selectedPad.load(), 15);
}

TEST_F (Bank, SummaryNamesDivisionTypeReverseAndModules)
{
    struct Case
    {
        float division, type, reverse;
        std::vector<const char*> on;
        int offset;
        const char* expected;
    };
    // Traced from the cases, the division index picks the note value: 0 gives 1/1, 3 gives 1/8, 4
    // gives 1/16 and 6 gives 1/64. Type 1 appends a dot, type 2 appends T, and reverse appends "
    // R". Switched-on modules other than the stutter add bracketed letters in module order, for
    // example [PFHM] for pitch, filter, divide and ring mod. The cases with offsets 3 and -2 still
    // give 1/64 and 1/1 for divisions 6 and 0.
    const Case cases[] = {
        { 3, 0, 0, { "gate.on", "delay.on" }, 0, "1/8  [GD]" },
        { 4, 2, 1, {}, 0, "1/16T R" },
        { 6, 1, 0, {}, 3, "1/64." },
        { 0, 0, 0, {}, -2, "1/1" },
        { 3, 0, 0, { "stutter.on", "ringmod.on", "pitch.on", "filter.on", "divide.on" }, 0, "1/8  [PFHM]" },
    };

    for (const auto& c : cases)
    {
        // Every case reuses slot 0, so each module switch is zeroed first to drop whatever the
        // previous case turned on.
        auto& slot = bank.slots[0];
        for (int m = 0; m < numModules; ++m)
            slot.set (moduleValueRanges[(size_t) m].first, 0.0f);
        // Indices 1, 2 and 4 lie in the stutter run 0..4; the expected strings read them as
        // division, type and reverse.
        slot.set (1, c.division);
        slot.set (2, c.type);
        slot.set (4, c.reverse);
        for (auto* id : c.on)
            slot.set (indexOf (id), 1.0f);
        EXPECT_EQ (bank.getGestureSummary (0, c.offset), c.expected);
    }
}

TEST_F (Bank, PadKeysComeFromTheRootWithTheDefaultRow)
{
    // Pad keys are stored on the root state, and pad 15 defaults to 'P'. setPadKey changes one
    // pad, and a negative pad index reads pad 0.
    EXPECT_EQ (bank.getPadKey (15), 'P');
    bank.setPadKey (0, 65);
    EXPECT_EQ (bank.getPadKey (0), 65);
    EXPECT_EQ (bank.getPadKey (-3), 65);
}
