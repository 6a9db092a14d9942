#pragma once

// Loads the built Quorvane.vst3 through JUCE's VST3 hosting, as a host application would.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace host_support
{
    inline juce::File bundlePath()
    {
        if (auto* env = std::getenv ("QUORVANE_VST3"))
            return juce::File (env);
        return juce::File (QUORVANE_VST3_PATH);
    }

    /** What a host is given to load: the bundle on Linux; JUCE 7's Windows host loads the DLL
        inside the bundle. */
    inline juce::File pluginFile()
    {
#if JUCE_WINDOWS
        return bundlePath().getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile ("Quorvane.vst3");
#else
        return bundlePath();
#endif
    }

    inline std::unique_ptr<juce::PluginDescription> describePlugin()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, pluginFile().getFullPathName());
        if (found.isEmpty())
            return {};
        return std::make_unique<juce::PluginDescription> (*found[0]);
    }

    inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
    {
        auto description = describePlugin();
        if (description == nullptr)
            return {};
        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    /** The plug-in's own parameters: JUCE's wrapper adds a bypass parameter and
        controller-emulation parameters, which a host shows too but which are not ours. */
    inline std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
    {
        std::vector<juce::AudioProcessorParameter*> result;
        for (auto* p : plugin.getParameters())
        {
            const auto name = p->getName (100);
            if (name.startsWith ("MIDI CC ") || name == "Bypass" || p == plugin.getBypassParameter())
                continue;
            result.push_back (p);
        }
        return result;
    }

    inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : ownParameters (plugin))
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    /** The parameter ID a VST3 host sees for one of our string IDs (JUCE's hashing scheme). */
    inline juce::String vst3ParameterId (const juce::String& id)
    {
        return juce::String ((int) (id.hashCode() & 0x7fffffff));
    }

    /** Gives the plug-in `blob` as its component state the way a host restores a project: inside
        the state a JUCE host keeps for a VST3 plug-in, in place of the blob the plug-in saved. */
    inline bool setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* componentElement = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
        if (componentElement == nullptr)
            return false;

        componentElement->deleteAllTextElements();
        componentElement->addTextElement (blob.toBase64Encoding());
        juce::MemoryBlock newHostState;
        juce::AudioProcessor::copyXmlToBinary (*hostXml, newHostState);
        plugin.setStateInformation (newHostState.getData(), (int) newHostState.getSize());
        return true;
    }

    /** The plug-in's own blob inside the state a JUCE host keeps for a VST3 plug-in. */
    inline juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock component;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* element = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (element->getAllSubText());
        return component;
    }
}
