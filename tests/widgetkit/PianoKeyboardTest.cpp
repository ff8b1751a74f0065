/*
 * Checks PianoKeyboard geometry, hit testing, click velocity, glissando, the range and scale
 * setters, keys held from outside with their fading glow, and painting. LoggingKeyboard records
 * note-on and note-off callbacks as "onN" and "offN", so tests compare the exact order of calls.
 * pumpFor runs the JUCE message loop for real time, which the fade test needs. The default
 * keyboard shows notes 36 to 59 at 616 by 96 px.
 */
#include <gtest/gtest.h>

#include "widgetkit/PianoKeyboard.h"
#include "support/MouseDriver.h"
#include "widgetkit/Theme.h"

using lustav::widgets::PianoKeyboard;
using brennix::test::MouseDriver;

namespace
{
struct LoggingKeyboard
{
    PianoKeyboard keys;
    juce::StringArray log;

    LoggingKeyboard()
    {
        keys.onNoteOn = [this] (int n, float) { log.add ("on" + juce::String (n)); };
        keys.onNoteOff = [this] (int n) { log.add ("off" + juce::String (n)); };
    }
};

void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

TEST (PianoKeyboard, GeometryAndHitTesting)
{
    PianoKeyboard keys;
    // 616 px over 14 white keys gives 44 px each, so note 38, the second white key, starts at x =
    // 44.
    ASSERT_EQ (keys.getWidth(), 616);
    ASSERT_EQ (keys.getHeight(), 96);
    EXPECT_EQ (keys.whiteKeyCount(), 14);
    EXPECT_FLOAT_EQ (keys.whiteKeyBounds (38).getX(), 44.0f);
    EXPECT_FLOAT_EQ (keys.whiteKeyBounds (38).getWidth(), 44.0f);

    struct Case { float x, y; int note; };
    // The upper part of a white key belongs to any black key over it, and the lower part to the
    // white key. x = 616 and y = 96 fall just outside the component and give -1.
    const Case cases[] = {
        { 50, 20, 37 },   // upper half over a black key
        { 50, 80, 38 },   // lower half: the white key under it
        { 1, 50, 36 },    // first key
        { 30, 20, 36 },   // left of the first black key's span
        { 615, 90, 59 },  // last white key
        { 616, 50, -1 },  // past the right edge
        { 50, 96, -1 },   // below the keys
    };
    for (const auto& c : cases)
        EXPECT_EQ (keys.noteAtPosition ({ c.x, c.y }), c.note) << c.x << "," << c.y;

    // Middle C, note 60, is named C4 in this naming.
    EXPECT_EQ (PianoKeyboard::noteName (60), "C4");
    EXPECT_EQ (PianoKeyboard::noteName (37), "C#2");
}

TEST (PianoKeyboard, VelocityFromClickHeight)
{
    PianoKeyboard keys;
    // With velocity by position, y = 0 gives 1 and y = 95 gives 0.2, the bottom of the range; with
    // it turned off, even a top click gives 0.8.
    EXPECT_FLOAT_EQ (keys.velocityForY (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (keys.velocityForY (95.0f), 0.2f);
    keys.setVelocityByPosition (false);
    EXPECT_FLOAT_EQ (keys.velocityForY (0.0f), 0.8f);

    keys.setVelocityByPosition (true);
    float velocity = 0.0f;
    keys.onNoteOn = [&] (int, float v) { velocity = v; };
    MouseDriver mouse { keys };
    mouse.click (50, 0);
    EXPECT_FLOAT_EQ (velocity, 1.0f);
}

TEST (PianoKeyboard, GlissandoSendsOneOffAndOnePerKeyChange)
{
    LoggingKeyboard k;
    MouseDriver mouse { k.keys };

    mouse.down (50, 80);
    mouse.drag (60, 80);   // same key: nothing
    mouse.drag (100, 80);  // next white key
    mouse.drag (700, 80);  // off the keyboard: release, press nothing
    mouse.up (700, 80);    // the note is already off

    // Moving onto another key sends the old key's off before the new key's on; leaving the keys
    // releases the note, so the later mouse up sends nothing more.
    EXPECT_EQ (k.log.joinIntoString (" "), "on38 off38 on40 off40");
    EXPECT_EQ (k.keys.getPressedNote(), -1);
    EXPECT_FALSE (k.keys.isKeyHeld (40));
}

TEST (PianoKeyboard, LeavingWithTheButtonDownKeepsTheNote)
{
    LoggingKeyboard k;
    MouseDriver mouse { k.keys };

    mouse.down (50, 80);
    // An exit with the left button still down keeps the note; an exit with no button down releases
    // it.
    mouse.exit (700, 80, MouseDriver::left());
    EXPECT_EQ (k.log.joinIntoString (" "), "on38");

    mouse.exit (700, 80, {});
    EXPECT_EQ (k.log.joinIntoString (" "), "on38 off38");
}

TEST (PianoKeyboard, ChangingTheRangeReleasesAPressedKeyItHides)
{
    LoggingKeyboard k;
    MouseDriver mouse { k.keys };
    mouse.down (50, 80);

    k.keys.setKeyRange (36, 12); // 38 still shown: stays down
    EXPECT_EQ (k.log.joinIntoString (" "), "on38");

    k.keys.setKeyRange (60, 24); // 38 gone: its note-off must be sent
    EXPECT_EQ (k.log.joinIntoString (" "), "on38 off38");
    EXPECT_EQ (k.keys.getPressedNote(), -1);
    EXPECT_FALSE (k.keys.isKeyHeld (38));

    // The mouse up finds no pressed note and sends no second off.
    mouse.up (50, 80);
    EXPECT_EQ (k.log.joinIntoString (" "), "on38 off38");
}

TEST (PianoKeyboard, RangeAndScaleSetters)
{
    PianoKeyboard keys;
    // The count is cut so the range ends at 127, which leaves 120 plus 8 keys. A negative lowest
    // note becomes 0, and a zero count becomes 1.
    keys.setKeyRange (120, 24);
    EXPECT_EQ (keys.getLowestNote(), 120);
    EXPECT_EQ (keys.getKeyCount(), 8);
    keys.setKeyRange (-5, 0);
    EXPECT_EQ (keys.getLowestNote(), 0);
    EXPECT_EQ (keys.getKeyCount(), 1);

    // The root wraps into 0 to 11, so -1 becomes 11 and 14 becomes 2; the mask keeps only its low
    // 12 bits, so 0x1fff gives 0xfff.
    keys.setScale (-1, 0xabd);
    EXPECT_EQ (keys.getScaleRoot(), 11);
    keys.setScale (14, 0x1fff);
    EXPECT_EQ (keys.getScaleRoot(), 2);
    EXPECT_EQ (keys.getScaleMask(), 0xfff);
}

TEST (PianoKeyboard, HeldFromOutsideGlowsThenFades)
{
    LoggingKeyboard k;
    // Holding from outside sets the glow to 1 at once; releasing starts a fade that is partway
    // after 150 ms of message loop and at 0 after 550 ms.
    k.keys.setKeyHeld (60, true);
    EXPECT_TRUE (k.keys.isKeyHeld (60));
    EXPECT_FLOAT_EQ (k.keys.getFlashLevel (60), 1.0f);
    k.keys.setKeyHeld (60, false);
    k.keys.setKeyHeld (200, true); // ignored

    pumpFor (150);
    const auto partway = k.keys.getFlashLevel (60);
    EXPECT_LT (partway, 1.0f);
    EXPECT_GT (partway, 0.0f);

    pumpFor (400);
    EXPECT_FLOAT_EQ (k.keys.getFlashLevel (60), 0.0f);
    EXPECT_TRUE (k.log.isEmpty()) << "keys held from outside call no callback";
}

TEST (PianoKeyboard, PaintsHeldKeysInTheAccent)
{
    PianoKeyboard keys;
    keys.setKeyHeld (38, true);
    keys.setKeyHighlighted (40, true);
    juce::Image image (juce::Image::ARGB, keys.getWidth(), keys.getHeight(), true);
    juce::Graphics g (image);
    keys.paintEntireComponent (g, false);

    const auto accent = lustav::widgets::getDefaultTheme().getColour (lustav::widgets::ColourRole::accentPrimary);
    // (66, 85) lies in the lower part of white key 38 and (154, 85) in white key 41, both below
    // any black key; only the green channel is compared with the accent, within 20.
    const auto heldPixel = image.getPixelAt (66, 85);     // lower part of white key 38
    const auto idlePixel = image.getPixelAt (154, 85);    // white key 41
    EXPECT_LT (std::abs (heldPixel.getGreen() - accent.getGreen()), 20);
    EXPECT_GT (idlePixel.getBrightness(), 0.8f);
}
