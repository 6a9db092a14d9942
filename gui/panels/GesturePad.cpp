/*
 * Draws one pad of the gesture grid and turns its mouse presses and menu picks into engine and
 * gesture-bank calls. The texts it paints are cached by refreshGestureTexts, and the three lit
 * states are cached by the setters; each of these repaints only on a change, so paint reads only
 * members and the look-and-feel. A left press selects the gesture, sends a pad-on event and hands
 * the keyboard focus on. The matching release sends the pad-off, or releaseMouseHold does when
 * that release never comes. A right press opens an asynchronous context menu whose chosen item ID
 * goes back through applyKeyCommand.
 */
#include "GesturePad.h"

#include "QuorvaneProcessor.h"
#include "state/StateProperties.h"
#include "look/Alt3dLookAndFeel.h"
#include "look/ContextMenuLookAndFeel.h"

#include <cmath>

namespace
{
    /** Relative luminance (sRGB), 0 for black to 1 for white. */
    double luminanceOf (juce::Colour c) noexcept
    {
        // Undoes the sRGB transfer curve of one 0..255 channel: 128 gives s of about 0.502, above
        // the 0.03928 knee, so the result is ((0.502 + 0.055) / 1.055)^2.4, about 0.216.
        const auto linear = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };

        // Weights the linear channels green most, then red, then blue: pure green alone gives
        // 0.7152 and pure blue 0.0722.
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    }

    double contrastOf (juce::Colour a, juce::Colour b) noexcept
    {
        const auto la = luminanceOf (a), lb = luminanceOf (b);
        // The ratio runs from 1 (equal luminance) to 21: black against white gives (1 + 0.05) / (0
        // + 0.05) = 21, and the 0.05 keeps black from dividing by zero.
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    /** Ink for text on the accent-lit body: the accent's own dark text colour or the screens'
        light one, whichever stands out more from the accent (dark on orange, light on green). */
    juce::Colour inkOnLitBody (const AccentTheme& accent) noexcept
    {
        const auto dark = accent.accentText;
        const auto light = ThemePalette::screenText;
        // A tie goes to the dark ink.
        return contrastOf (dark, accent.accentFace) >= contrastOf (light, accent.accentFace) ? dark : light;
    }
}

GesturePad::GesturePad (QuorvaneProcessor& processor, int index, ContextMenuLookAndFeel* menuLookAndFeelToUse)
    : processorRef (processor), padIndex (index), menuLookAndFeel (menuLookAndFeelToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // JUCE's own focus grab on a click would travel from the pad (which takes no focus) up to
    // the editor's canvas and on to its first focusable child, the "On" switch, which Return
    // toggles. The press hands the focus on itself instead (handOverKeyboardFocus).
    setMouseClickGrabsKeyboardFocus (false);

    // Fills the cached texts before the first paint, so paint never draws defaults in place of the
    // gesture.
    refreshGestureTexts();
}

GesturePad::~GesturePad() = default;

void GesturePad::refreshGestureTexts()
{
    const auto& bank = processorRef.gestureBank;
    auto name = bank.getGestureName (padIndex);
    auto summary = bank.getGestureSummary (padIndex, 0);
    const int key = bank.getPadKey (padIndex);

    // Compares all three before moving any, so an unchanged gesture costs no repaint.
    if (name == shownName && summary == shownSummary && key == shownKey)
        return;

    shownName = std::move (name);
    shownSummary = std::move (summary);
    shownKey = key;
    repaint();
}

//==============================================================================
void GesturePad::setPlaying (bool shouldBePlaying)
{
    if (playing != shouldBePlaying)
    {
        playing = shouldBePlaying;
        repaint();
    }
}

void GesturePad::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void GesturePad::setQueued (bool shouldBeQueued)
{
    if (queued != shouldBeQueued)
    {
        queued = shouldBeQueued;
        repaint();
    }
}

//==============================================================================
void GesturePad::applyKeyCommand (int command)
{
    auto& bank = processorRef.gestureBank;
    // Selects first: the bank's generate and clear calls act on the selected gesture, and this
    // points them at this pad.
    bank.selectGesture (padIndex);

    switch (command)
    {
        case PadCommand::regenerate:
        {
            // The snapshot is taken before the change, so an undo returns to the gesture as it
            // was.
            processorRef.pushUndoSnapshot();
            // The intensity comes from the root state and falls back to 1 when the property is
            // absent.
            const int intensity = processorRef.getRootProperties().get (state_properties::generateIntensity, 1);
            bank.generateSelected (intensity);
            refreshGestureTexts();
            break;
        }

        case PadCommand::clear:
            processorRef.pushUndoSnapshot();
            bank.clearSelected();
            // Also asks the engine to stop this pad once its gesture is reset.
            processorRef.engine.requestStop (padIndex);
            refreshGestureTexts();
            break;

        case PadCommand::copy: bank.copyGesture (padIndex); break;

        case PadCommand::paste:
            // An empty clipboard also skips the snapshot, so no undo step is recorded for a paste
            // that does not happen.
            if (bank.gestureClipboard.isValid())
            {
                processorRef.pushUndoSnapshot();
                bank.pasteGesture (padIndex);
                refreshGestureTexts();
            }
            break;

        case PadCommand::learnNote:
            // Pad learn targets follow on from firstPadTarget: pad 3 arms target firstPadTarget +
            // 3.
            processorRef.getMidiLearn().setLearnTarget (midi_learn::firstPadTarget + padIndex);
            break;

        case PadCommand::restoreDefaultNote:
            processorRef.resetPadNote (padIndex);
            repaint();
            break;

        default: break;
    }
}

