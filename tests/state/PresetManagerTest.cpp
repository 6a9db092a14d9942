/*
 * Exercises the preset manager owned by the processor against a temporary config folder that each
 * test gets fresh. The tests cover the factory list and its order; saving under cleaned and
 * shortened file names that stay inside the presets folder; user files hiding factory presets of
 * the same name; damaged or out-of-range files that must leave the live state alone; and a
 * favourites file kept in step with other writers. The Presets fixture gives each test a processor
 * plus helpers to set and read parameters and to write preset files by hand. Snapshots of the
 * whole state XML before and after an action prove that a failed load changed nothing.
 */
#include "TestHelpers.h"
#include "ScopedConfigFolder.h"
#include "state/PresetManager.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/stat.h>
#endif

using namespace testing_support;

namespace
{
    // A linear search of the gesture table by ID. On a missing ID it records a non-fatal failure
    // and returns 0, so the calling test carries on, already marked failed.
    int gestureIndexOf (const char* id)
    {
        for (int i = 0; i < numGestureValues; ++i)
            if (juce::String (gestureParameterTable[(size_t) i].id) == id)
                return i;
        ADD_FAILURE() << "no gesture value " << id;
        return 0;
    }

    /** A processor whose presets folder is a fresh temporary folder of its own. */
    struct Presets : public ::testing::Test
    {
        // Declared before the processor, so the folder is set up before the processor is
        // constructed and torn down only after it is destroyed.
        ScopedConfigFolder config;
        QuorvaneProcessor processor;
        // A reference into the processor member, valid for the fixture's lifetime.
        PresetManager& presets = processor.presetManager;

        juce::File folder() const { return config.presetsFolder(); }
        void set (const char* id, float value) { setParam (processor.apvts, id, value); }
        float param (const char* id) { return getParam (processor.apvts, id); }

        // Flushes the bank's dirty slot first, so a slot edit still waiting for write-back is in
        // the tree before the copy. Two snapshots then differ only through real state changes.
        juce::String stateXml()
        {
            processor.gestureBank.flushDirtySlot();
            return processor.apvts.copyState().toXmlString();
        }

        /** Writes a preset file into the presets folder by hand, as another program might. */
        juce::File writePresetFile (const juce::String& fileName, const juce::String& text)
        {
            // The folder is made first because the manager may not have created it yet in this
            // test, and a file cannot be written without its parent.
            folder().createDirectory();
            auto file = folder().getChildFile (fileName);
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        /** A preset document from the current state with one parameter value replaced. */
        juce::String presetTextWith (const char* id, const juce::String& value, const juce::String& category = {})
        {
            // Starts from a copy of the live state, so the result is a complete, well-formed
            // preset. Only the category and one PARAM value change. The value goes in as text,
            // which lets tests put in strings that are not numbers. An ID that matches no PARAM
            // leaves the document as it was.
            auto tree = processor.apvts.copyState();
            tree.setProperty ("presetCategory", category, nullptr);
            for (auto child : tree)
                if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
                    child.setProperty ("value", value, nullptr);
            return tree.toXmlString();
        }
    };

    // The listing order expected with no user files: the headliner comes first, then the others
    // sorted by name. This differs from the order of the factory resource table checked further
    // down.
    const char* const naturalFactoryOrder[] = {
        "Maelric Vostrel", "Amgate Divisions", "Chaos Engine",  "Cloud Chamber", "Concrete Break",  "Detune Drop",
        "Fill Factory",    "First Pulse",      "Formant Twist", "Freefall",      "Gentle Motion",   "Gravel Pit",
        "Half Light",      "Maelricpreset1",   "Micro Cuts",    "Night Console", "Ping Pong Alley", "Quantum Divide",
        "Reverse Tide",    "Riser Console",    "Slow Bloom",    "Snare Roll",    "Stage Ready",     "Static Bloom",
        "Tape Sick",       "Velvet Chop",      "Wide Flange",
    };

