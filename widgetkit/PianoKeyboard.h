#pragma once

#include "widgetkit/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace lustav::widgets
{
// An on-screen audition keyboard over a chosen note range. Reports mouse-played notes
// through callbacks (velocity from the click height), shows notes held from outside,
// outlines highlighted notes, shades notes outside a scale and lets a newly held key
// glow briefly. It makes no sound and knows no MIDI.
class PianoKeyboard : public juce::Component,
                      private juce::Timer
{
public:
    PianoKeyboard();
    ~PianoKeyboard() override;

    std::function<void (int note, float velocity)> onNoteOn;
    std::function<void (int note)> onNoteOff;

    void setKeyRange (int lowest, int count);
    int getLowestNote() const noexcept { return lowestNote; }
    int getKeyCount() const noexcept { return keyCount; }

    void setScale (int root, int mask);
    int getScaleRoot() const noexcept { return scaleRoot; }
    int getScaleMask() const noexcept { return scaleMask; }

    void setVelocityByPosition (bool shouldUse) noexcept { velocityByPosition = shouldUse; }

    void setKeyHeld (int note, bool isHeld);
    void setKeyHighlighted (int note, bool isHighlighted);
    void clearKeys();

    bool isKeyHeld (int note) const noexcept { return juce::isPositiveAndBelow (note, 128) && held[(size_t) note]; }
    bool isKeyHighlighted (int note) const noexcept { return juce::isPositiveAndBelow (note, 128) && highlighted[(size_t) note]; }
    float getFlashLevel (int note) const noexcept { return juce::isPositiveAndBelow (note, 128) ? flash[(size_t) note] : 0.0f; }
    int getPressedNote() const noexcept { return pressedNote; }
    int getHoveredNote() const noexcept { return hoveredNote; }

    int noteAtPosition (juce::Point<float> position) const;
    float velocityForY (float y) const;

    void pressNote (int note, float velocity);
    void releaseNote (int note);

    // Key geometry, in local coordinates.
    static bool isBlackKey (int note) noexcept;
    int whiteKeyCount() const noexcept;
    int whiteIndex (int note) const noexcept;
    juce::Rectangle<float> whiteKeyBounds (int note) const;
    juce::Rectangle<float> blackKeyBounds (int note) const;
    static juce::String noteName (int note);

    // The keys' colours in a theme. White keys take the theme's light end and black keys
    // its dark end, whichever way round the theme has its text and grounds, so a light
    // theme's keyboard reads as a dark theme's does. The white key is not opaque: it is
    // painted over the background.
    struct KeyColours
    {
        juce::Colour background, whiteKey, blackKey;
        juce::Colour label;     // the C labels on white keys
        juce::Colour heldLabel; // a C label on a held (accent) key
    };
    static KeyColours keyColours (const Theme& theme);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    // It handles no keys but keeps the page's (Space); the outline shows it has them.
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void resized() override { repaint(); }

private:
    void timerCallback() override;
    void startFlash (int note);
    bool isOutOfScale (int note) const noexcept;
    float keyWidth() const noexcept;

    int lowestNote = 36;
    int keyCount = 24;
    int pressedNote = -1;
    int hoveredNote = -1;
    int scaleRoot = 0;
    int scaleMask = 0xfff;
    bool velocityByPosition = true;
    std::array<bool, 128> held {};
    std::array<bool, 128> highlighted {};
    std::array<float, 128> flash {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoKeyboard)
};
} // namespace lustav::widgets
