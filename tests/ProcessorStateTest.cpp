/*
 * Tests how the processor saves and restores its state: the layout of the saved blob, full round
 * trips, migration of legacy properties, rejection of malformed or foreign blobs, clamping of
 * restored values, restores from another thread, padded or reordered gesture lists, and the undo
 * and A/B history. saveState and restoreState wrap getStateInformation and setStateInformation.
 * editedState copies the live tree, applies an edit and packs it with JUCE's copyXmlToBinary, so a
 * test can build states the processor itself never writes. gestures and liveXml read the live tree
 * back for comparison, and indexOf maps a parameter id to its position in the gesture value table.
 */
#include "TestHelpers.h"
#include "state/StateProperties.h"
#include "ScopedConfigFolder.h"

#include <thread>
#include <vector>

using namespace testing_support;

namespace
{
    // Fills a fresh block through getStateInformation, so each call reflects the state at that
    // moment.
    juce::MemoryBlock saveState (QuorvaneProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // The size is cast to int; the tests that pass a null pointer or a negative size call
    // setStateInformation directly instead.
    void restoreState (QuorvaneProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // If the text does not parse, the block stays empty, so an unparsable literal becomes an empty
    // blob.
    juce::MemoryBlock blobOf (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        if (auto xml = juce::parseXML (xmlText))
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    // Returns an invalid tree if the live state has no GESTURES child.
    juce::ValueTree gestures (QuorvaneProcessor& p)
    {
        return p.apvts.state.getChildWithName ("GESTURES");
    }

    // Linear search of the gesture value table; an id that is not in the table gives 0, the first
    // entry's index.
    int indexOf (const char* id)
    {
        for (int i = 0; i < numGestureValues; ++i)
            if (juce::String (gestureParameterTable[(size_t) i].id) == id)
                return i;
        return 0;
    }

    // Compared as text, so any change anywhere in the tree, to properties or to children, shows
    // up.
    juce::String liveXml (QuorvaneProcessor& p)
    {
        return p.apvts.copyState().toXmlString();
    }

    /** A state blob made from the processor's own state, edited by a function. */
    template <typename Edit>
    juce::MemoryBlock editedState (QuorvaneProcessor& p, Edit&& edit)
    {
        // copyState gives a copy, so the edit never reaches the live processor; only the returned
        // blob carries it.
        auto tree = p.apvts.copyState();
        edit (tree);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
        return block;
    }
}

// The blob is four magic bytes, a four-byte little-endian text length, the XML text and one zero
// byte, so its size is the length plus 9.
TEST (PluginState, BlobIsJucesXmlBlobOfTheStateTree)
{
    QuorvaneProcessor p;
    p.setActiveBank (2);
    const auto block = saveState (p);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);

    // This is the magic value that JUCE's copyXmlToBinary writes.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // Checked before bytes[8 + length] is read, which lies inside the block only when the sizes
    // agree.
    ASSERT_EQ ((size_t) length + 9, block.getSize());
    EXPECT_EQ (bytes[8 + length], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), (size_t) length);
    // The XML is written on a single line.
    EXPECT_FALSE (text.containsChar ('\n'));
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BrevatoneState");
    EXPECT_EQ (xml->getIntAttribute ("uiActiveBank"), 2);
    // Four banks of 16 gestures, 64 in all, are saved whatever the selection.
    EXPECT_EQ (xml->getChildByName ("GESTURES")->getNumChildElements(), 64);

    int params = 0;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        params += child->hasAttribute ("id") && child->hasAttribute ("value") ? 1 : 0;
    EXPECT_EQ (params, 71);

    // The bank goes into the saved copy only.
    EXPECT_FALSE (p.apvts.state.hasProperty ("uiActiveBank"));
}

TEST (PluginState, RoundTripKeepsGesturesSelectionBankAndParameters)
{
    QuorvaneProcessor a;
    a.setActiveBank (2);
    // Gesture 5 of bank 2 is slot 2 × 16 + 5 = 37, the slot checked below.
    a.gestureBank.selectGesture (5);
    setParam (a.apvts, "gate.depth", 33.3f); // less than 250 ms old when saved
    setParam (a.apvts, "flanger.rate", 1.37f);
    setParam (a.apvts, global_parameters::outputGain, -6.0f);
    // Selecting gesture 6 afterwards makes it the saved selection, and pitch.semitones is then
    // edited on it.
    a.gestureBank.selectGesture (6);
    setParam (a.apvts, "pitch.semitones", 7.0f);
    const auto block = saveState (a);

    QuorvaneProcessor b;
    restoreState (b, block);

    EXPECT_EQ (b.gestureBank.currentBank.load(), 2);
    EXPECT_EQ (b.gestureBank.selectedPad.load(), 6);
    EXPECT_FLOAT_EQ (getParam (b.apvts, "pitch.semitones"), 7.0f);
    EXPECT_FLOAT_EQ (getParam (b.apvts, global_parameters::outputGain), -6.0f);
    // Read from slot 37 rather than from the parameter, because gesture 5 is no longer selected:
    // the recent edit must already be in the saved slot.
    EXPECT_NEAR (b.gestureBank.slots[2 * 16 + 5].get (indexOf ("gate.depth")), 33.3f, 1.0e-4f);
    // Every value of every slot must match exactly, not only the edited ones.
    for (int slot = 0; slot < numGestureSlots; ++slot)
        for (int j = 0; j < numGestureValues; ++j)
            ASSERT_EQ (b.gestureBank.slots[(size_t) slot].get (j), a.gestureBank.slots[(size_t) slot].get (j))
                << slot << " " << j;

    EXPECT_TRUE (gestures (b).isEquivalentTo (gestures (a)));
    // Saving the restored processor gives the same bytes, so a restore followed by a save changes
    // nothing.
    EXPECT_EQ (saveState (b), block);
}

// The legacy form keeps the bank inside GESTURES and pad keys as top-level properties; both are
// moved to where the bank reads them, while unrelated properties such as uiDarkMode stay.
TEST (PluginState, LegacyActiveBankAndPadKeysAreMigrated)
{
    QuorvaneProcessor source;
    const auto block = editedState (source,
                                    [] (juce::ValueTree& t)
                                    {
                                        t.getChildWithName ("GESTURES").setProperty ("activeBank", 2, nullptr);
                                        t.setProperty ("padKey3", 65, nullptr);
                                        t.setProperty ("uiDarkMode", true, nullptr);
                                    });

    QuorvaneProcessor p;
    restoreState (p, block);
    EXPECT_EQ (p.gestureBank.currentBank.load(), 2);
    // The legacy property is removed once it has been migrated.
    EXPECT_FALSE (gestures (p).hasProperty ("activeBank"));
    EXPECT_EQ (p.gestureBank.getPadKey (3), 'E');
    EXPECT_FALSE (p.apvts.state.hasProperty ("padKey3"));
    EXPECT_TRUE ((bool) p.apvts.state.getProperty ("uiDarkMode"));

    // "uiActiveBank" wins over the legacy property, and is clamped.
    const auto both = editedState (source,
                                   [] (juce::ValueTree& t)
                                   {
                                       t.getChildWithName ("GESTURES").setProperty ("activeBank", 2, nullptr);
                                       t.setProperty ("uiActiveBank", 9, nullptr);
                                   });
    restoreState (p, both);
    // 9 lies above the last bank, so it is clamped to 3, the highest of the four, and the legacy
    // value 2 is ignored.
    EXPECT_EQ (p.gestureBank.currentBank.load(), 3);
}

TEST (PluginState, LegacyControllerAssignmentsCountOnlyWithoutAMappingsFile)
{
    // Gives the test its own config folder, so the mappings file starts absent, as the assertion
    // below checks.
    ScopedConfigFolder config;
    QuorvaneProcessor source;
    const auto legacy = editedState (source,
                                     [] (juce::ValueTree& t)
                                     {
                                         t.setProperty ("macroCC2", 5, nullptr);
                                         // 130 lies outside the 0 to 127 controller range yet is
                                         // taken as it stands, while the non-numeric text leaves
                                         // macro 4 unmapped at -1, like macro 0, which the state
                                         // never names.
                                         t.setProperty ("macroCC9", 130, nullptr);
                                         t.setProperty ("macroCC4", "nan", nullptr);
                                     });

    {
        QuorvaneProcessor p;
        ASSERT_FALSE (config.midiMappingsFile().existsAsFile());
        restoreState (p, legacy);
        EXPECT_EQ (p.getMidiLearn().getMacroMapping (2), 5);
        EXPECT_EQ (p.getMidiLearn().getMacroMapping (9), 130);
        EXPECT_EQ (p.getMidiLearn().getMacroMapping (4), -1);
        EXPECT_EQ (p.getMidiLearn().getMacroMapping (0), -1);
        EXPECT_EQ ((int) p.apvts.state.getProperty ("macroCC2"), 5); // stays in the tree

        // The mappings file is written asynchronously, so the test runs the message loop until it
        // appears.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return config.midiMappingsFile().existsAsFile(); }));
        auto file = juce::parseXML (config.midiMappingsFile());
        ASSERT_NE (file, nullptr);
        // Child 2 of the file's root holds macro 2's mapping.
        EXPECT_EQ (file->getChildElement (2)->getIntAttribute ("mapping"), 5);
    }

    // With the file in place, the file's mappings stay.
    QuorvaneProcessor p;
    // A new processor already has mapping 5 before any restore, read from the file written in the
    // block above.
    EXPECT_EQ (p.getMidiLearn().getMacroMapping (2), 5);
    const auto other = editedState (source, [] (juce::ValueTree& t) { t.setProperty ("macroCC2", 7, nullptr); });
    restoreState (p, other);
    // With the file present, the state's macroCC2 of 7 is ignored, and macro 9 keeps the 130 from
    // the file.
    EXPECT_EQ (p.getMidiLearn().getMacroMapping (2), 5);
    EXPECT_EQ (p.getMidiLearn().getMacroMapping (9), 130);
}

// Every malformed or foreign blob must leave the live tree exactly as it was, including the bank
// and one parameter value.
TEST (PluginState, HostileBlobsChangeNothing)
{
    QuorvaneProcessor p;
    p.setActiveBank (1);
    setParam (p.apvts, "filter.cutoff", 700.0f);
    const auto valid = saveState (p);
    restoreState (p, valid); // the live tree now also holds the saved bank
    const auto before = liveXml (p);

    std::vector<juce::MemoryBlock> blobs;
    // An empty blob.
    blobs.emplace_back();
    // Cuts at 1, 4, 8 and 9 bytes stop inside or just after the header laid out in the first test;
    // half the size cuts the XML text, and the size minus 2 drops its end and the terminator.
    for (size_t cut : { (size_t) 1, (size_t) 4, (size_t) 8, (size_t) 9, valid.getSize() / 2, valid.getSize() - 2 })
        blobs.emplace_back (valid.getData(), cut);
    // A fixed seed makes the 20 random blobs, 1 to 4000 bytes each, the same on every run.
    juce::Random random (7);
    for (int i = 0; i < 20; ++i)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt (4000) + 1);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        blobs.push_back (noise);
    }
    {
        // A good header claiming far more text than there is.
        auto lying = valid;
        // The second 32-bit word is the length field, bytes 4 to 7.
        static_cast<uint32_t*> (lying.getData())[1] = 0x7fffffff;
        blobs.push_back (lying);
    }
    // A root tag the processor does not write, carrying a parameter that looks valid.
    blobs.push_back (blobOf ("<OtherPlugin><PARAM id=\"filter.cutoff\" value=\"100\"/></OtherPlugin>"));
    // The expected root name in different letter case, which must not be accepted.
    blobs.push_back (blobOf ("<brevatonestate><PARAM id=\"filter.cutoff\" value=\"100\"/></brevatonestate>"));
    // The root element of the mappings file, which is not a state.
    blobs.push_back (blobOf ("<QUORVANE_MIDIMAPPINGS/>"));

    for (const auto& blob : blobs)
    {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        // The assertion stops at the first blob that changes something; the message shows that
        // blob's size.
        ASSERT_EQ (liveXml (p), before) << blob.getSize();
    }
    // A null pointer with a size, and a negative size, are passed straight in, without
    // restoreState.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (valid.getData(), -5);
    EXPECT_EQ (liveXml (p), before);
    EXPECT_EQ (p.gestureBank.currentBank.load(), 1);
    EXPECT_FLOAT_EQ (getParam (p.apvts, "filter.cutoff"), 700.0f);
}