    /** Every slot value is a finite number inside its parameter's range. */
    void expectSlotsFiniteAndInRange (QuorvaneProcessor& p)
    {
        // Checks every gesture value in every slot. ASSERTs inside a void helper return only from
        // the helper, but the failure still fails the calling test.
        for (int i = 0; i < numGestureValues; ++i)
        {
            auto* parameter = p.apvts.getParameter (gestureParameterTable[(size_t) i].id);
            ASSERT_NE (parameter, nullptr);
            const auto& range = parameter->getNormalisableRange();

            for (int slot = 0; slot < numGestureSlots; ++slot)
            {
                // Slot values are held in plain units, so they are compared with the range ends
                // rather than with 0..1.
                const float v = p.gestureBank.slots[(size_t) slot].get (i);
                ASSERT_TRUE (std::isfinite (v)) << gestureParameterTable[(size_t) i].id << " slot " << slot;
                ASSERT_GE (v, range.start) << gestureParameterTable[(size_t) i].id << " slot " << slot;
                ASSERT_LE (v, range.end) << gestureParameterTable[(size_t) i].id << " slot " << slot;
            }
        }
    }
}

//==============================================================================
TEST_F (Presets, EmptyFolderListsTheFactoryPresetsHeadlinerFirst)
{
    const auto names = presets.getPresetNames();

    // With an empty folder only the 27 factory presets are listed.
    ASSERT_EQ (names.size(), 27);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ (names[i], juce::String (naturalFactoryOrder[i])) << i;

    EXPECT_TRUE (folder().isDirectory()); // listing creates the folder
}

TEST_F (Presets, FactoryTableFollowsTheResourceOrder)
{
    // The resource table has its own order, with the headliner at index 22. The listing moves it
    // to the front.
    const auto& factory = PresetManager::getFactoryPresets();
    ASSERT_EQ (factory.size(), 27u);
    EXPECT_EQ (factory.front().name, "Amgate Divisions");
    EXPECT_EQ (factory[22].name, "Maelric Vostrel");
    EXPECT_EQ (factory.back().name, "Wide Flange");

    ASSERT_NE (PresetManager::findFactoryPreset ("Tape Sick"), nullptr);
    // Lookup by name is case-sensitive.
    EXPECT_EQ (PresetManager::findFactoryPreset ("tape sick"), nullptr);
    // The last of the nine categories, and the 24 properties that a save strips from the file.
    EXPECT_EQ (PresetManager::presetCategories().size(), 9);
    EXPECT_EQ (PresetManager::presetCategories()[8], "Live Performance");
    EXPECT_EQ (PresetManager::getUiOnlyProperties().size(), 24);
}

TEST_F (Presets, NaturalOrderPutsPresetTwoBeforePresetTen)
{
    // Four user files, one of which shares its name with a factory preset.
    for (auto* name : { "Preset 10", "preset 2", "Zebra", "Maelric Vostrel" })
        writePresetFile (juce::String (name) + ".brevatone", presetTextWith (global_parameters::dryWet, "50"));

    const auto names = presets.getPresetNames();
    EXPECT_EQ (names.size(), 30); // the user's "Maelric Vostrel" replaces the factory one
    EXPECT_EQ (names[0], "Maelric Vostrel");
    // Natural order compares runs of digits by value and ignores case. Plain character order would
    // put "10" before "2".
    EXPECT_LT (names.indexOf ("preset 2"), names.indexOf ("Preset 10"));
    // Every factory name sorts before it, so it comes last.
    EXPECT_EQ (names[names.size() - 1], "Zebra");
}

TEST_F (Presets, EveryFactoryPresetLoadsIntoSixtyFourCheckedGestures)
{
    // A tempo and a screen setting are set before loading, to show below that no factory preset
    // changes either.
    set (global_parameters::clockBpm, 97.0f);
    processor.apvts.state.setProperty ("uiDarkMode", true, nullptr);

    for (const auto& factory : PresetManager::getFactoryPresets())
    {
        SCOPED_TRACE (factory.name);
        ASSERT_TRUE (presets.loadPreset (factory.name));

        // The resource is a pointer and a byte count, read as UTF-8 with an explicit length. It is
        // parsed here, apart from the load, to find what pad 0 should show.
        auto document = juce::parseXML (juce::String::fromUTF8 (factory.data, factory.size));
        ASSERT_NE (document, nullptr);
        // The first child of GESTURES is the gesture for pad 0, whose values the parameters must
        // show after the load.
        auto* firstGesture = document->getChildByName ("GESTURES")->getChildElement (0);
        ASSERT_NE (firstGesture, nullptr);

        // The selected gesture (pad 0) is shown in the parameters, the gaps filled with defaults.
        auto gestures = processor.apvts.state.getChildWithName ("GESTURES");
        // However many gestures a preset holds, the live tree ends with exactly 64.
        EXPECT_EQ (gestures.getNumChildren(), 64);
        // Attribute names use underscores where parameter IDs use dots. The fallback 3.0 is the
        // layout default, which is what the parameter must show when the preset's first gesture
        // lacks the attribute.
        EXPECT_FLOAT_EQ (param ("stutter.division"),
                         (float) firstGesture->getDoubleAttribute ("stutter_division", 3.0));
        EXPECT_FLOAT_EQ (param ("drive.on"), (float) firstGesture->getDoubleAttribute ("drive_on", 0.0));

        // For twelve-gesture presets, slot 12 is the first gap. It must get the default name "C2"
        // and the default stutter division of 3.
        if (document->getChildByName ("GESTURES")->getNumChildElements() == 12)
        {
            EXPECT_EQ (processor.gestureBank.getGestureName (12), "C2");
            EXPECT_FLOAT_EQ (processor.gestureBank.slots[12].get (gestureIndexOf ("stutter.division")), 3.0f);
        }

        expectSlotsFiniteAndInRange (processor);

        // None of them stores the internal tempo, and none changes the screen settings.
        EXPECT_FLOAT_EQ (param (global_parameters::clockBpm), 97.0f);
        EXPECT_TRUE ((bool) processor.apvts.state.getProperty ("uiDarkMode"));
        // No pad-key property may be written by any load.
        EXPECT_FALSE (processor.apvts.state.hasProperty ("padKey0"));
    }
}

TEST_F (Presets, LoadKeepsScreenSettingsTakesGenerateSettingsAndLeavesTheBank)
{
    auto& state = processor.apvts.state;
    state.setProperty ("uiDarkMode", true, nullptr);
    state.setProperty ("uiWidth", 900, nullptr);
    state.setProperty ("generateLocks", 5, nullptr);
    state.setProperty ("generateIntensity", 2, nullptr);
    // Bank 2 is selected before the load; the load must not change the current bank.
    processor.gestureBank.selectBank (2);

    ASSERT_TRUE (presets.loadPreset ("Maelric Vostrel"));

    EXPECT_TRUE ((bool) state.getProperty ("uiDarkMode"));
    EXPECT_EQ ((int) state.getProperty ("uiWidth"), 900);
    // The load adds no screen setting that was absent.
    EXPECT_FALSE (state.hasProperty ("uiLiteWidth"));
    // Generate settings follow the preset, not the live state: intensity comes out as 0 and the
    // locks property is gone.
    EXPECT_EQ ((int) state.getProperty ("generateIntensity", -1), 0);
    EXPECT_FALSE (state.hasProperty ("generateLocks"));
    EXPECT_EQ (state.getProperty ("presetCategory").toString(), "");
    EXPECT_EQ (processor.gestureBank.currentBank.load(), 2);

    // Key properties a preset carries are dropped.
    ASSERT_TRUE (presets.loadPreset ("Maelricpreset1"));
    EXPECT_FALSE (state.hasProperty ("padKey0"));
    // Pad 0 keeps key 'Q' even though this preset carries pad-key properties.
    EXPECT_EQ (processor.gestureBank.getPadKey (0), 'Q');
}

//==============================================================================
TEST_F (Presets, SavedPresetHoldsTheStateWithoutScreenSettings)
{
    // uiDarkMode is one of the UI-only properties a save must drop. uiHeight and generateLocks are
    // not, so they must be written.
    processor.apvts.state.setProperty ("uiDarkMode", true, nullptr);
    processor.apvts.state.setProperty ("uiHeight", 700, nullptr);
    processor.apvts.state.setProperty ("generateLocks", 3, nullptr);

    // An edit less than a write-back period old reaches the file.
    set ("gate.depth", 42.0f);

    // Surrounding spaces are trimmed and the colon and question mark are dropped, giving the file
    // name "Bass Drop" plus the extension.
    ASSERT_TRUE (presets.savePreset ("  Bass: Drop?  ", "Ambient"));

    const auto file = folder().getChildFile ("Bass Drop.brevatone");
    ASSERT_TRUE (file.existsAsFile());
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("BrevatoneState"));
    EXPECT_EQ (xml->getStringAttribute ("presetCategory"), "Ambient");
    // None of the UI-only properties may appear as attributes of the saved root element.
    for (const auto& name : PresetManager::getUiOnlyProperties())
        EXPECT_FALSE (xml->hasAttribute (name.toString())) << name.toString();
    EXPECT_EQ (xml->getIntAttribute ("uiHeight"), 700);
    EXPECT_EQ (xml->getIntAttribute ("generateLocks"), 3);
    // The gate depth of the first gesture in the file shows that the edit just made reached the
    // saved slot.
    EXPECT_DOUBLE_EQ (xml->getChildByName ("GESTURES")->getChildElement (0)->getDoubleAttribute ("gate_depth"), 42.0);

