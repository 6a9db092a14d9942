/*
 * Checks the compiled-in resource table against the files in the source tree's resources folder:
 * the names and file names in table order, byte-for-byte contents, lookups of unknown names, and
 * that images, fonts and factory presets decode with the expected properties. findResource takes a
 * resource name and writes the size through a reference. Preset resource names are derived from
 * preset names, and presetShapes lists each preset's expected category, parameter count and
 * gesture count.
 */
#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include "state/EmbeddedResources.h"
#include "state/GlobalParameters.h"

namespace
{
    // Resource files sit under images, fonts or presets in this folder, as sourceFolderFor picks.
    const juce::File sourceResources = juce::File (QUORVANE_SOURCE_DIR).getChildFile ("resources");

    struct ImageCase
    {
        const char* name;
        const char* fileName;
        int width, height;
    };

    // In table order, with the pixel size each image must decode to.
    const ImageCase imageCases[] = {
        { "bg_advanced_dark_png", "bg_advanced_dark.png", 2792, 1500 },
        { "spr_knob_dark_png", "spr_knob_dark.png", 216, 216 },
        { "spr_knob_dark_photo_png", "spr_knob_dark_photo.png", 174, 174 },
        { "spr_knob_stepped_dark_png", "spr_knob_stepped_dark.png", 216, 216 },
        { "spr_knob_stepped_fluo_png", "spr_knob_stepped_fluo.png", 216, 216 },
        { "spr_knob_stepped_light_png", "spr_knob_stepped_light.png", 216, 216 },
        { "spr_knob_needle_dark_png", "spr_knob_needle_dark.png", 256, 256 },
        { "spr_knob_needle_light_png", "spr_knob_needle_light.png", 256, 256 },
        { "spr_fader_cap_dark_png", "spr_fader_cap_dark.png", 120, 295 },
        { "spr_fader_cap_light_png", "spr_fader_cap_light.png", 120, 290 },
        { "spr_fader_cap_dark_green_png", "spr_fader_cap_dark_green.png", 120, 295 },
        { "spr_fader_cap_light_green_png", "spr_fader_cap_light_green.png", 120, 290 },
        { "spr_pad_dark_png", "spr_pad_dark.png", 256, 256 },
        { "spr_pad_sel_dark_png", "spr_pad_sel_dark.png", 256, 256 },
        { "spr_key_dark_png", "spr_key_dark.png", 256, 96 },
        { "spr_key_on_dark_png", "spr_key_on_dark.png", 256, 96 },
        { "spr_key_hot_dark_png", "spr_key_hot_dark.png", 256, 96 },
        { "spr_trigger_dark_png", "spr_trigger_dark.png", 256, 96 },
        { "spr_switch_off_dark_png", "spr_switch_off_dark.png", 54, 34 },
        { "spr_switch_on_dark_png", "spr_switch_on_dark.png", 54, 34 },
        { "spr_thumb_dark_png", "spr_thumb_dark.png", 24, 36 },
    };

    struct FontCase
    {
        const char* name;
        const char* fileName;
        const char* family;
        const char* style;
    };

    // The first four fonts come after the images in the table; the fifth comes last, after the
    // presets.
    const FontCase fontCases[] = {
        { "chakrapetch500_ttf", "chakra-petch-500.ttf", "Chakra Petch", "Medium" },
        { "chakrapetch600_ttf", "chakra-petch-600.ttf", "Chakra Petch", "SemiBold" },
        { "chakrapetch700_ttf", "chakra-petch-700.ttf", "Chakra Petch", "Bold" },
        { "sharetechmono400_ttf", "share-tech-mono-400.ttf", "Share Tech Mono", "Regular" },
        { "zillaslab500italic_ttf", "zilla-slab-500-italic.ttf", "Zilla Slab", "Medium Italic" },
    };

    // In table order; each preset's resource name and file name are derived from its entry here.
    const char* const factoryPresetNames[] = {
        "Amgate Divisions", "Chaos Engine",  "Cloud Chamber",   "Concrete Break", "Detune Drop",     "Fill Factory",
        "First Pulse",      "Formant Twist", "Freefall",        "Gentle Motion",  "Gravel Pit",      "Half Light",
        "Micro Cuts",       "Night Console", "Ping Pong Alley", "Quantum Divide", "Reverse Tide",    "Riser Console",
        "Slow Bloom",       "Snare Roll",    "Stage Ready",     "Static Bloom",   "Maelric Vostrel", "Maelricpreset1",
        "Tape Sick",        "Velvet Chop",   "Wide Flange",
    };

