/*
 * Checks that the MIDI-learn tables (12 target mappings and 16 pad notes) survive a save to the
 * shared mappings file and a reload by a new processor. Each test gets a fresh config folder from
 * ScopedConfigFolder and changes the tables, either through MidiLearn setters or by processing a
 * learn message. It then runs the pending save with handleUpdateNowIfNeeded or handleAsyncUpdate,
 * and builds another processor that already holds the file's tables once constructed. Tables
 * builds expected snapshots from defaults with chained overrides, and document wraps an XML body
 * in a declaration and root tag. The tests cover the file layout, deferred saving, merging saves
 * from instances that share the file, and reading damaged files.
 */
#include "TestHelpers.h"

#include <array>
#include <memory>
#include <vector>

using namespace testing_support;

namespace
{
    // Snapshot of the learn tables, compared slot by slot so that a failure names the index that
    // differs.
    struct Tables
    {
        // Target mappings, where -1 means unmapped. A controller learn stores the controller
        // number (CC 22 gives 22), and a note learn on a target stores 128 plus the note (note 60
        // gives 188).
        std::array<int, 12> mappings;
        // Pad notes, where -1 is a pad with no note.
        std::array<int, 16> pads;

        // The tables an empty or unreadable file leaves, as the damaged-file cases check.
        static Tables defaults()
        {
            Tables t;
            t.mappings.fill (-1);
            // Pad i defaults to note 36 + i, so pad 0 is 36, pad 7 is 43 and pad 15 is 51.
            for (int i = 0; i < 16; ++i)
                t.pads[(size_t) i] = 36 + i;
            return t;
        }

        // Reads the live tables through the MidiLearn getters of a processor.
        static Tables of (const QuorvaneProcessor& p)
        {
            Tables t;
            for (size_t i = 0; i < 12; ++i)
                t.mappings[i] = p.getMidiLearn().getMacroMapping (i);
            for (size_t i = 0; i < 16; ++i)
                t.pads[i] = p.getMidiLearn().getPadNote (i);
            return t;
        }

        // Returns a changed copy, so a chain such as defaults().withMapping(...).withPad(...)
        // builds an expected table without touching the original.
        Tables withMapping (int index, int value) const
        {
            auto t = *this;
            t.mappings[(size_t) index] = value;
            return t;
        }
        Tables withPad (int index, int note) const
        {
            auto t = *this;
            t.pads[(size_t) index] = note;
            return t;
        }
    };

    // Uses EXPECT rather than ASSERT, so every differing slot is reported and not only the first;
    // context names the case in each message.
    void expectTables (const Tables& actual, const Tables& expected, const std::string& context)
    {
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ (actual.mappings[i], expected.mappings[i]) << context << ", target " << i;
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ (actual.pads[i], expected.pads[i]) << context << ", pad " << i;
    }

    // The declaration ends with a bare LF here, unlike the CRLF the processor writes. The root can
    // be replaced to test other root names and other letter cases.
    juce::String document (const juce::String& body, const juce::String& root = "QUORVANE_MIDIMAPPINGS")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + body + "</" + root + ">\n";
    }
}

TEST (MidiMappingsFile, LivesInThePresetsFolderOfTheConfigFolder)
{
    ScopedConfigFolder config;
    QuorvaneProcessor processor;
    EXPECT_EQ (processor.getMidiMappingsFile(), config.midiMappingsFile());
    EXPECT_TRUE (processor.getMidiMappingsFile().isAChildOf (config.folder));
}

// The values cover a controller (1), note-encoded targets (188 = 128 + 60, 130 = 128 + 2), a pad
// with no note and the top note 127.
TEST (MidiMappingsFile, RoundTripThroughTheFile)
{
    ScopedConfigFolder config;
    const auto expected = Tables::defaults()
                              .withMapping (0, 1)
                              .withMapping (2, 188)
                              .withMapping (9, 20)
                              .withMapping (11, 130)
                              .withPad (3, 60)
                              .withPad (4, -1)
                              .withPad (15, 127);
    {
        // The writer lives in its own scope, so it is destroyed before the reader reads the file.
        QuorvaneProcessor writer;
        for (size_t i = 0; i < 12; ++i)
            writer.getMidiLearn().setMacroMapping (i, expected.mappings[i]);
        for (size_t i = 0; i < 16; ++i)
            writer.getMidiLearn().setPadNote (i, expected.pads[i]);
        // The setters bypass the learn path, so a save is requested explicitly;
        // handleUpdateNowIfNeeded then runs the pending async update at once.
        writer.markMidiMappingsDirty();
        writer.handleUpdateNowIfNeeded();
        // ASSERT, so the reader is never compared against a file that was never written.
        ASSERT_TRUE (config.midiMappingsFile().existsAsFile());
    }

    QuorvaneProcessor reader;
    expectTables (Tables::of (reader), expected, "reloaded");
}