    const auto text = file.loadFileAsString();
    // The exact opening bytes: the XML declaration, two CR LF pairs, then the root tag.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BrevatoneState"));

    // The category is read back from the file, and the cleaned name is listed.
    EXPECT_EQ (presets.getPresetCategory ("Bass Drop"), "Ambient");
    EXPECT_TRUE (presets.getPresetNames().contains ("Bass Drop"));
}

TEST_F (Presets, NamesWithNothingLeftCannotBeSaved)
{
    // Each of these names cleans to nothing a file name can keep, so every save is refused.
    EXPECT_FALSE (presets.savePreset ("???", "Ambient"));
    EXPECT_FALSE (presets.savePreset ("   ", {}));
    EXPECT_FALSE (presets.savePreset ({}, {}));
    EXPECT_FALSE (presets.savePreset ("/\\:*", {}));
    // A recursive search that counts folders too: nothing at all was created, not even the presets
    // folder's contents.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 0);
}

TEST_F (Presets, TrickyNamesSaveListLoadAndOverwriteInsideThePresetsFolder)
{
    // The name as typed, and the name the list must show for it, which is the file name without
    // the extension.
    struct Case
    {
        const char* name;
        const char* listedAs;
    };

    // Separators and colons are dropped, so "../../escape" becomes "....escape", an ordinary file
    // name inside the folder. ".." is kept, and with the extension added it also names a file
    // rather than a parent folder.
    const Case cases[] = {
        { "../../escape", "....escape" },
        { "/etc/passwd", "etcpasswd" },
        { "..\\..\\windows", "....windows" },
        { "..", ".." },
        { "dots.in.the.name", "dots.in.the.name" },
        { " spaced  out ", "spaced  out" },
        { "Lead \"Hook\" #2 @ 128, <wide>; *loud* ^|", "Lead Hook 2  128 wide loud " },
        { "Ünïcødé – naïve", "Ünïcødé – naïve" },
        { ".hidden", ".hidden" },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        const auto listedAs = juce::String::fromUTF8 (c.listedAs);
        SCOPED_TRACE (name);

        // Each case saves twice with different values, so the load below can tell whether the
        // second save replaced the first.
        set (global_parameters::dryWet, 25.0f);
        ASSERT_TRUE (presets.savePreset (name, "Transitions"));

        const auto file = folder().getChildFile (listedAs + ".brevatone");
        EXPECT_TRUE (file.existsAsFile());
        // The file's parent is the presets folder itself, not a folder reached through the name.
        EXPECT_EQ (file.getParentDirectory(), folder());
        EXPECT_TRUE (presets.getPresetNames().contains (listedAs));

        // Overwrite with another value, change the live value, load back by the listed name.
        set (global_parameters::dryWet, 60.0f);
        ASSERT_TRUE (presets.savePreset (name, "Ambient"));
        set (global_parameters::dryWet, 10.0f);
        // Loading by the listed name gives 60 from the second save, proving the overwrite went to
        // the same file.
        ASSERT_TRUE (presets.loadPreset (listedAs));
        EXPECT_FLOAT_EQ (param (global_parameters::dryWet), 60.0f);
        EXPECT_EQ (presets.getPresetCategory (listedAs), "Ambient");
    }

    // Nothing was written anywhere but directly into the presets folder.
    for (const auto& f : config.folder.findChildFiles (juce::File::findFiles, true, "*"))
        EXPECT_EQ (f.getParentDirectory(), folder()) << f.getFullPathName();

    // One new entry per case: no two cases collided, and none replaced a factory name.
    EXPECT_EQ (presets.getPresetNames().size(), 27 + (int) std::size (cases));
}