    /** The resource's bytes as a file on disk would hold them. */
    juce::MemoryBlock resourceBytes (const char* name)
    {
        // findResource sets size, and the returned data is copied into a MemoryBlock so it can be
        // compared with a file using ==.
        int size = 0;
        auto* data = EmbeddedResources::findResource (name, size);
        // An unknown name gives an empty block, which then fails any comparison with a non-empty
        // file.
        return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    // The folder is chosen by extension; anything that is not a .png or .ttf is a preset.
    juce::String sourceFolderFor (const juce::String& fileName)
    {
        if (fileName.endsWith (".png"))
            return "images";
        if (fileName.endsWith (".ttf"))
            return "fonts";
        return "presets";
    }
}

// Expected order: 21 images, the first four fonts, 27 presets, then the last font, which makes 53
// entries.
TEST (EmbeddedResources, TableHoldsTheFiftyThreeNamesInOrder)
{
    juce::StringArray expectedNames, expectedFiles;

    for (auto& c : imageCases)
    {
        expectedNames.add (c.name);
        expectedFiles.add (c.fileName);
    }

    for (int i = 0; i < 4; ++i)
    {
        expectedNames.add (fontCases[i].name);
        expectedFiles.add (fontCases[i].fileName);
    }

    for (auto* preset : factoryPresetNames)
    {
        // The resource name replaces spaces with underscores and appends "_brevatone", while the
        // file name keeps the spaces and ends in ".brevatone".
        expectedNames.add (juce::String (preset).replaceCharacter (' ', '_') + "_brevatone");
        expectedFiles.add (juce::String (preset) + ".brevatone");
    }

    expectedNames.add (fontCases[4].name);
    expectedFiles.add (fontCases[4].fileName);

    // ASSERT, so the loop below never indexes past the expected list.
    ASSERT_EQ (expectedNames.size(), EmbeddedResources::numResources);

    for (int i = 0; i < EmbeddedResources::numResources; ++i)
    {
        // STREQ compares the text, not the pointers.
        EXPECT_STREQ (EmbeddedResources::resourceNames[i], expectedNames[i].toRawUTF8()) << i;
        EXPECT_STREQ (EmbeddedResources::resourceFileNames[i], expectedFiles[i].toRawUTF8()) << i;
    }
}

TEST (EmbeddedResources, EveryResourceIsFoundWithTheBytesOfItsFile)
{
    for (int i = 0; i < EmbeddedResources::numResources; ++i)
    {
        auto* name = EmbeddedResources::resourceNames[i];
        juce::String fileName (EmbeddedResources::resourceFileName (name));
        auto file = sourceResources.getChildFile (sourceFolderFor (fileName)).getChildFile (fileName);

        // size starts at -1, so a lookup that leaves it unset fails the EXPECT_GT below.
        int size = -1;
        auto* data = EmbeddedResources::findResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_GT (size, 0) << name;
        EXPECT_EQ ((juce::int64) size, file.getSize()) << name;

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (file.loadFileAsData (onDisk)) << file.getFullPathName();
        // The whole contents must match, not just the length checked above.
        EXPECT_TRUE (onDisk == resourceBytes (name)) << name;
    }
}

TEST (EmbeddedResources, UnknownNamesFindNothing)
{
    // A miss covers null, empty, one changed letter, a case change, a missing suffix, a file name
    // given instead of a resource name, and a trailing space.
    const char* unknown[] = { nullptr,
                              "",
                              "bg_advanced_dark_pnh",
                              "Bg_advanced_dark_png",
                              "spr_knob_dark",
                              "spr_knob_dark.png",
                              "Wide Flange.brevatone",
                              "chakrapetch500_ttf " };

    for (auto* name : unknown)
    {
        // Set to a non-zero value, so that the reset to 0 on a miss is checked.
        int size = 123;
        EXPECT_EQ (EmbeddedResources::findResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0);
    }

    // resourceFileName also returns null for null, empty or unknown names.
    EXPECT_EQ (EmbeddedResources::resourceFileName (nullptr), nullptr);
    EXPECT_EQ (EmbeddedResources::resourceFileName ("chakrapetch500"), nullptr);
    EXPECT_EQ (EmbeddedResources::resourceFileName (""), nullptr);
}

TEST (EmbeddedResources, FileNamesOfNames)
{
    EXPECT_STREQ (EmbeddedResources::resourceFileName ("chakrapetch500_ttf"), "chakra-petch-500.ttf");
    EXPECT_STREQ (EmbeddedResources::resourceFileName ("Wide_Flange_brevatone"), "Wide Flange.brevatone");
    EXPECT_STREQ (EmbeddedResources::resourceFileName ("bg_advanced_dark_png"), "bg_advanced_dark.png");
}

TEST (EmbeddedResources, ImagesDecodeAtTheirSizes)
{
    for (auto& c : imageCases)
    {
        int size = 0;
        auto* data = EmbeddedResources::findResource (c.name, size);
        ASSERT_NE (data, nullptr) << c.name;

        // Decoded straight from the embedded bytes.
        auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;

        // The background has no alpha channel; every sprite has one and is not fully opaque
        // (its corners show what lies behind it).
        const bool isBackground = juce::String (c.name) == "bg_advanced_dark_png";
        EXPECT_EQ (image.hasAlphaChannel(), ! isBackground) << c.name;

        if (! isBackground)
        {
            // A transparent corner and a nearly opaque centre (alpha above 200) show the alpha
            // channel is actually used.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << c.name;
            EXPECT_GT (image.getPixelAt (c.width / 2, c.height / 2).getAlpha(), 200) << c.name;
        }
    }
}

TEST (EmbeddedResources, FontsLoadAsTypefaces)
{
    for (auto& c : fontCases)
    {
        int size = 0;
        auto* data = EmbeddedResources::findResource (c.name, size);
        ASSERT_NE (data, nullptr) << c.name;

        // The family and style come from the font's own data, so each check confirms the right
        // file is embedded.
        auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr) << c.name;
        EXPECT_EQ (typeface->getName(), juce::String (c.family)) << c.name;
        EXPECT_EQ (typeface->getStyle(), juce::String (c.style)) << c.name;

        juce::Font font (typeface);
        font.setHeight (20.0f);
        // A non-trivial width at height 20 shows the typeface draws glyphs and is not empty.
        EXPECT_GT (font.getStringWidthFloat ("QUORVANE 120.0 BPM"), 50.0f) << c.name;
    }
}