TEST (MidiMappingsFile, WrittenLayout)
{
    ScopedConfigFolder config;
    QuorvaneProcessor processor;
    processor.getMidiLearn().setPadNote (3, 60);
    processor.getMidiLearn().setPadNote (7, -1);
    processor.getMidiLearn().setMacroMapping (5, 74);
    // No explicit mark is made in this test, yet the file below is written, so these calls
    // themselves leave a save pending.
    processor.resetPadNote (12); // stays on its default: not written
    processor.handleUpdateNowIfNeeded();

    const auto text = config.midiMappingsFile().loadFileAsString();
    // The written file uses CRLF line ends.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QUORVANE_MIDIMAPPINGS");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // 14 children: all 12 TARGET entries, written even when they are -1, followed only by the pads
    // that differ from their defaults, here pads 3 and 7. Pad 12 is left out.
    ASSERT_EQ (xml->getNumChildElements(), 14);

    // Target names in index order; indices 8 to 11 are the banks.
    const char* const names[] = { "REPEAT",    "MOVEMENT",   "SPACE",  "DESTROY", "RING FREQ", "PITCH",
                                  "DELAY D-W", "FILTER CUT", "BANK 1", "BANK 2",  "BANK 3",    "BANK 4" };
    for (int k = 0; k < 12; ++k)
    {
        auto* e = xml->getChildElement (k);
        EXPECT_EQ (e->getTagName(), "TARGET");
        ASSERT_EQ (e->getNumAttributes(), 3);
        EXPECT_EQ (e->getAttributeName (0), "index");
        EXPECT_EQ (e->getAttributeName (1), "name");
        EXPECT_EQ (e->getAttributeName (2), "mapping");
        EXPECT_EQ (e->getIntAttribute ("index"), k);
        EXPECT_EQ (e->getStringAttribute ("name"), names[k]);
        // Only target 5 was set, so every other target is written as -1.
        EXPECT_EQ (e->getIntAttribute ("mapping"), k == 5 ? 74 : -1);
    }

    // Pad entries follow the targets in pad order, so pad 3 comes before pad 7.
    auto* pad3 = xml->getChildElement (12);
    auto* pad7 = xml->getChildElement (13);
    EXPECT_EQ (pad3->getTagName(), "PADNOTE");
    EXPECT_EQ (pad3->getAttributeName (0), "index");
    EXPECT_EQ (pad3->getAttributeName (1), "note");
    EXPECT_EQ (pad3->getIntAttribute ("index"), 3);
    EXPECT_EQ (pad3->getIntAttribute ("note"), 60);
    EXPECT_EQ (pad7->getIntAttribute ("index"), 7);
    EXPECT_EQ (pad7->getIntAttribute ("note"), -1);
}

// A learn done by processing a block changes the table and sets the changed flag, but it does not
// write the file. The write happens only when the processor is destroyed.
TEST (MidiMappingsFile, ALearnStillWaitingForItsSaveIsWrittenWhenTheProcessorGoes)
{
    ScopedConfigFolder config;
    {
        PreparedProcessor p (48000.0, 128);
        p->getMidiLearn().setLearnTarget (4);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 22, 90), 0);
        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        p.process (buffer, midi);
        ASSERT_EQ (p->getMidiLearn().getMacroMapping (4), 22);
        ASSERT_TRUE (p->getMidiLearn().haveMappingsChanged());
        // The file must not exist yet; otherwise the test could not tell the save on destruction
        // from an earlier one.
        EXPECT_FALSE (config.midiMappingsFile().exists());
    }

    QuorvaneProcessor next;
    EXPECT_EQ (next.getMidiLearn().getMacroMapping (4), 22);
}

// Running the async update with nothing changed must not create the file.
TEST (MidiMappingsFile, NothingIsWrittenWithoutAChange)
{
    ScopedConfigFolder config;
    {
        QuorvaneProcessor processor;
        processor.handleAsyncUpdate();
    }
    EXPECT_FALSE (config.midiMappingsFile().exists());
}