// A file name holds at most 255 bytes on Linux (UTF-8) and 255 UTF-16 units on Windows; the
// file is written through a temporary file named after it, which must fit as well.
TEST_F (Presets, NamesTooLongForAFileNameAreCutAtACharacterAndLoadByTheListedName)
{
    // Builds a string from a UTF-8 fragment repeated a given number of times.
    const auto repeated = [] (const char* utf8, int times)
    {
        juce::String text;
        for (int i = 0; i < times; ++i)
            text << juce::String::fromUTF8 (utf8);
        return text;
    };

    struct Case
    {
        const char* what;
        juce::String name;
    };

    const Case cases[] = {
        { "100 emoji", repeated ("\xf0\x9f\x98\x80", 100) },
        { "a letter, then emoji", "a" + repeated ("\xf0\x9f\x8e\xb9", 100) },
        { "200 two-byte letters", repeated ("\xc3\xa9", 200) },
        { "three-byte letters with a space near the cut",
          repeated ("\xe2\x82\xac", 77) + " " + repeated ("\xe2\x82\xac", 50) },
        { "two-byte letters with a space near the cut", repeated ("\xc3\xbc", 115) + " " + repeated ("\xc3\xbc", 20) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The ASSERT makes sure each case really exceeds 255 bytes once cleaned and given the
        // extension, so a cut is needed.
        const auto cleaned = juce::File::createLegalFileName (c.name);
        ASSERT_GT (cleaned.getNumBytesAsUTF8() + std::strlen (PresetManager::fileExtension), (size_t) 255);

        set (global_parameters::dryWet, 35.0f);
        ASSERT_TRUE (presets.savePreset (c.name, "Ambient"));

        // The name, without extension, under which the save stored the file; the listing must show
        // the same text.
        const auto listedAs = PresetManager::presetFileNameFor (c.name);
        const auto fileName = listedAs + PresetManager::fileExtension;
        EXPECT_LE (fileName.getNumBytesAsUTF8(), (size_t) 255);
        // The limit of 255 bytes for the name plus extension, together with room for the temporary
        // file, still leaves more than 200 bytes. A shorter cut means more was removed than
        // needed.
        EXPECT_GT (listedAs.getNumBytesAsUTF8(), (size_t) 200) << "cut no shorter than it must be";
        // A cut inside a multi-byte character would not be a prefix of the cleaned string, so
        // being a prefix shows the cut fell between characters.
        EXPECT_TRUE (cleaned.startsWith (listedAs)) << "cut at a character, from the end";
        EXPECT_EQ (listedAs, listedAs.trimEnd()) << "no white space left at the cut";
        EXPECT_TRUE (folder().getChildFile (fileName).existsAsFile());
        EXPECT_TRUE (presets.getPresetNames().contains (listedAs));

        set (global_parameters::dryWet, 90.0f);
        ASSERT_TRUE (presets.loadPreset (listedAs));
        EXPECT_FLOAT_EQ (param (global_parameters::dryWet), 35.0f);
        EXPECT_EQ (presets.getPresetCategory (listedAs), "Ambient");

        // The name as typed finds the same file.
        set (global_parameters::dryWet, 90.0f);
        // The typed name maps to the same file through the same cleaning and cutting.
        ASSERT_TRUE (presets.loadPreset (c.name));
        EXPECT_FLOAT_EQ (param (global_parameters::dryWet), 35.0f);
    }

    // One entry per case: each long name produced its own file.
    EXPECT_EQ (presets.getPresetNames().size(), 27 + (int) std::size (cases));
}

// A name longer than a file name may be is cut at 128 characters. A cut that lands in white
// space must not leave it at the cut: the name shown and proposed for the next save would end in
// a space that the save then trims, and a second preset that looks the same would appear.
TEST_F (Presets, NamesCutAt128CharactersKeepNoWhiteSpaceAtTheCutAndSaveAgainUnderTheListedName)
{
    // The run lengths place the 128-character cut at chosen spots. For a122 + " take two…",
    // indices 122–126 are " take" and index 127 is a space, so the first 128 characters end in a
    // space that is trimmed away.
    const juce::String a122 = juce::String::repeatedString ("a", 122);
    const juce::String a119 = juce::String::repeatedString ("a", 119);
    const juce::String a120 = juce::String::repeatedString ("a", 120);

    struct Case
    {
        const char* what;
        juce::String name, listedAs;
    };

    // In the third case the ".v2" ending is kept, so the head is cut to 125 characters: a119, a
    // space, "take", then a space at index 124, which is trimmed before ".v2" is put back.
    const Case cases[] = {
        { "cut just after a space", a122 + " take two of the final version", a122 + " take" },
        { "cut inside a run of spaces", a120 + "          final version", a120 },
        { "cut after a space before a kept ending", a119 + " take two of the final mix.v2", a119 + " take.v2" },
        { "cut after a tab", a122 + " make\t\ttwo of the final version", a122 + " make" },
    };

    // Counts what is listed before the loop; each case must add exactly one entry.
    int listed = presets.getPresetNames().size();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_GT (c.name.length(), 128);

        set (global_parameters::dryWet, 35.0f);
        ASSERT_TRUE (presets.savePreset (c.name, "Ambient"));
        EXPECT_EQ (PresetManager::presetFileNameFor (c.name), c.listedAs);
        EXPECT_TRUE (folder().getChildFile (c.listedAs + PresetManager::fileExtension).existsAsFile());
        EXPECT_EQ (presets.getPresetNames().size(), ++listed);

        // Saved again under the name the list shows (what the Save dialog proposes): the same file.
        set (global_parameters::dryWet, 70.0f);
        ASSERT_TRUE (presets.savePreset (c.listedAs, "Ambient"));
        // The listed name maps to itself, so saving under it again reaches the same file rather
        // than making a new one.
        EXPECT_EQ (PresetManager::presetFileNameFor (c.listedAs), c.listedAs);
        // The count is unchanged, so the second save overwrote the first file.
        EXPECT_EQ (presets.getPresetNames().size(), listed) << "no second preset that looks the same";

        set (global_parameters::dryWet, 10.0f);
        ASSERT_TRUE (presets.loadPreset (c.listedAs));
        EXPECT_FLOAT_EQ (param (global_parameters::dryWet), 70.0f);
    }
}