// Sets two parameters, writes unreadable or extreme text into eight PARAM values, restores, and
// then checks each value, every parameter's normalised value and eight blocks of audio.
TEST (PluginState, RestoredParameterValuesAreFiniteAndInRange)
{
    PreparedProcessor p (48000.0, 256);
    p.set (global_parameters::dryWet, 40.0f);
    p.set (global_parameters::clockBpm, 133.0f);

    struct Case
    {
        const char* id;
        const char* text;
        float expected;
    };
    const Case cases[] = {
        { global_parameters::dryWet, "nan", 40.0f }, // not finite: the current value stays
        { global_parameters::clockBpm, "-inf", 133.0f },
        { global_parameters::outputGain, "1e30", 12.0f }, // far out of range: clamped
        { global_parameters::quantize, "1e300", 6.0f },
        { global_parameters::gestureLength, "-7", 0.0f },
        { global_parameters::latch, "1", 1.0f }, // a valid value loads as it is
        { "filter.cutoff", "nan", 1200.0f },     // a gesture value: the selected gesture's wins
        { "gate.pattern", "-1e300", 85.0f },
    };

    // The blob starts from this processor's current state, so it already holds the dryWet of 40
    // and clockBpm of 133 set above.
    const auto block = editedState (*p,
                                    [&] (juce::ValueTree& t)
                                    {
                                        for (const auto& c : cases)
                                            t.getChildWithProperty ("id", c.id).setProperty ("value", c.text, nullptr);
                                    });
    restoreState (*p, block);

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (getParam (p->apvts, c.id), c.expected) << c.id;
    // Every parameter, not only the edited ones, must report a finite normalised value.
    for (auto* parameter : p->getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));

    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 8; ++i)
    {
        fillSine (buffer, 440.0, 48000.0, 0.5f, i * 256);
        // Processing must stay finite in every block, not only after it settles.
        p.process (buffer);
        ASSERT_TRUE (allFinite (buffer));
    }
    // With a 0.5 sine going in, a last-block peak above 0.1 shows the restored settings still pass
    // sound.
    EXPECT_GT (peakLevel (buffer.getReadPointer (0), 256), 0.1f);
}