// Each save merges its own changes into the file as it then stands, instead of writing its whole
// table. Here a's learns and pad 7 reset, and b's learns and DESTROY clear, must all survive,
// although each instance's tables predate the other's saves.
TEST (MidiMappingsFile, InstancesSharingTheFileKeepEachOthersChanges)
{
    // Two instances in one session (two tracks), made while the file maps DESTROY to
    // controller 9 and pad 7 to note 90.
    ScopedConfigFolder config;
    // The file is in place before the instances are made, so both start with DESTROY on 9 and pad
    // 7 on 90.
    ASSERT_TRUE (config.presetsFolder().createDirectory());
    ASSERT_TRUE (config.midiMappingsFile().replaceWithText (
        document ("<TARGET index=\"3\" name=\"DESTROY\" mapping=\"9\"/><PADNOTE index=\"7\" note=\"90\"/>")));
    PreparedProcessor a (48000.0, 128), b (48000.0, 128);

    // Arms a target, feeds one message in one block, and checks that the learn target went back to
    // -1, which shows the message was taken.
    auto learn = [] (PreparedProcessor& p, int target, const juce::MidiMessage& message)
    {
        p->getMidiLearn().setLearnTarget (target);
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        juce::AudioBuffer<float> buffer (2, p.blockSize);
        buffer.clear();
        p.process (buffer, midi);
        ASSERT_EQ (p->getMidiLearn().getLearnTarget(), -1);
    };

    learn (a, 0, juce::MidiMessage::controllerEvent (1, 1, 64)); // REPEAT <- CC1
    // Learn targets 0 to 11 are the macro targets and 12 to 27 are pads 0 to 15, so 12 + 2 is pad
    // 2.
    learn (a, 12 + 2, juce::MidiMessage::noteOn (1, 70, 1.0f));  // pad 2 <- note 70
    a->resetPadNote (7);                                         // pad 7 back to 43
    learn (b, 1, juce::MidiMessage::controllerEvent (1, 2, 64)); // MOVEMENT <- CC2
    learn (b, 12 + 5, juce::MidiMessage::noteOn (1, 80, 1.0f));  // pad 5 <- note 80
    b->getMidiLearn().setMacroMapping (3, -1);                   // DESTROY cleared
    b->markMidiMappingsDirty();

    a->handleAsyncUpdate();
    // b saves after a, with tables that do not hold a's learns, and must not revert them.
    b->handleAsyncUpdate();
    learn (a, 2, juce::MidiMessage::controllerEvent (1, 3, 64)); // SPACE <- CC3, saved once more
    // a saves again after b; its stale copy of DESTROY and pad 5 must not undo b's changes.
    a->handleAsyncUpdate();

    // DESTROY and pad 7 carry no override because both were returned to their defaults.
    const auto expected =
        Tables::defaults().withMapping (0, 1).withMapping (1, 2).withMapping (2, 3).withPad (2, 70).withPad (5, 80);
    QuorvaneProcessor next;
    expectTables (Tables::of (next), expected, "next session");
}