juce::String GesturePad::noteText (int note)
{
    if (note < 0)
        return "aucune note";

    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}

juce::PopupMenu GesturePad::createContextMenu() const
{
    // The shortcut text is only a label beside the item; the menu binds no keys itself.
    auto item = [] (int id, const juce::String& text, const juce::String& shortcut, bool enabled)
    {
        juce::PopupMenu::Item i (text);
        i.itemID = id;
        i.shortcutKeyDescription = shortcut;
        i.isEnabled = enabled;
        return i;
    };

    const int note = processorRef.getMidiLearn().getPadNote (padIndex);
    const int defaultNote = midi_learn::defaultPadNote (padIndex);

    juce::PopupMenu menu;
    menu.setLookAndFeel (menuLookAndFeel);
    menu.addItem (item (PadCommand::regenerate, "Regenerate", "Ctrl+R", true));
    menu.addItem (item (PadCommand::clear, "Clear", "Ctrl+Backspace", true));
    menu.addItem (item (PadCommand::copy, "Copier", "Ctrl+C", true));
    // Item IDs are the PadCommand values, all non-zero, since 0 is the result of a dismissed menu.
    // Paste is greyed out while the clipboard holds no gesture.
    menu.addItem (item (PadCommand::paste, "Coller", "Ctrl+V", processorRef.gestureBank.gestureClipboard.isValid()));
    menu.addSeparator();
    menu.addItem (item (PadCommand::learnNote, "MIDI Learn (note : " + noteText (note) + ")", {}, true));

    // The restore item appears only while the pad's note differs from its default, for example
    // after a MIDI learn has moved it.
    if (note != defaultNote)
        menu.addItem (item (PadCommand::restoreDefaultNote,
                            "Retablir la note d'origine (" + noteText (defaultNote) + ")", {}, true));

    return menu;
}

void GesturePad::showContextMenu()
{
    // The result may arrive after the pad is gone (the editor closed with the menu open).
    createContextMenu().showMenuAsync (juce::PopupMenu::Options(),
                                       [pad = juce::Component::SafePointer<GesturePad> (this)] (int result)
                                       {
                                           // A result of 0 means the menu was dismissed; a null
                                           // SafePointer means the pad was deleted in the
                                           // meantime.
                                           if (result != 0 && pad != nullptr)
                                               pad->applyKeyCommand (result);
                                       });
}

//==============================================================================
void GesturePad::mouseDown (const juce::MouseEvent& e)
{
    // Any button selects the gesture, the right one included.
    processorRef.gestureBank.selectGesture (padIndex);

    if (e.mods.isRightButtonDown())
    {
        // Returns before the pad-on event: a right press plays nothing and sets no hold.
        showContextMenu();
        return;
    }

    // Pad-on first, then the hold flag, which lets releaseMouseHold send the matching pad-off if
    // the mouse-up never arrives.
    processorRef.engine.pushPadEvent (padIndex, true);
    heldByMouse = true;
    handOverKeyboardFocus();
}

void GesturePad::mouseUp (const juce::MouseEvent& e)
{
    // A right release sends no pad-off, matching the right press that sent no pad-on.
    if (! e.mods.isRightButtonDown())
    {
        processorRef.engine.pushPadEvent (padIndex, false);
        heldByMouse = false;
    }
}

void GesturePad::releaseMouseHold()
{
    // The flag keeps a second pad-off from following the one mouseUp already sent.
    if (heldByMouse)
    {
        processorRef.engine.pushPadEvent (padIndex, false);
        heldByMouse = false;
    }
}

void GesturePad::handOverKeyboardFocus()
{
    // The keys reach the editor once it holds the focus. Grabbing it on a component that does
    // not want it (the canvas) would hand it to that component's first focusable child, a
    // switch that Return toggles; the nearest enclosing component that takes the focus itself
    // (the editor) ignores Return.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        // Stops at the first ancestor that wants the focus even when it is not showing, so the
        // focus never passes on to a component further out.
        if (c->getWantsKeyboardFocus())
        {
            if (c->isShowing())
                c->grabKeyboardFocus();

            return;
        }
    }
}

//==============================================================================
void GesturePad::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The body is inset by one pixel on each side and never gets a negative size: a 100 x 80 pad
    // gives (1, 1, 98, 78).
    const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    // Sprites are drawn four pixels larger than the body on every side: the same pad gives (-3,
    // -3, 106, 86).
    const juce::Rectangle<float> imageArea (area.getX() - 4.0f, area.getY() - 4.0f,
                                            juce::jmax (0.0f, area.getWidth() + 8.0f),
                                            juce::jmax (0.0f, area.getHeight() + 8.0f));

    // The body is painted before the labels, so the text lands on top of the fill, the accent and
    // the dashes.
    paintBody (g, area, imageArea);
    paintLabels (g);
}