// As root a read-only folder can still be written: the saves fail through what occupies the paths.
TEST_F (Presets, FailedSaveSaysWhyAndWritesNothing)
{
    // Each case pairs a setup that blocks the save with the expected start of the error message.
    struct Case
    {
        const char* what;
        std::function<void()> block;
        const char* name;
        juce::String because;
    };

    // Blocks nothing: the name alone makes the save fail.
    const Case cases[] = {
        { "nothing a file name can keep", [] {}, "???", "the name holds no character that a file name can keep." },
        { "a plain file where the presets folder should be",
          [this]
          {
              // The parent must exist before a plain file can take the presets folder's path.
              ASSERT_TRUE (folder().getParentDirectory().createDirectory());
              ASSERT_TRUE (folder().replaceWithText ("in the way"));
          },
          "Anything", "could not create the presets folder " + folder().getFullPathName() + " (" },
        { "a folder where the preset file should be",
          [this]
          {
              // A folder with the preset file's name, holding a file so it is not empty, stands in
              // the way of the write.
              ASSERT_TRUE (folder().getChildFile ("Blocked.brevatone").createDirectory());
              ASSERT_TRUE (folder().getChildFile ("Blocked.brevatone/inside").replaceWithText ("kept"));
          },
          "Blocked",
          "could not write the file \"Blocked.brevatone\" in the folder " + folder().getFullPathName() + "." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty config folder, so no block from an earlier case carries
        // over.
        config.folder.deleteRecursively();
        ASSERT_TRUE (config.folder.createDirectory());
        c.block();
        // A snapshot of every file and folder. Comparing it afterwards shows that the failed saves
        // left nothing behind, temporary files included.
        const auto before = config.folder.findChildFiles (juce::File::findFilesAndDirectories, true);

        // The Result form of the save carries the reason; the bool form below must fail the same
        // way.
        const auto result = presets.trySavePreset (c.name, "Ambient");
        EXPECT_TRUE (result.failed());
        // Only the start is compared, because the system's own reason follows the opening
        // parenthesis.
        EXPECT_TRUE (result.getErrorMessage().startsWith (c.because)) << result.getErrorMessage();
        EXPECT_FALSE (presets.savePreset (c.name, "Ambient"));
        EXPECT_EQ (config.folder.findChildFiles (juce::File::findFilesAndDirectories, true), before);
    }
}

TEST_F (Presets, ListedFileIsTheOneThatLoads)
{
    // Written by hand (or by another system): names a save would have cleaned.
    writePresetFile ("Lead: Hook.brevatone", presetTextWith (global_parameters::dryWet, "20", "Drum Fills"));
    writePresetFile ("Lead Hook.brevatone", presetTextWith (global_parameters::dryWet, "80", "Ambient"));
    writePresetFile ("Why?.brevatone", presetTextWith (global_parameters::dryWet, "33"));

    // Listed names are the file names as they stand on disk, not cleaned, so "Lead: Hook" and
    // "Lead Hook" are two presets with their own values.
    const auto names = presets.getPresetNames();
    ASSERT_TRUE (names.contains ("Lead: Hook"));
    ASSERT_TRUE (names.contains ("Lead Hook"));
    ASSERT_TRUE (names.contains ("Why?"));

    ASSERT_TRUE (presets.loadPreset ("Lead: Hook"));
    EXPECT_FLOAT_EQ (param (global_parameters::dryWet), 20.0f);
    EXPECT_EQ (presets.getPresetCategory ("Lead: Hook"), "Drum Fills");

    ASSERT_TRUE (presets.loadPreset ("Lead Hook"));
    EXPECT_FLOAT_EQ (param (global_parameters::dryWet), 80.0f);
    EXPECT_EQ (presets.getPresetCategory ("Lead Hook"), "Ambient");

    ASSERT_TRUE (presets.loadPreset ("Why?"));
    EXPECT_FLOAT_EQ (param (global_parameters::dryWet), 33.0f);
}

TEST_F (Presets, UserPresetHidesTheFactoryPresetOfTheSameName)
{
    // Saved under a factory name, then the live value is changed, so the load has something to
    // restore.
    set (global_parameters::outputGain, -7.5f);
    ASSERT_TRUE (presets.savePreset ("Chaos Engine", "Ambient"));
    set (global_parameters::outputGain, 0.0f);

    const auto names = presets.getPresetNames();
    // Still 27: the user file takes the factory entry's place instead of adding one.
    EXPECT_EQ (names.size(), 27);
    EXPECT_EQ (std::count (names.begin(), names.end(), juce::String ("Chaos Engine")), 1);
    EXPECT_EQ (presets.getPresetCategory ("Chaos Engine"), "Ambient");

    ASSERT_TRUE (presets.loadPreset ("Chaos Engine"));
    // The value comes from the user file, not from the factory preset.
    EXPECT_FLOAT_EQ (param (global_parameters::outputGain), -7.5f);
}

TEST_F (Presets, UnknownPresetLoadsNothing)
{
    // Snapshot taken before loads of an unknown name and of an empty name.
    const auto before = stateXml();
    EXPECT_FALSE (presets.loadPreset ("No Such Preset"));
    EXPECT_FALSE (presets.loadPreset ({}));
    EXPECT_EQ (presets.getPresetCategory ("No Such Preset"), "");
    EXPECT_EQ (stateXml(), before);
}

//==============================================================================
TEST_F (Presets, DamagedPresetFilesLeaveTheStateAsItWas)
{
    // Values away from their defaults, so a load that was applied even in part would show in the
    // snapshot.
    set (global_parameters::dryWet, 44.0f);
    set ("gate.depth", 12.0f);
    processor.apvts.state.setProperty ("generateLocks", 9, nullptr);
    const auto before = stateXml();

    const struct
    {
        const char* fileName;
        juce::String text;
    } damaged[] = {
        { "Garbage.brevatone", "this is not a preset <" },
        { "Truncated.brevatone", presetTextWith (global_parameters::dryWet, "10").substring (0, 300) },
        { "Other Root.brevatone", "<?xml version=\"1.0\"?>\n<SomethingElse presetCategory=\"Ambient\"/>" },
        { "Lower Case.brevatone", "<brevatonestate presetCategory=\"Ambient\"/>" },
        { "Empty.brevatone", "" },
        // A damaged user file hides the factory preset of the same name.
        { "Tape Sick.brevatone", "<BrevatoneState presetCategory=\"Breakdowns\"><PARAM" },
    };

    for (const auto& d : damaged)
    {
        writePresetFile (d.fileName, d.text);
        // The preset name is the file name without the extension.
        const auto name = juce::File (d.fileName).getFileNameWithoutExtension();
        EXPECT_FALSE (presets.loadPreset (name)) << d.fileName;
        EXPECT_EQ (stateXml(), before) << d.fileName;
    }

    // The damaged user file still hides the factory preset: no category is reported and nothing
    // loaded.
    EXPECT_EQ (presets.getPresetCategory ("Tape Sick"), "");
    EXPECT_EQ (presets.getPresetCategory ("Garbage"), "");
    EXPECT_FLOAT_EQ (param (global_parameters::dryWet), 44.0f);
    EXPECT_FLOAT_EQ (param ("gate.depth"), 12.0f);
}

TEST_F (Presets, HostileValuesNeverReachTheParametersOrTheSlots)
{
    set (global_parameters::dryWet, 44.0f);
    set (global_parameters::outputGain, -3.0f);

    // Starts from a valid copy of the live state and replaces values with text that is not a
    // number, not finite, or far outside the range.
    auto tree = processor.apvts.copyState();
    auto setParamText = [&tree] (const char* id, const char* value)
    {
        for (auto child : tree)
            if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
                child.setProperty ("value", value, nullptr);
    };

    setParamText (global_parameters::dryWet, "nan");
    setParamText (global_parameters::outputGain, "-inf");
    setParamText ("filter.cutoff", "1e30");
    setParamText ("pitch.semitones", "-1e30");
    setParamText (global_parameters::clockBpm, "inf");
    // Far above the 0..255 range of gate.pattern.
    setParamText ("gate.pattern", "99999");

    auto gestures = tree.getChildWithName ("GESTURES");
    // Every fifth slot, starting at 0, so pad 0, whose values the parameters show, carries the bad
    // values.
    for (int slot = 0; slot < numGestureSlots; slot += 5)
    {
        auto g = gestures.getChild (slot);
        g.setProperty ("filter_cutoff", "nan", nullptr);
        g.setProperty ("delay_feedback", "1e12", nullptr);
        g.setProperty ("stutter_division", "-inf", nullptr);
        g.setProperty ("crush_bits", "-5", nullptr);
    }

    writePresetFile ("Hostile.brevatone", tree.toXmlString());
    ASSERT_TRUE (presets.loadPreset ("Hostile"));

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const float value = getParam (processor.apvts, ranged->getParameterID());
        const auto& range = ranged->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (value)) << ranged->getParameterID();
        EXPECT_GE (value, range.start) << ranged->getParameterID();
        EXPECT_LE (value, range.end) << ranged->getParameterID();
    }

    EXPECT_FLOAT_EQ (param (global_parameters::dryWet), 44.0f);     // not a number: kept
    EXPECT_FLOAT_EQ (param (global_parameters::outputGain), -3.0f); // not finite: kept
    EXPECT_FLOAT_EQ (param ("filter.cutoff"), 1200.0f);             // slot 0: "nan" takes the default
    EXPECT_FLOAT_EQ (param ("delay.feedback"), 100.0f);             // clamped
    EXPECT_FLOAT_EQ (param ("gate.pattern"), 85.0f);                // shown from slot 0, which the file did not change
    expectSlotsFiniteAndInRange (processor);

    // Audio through the loaded state stays finite.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        // A different noise seed for each block.
        fillNoise (buffer, 0.5f, block + 1);
        processRealtimeChecked (processor, buffer, midi);
        EXPECT_TRUE (allFinite (buffer));
    }
}