TEST (MidiMappingsFile, LearnsThatCollideAcrossInstancesKeepOneNotePerPadAndTarget)
{
    // Instances made together (tracks of one session), each with the tables of the file as it
    // was then; a save applies its own learns, resets and clears to the file as it stands.
    enum Action
    {
        // Targets 0 to 11 are macro targets and 12 to 27 are pads.
        learnNote,       // `target` 0..27 learns the note `number`
        learnController, // `target` 0..11 learns the controller `number`
        resetPad,        // pad `target` back to its default
        clearTarget,     // the editor clears target `target`
        save
    };
    struct Step
    {
        int instance;
        Action action;
        // Neither field is used by save; resetPad and clearTarget use only target.
        int target = 0, number = 0;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        Tables expected;
    };

    // destroy is target 3; pad is the learn-target number of pad 0.
    const int destroy = 3, pad = 12;
    const auto defaults = Tables::defaults();
    // Each note or controller belongs to one slot only, and the latest learn takes it. First case:
    // pad 1 learns 50, pad 14's default, so pad 14 is left with -1. Instance 0 still sees pad 1 on
    // 37 and pad 14 on 50; its learn of 37 for pad 0 must not hand 50 back to pad 14. A note
    // learned on a target is stored as 128 + note.
    const Case cases[] = {
        { "a learn saved elsewhere is not undone by a knock-on from stale tables",
          { { 1, learnNote, pad + 1, 50 }, { 1, save }, { 0, learnNote, pad + 0, 37 }, { 0, save } },
          defaults.withPad (0, 37).withPad (1, 50).withPad (14, -1) }, // 50 is pad 14's default
        { "two pads learn one note: the later learn holds it",
          { { 0, learnNote, pad + 0, 60 }, { 0, save }, { 1, learnNote, pad + 1, 60 }, { 1, save } },
          defaults.withPad (1, 60) },
        { "three pads learn one note: the last learn holds it",
          { { 0, learnNote, pad + 0, 60 },
            { 0, save },
            { 1, learnNote, pad + 1, 60 },
            { 1, save },
            { 2, learnNote, pad + 2, 60 },
            { 2, save } },
          defaults.withPad (2, 60) },
        { "a pad learn takes the note from a target mapped elsewhere",
          { { 0, learnNote, destroy, 60 }, { 0, save }, { 1, learnNote, pad + 4, 60 }, { 1, save } },
          defaults.withPad (4, 60) },
        { "a target learn takes the note from a pad learned elsewhere",
          { { 1, learnNote, pad + 4, 60 }, { 1, save }, { 0, learnNote, destroy, 60 }, { 0, save } },
          defaults.withMapping (destroy, 128 + 60) },
        { "a pad that loses its note falls back as the file has the pads",
          // Pad 1 takes pad 2's default (pad 2 then has none); pad 5 then takes that note,
          // and pad 1 goes back to its own default.
          { { 1, learnNote, pad + 1, 38 }, { 1, save }, { 0, learnNote, pad + 5, 38 }, { 0, save } },
          defaults.withPad (2, -1).withPad (5, 38) },
        { "a reset is done against the file",
          { { 1, learnNote, pad + 1, 38 }, { 1, save }, { 0, resetPad, 2 }, { 0, save } },
          defaults.withPad (1, 38).withPad (2, -1) },
        { "a clear wins over an earlier learn saved elsewhere",
          { { 1, learnController, destroy, 9 },
            { 1, save },
            { 0, learnController, destroy, 5 },
            { 0, clearTarget, destroy },
            { 0, save } },
          defaults },
        { "learns waiting for one save count in the order they were made",
          { { 0, learnNote, pad + 1, 60 },
            { 0, learnNote, pad + 0, 60 },
            { 1, learnNote, pad + 7, 61 },
            { 0, save },
            { 1, save } },
          defaults.withPad (0, 60).withPad (7, 61) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh folder per case, so each case starts with no file and every instance starts at
        // the defaults.
        ScopedConfigFolder config;
        // Every instance of the case is made before any step.
        std::vector<std::unique_ptr<PreparedProcessor>> instances;
        // Every instance a case names is made before the first step, so each one holds the tables
        // of the file as it was then.
        for (const auto& step : c.steps)
            while ((int) instances.size() <= step.instance)
                instances.push_back (std::make_unique<PreparedProcessor> (48000.0, 128));

        for (const auto& step : c.steps)
        {
            auto& p = *instances[(size_t) step.instance];
            if (step.action == save)
            {
                // save runs the instance's pending async update directly.
                p->handleAsyncUpdate();
            }
            else if (step.action == resetPad)
            {
                p->resetPadNote (step.target);
            }
            else if (step.action == clearTarget)
            {
                // Sets the slot directly and flags it, as the editor's clear does; setting the
                // slot alone does not request a save in this test.
                p->getMidiLearn().setMacroMapping (step.target, -1);
                p->markMidiMappingsDirty();
            }
            else
            {
                p->getMidiLearn().setLearnTarget (step.target);
                juce::MidiBuffer midi;
                midi.addEvent (step.action == learnNote ? juce::MidiMessage::noteOn (1, step.number, 1.0f)
                                                        : juce::MidiMessage::controllerEvent (1, step.number, 64),
                               0);
                juce::AudioBuffer<float> buffer (2, p.blockSize);
                buffer.clear();
                p.process (buffer, midi);
                // ASSERT inside the loop ends the whole test, not only this case.
                ASSERT_EQ (p->getMidiLearn().getLearnTarget(), -1);
            }
        }

        // A new processor reads the file that all the saves left.
        QuorvaneProcessor next;
        expectTables (Tables::of (next), c.expected, "next session");
    }
}

// Reading is lenient. The root name is matched ignoring case. An index must be an integer text
// ("+2" and " 3 " load; "0.5", "1e1", "" and an overflowing number are skipped). A missing value
// resets the slot to its default. Out-of-range values are kept unchanged.
TEST (MidiMappingsFile, DamagedOrUnusualFilesLeaveTheRightTables)
{
    const auto defaults = Tables::defaults();

    struct Case
    {
        const char* what;
        juce::String content;
        Tables expected;
    };
    // For "missing values take their defaults": target 1 is set to 20, then a bare TARGET sets it
    // back to -1; pad 5 is set to 80, then a bare PADNOTE returns it to 41 (36 + 5).
    const Case cases[] = {
        { "empty file", "", defaults },
        { "not XML", "mapping 0 = 5\n", defaults },
        { "truncated XML", "<?xml version=\"1.0\"?>\n<QUORVANE_MIDIMAPPINGS><TARGET index=\"0\" mapp", defaults },
        { "another root", document ("<TARGET index=\"0\" mapping=\"5\"/>", "BrevatoneState"), defaults },
        { "lower-case root", document ("<TARGET index=\"0\" mapping=\"5\"/>", "quorvane_midimappings"),
          defaults.withMapping (0, 5) },
        { "bank 4 on note 2", document ("<TARGET index=\"11\" name=\"BANK 4\" mapping=\"130\"/>"),
          defaults.withMapping (11, 130) },
        { "pad index out of range or missing",
          document ("<PADNOTE index=\"16\" note=\"70\"/><PADNOTE note=\"71\"/><PADNOTE index=\"-1\" note=\"72\"/>"),
          defaults },
        { "target index out of range or missing",
          document ("<TARGET index=\"12\" mapping=\"5\"/><TARGET mapping=\"6\"/><TARGET index=\"-3\" mapping=\"7\"/>"),
          defaults },
        { "indices that are not numbers are skipped, not read as 0",
          document ("<TARGET index=\"abc\" mapping=\"5\"/><TARGET index=\"\" mapping=\"6\"/>"
                    "<PADNOTE index=\"x1\" note=\"70\"/><PADNOTE index=\"0.5\" note=\"71\"/>"
                    "<TARGET index=\"1e1\" mapping=\"8\"/><TARGET index=\"99999999999\" mapping=\"9\"/>"),
          defaults },
        { "good entries load among bad ones",
          document ("<TARGET index=\"zz\" mapping=\"5\"/><TARGET index=\" 3 \" mapping=\"17\"/>"
                    "<PADNOTE index=\"nope\" note=\"70\"/><PADNOTE index=\"+2\" note=\"90\"/>"),
          defaults.withMapping (3, 17).withPad (2, 90) },
        { "a padnote in lower case is a target entry", document ("<padnote index=\"2\" note=\"70\" mapping=\"9\"/>"),
          defaults.withMapping (2, 9) },
        { "missing values take their defaults",
          document (
              "<TARGET index=\"1\" mapping=\"20\"/><TARGET index=\"1\"/><PADNOTE index=\"5\" note=\"80\"/><PADNOTE index=\"5\"/>"),
          defaults },
        { "a later entry overwrites an earlier one",
          document ("<TARGET index=\"6\" mapping=\"20\"/><TARGET index=\"6\" mapping=\"21\"/>"
                    "<PADNOTE index=\"9\" note=\"1\"/><PADNOTE index=\"9\" note=\"2\"/>"),
          defaults.withMapping (6, 21).withPad (9, 2) },
        { "values outside the encoding are kept as they are",
          document (
              "<TARGET index=\"0\" mapping=\"300\"/><TARGET index=\"1\" mapping=\"-5\"/><PADNOTE index=\"0\" note=\"200\"/>"),
          defaults.withMapping (0, 300).withMapping (1, -5).withPad (0, 200) },
    };

    for (const auto& c : cases)
    {
        ScopedConfigFolder config;
        // The presets folder is created first, and the file is then placed as it would be found.
        ASSERT_TRUE (config.presetsFolder().createDirectory());
        ASSERT_TRUE (config.midiMappingsFile().replaceWithText (c.content));
        // Kept to prove below that loading leaves the file unchanged.
        const auto written = config.midiMappingsFile().loadFileAsString();

        QuorvaneProcessor processor;
        expectTables (Tables::of (processor), c.expected, c.what);

        // Reading never rewrites the file.
        EXPECT_EQ (config.midiMappingsFile().loadFileAsString(), written) << c.what;
    }
}

// An unreadable file leaves the defaults, and the next save writes a complete file over it, so the
// new processor sees the defaults with only target 8 changed.
TEST (MidiMappingsFile, DamagedFileIsReplacedByTheNextSave)
{
    ScopedConfigFolder config;
    ASSERT_TRUE (config.presetsFolder().createDirectory());
    ASSERT_TRUE (config.midiMappingsFile().replaceWithText ("garbage"));

    QuorvaneProcessor processor;
    processor.getMidiLearn().setMacroMapping (8, 3);
    processor.markMidiMappingsDirty();
    processor.handleUpdateNowIfNeeded();

    QuorvaneProcessor next;
    expectTables (Tables::of (next), Tables::defaults().withMapping (8, 3), "after the save");
}