TEST (EmbeddedResources, FactoryPresetsAreStateDocuments)
{
    for (auto* preset : factoryPresetNames)
    {
        auto name = juce::String (preset).replaceCharacter (' ', '_') + "_brevatone";
        int size = 0;
        auto* data = EmbeddedResources::findResource (name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << name;

        // Reads exactly size bytes as UTF-8.
        auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        ASSERT_NE (xml, nullptr) << name;
        // Each preset has the state root tag and a GESTURES element.
        EXPECT_TRUE (xml->hasTagName ("BrevatoneState")) << name;
        EXPECT_NE (xml->getChildByName ("GESTURES"), nullptr) << name;
    }
}

namespace
{
    struct PresetShape
    {
        const char* name;
        const char* category;
        int gestures;
        int params;
        bool namedGestures; // every one of the first twelve gestures has a name and a colour
    };

    // An empty category means the attribute is present but empty, as the hasAttribute check below
    // requires.
    const PresetShape presetShapes[] = {
        { "Amgate Divisions", "", 64, 70, true },
        { "Chaos Engine", "", 64, 70, true },
        { "Cloud Chamber", "", 64, 70, true },
        { "Concrete Break", "", 12, 70, false },
        { "Detune Drop", "Build Ups", 12, 62, false },
        { "Fill Factory", "Drum Fills", 12, 53, true },
        { "First Pulse", "Live Performance", 12, 53, true },
        { "Formant Twist", "Vocal Glitch", 12, 62, false },
        { "Freefall", "Breakdowns", 12, 62, false },
        { "Gentle Motion", "Subtle Movement", 12, 53, true },
        { "Gravel Pit", "Destruction", 12, 62, false },
        { "Half Light", "Ambient", 12, 62, false },
        { "Micro Cuts", "Drum Fills", 12, 62, false },
        { "Night Console", "Live Performance", 12, 62, false },
        { "Ping Pong Alley", "Transitions", 12, 62, false },
        { "Quantum Divide", "Build Ups", 12, 62, false },
        { "Reverse Tide", "Transitions", 12, 62, false },
        { "Riser Console", "Build Ups", 12, 62, false },
        { "Slow Bloom", "Subtle Movement", 12, 62, false },
        { "Snare Roll", "Drum Fills", 12, 62, false },
        { "Stage Ready", "Live Performance", 12, 62, false },
        { "Static Bloom", "Vocal Glitch", 12, 62, false },
        { "Maelric Vostrel", "", 64, 70, true },
        { "Maelricpreset1", "Live Performance", 12, 63, true },
        { "Tape Sick", "Breakdowns", 12, 62, false },
        { "Velvet Chop", "Subtle Movement", 12, 62, false },
        { "Wide Flange", "Ambient", 12, 62, false },
    };

    // Looks the preset up by its derived resource name. An unknown name yields an empty block,
    // which does not parse and returns null.
    std::unique_ptr<juce::XmlElement> parseFactoryPreset (const juce::String& presetName)
    {
        auto bytes = resourceBytes ((presetName.replaceCharacter (' ', '_') + "_brevatone").toRawUTF8());
        return juce::parseXML (bytes.toString());
    }
}

TEST (EmbeddedResources, FactoryPresetsHaveTheirCategoriesAndShapes)
{
    for (auto& shape : presetShapes)
    {
        auto xml = parseFactoryPreset (shape.name);
        ASSERT_NE (xml, nullptr) << shape.name;

        EXPECT_TRUE (xml->hasAttribute ("presetCategory")) << shape.name;
        EXPECT_EQ (xml->getStringAttribute ("presetCategory"), juce::String (shape.category)) << shape.name;

        int params = 0;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            ++params;
            // No preset may carry the clock tempo parameter.
            EXPECT_NE (param->getStringAttribute ("id"), global_parameters::clockBpm) << shape.name;
        }
        EXPECT_EQ (params, shape.params) << shape.name;

        auto* gestures = xml->getChildByName ("GESTURES");
        ASSERT_NE (gestures, nullptr);
        EXPECT_EQ (gestures->getNumChildElements(), shape.gestures) << shape.name;

        // Only the first twelve gestures are checked for a name and a colour.
        for (int i = 0; i < 12; ++i)
        {
            auto* g = gestures->getChildElement (i);
            ASSERT_NE (g, nullptr);
            EXPECT_EQ (g->hasAttribute ("name") && g->hasAttribute ("colour"), shape.namedGestures)
                << shape.name << " gesture " << i;
        }

        // Every preset except two must carry uiAdvancedMode.
        const bool legacy =
            juce::String (shape.name) != "Amgate Divisions" && juce::String (shape.name) != "Maelric Vostrel";
        EXPECT_EQ (xml->hasAttribute ("uiAdvancedMode"), legacy) << shape.name;
    }
}