TEST_F (Presets, APaddedPresetLoadsWhatAStateDefines)
{
    set ("gate.depth", 41.0f);
    // Adds 300 extra gestures and 300 extra PARAM elements. Even i adds an unknown ID with value
    // 0; odd i repeats outputGain with −3.
    auto tree = juce::ValueTree::fromXml (presetTextWith (global_parameters::outputGain, "-6"));
    auto gesturesTree = tree.getChildWithName ("GESTURES");
    for (int i = 0; i < 300; ++i)
    {
        gesturesTree.appendChild (gesturesTree.getChild (i % 64).createCopy(), nullptr);
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", i % 2 == 0 ? juce::String ("padding.") + juce::String (i) : "global.outputGain",
                           nullptr);
        param.setProperty ("value", i % 2 == 0 ? 0.0 : -3.0, nullptr);
        tree.appendChild (param, nullptr);
    }
    writePresetFile ("Padded.brevatone", tree.toXmlString());

    ASSERT_TRUE (presets.loadPreset ("Padded"));
    EXPECT_FLOAT_EQ (param (global_parameters::outputGain), -3.0f); // the last element, as before
    const auto live = processor.apvts.copyState();
    // The extras are dropped: the live state keeps one child per parameter plus GESTURES, which
    // holds exactly numGestureSlots gestures.
    EXPECT_EQ (live.getNumChildren(), processor.getParameters().size() + 1);
    EXPECT_EQ (live.getChildWithName ("GESTURES").getNumChildren(), numGestureSlots);
}