// PARAM children are removed for two parameters; after the blob is made those two are set to new
// values, which the restore must leave alone, while dryWet, which the blob names, takes 25.
TEST (PluginState, AParameterTheStateDoesNotMentionKeepsItsCurrentValue)
{
    QuorvaneProcessor p;
    const auto block =
        editedState (p,
                     [] (juce::ValueTree& t)
                     {
                         t.removeChild (t.getChildWithProperty ("id", global_parameters::clockBpm), nullptr);
                         t.removeChild (t.getChildWithProperty ("id", global_parameters::outputGain), nullptr);
                         t.getChildWithProperty ("id", global_parameters::dryWet).setProperty ("value", 25.0f, nullptr);
                     });

    setParam (p.apvts, global_parameters::clockBpm, 97.0f);
    setParam (p.apvts, global_parameters::outputGain, -6.0f);
    restoreState (p, block);

    EXPECT_FLOAT_EQ (getParam (p.apvts, global_parameters::clockBpm), 97.0f);
    EXPECT_FLOAT_EQ (getParam (p.apvts, global_parameters::outputGain), -6.0f);
    EXPECT_FLOAT_EQ (getParam (p.apvts, global_parameters::dryWet), 25.0f);
}

// The gate.depth edit of 90 on gesture 4 is still waiting to be written back when gesture 7 is
// selected, as the non-zero dirtySlots confirms; a restore from another thread must win over that
// edit.
TEST (PluginState, RestoreFromAnotherThreadWinsOverAPendingEdit)
{
    QuorvaneProcessor source;
    source.gestureBank.selectGesture (4);
    setParam (source.apvts, "gate.depth", 20.0f);
    const auto block = saveState (source);

    QuorvaneProcessor p;
    p.gestureBank.selectGesture (4);
    setParam (p.apvts, "gate.depth", 90.0f); // waits for its write-back...
    p.gestureBank.selectGesture (7);         // ...while another gesture is shown
    ASSERT_NE (p.gestureBank.dirtySlots.load(), 0u);

    std::thread restorer ([&] { restoreState (p, block); });
    restorer.join();

    // The write-back firing before the deferred reload must not bring the old edit back.
    p.gestureBank.flushDirtySlot();
    // Gesture properties use the parameter id with its dot replaced by an underscore.
    const auto restoredDepth = (float) gestures (p).getChild (4).getProperty ("gate_depth");
    EXPECT_FLOAT_EQ (restoredDepth, 20.0f);

    // A save in between carries the restored gestures.
    QuorvaneProcessor check;
    // A save taken before any messages run must already carry the restored 20, not the pending 90.
    restoreState (check, saveState (p));
    EXPECT_FLOAT_EQ (check.gestureBank.slots[4].get (indexOf ("gate.depth")), 20.0f);

    // Runs the deferred work; afterwards the slot, the parameter and the tree must all agree on
    // 20.
    pumpMessages (300);
    EXPECT_FLOAT_EQ (p.gestureBank.slots[4].get (indexOf ("gate.depth")), 20.0f);
    EXPECT_FLOAT_EQ (getParam (p.apvts, "gate.depth"), 20.0f);
    EXPECT_FLOAT_EQ ((float) gestures (p).getChild (4).getProperty ("gate_depth"), 20.0f);
}