void GesturePad::paintBody (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<float> imageArea)
{
    constexpr float corner = 5.0f;
    auto* alt3d = dynamic_cast<Alt3dLookAndFeel*> (&getLookAndFeel());
    const auto accent = MaelricLookAndFeel::accentOf (*this);

    // The sprite is used only when the look-and-feel is an Alt3dLookAndFeel holding a valid pad
    // image; otherwise a gradient body is drawn.
    if (alt3d != nullptr && alt3d->getPadImage (false).isValid())
    {
        alt3d->drawSprite (g, alt3d->getPadImage (false), imageArea, juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        const auto& colours = MaelricLookAndFeel::getColours (*this);
        juce::ColourGradient gradient (colours.padTop, area.getTopLeft(), colours.padBottom, area.getBottomRight(),
                                       false);
        // The gradient runs from the top-left to the bottom-right corner, with the middle colour
        // at 45 % of the way.
        gradient.addColour (0.45, colours.padMiddle);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area, corner);

        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawRoundedRectangle (area, corner, 1.0f);

        g.setColour (juce::Colours::white.withAlpha (0.1f));
        // A faint highlight one pixel under the top edge, inset 5 pixels from the corners.
        g.drawLine (area.getX() + 5.0f, area.getY() + 1.0f, area.getRight() - 5.0f, area.getY() + 1.0f, 1.0f);
    }

    // Playing and selected look the same: the accent sprite or a solid accent fill covers the
    // whole body.
    if (playing || selected)
    {
        if (alt3d != nullptr && alt3d->getPadAccentImage().isValid())
        {
            alt3d->drawSprite (g, alt3d->getPadAccentImage(), imageArea, juce::RectanglePlacement::stretchToFit);
        }
        else
        {
            g.setColour (accent.accentFace);
            g.fillRoundedRectangle (area, corner);
        }
    }

    // Drawn last among the body layers, so the dashes stay visible over the accent fill.
    if (queued)
    {
        juce::Path outline;
        outline.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner);

        const float dashLengths[] = { 4.0f, 3.0f };
        juce::Path dashes;
        // Dashes of 4 pixels on and 3 off, stroked 1.6 wide along the rounded outline; the
        // resulting stroke path is then filled, not stroked again.
        juce::PathStrokeType (1.6f).createDashedStroke (dashes, outline, dashLengths, 2, {}, 1.0f);

        g.setColour (accent.accent.withAlpha (0.85f));
        g.fillPath (dashes);
    }
}

void GesturePad::paintLabels (juce::Graphics& g)
{
    const auto& colours = MaelricLookAndFeel::getColours (*this);
    const auto accent = MaelricLookAndFeel::accentOf (*this);
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (padLabelGrey);
    g.setFont (juce::Font (8.5f));
    // The key code is drawn as a single character in the top-right corner, 9 pixels in from the
    // sides and 6 from the top.
    g.drawText (juce::String::charToString ((juce::juce_wchar) shownKey),
                juce::Rectangle<int> (9, 6, juce::jmax (0, w - 18), juce::jmax (0, h - 12)),
                juce::Justification::topRight, true);

    const auto& summary = shownSummary;
    // The summary splits at its first "[": "abc [def]" gives "abc" on the first line and "[def]"
    // on the second. Without a bracket, the whole summary is the first line.
    const int bracket = summary.indexOf ("[");
    const auto firstLine = bracket >= 0 ? summary.substring (0, bracket).trim() : summary;
    const auto secondLine = bracket >= 0 ? summary.substring (bracket) : juce::String();

    constexpr int left = 16;
    // Text starts 16 pixels from the left and stops 14 from the right.
    const int textWidth = juce::jmax (0, w - 30);
    // The block is the 24-pixel name plus the 16-pixel first line, plus 14 more for a second line,
    // centred vertically: a 100-pixel pad with two lines starts at (100 - 54) / 2 = 23.
    const int blockHeight = secondLine.isNotEmpty() ? 54 : 40;
    const int top = (h - blockHeight) / 2;

    g.setColour (colours.padText);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (shownName, left, top, textWidth, 24, juce::Justification::bottomLeft, true);

    g.setColour (colours.padSummaryText);
    g.setFont (juce::Font ("Courier New", 11.5f, juce::Font::plain));
    g.drawText (firstLine, left, top + 24, textWidth, 16, juce::Justification::topLeft, true);

    if (secondLine.isNotEmpty())
    {
        // The accent would vanish on the accent-lit body of a selected or playing pad.
        g.setColour (playing || selected ? inkOnLitBody (accent) : accent.accent.withAlpha (0.7f));
        g.setFont (juce::Font ("Courier New", 10.0f, juce::Font::plain));
        g.drawText (secondLine, left, top + 40, textWidth, 14, juce::Justification::topLeft, true);
    }
}
