/*
 * Implements the audition keyboard. Mouse events turn a position into a note through the key
 * geometry, and pressNote and releaseNote keep pressedNote and the held array in step while firing
 * the callbacks. Callers can also set held and highlighted notes directly. A key that becomes held
 * gets a flash level of 1, which a 30 Hz timer fades until every level is zero. Paint draws the
 * white keys first and the black keys over them, so noteAtPosition tests black keys first to match
 * what is seen.
 */
#include "widgetkit/PianoKeyboard.h"

#include "widgetkit/FramePainters.h"
#include "widgetkit/TextStyle.h"
#include "widgetkit/Theme.h"

namespace lustav::widgets
{
namespace
{
// Black keys are 58% of a white key's width and 62% of the keyboard's height. paint writes the
// same proportions out as literals (0.29 is half of 0.58), so both places must change together.
constexpr float blackKeyWidthRatio = 0.58f;
constexpr float blackKeyHeightRatio = 0.62f;
// Flash level lost per timer tick. A flash of 1 drops to 0.04 after 8 ticks and is clamped to 0 on
// the 9th, about 0.3 s at 30 Hz.
constexpr float flashStep = 0.12f;

juce::Colour role (ColourRole r) { return getDefaultTheme().getColour (r); }
} // namespace

PianoKeyboard::PianoKeyboard()
{
    // With the default range of 24 keys from note 36, 14 white keys share 616 px, so each is 44 px
    // wide.
    setSize (616, 96);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Piano keyboard");
    setHelpText ("Play audition notes.");
}

PianoKeyboard::~PianoKeyboard()
{
    // Stops the fade timer so no tick runs during destruction.
    stopTimer();
    onNoteOn = nullptr;
    onNoteOff = nullptr;
}

//==============================================================================
void PianoKeyboard::setKeyRange (int lowest, int count)
{
    // The lowest note is clamped to 0..127. The count is at least 1 and never runs past note 127;
    // for example lowest 120 with count 24 gives 8 keys.
    lowestNote = juce::jlimit (0, 127, lowest);
    keyCount = count < 1 ? 1 : juce::jmin (count, 128 - lowestNote);

    // A key still down under the mouse would otherwise vanish without its note-off
    // and leave the note hanging.
    if (pressedNote >= 0 && (pressedNote < lowestNote || pressedNote >= lowestNote + keyCount))
        releaseNote (pressedNote);

    repaint();
}

void PianoKeyboard::setScale (int root, int mask)
{
    // Wraps the root into 0..11 even when it is negative: -1 becomes 11.
    scaleRoot = ((root % 12) + 12) % 12;
    // Keeps one bit per semitone above the root. 0xfff marks every note as in scale, so nothing is
    // shaded.
    scaleMask = mask & 0xfff;
    repaint();
}

void PianoKeyboard::setKeyHeld (int note, bool isHeld)
{
    // Ignores out-of-range notes and repeated reports of the same state, so a repeated "held" does
    // not restart the flash.
    if (! juce::isPositiveAndBelow (note, 128) || held[(size_t) note] == isHeld)
        return;

    held[(size_t) note] = isHeld;
    // Only a change to held starts a flash; a release lets a running flash fade on its own.
    if (isHeld)
        startFlash (note);
    repaint();
}

void PianoKeyboard::setKeyHighlighted (int note, bool isHighlighted)
{
    if (! juce::isPositiveAndBelow (note, 128) || highlighted[(size_t) note] == isHighlighted)
        return;

    highlighted[(size_t) note] = isHighlighted;
    repaint();
}

void PianoKeyboard::clearKeys()
{
    held.fill (false);
    highlighted.fill (false);
    flash.fill (0.0f);
    // Forgets the mouse-pressed note without calling onNoteOff.
    pressedNote = -1;
    stopTimer();
    repaint();
}

void PianoKeyboard::pressNote (int note, float velocity)
{
    // noteAtPosition returns -1 off the keys, so a click there plays nothing.
    if (note < 0)
        return;

    pressedNote = note;

    // Only notes below 128 touch the arrays. A note already held from outside is not re-flashed,
    // but onNoteOn still fires.
    if (note < 128 && ! held[(size_t) note])
    {
        held[(size_t) note] = true;
        startFlash (note);
        repaint();
    }

    if (onNoteOn)
        onNoteOn (note, velocity);
}

void PianoKeyboard::releaseNote (int note)
{
    if (note < 0)
        return;

    // pressedNote is cleared only when it is the note being released.
    if (pressedNote == note)
        pressedNote = -1;

    // This clears held even when the hold came from setKeyHeld.
    if (note < 128 && held[(size_t) note])
    {
        held[(size_t) note] = false;
        repaint();
    }

    if (onNoteOff)
        onNoteOff (note);
}

void PianoKeyboard::startFlash (int note)
{
    flash[(size_t) note] = 1.0f;
    // All flashes share one timer, so it is started only if it is idle.
    if (! isTimerRunning())
        startTimerHz (30);
}

void PianoKeyboard::timerCallback()
{
    bool anyLeft = false;
    for (auto& level : flash)
    {
        // Every level falls by flashStep and is clamped at 0. The timer stops once no key still
        // glows.
        if (level > 0.0f)
            level = juce::jmax (0.0f, level - flashStep);
        anyLeft = anyLeft || level > 0.0f;
    }

    repaint();
    if (! anyLeft)
        stopTimer();
}

//==============================================================================
bool PianoKeyboard::isBlackKey (int note) noexcept
{
    // Pitch classes 1, 3, 6, 8 and 10 are the black keys. The double modulo keeps negative notes
    // in 0..11.
    switch (((note % 12) + 12) % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

int PianoKeyboard::whiteKeyCount() const noexcept
{
    int n = 0;
    for (int note = lowestNote; note < lowestNote + keyCount; ++note)
        n += isBlackKey (note) ? 0 : 1;
    // Never less than 1, so keyWidth never divides by zero, for example when the range is a single
    // black key.
    return juce::jmax (1, n);
}

// Counts the white keys from lowestNote below note. For a white key this is its slot. For a black
// key it is the slot of the next white key, whose left edge is where the black key is centred.
int PianoKeyboard::whiteIndex (int note) const noexcept
{
    int n = 0;
    for (int k = lowestNote; k < note; ++k)
        n += isBlackKey (k) ? 0 : 1;
    return n;
}

float PianoKeyboard::keyWidth() const noexcept
{
    return (float) getWidth() / (float) whiteKeyCount();
}

juce::Rectangle<float> PianoKeyboard::whiteKeyBounds (int note) const
{
    const auto ww = keyWidth();
    return { (float) whiteIndex (note) * ww, 0.0f, ww, (float) getHeight() };
}

juce::Rectangle<float> PianoKeyboard::blackKeyBounds (int note) const
{
    const auto ww = keyWidth();
    const auto w = blackKeyWidthRatio * ww;
    // Example: a 44 px white key gives a 25.52 px black key. For C# just above the lowest C, x =
    // 44 - 12.76 = 31.24, and at 96 px tall the key is 59.52 px high.
    return { (float) whiteIndex (note) * ww - w * 0.5f, 0.0f, w, blackKeyHeightRatio * (float) getHeight() };
}

juce::String PianoKeyboard::noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The octave is note / 12 - 1, so 60 reads "C4" and 36 reads "C2".
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (note / 12 - 1);
}

int PianoKeyboard::noteAtPosition (juce::Point<float> p) const
{
    const int end = lowestNote + keyCount;

    // Black keys lie on top of white keys, so they must win the hit test.
    for (int note = lowestNote; note < end; ++note)
        if (isBlackKey (note))
        {
            const auto r = blackKeyBounds (note);
            if (p.x >= r.getX() && p.x < r.getRight() && p.y >= 0.0f && p.y < r.getHeight())
                return note;
        }

    for (int note = lowestNote; note < end; ++note)
        if (! isBlackKey (note))
        {
            const auto r = whiteKeyBounds (note);
            if (p.x >= r.getX() && p.x < r.getRight() && p.y >= 0.0f && p.y < (float) getHeight())
                return note;
        }

    // Returns -1 for points above or below the keys or past the last key.
    return -1;
}

float PianoKeyboard::velocityForY (float y) const
{
    const auto h = (float) getHeight();
    // Falls back to a fixed 0.8 when position velocity is off, or when the height leaves no range
    // to divide by.
    if (! velocityByPosition || h <= 1.0f)
        return 0.8f;
    // Higher clicks are louder: y = 0 gives 1.0 and the bottom row gives 0.2. At height 96 and y =
    // 47.5, (1 - 0.5) * 0.8 + 0.2 gives 0.6.
    return juce::jlimit (0.12f, 1.0f, (1.0f - y / (h - 1.0f)) * 0.8f + 0.2f);
}

bool PianoKeyboard::isOutOfScale (int note) const noexcept
{
    // Tests the bit for the note's interval above the root. With root 2, note 62 tests bit 0 and
    // note 61 tests bit 11. A full mask short-circuits to "in scale".
    return scaleMask != 0xfff && (scaleMask & (1 << ((((note - scaleRoot) % 12) + 12) % 12))) == 0;
}

//==============================================================================
void PianoKeyboard::mouseDown (const juce::MouseEvent& e)
{
    // Taking focus lets the focus outline show after a click.
    grabKeyboardFocus();
    pressNote (noteAtPosition (e.position), velocityForY (e.position.y));
}

void PianoKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    const auto note = noteAtPosition (e.position);
    // Dragging glides between keys. Staying on the same key does nothing. Otherwise the old note
    // is released and the new one is pressed at the current height. Leaving all keys presses -1,
    // which is ignored.
    if (note == pressedNote)
        return;

    releaseNote (pressedNote);
    pressNote (note, velocityForY (e.position.y));
}

void PianoKeyboard::mouseUp (const juce::MouseEvent&)
{
    // Releasing with nothing pressed passes -1, which does nothing.
    releaseNote (pressedNote);
}

void PianoKeyboard::mouseMove (const juce::MouseEvent& e)
{
    const auto note = noteAtPosition (e.position);
    // Repaints only when the hovered key changes.
    if (note != hoveredNote)
    {
        hoveredNote = note;
        repaint();
    }
}

void PianoKeyboard::mouseExit (const juce::MouseEvent& e)
{
    // The event's own modifiers, not the live mouse state: a synthesised or queued
    // exit must be judged by the buttons it carries.
    if (! e.mods.isAnyMouseButtonDown())
        releaseNote (pressedNote);

    if (hoveredNote != -1)
    {
        hoveredNote = -1;
        repaint();
    }
}

PianoKeyboard::KeyColours PianoKeyboard::keyColours (const Theme& theme)
{
    const auto c = [&theme] (ColourRole r) { return theme.getColour (r); };
    const auto light = isLightTheme (theme);

    KeyColours k;
    k.background = light ? c (ColourRole::bgGround) : c (ColourRole::bgPanel);
    k.whiteKey = light ? c (ColourRole::bgPanel)
                       : c (ColourRole::textPrimary).withAlpha (0.92f).overlaidWith (c (ColourRole::bgSurface).withAlpha (0.06f));
    k.blackKey = light ? c (ColourRole::textPrimary) : c (ColourRole::bgGround).darker (0.6f);

    // The accent where it reads on a white key (a caption's 3:1), else the black keys'
    // colour; the panel colour reads on the accent in every built-in theme.
    const auto whiteOnScreen = k.background.overlaidWith (k.whiteKey);
    k.label = contrastRatio (c (ColourRole::accentPrimary), whiteOnScreen) >= 3.0 ? c (ColourRole::accentPrimary) : k.blackKey;
    k.heldLabel = c (ColourRole::bgPanel);
    return k;
}

//==============================================================================
void PianoKeyboard::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto ww = keyWidth();
    const int end = lowestNote + keyCount;
    constexpr float corner = 2.0f;