TEST_F (Presets, ElementsOtherThanGesturesInsideGesturesAreSkipped)
{
    // The first gesture is the model for twelve new ones; the original children are removed.
    auto tree = juce::ValueTree::fromXml (presetTextWith (global_parameters::outputGain, "-6"));
    auto gesturesTree = tree.getChildWithName ("GESTURES");
    const auto model = gesturesTree.getChild (0).createCopy();
    gesturesTree.removeAllChildren (nullptr);

    // A newer version's element before the twelve gestures of the preset, and one among them.
    for (int i = 0; i < 12; ++i)
    {
        // Foreign elements with gate depth 99 go before slot 0 and before slot 7. If they were
        // counted as gestures, every value after them would move.
        if (i == 0 || i == 7)
        {
            juce::ValueTree foreign ("GESTURE_LAYER");
            foreign.copyPropertiesFrom (model, nullptr);
            foreign.setProperty ("gate_depth", 99.0, nullptr);
            gesturesTree.appendChild (foreign, nullptr);
        }

        auto gesture = model.createCopy();
        gesture.setProperty ("name", "slot " + juce::String (i), nullptr);
        gesture.setProperty ("gate_depth", (double) i + 0.5, nullptr);
        gesturesTree.appendChild (gesture, nullptr);
    }
    writePresetFile ("Layered.brevatone", tree.toXmlString());

    ASSERT_TRUE (presets.loadPreset ("Layered"));
    const int gateDepth = gestureIndexOf ("gate.depth");
    std::vector<float> loaded, expected;
    for (int slot = 0; slot < numGestureSlots; ++slot)
    {
        loaded.push_back (processor.gestureBank.slots[(size_t) slot].get (gateDepth));
        // Slots 0–11 get i + 0.5; the rest take the table default.
        expected.push_back (slot < 12 ? (float) slot + 0.5f : gestureParameterTable[(size_t) gateDepth].defaultValue);
    }
    EXPECT_EQ (loaded, expected);

    const auto live = processor.apvts.copyState().getChildWithName ("GESTURES");
    ASSERT_EQ (live.getNumChildren(), numGestureSlots);
    // Only GESTURE elements survive; the foreign ones are not stored in the live tree.
    for (int slot = 0; slot < numGestureSlots; ++slot)
        EXPECT_TRUE (live.getChild (slot).hasType ("GESTURE")) << "slot " << slot;
    EXPECT_EQ (live.getChild (11).getProperty ("name").toString(), "slot 11");
}

//==============================================================================
TEST_F (Presets, FavouritesRoundTrip)
{
    EXPECT_FALSE (presets.isFavorite ("Freefall")); // no file yet

    presets.setFavorite ("Freefall", true);
    // Setting the same favourite twice stores it once.
    presets.setFavorite ("Freefall", true);
    presets.setFavorite ("Bass Drop", true);

    const auto file = folder().getChildFile ("favorites.txt");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "Freefall\r\nBass Drop"); // CR LF between lines, none at the end, no BOM

    EXPECT_TRUE (presets.isFavorite ("Freefall"));
    // Names are matched case-sensitively.
    EXPECT_FALSE (presets.isFavorite ("freefall"));
    EXPECT_FALSE (presets.isFavorite ("FREEFALL"));
    EXPECT_EQ (presets.getFavorites(), juce::StringArray ({ "Freefall", "Bass Drop" }));

    // Removing a favourite rewrites the file without it.
    presets.setFavorite ("Freefall", false);
    EXPECT_FALSE (presets.isFavorite ("Freefall"));
    EXPECT_TRUE (presets.isFavorite ("Bass Drop"));
    EXPECT_EQ (file.loadFileAsString(), "Bass Drop");
}

TEST_F (Presets, FavouritesFileWrittenElsewhereIsReadAndCleaned)
{
    folder().createDirectory();
    const auto file = folder().getChildFile ("favorites.txt");
    // Mixed LF, CR and CR LF line endings, with blank and whitespace-only lines. Reading splits on
    // all of them and drops the empty entries.
    ASSERT_TRUE (file.replaceWithText ("TAPE SICK\n\n   \r\nSlow Bloom\rWide Flange\r\n\t\n"));

    EXPECT_TRUE (presets.isFavorite ("TAPE SICK"));
    EXPECT_FALSE (presets.isFavorite ("Tape Sick"));
    EXPECT_TRUE (presets.isFavorite ("Slow Bloom"));
    EXPECT_TRUE (presets.isFavorite ("Wide Flange"));
    // A line of spaces is not an entry.
    EXPECT_FALSE (presets.isFavorite ("   "));

    presets.setFavorite ("Slow Bloom", false);
    // Rewriting uses CR LF and leaves out the blank lines.
    EXPECT_EQ (file.loadFileAsString(), "TAPE SICK\r\nWide Flange");
}

TEST_F (Presets, FavouritesAreOneSetInMemoryThatChangesMergeIntoTheFile)
{
    presets.setFavorite ("Freefall", true);
    const auto file = folder().getChildFile ("favorites.txt");

    // Another instance writes the file: the set follows it ...
    ASSERT_TRUE (file.replaceWithText ("Freefall\r\nSnare Roll"));
    EXPECT_TRUE (presets.isFavorite ("Snare Roll"));
    EXPECT_EQ (presets.getFavorites(), juce::StringArray ({ "Freefall", "Snare Roll" }));

    // ... and a change goes into the file as it stands, and the set is taken from the result.
    presets.setFavorite ("Tape Sick", true);
    // The new name is appended to the file's current contents, so the other writer's entry
    // survives.
    EXPECT_EQ (file.loadFileAsString(), "Freefall\r\nSnare Roll\r\nTape Sick");
    EXPECT_TRUE (presets.isFavorite ("Snare Roll"));

    ASSERT_TRUE (file.replaceWithText ("Wide Flange"));
    // An explicit reread replaces the whole set with what the file now holds.
    presets.reloadFavorites();
    EXPECT_EQ (presets.getFavorites(), juce::StringArray ("Wide Flange"));
    EXPECT_FALSE (presets.isFavorite ("Freefall"));
}

