#pragma once

// Shared helpers of the editor tests: paint a component (or a drawing routine) into an
// image, probe its pixels, and install the embedded fonts the way an open editor does.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <functional>

#include "MessageLoop.h"
#include "look/MaelricLookAndFeel.h"
#include "look/ScopedDefaultLookAndFeel.h"

namespace editor_testing
{
    /** A cleared (transparent) software image, so that pixel values never depend on a GPU. */
    inline juce::Image makeImage (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    }

    /** Paints the component and its children, as on screen, into a new image of its size. */
    inline juce::Image paintComponent (juce::Component& component)
    {
        auto image = makeImage (component.getWidth(), component.getHeight());
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        return image;
    }

    /** Runs a drawing routine on a new image of the given size. */
    inline juce::Image paintWith (int width, int height, const std::function<void (juce::Graphics&)>& draw)
    {
        auto image = makeImage (width, height);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    /** True when every channel of the two colours is within the tolerance. */
    inline bool coloursClose (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
               && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
               && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
               && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
    }

    /** A gtest check of one pixel, with the colours in the message when it fails. */
    inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                               int tolerance = 3)
    {
        const auto actual = image.getPixelAt (x, y);
        if (coloursClose (actual, expected, tolerance))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                             << ", expected " << expected.toDisplayString (true);
    }

    /** The number of pixels in the area that the predicate accepts. */
    inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                            const std::function<bool (juce::Colour)>& accept)
    {
        auto count = 0;
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (accept (image.getPixelAt (x, y)))
                    ++count;
        return count;
    }

    /** The number of pixels whose colour (alpha ignored) is near the given opaque one. */
    inline int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 12)
    {
        return countPixels (image, image.getBounds(),
                            [colour, tolerance] (juce::Colour c) {
                                return c.getAlpha() > 200
                                       && coloursClose (c.withAlpha ((juce::uint8) 255), colour, tolerance);
                            });
    }

    /** True when the two images have the same size and pixels. */
    inline bool imagesEqual (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** A left-button mouse event on the component at a point of its own, as the mouse
        sends it: for calling mouseDown, mouseDrag and mouseUp directly. */
    inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                          juce::Point<float> mouseDownPosition, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &component,
                 &component,
                 now,
                 mouseDownPosition,
                 now,
                 1,
                 dragged };
    }

    inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
    {
        return mouseEventAt (component, position, position);
    }

    /** Gives the component's window the window system's focus, then the component the keyboard
        focus; returns whether it has it. The window system may hand the focus over only once its
        window shows, so the grab is tried again while the message loop runs. */
    inline bool takeKeyboardFocus (juce::Component& target)
    {
        return testing_support::pumpMessagesUntil (
            [&]
            {
                target.grabKeyboardFocus();
                return target.hasKeyboardFocus (false);
            });
    }

    /** The embedded fonts in place for the whole process while it lives, as an open editor
        installs them: a MaelricLookAndFeel as JUCE's default look-and-feel. */
    struct ScopedEmbeddedFonts
    {
        MaelricLookAndFeel lookAndFeel { orangeAccent };
        ScopedDefaultLookAndFeel installed { lookAndFeel };
    };

    /** Puts the live accent back as it was, so tests that switch accents leave no trace. */
    struct ScopedLiveAccent
    {
        ~ScopedLiveAccent() { currentAccent = saved; }
        LiveAccentColours saved = currentAccent;
    };
}
