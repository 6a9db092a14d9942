/*
 * Loads the built VST3 bundle through JUCE's hosting and checks what a host sees of it: the
 * description it reports, its parameter IDs in order, the bus layouts it accepts, its audio path
 * with the output gain, and a round trip of its saved state. Each test loads its own instance, so
 * no test sees another's parameter changes.
 */
#include "HostTestSupport.h"

using namespace host_support;

namespace
{
    // The IDs in the order the plug-in must expose them. The number of entries is also the
    // expected parameter count, so a new parameter needs its ID added here in its place.
    const char* const parameterIds[] = {
        "global.enabled",       "global.dryWet",     "global.outputGain", "global.triggerMode",
        "global.gestureLength", "global.quantize",   "global.latch",      "global.limiter",
        "stutter.trigger",      "macro.repeat",      "macro.repeatDiv",   "macro.movement",
        "macro.space",          "macro.destroy",     "stutter.on",        "stutter.division",
        "stutter.divisionType", "stutter.smoothing", "stutter.reverse",   "gate.on",
        "gate.division",        "gate.depth",        "gate.attack",       "gate.release",
        "gate.pattern",         "filter.on",         "filter.type",       "filter.cutoff",
        "filter.resonance",     "filter.mod",        "pitch.on",          "pitch.semitones",
        "pitch.glide",          "delay.on",          "delay.division",    "delay.feedback",
        "delay.filterFreq",     "delay.mix",         "delay.pingpong",    "crush.on",
        "crush.bits",           "crush.rate",        "crush.mix",         "tape.on",
        "tape.curve",           "reverb.on",         "reverb.size",       "reverb.damp",
        "reverb.mix",           "divide.on",         "divide.factor",     "divide.bars",
        "divide.smoothing",     "flanger.on",        "flanger.rate",      "flanger.depth",
        "flanger.feedback",     "flanger.mix",       "flanger.stereo",    "drive.on",
        "drive.amount",         "drive.tone",        "drive.mix",         "ringmod.on",
        "ringmod.freq",         "ringmod.mix",       "motion.target",     "motion.shape",
        "motion.direction",     "motion.amount",     "clock.bpm"
    };
}

TEST (VST3Host, DescribesTheBundle)
{
    // Stops early, printing the expected path, when no bundle directory exists, instead of failing
    // later inside describePlugin.
    ASSERT_TRUE (bundlePath().isDirectory()) << bundlePath().getFullPathName();
    auto description = describePlugin();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Quorvane");
    EXPECT_EQ (description->manufacturerName, "Maelric Audio");
    EXPECT_EQ (description->version, "1.0.0");
    // The check uses contains rather than equality, so category words beside Fx still pass.
    EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->pluginFormatName, "VST3");
}

TEST (VST3Host, ExposesTheParametersByIdInOrder)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto params = ownParameters (*plugin);
    // This is an ASSERT rather than an EXPECT because the loop indexes parameterIds by the
    // parameters' index, and a longer parameter list would read past the table.
    ASSERT_EQ (params.size(), std::size (parameterIds));

    for (size_t i = 0; i < params.size(); ++i)
    {
        // Only a hosted parameter reports the ID the plug-in gave it, so a failed cast fails the
        // test here.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), vst3ParameterId (parameterIds[i])) << parameterIds[i];
    }

    // Index 2 is "global.outputGain" and index 8 is "stutter.trigger" in the table, so these
    // checks tie display names to positions.
    EXPECT_EQ (params[2]->getName (100), "Output");
    EXPECT_EQ (params[8]->getName (100), "Gesture Trigger");
    EXPECT_EQ (params[0]->getText (params[0]->getValue(), 10), "On");
}

TEST (VST3Host, AcceptsOnlyTheSupportedBusLayouts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    auto layoutOf = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (stereo, stereo)));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (mono, mono)));
    // Mono in to stereo out is accepted, but stereo in to mono out is not.
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (mono, stereo)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (stereo, mono)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (
        layoutOf (juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic())));
}

TEST (VST3Host, ProcessesAudioAndAppliesTheOutputGain)
{
    // The 48000 Hz rate and 512-sample block match the buffer below; prepareToPlay is called again
    // before any processing.
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Sample n of block b is 0.5·sin(0.06·(512·b + n)), so the sine runs on across blocks without
    // a jump; for example, block 1 starts at phase 30.72 radians.
    auto fill = [&buffer] (int block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (0.06 * (block * 512 + i)));
    };

    // Default settings and nothing triggered: the signal passes at its own level.
    fill (0);
    // The copy is taken before processing because processBlock overwrites the buffer in place.
    const juce::AudioBuffer<float> input (buffer);
    plugin->processBlock (buffer, midi);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i), 1e-6f);

    auto* gain = findParameter (*plugin, "Output");
    ASSERT_NE (gain, nullptr);
    // getValueForText turns "-12" into the normalised value, so the test does not depend on how
    // the gain range is mapped.
    gain->setValueNotifyingHost (gain->getValueForText ("-12"));
    // Blocks 1 to 9 (4608 samples) run after the change, and only block 10 is measured.
    for (int block = 1; block < 10; ++block)
    {
        fill (block);
        plugin->processBlock (buffer, midi);
    }
    fill (10);
    const juce::AudioBuffer<float> quietInput (buffer);
    plugin->processBlock (buffer, midi);
    // At -12 dB the linear factor is 10^(-12/20), about 0.251.
    const float expected = std::pow (10.0f, -12.0f / 20.0f);
    // Every 17th sample of channel 1 is compared against the input scaled by that factor.
    for (int i = 0; i < 512; i += 17)
        ASSERT_NEAR (buffer.getSample (1, i), quietInput.getSample (1, i) * expected, 2e-3f);

    plugin->releaseResources();
}

TEST (VST3Host, SavesAndRestoresItsState)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    auto* cutoff = findParameter (*plugin, "Filter Cutoff");
    auto* bpm = findParameter (*plugin, "Clock BPM");
    ASSERT_NE (cutoff, nullptr);
    ASSERT_NE (bpm, nullptr);
    // Both values are normalised, in the range 0 to 1.
    cutoff->setValueNotifyingHost (0.25f);
    bpm->setValueNotifyingHost (0.75f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    // The saved state must hold more than 8 bytes.
    ASSERT_GT (state.getSize(), 8u);

    auto other = loadPlugin();
    ASSERT_NE (other, nullptr);
    other->setStateInformation (state.getData(), (int) state.getSize());

    // Cutoff is compared with what the first instance reports rather than with the 0.25 it was
    // given; BPM must come back as 0.75 within 1e-4.
    EXPECT_NEAR (findParameter (*other, "Filter Cutoff")->getValue(), cutoff->getValue(), 1e-4f);
    EXPECT_NEAR (findParameter (*other, "Clock BPM")->getValue(), 0.75f, 1e-4f);

    juce::MemoryBlock again;
    other->getStateInformation (again);
    // Saving the restored instance must give a byte-for-byte equal block, so restoring neither
    // drops nor adds anything.
    EXPECT_EQ (again, state);
}