TEST_F (Presets, FavouritesFileChangedBetweenTwoCallsIsReadAgain)
{
    presets.setFavorite ("Freefall", true);
    const auto file = folder().getChildFile ("favorites.txt");
    ASSERT_TRUE (presets.isFavorite ("Freefall"));

    struct Change
    {
        const char* what;
        std::function<void()> change;
        juce::StringArray favourites;
    };
    // Each change is made to the file directly. isFavorite and getFavorites must reflect it with
    // no explicit reload.
    const Change changes[] = {
        { "another instance adds a star",
          [&] { file.replaceWithText ("Freefall\r\nSnare Roll"); },
          { "Freefall", "Snare Roll" } },
        { "edited by hand, same size, later time",
          [&]
          {
              const auto before = file.getLastModificationTime();
              file.replaceWithText ("Freefall\r\nSnare Rock");
              file.setLastModificationTime (before + juce::RelativeTime::seconds (2.0));
          },
          { "Freefall", "Snare Rock" } },
        { "edited by hand, same size, earlier time",
          [&]
          {
              const auto before = file.getLastModificationTime();
              file.replaceWithText ("Fresfall\r\nSnare Rock");
              file.setLastModificationTime (before - juce::RelativeTime::seconds (60.0));
          },
          { "Fresfall", "Snare Rock" } },
        { "deleted", [&] { file.deleteFile(); }, {} },
        { "written again", [&] { file.replaceWithText ("\r\nTape Sick\r\n"); }, { "Tape Sick" } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        c.change();
        for (const auto& name : { "Freefall", "Snare Roll", "Snare Rock", "Fresfall", "Tape Sick" })
            EXPECT_EQ (presets.isFavorite (name), c.favourites.contains (name)) << name;
        EXPECT_EQ (presets.getFavorites().joinIntoString ("|"), c.favourites.joinIntoString ("|"));
    }
}

TEST_F (Presets, FavouritesRewrittenWithinOneSecondAtTheSameSizeAreSeen)
{
    // Every version of the file has the same size and, to the second, the same time: only the
    // file's finer details tell them apart.
    presets.setFavorite ("Snare Roll", true);
    const auto file = folder().getChildFile ("favorites.txt");
    ASSERT_TRUE (presets.isFavorite ("Snare Roll"));
    // The current modification time cut down to the whole second.
    const auto second = juce::Time ((file.getLastModificationTime().toMilliseconds() / 1000) * 1000);

    // Rewrites the file and sets its time back to that second. All texts are 10 bytes, so size
    // never tells the versions apart.
    auto replaceWithinTheSecond = [&] (const char* text)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        ASSERT_TRUE (file.setLastModificationTime (second));
    };

    struct Change
    {
        const char* what;
        std::function<void()> change;
        const char* favourite;
    };
    std::vector<Change> changes = {
        { "replaced by another instance", [&] { replaceWithinTheSecond ("Snare Rock"); }, "Snare Rock" },
        { "replaced again", [&] { replaceWithinTheSecond ("Snare Rack"); }, "Snare Rack" },
    };
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    changes.push_back (
        { "rewritten in place, 30 ms into the same second",
          [&]
          {
              {
                  // The stream opens an existing file for appending, so the position is set to 0
                  // to overwrite from the start. Same length, so the size stays 10.
                  juce::FileOutputStream out (file);
                  ASSERT_TRUE (out.openedOk());
                  ASSERT_TRUE (out.setPosition (0));
                  // Written without UTF-16 and without a byte-order mark, matching the bytes of
                  // the other versions.
                  out.writeText ("Snare Rick", false, false, nullptr);
              }
              // times[0] (access) is left as it is; times[1] (modification) is the same whole
              // second plus 30,000,000 ns.
              const struct timespec times[2] = { { 0, UTIME_OMIT },
                                                 { (time_t) (second.toMilliseconds() / 1000), 30 * 1000 * 1000 } };
              ASSERT_EQ (utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
          },
          "Snare Rick" });
#endif

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        c.change();
        // Confirms that by size and by the time the File API reports, each version looks the same
        // as the last.
        ASSERT_EQ (file.getSize(), 10);
        ASSERT_EQ (file.getLastModificationTime(), second);
        for (const auto& name : { "Snare Roll", "Snare Rock", "Snare Rack", "Snare Rick" })
            EXPECT_EQ (presets.isFavorite (name), juce::String (name) == c.favourite) << name;
    }
}

TEST_F (Presets, FolderThatCannotBeMadeLeavesTheFactoryPresets)
{
    // A plain file where the presets folder should be.
    ASSERT_TRUE (folder().getParentDirectory().createDirectory());
    // A plain file occupies the presets folder's path, so the folder cannot be made.
    ASSERT_TRUE (folder().replaceWithText ("in the way"));

    // The factory list, factory loads and categories still work; only the save fails.
    EXPECT_EQ (presets.getPresetNames().size(), 27);
    EXPECT_FALSE (presets.savePreset ("Anything", "Ambient"));
    EXPECT_TRUE (presets.loadPreset ("Snare Roll"));
    EXPECT_EQ (presets.getPresetCategory ("Snare Roll"), "Drum Fills");

    presets.setFavorite ("Snare Roll", true); // fails quietly
    EXPECT_FALSE (presets.isFavorite ("Snare Roll"));
    // The blocking file is left in place, not replaced by a folder.
    EXPECT_TRUE (folder().existsAsFile());
}