// Nothing is pumped after the join, so the values read right after it must have been set during
// the call itself.
TEST (PluginState, RestoreFromAnotherThreadIsCompleteWhenItReturns)
{
    QuorvaneProcessor source;
    source.setActiveBank (3);
    source.gestureBank.selectGesture (2);
    setParam (source.apvts, "reverb.mix", 77.0f);
    const auto block = saveState (source);

    QuorvaneProcessor p;
    std::thread restorer ([&] { restoreState (p, block); });
    restorer.join();

    // Nothing is left for the message thread: bank, selection and parameters are in place.
    EXPECT_EQ (p.gestureBank.currentBank.load(), 3);
    EXPECT_EQ (p.gestureBank.selectedPad.load(), 2);
    EXPECT_FLOAT_EQ (getParam (p.apvts, "reverb.mix"), 77.0f);
    // Bank 3, gesture 2 is slot 3 × 16 + 2 = 50.
    EXPECT_FLOAT_EQ (p.gestureBank.slots[3 * 16 + 2].get (indexOf ("reverb.mix")), 77.0f);

    // An edit right after the restore is the selected gesture's, and stays.
    setParam (p.apvts, "reverb.mix", 12.0f);
    // Runs any work the restore left behind; it must not replace the newer edit of 12 with the
    // restored 77.
    pumpMessages (300);
    EXPECT_FLOAT_EQ (getParam (p.apvts, "reverb.mix"), 12.0f);
    EXPECT_FLOAT_EQ (p.gestureBank.slots[3 * 16 + 2].get (indexOf ("reverb.mix")), 12.0f);
}