    // Colours are recomputed on every paint, so a theme change shows at the next repaint.
    const auto colours = keyColours (getDefaultTheme());
    g.fillAll (colours.background);

    const auto whiteBase = colours.whiteKey;
    const auto blackBase = colours.blackKey;
    const auto accent = role (ColourRole::accentPrimary);

    for (int note = lowestNote; note < end; ++note)
    {
        if (isBlackKey (note))
            continue;

        const auto n = (size_t) note;
        // A 1 px inset on each side leaves a 2 px gap between keys. jmax keeps the sizes
        // non-negative on a tiny component.
        const juce::Rectangle<float> key ((float) whiteIndex (note) * ww + 1.0f, 1.0f,
                                          juce::jmax (ww - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));
        const bool out = isOutOfScale (note);

        // Held keys fill with the accent colour. Out-of-scale white keys drop to 28% alpha, so the
        // background shows through. Hover brightens only keys that are not held.
        auto fill = held[n] ? accent : whiteBase.withMultipliedAlpha (out ? 0.28f : 1.0f);
        if (! held[n] && note == hoveredNote)
            fill = fill.brighter (0.06f);
        g.setColour (fill);
        g.fillRoundedRectangle (key, corner);

        // A held key is already filled with the accent, so the flash overlay is drawn only on keys
        // that are not held.
        if (flash[n] > 0.0f && ! held[n])
        {
            g.setColour (accent.withAlpha (flash[n] * 0.55f));
            g.fillRoundedRectangle (key, corner);
        }

        g.setColour (role (ColourRole::bgGround).withAlpha (held[n] ? 0.12f : 0.22f));
        // Shades a 4 px strip along the key's bottom edge.
        g.fillRoundedRectangle (key.withTop (key.getBottom() - 4.0f), corner);

        // Draws a 2.5 px outline inset in the key. A held key shows no highlight.
        if (highlighted[n] && ! held[n])
        {
            g.setColour (accent.withAlpha (0.9f));
            g.drawRoundedRectangle ({ key.getX() + 1.5f, 2.5f, key.getWidth() - 3.0f, key.getHeight() - 3.0f }, corner, 2.5f);
        }

        g.setColour (role (ColourRole::borderHair).withAlpha (0.4f));
        g.drawRoundedRectangle (key, corner, 1.0f);

        // Only C keys get a label; notes are never negative here.
        if (note % 12 == 0)
        {
            // The label box is 32% of the key height, at least 20 px, and capped at the key. At 96
            // px the key is 94 px, giving a 30 px box at y 67 that is 26 px high.
            const auto boxHeight = juce::jmin (juce::jmax ((int) (0.32f * key.getHeight()), 20), (int) key.getHeight());
            const juce::Rectangle<int> box (juce::roundToInt (key.getX()), juce::roundToInt (3.0f + key.getHeight() - (float) boxHeight),
                                            juce::roundToInt (key.getWidth()), boxHeight - 4);
            const auto colour = held[n] ? colours.heldLabel : colours.label.withMultipliedAlpha (out ? 0.5f : 1.0f);
            drawKitText (g, TextStyle::bodySmall, noteName (note), box, colour, juce::Justification::centred);
        }
    }