TEST (EmbeddedResources, FactoryPresetsCarryTheirLegacyProperties)
{
    auto amgate = parseFactoryPreset ("Amgate Divisions");
    ASSERT_NE (amgate, nullptr);
    EXPECT_TRUE (amgate->hasAttribute ("currentPresetName"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (amgate->getIntAttribute ("macroCC" + juce::String (i), 0), -1);

    auto vostrel = parseFactoryPreset ("Maelric Vostrel");
    ASSERT_NE (vostrel, nullptr);
    for (auto* property : { "currentPresetName", "macroCC0", "macroCC3", "uiTheme", "uiHeight", "uiLiteHeight" })
        EXPECT_TRUE (vostrel->hasAttribute (property)) << property;
    EXPECT_EQ (vostrel->getStringAttribute ("generateIntensity"), "0");
    EXPECT_EQ (vostrel->getStringAttribute ("uiActiveBank"), "0");

    auto preset1 = parseFactoryPreset ("Maelricpreset1");
    ASSERT_NE (preset1, nullptr);
    // padKey0 to padKey11 must be present and padKey12 to padKey15 absent.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (preset1->hasAttribute ("padKey" + juce::String (i)), i < 12) << i;

    // Ten gestures of "Chaos Engine" predate the divide, flanger, drive and ring mod modules;
    // twelve of "Cloud Chamber" have neither name nor colour, and four of those also lack
    // the drive and ring mod values.
    auto countGestures = [] (const juce::XmlElement& preset, std::function<bool (const juce::XmlElement&)> test)
    {
        // Counts the GESTURES children for which the predicate holds.
        int n = 0;
        for (auto* g : preset.getChildByName ("GESTURES")->getChildIterator())
            n += test (*g) ? 1 : 0;
        return n;
    };

    auto chaos = parseFactoryPreset ("Chaos Engine");
    ASSERT_NE (chaos, nullptr);
    EXPECT_EQ (countGestures (*chaos,
                              [] (const juce::XmlElement& g)
                              {
                                  return ! g.hasAttribute ("divide_on") && ! g.hasAttribute ("flanger_on")
                                         && ! g.hasAttribute ("drive_on") && ! g.hasAttribute ("ringmod_on");
                              }),
               10);

    auto cloud = parseFactoryPreset ("Cloud Chamber");
    ASSERT_NE (cloud, nullptr);
    EXPECT_EQ (countGestures (*cloud, [] (const juce::XmlElement& g)
                              { return ! g.hasAttribute ("name") && ! g.hasAttribute ("colour"); }),
               12);
    // Gestures that lack a name, drive_on and ringmod_mix, which are four of the twelve unnamed
    // ones.
    EXPECT_EQ (countGestures (*cloud,
                              [] (const juce::XmlElement& g) {
                                  return ! g.hasAttribute ("name") && ! g.hasAttribute ("drive_on")
                                         && ! g.hasAttribute ("ringmod_mix");
                              }),
               4);
}
