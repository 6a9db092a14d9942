#pragma once

// The pad grid as the editor holds it, for the pad and grid tests: a prepared processor, and
// the grid on a canvas beside a focusable "On" switch, inside a component that takes the
// keyboard focus itself, in a window on the virtual display. Mouse and key events go through
// the window's peer, so JUCE's own click and focus handling runs as on screen.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <vector>

#include "EditorTestSupport.h"
#include "TestHelpers.h"
#include "panels/GestureGridView.h"

namespace editor_testing
{
    /** The editor's nesting: window (takes the focus) > canvas (does not) > "On" switch and grid. */
    struct EditorLikeWindow : public juce::Component
    {
        explicit EditorLikeWindow (QuorvaneProcessor& processor) : grid (processor)
        {
            setWantsKeyboardFocus (true);
            addAndMakeVisible (canvas);
            canvas.addAndMakeVisible (onSwitch);
            canvas.addAndMakeVisible (grid);

            setSize (460, 380);
            canvas.setBounds (getLocalBounds());
            onSwitch.setBounds (10, 10, 60, 24);
            grid.setBounds (29, 50, 400, 300);
        }

        ~EditorLikeWindow() override
        {
            if (isOnDesktop())
                removeFromDesktop();
        }

        juce::Component canvas;
        juce::ToggleButton onSwitch { "On" };
        GestureGridView grid;
    };

    struct GridRig
    {
        GridRig()
        {
            window.addToDesktop (0);
            window.setVisible (true);
        }

        QuorvaneProcessor& processor() { return *prepared; }
        GestureGridView& grid() { return window.grid; }
        GesturePad& pad (int index) { return *window.grid.getPad (index); }

        /** A press and a release through the window's peer, at a point of a component. */
        void mouseDown (juce::Component& target, juce::Point<int> local, juce::ModifierKeys buttons)
        {
            send (target, local, buttons);
        }

        void mouseUp (juce::Component& target, juce::Point<int> local) { send (target, local, {}); }

        void click (juce::Component& target, juce::Point<int> local,
                    juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
        {
            mouseDown (target, local, buttons);
            mouseUp (target, local);
        }

        void clickPad (int index, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
        {
            click (pad (index), pad (index).getLocalBounds().getCentre(), buttons);
        }

        /** A key press delivered as the window system delivers it: to the focused component,
            then up its parents until one takes it. */
        bool pressKey (int keyCode) { return window.getPeer()->handleKeyPress (juce::KeyPress (keyCode)); }

        /** Empties the pad-event queue as the audio thread would and returns what it held. */
        std::vector<PadEvent> takePadEvents()
        {
            std::vector<PadEvent> events;
            PadEvent e;
            while (processor().engine.padEvents.pop (e))
                events.push_back (e);
            return events;
        }

        /** Runs silent blocks through the processor, as the host's audio thread does. */
        void processBlocks (int numBlocks)
        {
            for (int i = 0; i < numBlocks; ++i)
            {
                juce::AudioBuffer<float> buffer (2, prepared.blockSize);
                buffer.clear();
                juce::MidiBuffer midi;
                prepared->processBlock (buffer, midi);
            }
        }

        /** Gives the window's peer the window system's focus, then a component the keyboard focus. */
        bool focus (juce::Component& target) { return takeKeyboardFocus (target); }

        testing_support::ScopedConfigFolder config; // before the processor, which reads the mappings file
        testing_support::PreparedProcessor prepared;
        EditorLikeWindow window { *prepared };

    private:
        void send (juce::Component& target, juce::Point<int> local, juce::ModifierKeys buttons)
        {
            const auto position = window.getLocalPoint (&target, local).toFloat();
            window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                                juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation,
                                                juce::Time::currentTimeMillis());
        }
    };
}