    for (int note = lowestNote; note < end; ++note)
    {
        if (! isBlackKey (note))
            continue;

        const auto n = (size_t) note;
        // The same geometry as blackKeyBounds, inset by 1 px.
        const juce::Rectangle<float> key ((float) whiteIndex (note) * ww - 0.29f * ww + 1.0f, 1.0f,
                                          juce::jmax (0.58f * ww - 2.0f, 0.0f), juce::jmax (0.62f * h - 2.0f, 0.0f));
        const bool out = isOutOfScale (note);

        // Out-of-scale black keys keep more alpha (55%) than white ones.
        auto fill = held[n] ? accent : blackBase.withMultipliedAlpha (out ? 0.55f : 1.0f);
        if (! held[n] && note == hoveredNote)
            fill = fill.brighter (0.18f);
        g.setColour (fill);
        g.fillRoundedRectangle (key, corner);

        if (flash[n] > 0.0f && ! held[n])
        {
            g.setColour (accent.withAlpha (flash[n] * 0.6f));
            g.fillRoundedRectangle (key, corner);
        }

        g.setColour (held[n] ? role (ColourRole::accentPrimaryText).withAlpha (0.25f) : juce::Colours::white.withAlpha ((juce::uint8) 18));
        // A top strip, at most 2 px, sets the black key's edge apart.
        g.fillRoundedRectangle (key.withHeight (juce::jmin (2.0f, key.getHeight())), corner);

        if (highlighted[n] && ! held[n])
        {
            g.setColour (accent);
            g.drawRoundedRectangle ({ key.getX() + 1.5f, 2.5f, key.getWidth() - 3.0f, key.getHeight() - 3.0f }, corner, 2.5f);
        }

        g.setColour (held[n] ? role (ColourRole::accentPrimaryText) : role (ColourRole::borderHair).withAlpha (0.6f));
        g.drawRoundedRectangle (key, corner, 1.0f);
    }

    // The outline goes around the whole keyboard and shows it holds focus.
    if (hasKeyboardFocus (false))
        paintFocusOutline (g, getLocalBounds().toFloat(), corner);

    juce::ignoreUnused (w);
}
} // namespace lustav::widgets
