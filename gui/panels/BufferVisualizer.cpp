/*
 * Draws the waveform display from values polled on a timer. The constructor reads a first Frame.
 * Each 30 Hz tick, frameRepaintArea stores a new Frame in `shown` and returns the whole bounds
 * only when it differs from the last one. paint then draws from `shown`, bringing the envelope up
 * to date from the capture buffer for the current width.
 */
#include "BufferVisualizer.h"

#include "capture/CaptureBuffer.h"
#include "gesture/GestureEngine.h"
#include "QuorvaneProcessor.h"
#include "look/MaelricLookAndFeel.h"
#include "panels/PlayingPosition.h"

BufferVisualizer::BufferVisualizer (QuorvaneProcessor& processor)
    : BufferVisualizer (processor.captureBuffer, processor.engine)
{
}

BufferVisualizer::BufferVisualizer (const CaptureBuffer& captureToShow, const GestureEngine& engineToFollow)
    : capture (captureToShow), engine (engineToFollow)
{
    // Starting from the current values means the first tick repaints only if something changed
    // after construction.
    shown = readFrame();
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

BufferVisualizer::~BufferVisualizer()
{
    stopTimer();
}

void BufferVisualizer::setDark (bool shouldBeDark)
{
    if (dark == shouldBeDark)
        return;

    dark = shouldBeDark;
    repaint();
}

BufferVisualizer::Frame BufferVisualizer::readFrame() const noexcept
{
    Frame frame;
    frame.totalWritten = capture.totalWritten.load (std::memory_order_acquire);
    frame.capacity = capture.capacity.load();
    frame.anyVoiceActive = engine.anyVoiceActive.load();
    // With no gesture playing the position reads -1, which paint takes as no bar.
    frame.markerPosition = playingGesturePosition (engine).value_or (-1.0f);
    return frame;
}

juce::RectangleList<int> BufferVisualizer::frameRepaintArea()
{
    const auto previous = shown;
    shown = readFrame();

    juce::RectangleList<int> area;
    // Equal frames give an empty list, so an idle display makes the timer repaint nothing.
    if (! (shown == previous))
        area.add (getLocalBounds());
    return area;
}

void BufferVisualizer::timerCallback()
{
    for (const auto& r : frameRepaintArea())
        repaint (r);
}

void BufferVisualizer::paint (juce::Graphics& g)
{
    const auto& frame = shown;

    const auto area = getLocalBounds().toFloat();
    MaelricLookAndFeel::drawScreen (g, area, dark, 4.0f,
                                    dark ? juce::Colours::transparentBlack : ThemePalette::screenFill);

    const int width = getWidth();
    // With nothing captured yet, or no width, only the empty screen is drawn.
    if (frame.totalWritten == 0 || width <= 0)
        return;

    envelope.update (capture, width);

    const auto accent = MaelricLookAndFeel::accentOf (*this).accent;
    g.setColour (frame.anyVoiceActive ? accent : accent.withAlpha (0.45f));

    const float centre = area.getY() + area.getHeight() / 2.0f;
    // 0.48 leaves a small margin: at height 100 the scale is 48, so a full-scale sample reaches 48
    // px from the centre, and jlimit clips anything louder.
    const float scale = area.getHeight() * 0.48f;

    for (int i = 0; i < envelope.getNumColumns(); ++i)
    {
        const float up = juce::jlimit (0.0f, scale, envelope.getHigh (i) * scale);
        const float down = juce::jlimit (0.0f, scale, -envelope.getLow (i) * scale);
        // The +1 makes a silent column still draw one pixel on the centre line.
        g.drawVerticalLine ((int) area.getX() + i, centre - up, centre + down + 1.0f);
    }

    if (frame.markerPosition >= 0.0f)
    {
        g.setColour (ThemePalette::screenText.withAlpha (0.8f));
        // A 2 px bar centred on the fraction: width 200 and position 0.5 put it from x 99 to 101.
        g.fillRect (juce::Rectangle<float> (area.getX() + area.getWidth() * frame.markerPosition - 1.0f, area.getY(),
                                            2.0f, area.getHeight()));
    }
}
