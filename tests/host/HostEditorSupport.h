#pragma once

// The plug-in's editor opened as a host opens it: JUCE's hosting wraps the plug-in's view
// (IPlugView) in an editor component, which a top-level window of the host holds on the
// desktop. The view runs on the host's message loop, so the tests pump it while they wait.
//
// What the screen shows is read back from the window system (the plug-in paints its view
// with its own copy of JUCE, out of the host's reach): X11 on Linux, GDI on Windows.

#include "HostTestSupport.h"
#include "../MessageLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace host_editor
{
    /** The test programs run side by side on one display, where a window opened later covers
        the others: a test that reads its windows from the screen or clicks them takes its turn
        with the screen first (for its whole run), so that no other test's window comes over its
        own. Other tests run on beside it. */
    class ScreenTurn
    {
    public:
        ScreenTurn()
            : lock ("QuorvaneHostScreen"
                    + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).retainCharacters ("0123456789"))
        {
            held = lock.enter (250 * 1000);
        }

        ~ScreenTurn()
        {
            if (held)
                lock.exit();
        }

    private:
        juce::InterProcessLock lock;
        bool held = false;
    };

    /** A host's editor window: a top-level window with the hosted editor at its top-left corner,
        following the editor's size. The window owns the editor, so deleting it closes the view. */
    class EditorWindow : public juce::Component
    {
    public:
        EditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> position)
        {
            editor.reset (plugin.createEditorIfNeeded());
            if (editor == nullptr)
                return;

            // Opaque: a see-through window on Windows is a layered one, which does not show the
            // plug-in's child window.
            setOpaque (true);
            addAndMakeVisible (*editor);
            setTopLeftPosition (position);
            setSize (editor->getWidth(), editor->getHeight());
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            setVisible (true);
        }

        ~EditorWindow() override { editor = nullptr; }

        juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

        void childBoundsChanged (juce::Component* child) override
        {
            if (child == editor.get())
                setSize (editor->getWidth(), editor->getHeight());
        }

    private:
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    /** Pixels of a window as the screen shows them (its children's windows included, so the
        plug-in's view too), 0xRRGGBB, row by row. Empty where the screen cannot be read. */
    struct ScreenImage
    {
        ScreenImage() = default;
        ScreenImage (int w, int h) : width (w), height (h), pixels ((size_t) (w * h)) {}

        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;

        bool isEmpty() const noexcept { return pixels.empty(); }
        std::uint32_t at (int x, int y) const { return pixels[(size_t) (y * width + x)]; }
    };

    /** The area (in the window's own coordinates) of a top-level window, as on screen; empty
        while another window covers part of it. */
    ScreenImage grabWindow (juce::Component& window, juce::Rectangle<int> area);

    /** The share of pixels of an image that a painted view shows and an unpainted window does not:
        neither black (the host's editor background) nor white (the unpainted screen). */
    inline double paintedShare (const ScreenImage& image)
    {
        if (image.isEmpty())
            return 0.0;
        size_t painted = 0;
        for (auto pixel : image.pixels)
            if (pixel != 0 && pixel != 0xffffff)
                ++painted;
        return (double) painted / (double) image.pixels.size();
    }

    /** Brings the window above all others, so that a click at its position reaches it. */
    void raiseWindow (juce::Component& window);

    /** Waits until the window shows the plug-in's view over all of the editor, raising it while
        another window covers it; returns the last image taken. */
    inline ScreenImage waitForPaintedView (EditorWindow& window, int timeoutMilliseconds = 10000)
    {
        ScreenImage image;
        testing_support::pumpMessagesUntil (
            [&]
            {
                auto* editor = window.getEditor();
                image = grabWindow (window, editor != nullptr ? editor->getBounds() : juce::Rectangle<int>());
                if (image.isEmpty())
                    raiseWindow (window);
                return paintedShare (image) > 0.97;
            },
            timeoutMilliseconds);
        return image;
    }

    /** Whether the screen can be read and clicked here (the window-system checks run only then). */
    bool screenIsReachable();

    /** The names of the visible top-level windows of this process: the host's windows and the
        plug-in's own (its popup menus and dialogs among them). */
    juce::StringArray ownTopLevelWindowNames();

    /** A click of the real mouse at a position inside a top-level window; the button stays down
        when `release` is false (a popup menu opens on the press). */
    void clickAt (juce::Component& window, juce::Point<int> position, bool rightButton, bool release = true);

    /** Rewrites root properties of the plug-in's state tree through the state a host keeps. */
    inline bool setRootProperties (juce::AudioPluginInstance& plugin,
                                   const std::map<juce::String, juce::var>& properties)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (hostXml == nullptr || hostXml->getChildByName ("IComponent") == nullptr)
            return false;

        auto* componentElement = hostXml->getChildByName ("IComponent");
        const auto blob = host_support::componentState (hostState);
        auto tree = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        if (tree == nullptr || blob.getSize() < 9)
            return false;
        for (const auto& [name, value] : properties)
            tree->setAttribute (name, value.toString());

        // The wrapper's own data follows our XML: keep it.
        const auto xmlLength = juce::ByteOrder::littleEndianInt (static_cast<const std::uint8_t*> (blob.getData()) + 4);
        juce::MemoryBlock rewritten;
        juce::AudioProcessor::copyXmlToBinary (*tree, rewritten);
        const auto tailStart = (size_t) xmlLength + 9;
        if (tailStart < blob.getSize())
            rewritten.append (static_cast<const char*> (blob.getData()) + tailStart, blob.getSize() - tailStart);

        componentElement->deleteAllTextElements();
        componentElement->addTextElement (rewritten.toBase64Encoding());
        juce::MemoryBlock newHostState;
        juce::AudioProcessor::copyXmlToBinary (*hostXml, newHostState);
        plugin.setStateInformation (newHostState.getData(), (int) newHostState.getSize());
        return true;
    }

    /** A root property of the plug-in's state tree, as the host's saved state holds it. */
    inline juce::String rootProperty (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto blob = host_support::componentState (hostState);
        if (auto tree = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
            return tree->getStringAttribute (name);
        return {};
    }
}