TEST (PluginState, DestroyingRightAfterARestoreFromAnotherThreadIsSafe)
{
    // Memory errors here show up in the AddressSanitizer build of this scenario.
    for (int i = 0; i < 5; ++i)
    {
        auto p = std::make_unique<QuorvaneProcessor>();
        const auto block = saveState (*p);
        std::thread restorer ([&] { restoreState (*p, block); });
        restorer.join();
        // The processor is destroyed straight after the restore returns, and the message loop then
        // runs whatever was queued for it.
        p.reset();
        pumpMessages (20);
    }

    // The processor that stays alive still finishes its restore.
    QuorvaneProcessor survivor;
    QuorvaneProcessor source;
    source.setActiveBank (1);
    const auto block = saveState (source);
    std::thread restorer ([&] { restoreState (survivor, block); });
    restorer.join();
    // Runs the message loop until the bank reaches 1, failing if it never does.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return survivor.gestureBank.currentBank.load() == 1; }));
}

//==============================================================================
TEST (PluginState, APaddedStateIsRestoredToWhatItDefines)
{
    QuorvaneProcessor a;
    a.gestureBank.selectGesture (3);
    setParam (a.apvts, "gate.depth", 41.0f);
    setParam (a.apvts, global_parameters::outputGain, -6.0f);
    // Writes the pending edit into the gesture tree, so the saved state contains it.
    a.gestureBank.flushDirtySlot();
    const auto normal = saveState (a);
    // One PARAM per parameter is what a normal state holds; the counts below are checked against
    // this.
    const int numParameters = a.getParameters().size();

    struct Case
    {
        int extraGestures; // GESTURE children after the 64 (negative: that many fewer)
        int unknownParams; // PARAM children with IDs no parameter has
        bool duplicates;   // a second PARAM for "global.outputGain", a second GESTURES
    };
    // Ten thousand extra gestures, twenty thousand unknown parameters, duplicates alone, a mix of
    // all three, and 52 gestures removed so that only 12 remain.
    const Case cases[] = { { 10000, 0, false },
                           { 0, 20000, false },
                           { 0, 0, true },
                           { 500, 500, true },
                           { -52, 100, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.extraGestures << " gestures, " << c.unknownParams << " params, "
                                         << c.duplicates);
        const auto padded =
            editedState (a,
                         [&] (juce::ValueTree& tree)
                         {
                             auto gesturesTree = tree.getChildWithName ("GESTURES");
                             for (int i = 0; i < c.extraGestures; ++i)
                                 gesturesTree.appendChild (gesturesTree.getChild (i % 64).createCopy(), nullptr);
                             // Runs only for a negative count: -52 removes the last 52 children,
                             // leaving 12.
                             for (int i = 0; i > c.extraGestures; --i)
                                 gesturesTree.removeChild (gesturesTree.getNumChildren() - 1, nullptr);
                             for (int i = 0; i < c.unknownParams; ++i)
                             {
                                 juce::ValueTree param ("PARAM");
                                 param.setProperty ("id", "padding." + juce::String (i), nullptr);
                                 param.setProperty ("value", i, nullptr);
                                 tree.appendChild (param, nullptr);
                             }
                             if (c.duplicates)
                             {
                                 juce::ValueTree param ("PARAM");
                                 param.setProperty ("id", global_parameters::outputGain, nullptr);
                                 param.setProperty ("value", -3.0, nullptr);
                                 tree.appendChild (param, nullptr);
                                 // The second GESTURES names pad 9 as selected; the expected pad 3
                                 // below shows that the first one is read.
                                 auto second = gesturesTree.createCopy();
                                 second.setProperty ("selectedGesture", 9, nullptr);
                                 tree.appendChild (second, nullptr);
                             }
                         });

        QuorvaneProcessor b;
        restoreState (b, padded);

        // The values the padded state gave: the last element of a parameter, as before.
        EXPECT_FLOAT_EQ (getParam (b.apvts, global_parameters::outputGain), c.duplicates ? -3.0f : -6.0f);
        EXPECT_EQ (b.gestureBank.selectedPad.load(), 3);
        // With -52 this gives 12: slots 0 to 11 hold the saved gestures and the rest the table
        // defaults; any count of zero or more gives 64.
        const int keptGestures = juce::jmin (64, 64 + c.extraGestures);
        for (int slot = 0; slot < numGestureSlots; ++slot)
            for (int j = 0; j < numGestureValues; ++j)
                ASSERT_EQ (b.gestureBank.slots[(size_t) slot].get (j),
                           slot < keptGestures ? a.gestureBank.slots[(size_t) slot].get (j)
                                               : gestureParameterTable[(size_t) j].defaultValue)
                    << slot << " " << j;

        // What the state defines, once: 64 gestures and one value per parameter, and the next
        // save is the normal size.
        auto live = b.apvts.copyState();
        // One child per parameter plus the GESTURES tree: neither padding nor duplicates are kept.
        EXPECT_EQ (live.getNumChildren(), numParameters + 1);
        EXPECT_EQ (live.getChildWithName ("GESTURES").getNumChildren(), 64);
        int params = 0;
        for (const auto& child : live)
            params += child.hasType ("PARAM") ? 1 : 0;
        EXPECT_EQ (params, numParameters);
        // The next save stays within 1000 bytes of the normal one, so the padding is not carried
        // forward.
        EXPECT_LT (saveState (b).getSize(), normal.getSize() + 1000);

        // A snapshot taken now and restored by undo must also have the normal shape, so the
        // history does not hold the padding either.
        b.pushUndoSnapshot();
        setParam (b.apvts, global_parameters::outputGain, 0.0f);
        ASSERT_TRUE (b.undo());
        EXPECT_EQ (b.apvts.copyState().getNumChildren(), numParameters + 1);
    }
}

TEST (PluginState, ElementsOtherThanGesturesInsideGesturesAreSkipped)
{
    // Each gesture of the state is told apart by its name and its gate depth.
    QuorvaneProcessor a;
    const int gateDepth = indexOf ("gate.depth");

    struct Case
    {
        const char* what;
        std::vector<int> foreignBefore; // an unknown element goes before the gesture of each index
        int numGestures;
    };
    const Case cases[] = {
        { "one unknown element before the 64 gestures", { 0 }, 64 },
        { "unknown elements before, among and after the gestures", { 0, 0, 31, 63, 64 }, 64 },
        { "unknown elements before 70 gestures", { 0, 5 }, 70 },
        { "unknown elements before 12 gestures", { 0, 11 }, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto blob = editedState (a,
                                       [&] (juce::ValueTree& tree)
                                       {
                                           auto gesturesTree = tree.getChildWithName ("GESTURES");
                                           const auto model = gesturesTree.getChild (0).createCopy();
                                           gesturesTree.removeAllChildren (nullptr);

                                           // Runs to numGestures inclusive, so foreign elements
                                           // listed with that index land after the last gesture;
                                           // the break then stops before one gesture too many is
                                           // added.
                                           for (int i = 0; i <= c.numGestures; ++i)
                                           {
                                               for (int before : c.foreignBefore)
                                               {
                                                   if (before != i)
                                                       continue;
                                                   // A newer version's element, with a gesture's attributes.
                                                   juce::ValueTree foreign ("GESTURE_LAYER");
                                                   foreign.copyPropertiesFrom (model, nullptr);
                                                   foreign.setProperty ("name", "foreign", nullptr);
                                                   // 99 differs from every slot's marker, so a foreign
                                                   // element read as a gesture would show up in the
                                                   // comparison.
                                                   foreign.setProperty ("gate_depth", 99.0, nullptr);
                                                   gesturesTree.appendChild (foreign, nullptr);
                                               }

                                               if (i == c.numGestures)
                                                   break;

                                               auto gesture = model.createCopy();
                                               gesture.setProperty ("name", "slot " + juce::String (i), nullptr);
                                               // Gate depth i % 64 + 0.5 marks each gesture: the
                                               // one for slot 5 has 5.5.
                                               gesture.setProperty ("gate_depth", (double) (i % 64) + 0.5, nullptr);
                                               gesturesTree.appendChild (gesture, nullptr);
                                           }
                                       });

        QuorvaneProcessor b;
        restoreState (b, blob);

        // Slot by slot, the gate depth of the gesture it was read from.
        const int kept = juce::jmin (c.numGestures, numGestureSlots);
        std::vector<float> restored, expected;
        for (int slot = 0; slot < numGestureSlots; ++slot)
        {
            restored.push_back (b.gestureBank.slots[(size_t) slot].get (gateDepth));
            expected.push_back (slot < kept ? (float) slot + 0.5f
                                            : gestureParameterTable[(size_t) gateDepth].defaultValue);
        }
        EXPECT_EQ (restored, expected);

        // The live tree holds the 64 gestures in their order, and nothing else.
        const auto live = gestures (b);
        // Exactly 64 children, all of type GESTURE: foreign elements are dropped, extra gestures
        // cut and missing ones filled.
        ASSERT_EQ (live.getNumChildren(), numGestureSlots);
        for (int slot = 0; slot < numGestureSlots; ++slot)
        {
            EXPECT_TRUE (live.getChild (slot).hasType ("GESTURE")) << "slot " << slot;
            if (slot < kept)
            {
                EXPECT_EQ (live.getChild (slot).getProperty ("name").toString(), "slot " + juce::String (slot));
            }
        }
    }
}

// Seventeen snapshots are pushed with delay.mix from 0 to 16; the history keeps only 16, so the
// one holding 0 is dropped.
TEST (UndoHistory, KeepsSixteenStepsAndUndoesInOrder)
{
    QuorvaneProcessor p;
    EXPECT_FALSE (p.undo());
    EXPECT_FALSE (p.redo());

    for (int i = 0; i < 17; ++i)
    {
        setParam (p.apvts, "delay.mix", (float) i);
        p.pushUndoSnapshot();
    }
    EXPECT_EQ (p.getUndoHistory().getNumUndoSteps(), 16u);
    // Changed after the last snapshot, so the first undo goes back to 16.
    setParam (p.apvts, "delay.mix", 99.0f);

    for (int i = 0; i < 16; ++i)
    {
        ASSERT_TRUE (p.undo());
        // Undo number i gives 16 - i, from 16 down to 1, and gesture slot 0 follows the parameter.
        EXPECT_FLOAT_EQ (getParam (p.apvts, "delay.mix"), (float) (16 - i));
        EXPECT_FLOAT_EQ (p.gestureBank.slots[0].get (indexOf ("delay.mix")), (float) (16 - i));
    }
    // No step is left once 1 has been restored.
    EXPECT_FALSE (p.undo());
    EXPECT_EQ (p.getUndoHistory().getNumRedoSteps(), 16u);

    ASSERT_TRUE (p.redo());
    // One redo from the oldest state moves forward to 2.
    EXPECT_FLOAT_EQ (getParam (p.apvts, "delay.mix"), 2.0f);
    EXPECT_EQ (p.getUndoHistory().getNumUndoSteps() + p.getUndoHistory().getNumRedoSteps(), 16u);

    // A new snapshot clears the redo steps.
    p.pushUndoSnapshot();
    EXPECT_FALSE (p.getUndoHistory().canRedo());
    EXPECT_FALSE (p.redo());
}

// An undo brings back the gesture values and the properties kept in the history, but leaves the
// bank and the screen properties uiWidth, uiDarkMode and padKey2 as they are now.
TEST (UndoHistory, UndoRestoresGesturesButNotTheBankOrTheScreenSettings)
{
    QuorvaneProcessor p;
    p.apvts.state.setProperty ("uiWidth", 900, nullptr);
    p.apvts.state.setProperty ("padKey2", 70, nullptr);
    p.gestureBank.selectGesture (3);
    p.pushUndoSnapshot();

    setParam (p.apvts, "gate.depth", 5.0f); // not yet written back: the undo must still see it
    p.setActiveBank (1);
    p.apvts.state.setProperty ("uiWidth", 1400, nullptr);
    p.apvts.state.setProperty ("uiDarkMode", true, nullptr);
    p.apvts.state.removeProperty ("padKey2", nullptr);
    p.apvts.state.setProperty ("generateIntensity", 2, nullptr);

    ASSERT_TRUE (p.undo());
    EXPECT_EQ (p.gestureBank.currentBank.load(), 1);
    // The unwritten edit of 5 is undone to 100, the value gesture 3 held when the snapshot was
    // taken.
    EXPECT_FLOAT_EQ (p.gestureBank.slots[3].get (indexOf ("gate.depth")), 100.0f);
    EXPECT_EQ ((int) p.apvts.state.getProperty ("uiWidth"), 1400);
    EXPECT_TRUE ((bool) p.apvts.state.getProperty ("uiDarkMode"));
    EXPECT_FALSE (p.apvts.state.hasProperty ("padKey2"));
    EXPECT_FALSE (p.apvts.state.hasProperty ("generateIntensity")); // part of the history

    ASSERT_TRUE (p.redo());
    EXPECT_FLOAT_EQ (p.gestureBank.slots[3].get (indexOf ("gate.depth")), 5.0f);
    EXPECT_EQ ((int) p.apvts.state.getProperty ("generateIntensity"), 2);
    // Redo brings back the edit and generateIntensity, while uiWidth keeps its current 1400.
    EXPECT_EQ ((int) p.apvts.state.getProperty ("uiWidth"), 1400);
}

// storeAB keeps the current state as the alternate; each toggle swaps the live and alternate
// states, and the first toggle adds one undo step.
TEST (UndoHistory, AlternateStateSwapsBackAndForth)
{
    QuorvaneProcessor p;
    setParam (p.apvts, "filter.cutoff", 300.0f);
    p.storeAB();
    setParam (p.apvts, "filter.cutoff", 5000.0f);

    p.toggleAB();
    EXPECT_TRUE (p.isShowingB());
    EXPECT_NEAR (getParam (p.apvts, "filter.cutoff"), 300.0f, 0.5f);
    EXPECT_EQ (p.getUndoHistory().getNumUndoSteps(), 1u);

    p.toggleAB();
    EXPECT_FALSE (p.isShowingB());
    EXPECT_NEAR (getParam (p.apvts, "filter.cutoff"), 5000.0f, 0.5f);

    QuorvaneProcessor other;
    other.gestureBank.selectGesture (9);
    setParam (other.apvts, "crush.bits", 3.0f);
    // Flushes first, so the copied tree holds the crush.bits edit.
    other.gestureBank.flushDirtySlot();
    // loadStateTree takes a tree directly; it applies the other processor's selected gesture 9 and
    // its crush.bits of 3.
    p.loadStateTree (other.apvts.copyState());
    EXPECT_EQ (p.gestureBank.selectedPad.load(), 9);
    EXPECT_FLOAT_EQ (getParam (p.apvts, "crush.bits"), 3.0f);
}
