/*
 * Drives a lone Header of 1284 by 82 pixels against a real processor and its parameter tree, with
 * no editor around it. Tests call the header's click, mouse and key handlers directly, then pump
 * messages so posted refreshes and deferred deletions run before checking parameter values,
 * GestureLog counts, RepaintLog requests, and pixels from painting the header into an image. Meter
 * and tempo tests call setOutputLevel and refreshSyncDisplay themselves instead of relying on a
 * poll. The free formatters formatOctaveChip and formatMasterChip are checked alongside.
 */
#include <gtest/gtest.h>

#include "HeaderFooterTestAids.h"

#include "editor/Header.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"

using namespace brennix::test;
using brennix::ui::Header;
using brennix::ui::ThemePalette;

namespace
{
struct HeaderFixture : ::testing::Test
{
    BrennixAudioProcessor processor;
    // Bound before header is built; members are initialised in declaration order, and processor
    // comes first.
    juce::AudioProcessorValueTreeState& state = processor.getParameterTree();
    Header header { processor };

    HeaderFixture()
    {
        header.setBounds (0, 0, 1284, 82);
        header.setVisible (true);
        pumpMessages (30);
    }

    void setOctaveIndex (int index)
    {
        auto& octave = parameterOf (state, "octave");
        // The choice index is mapped into the parameter's normalised 0 to 1 range before it is set
        // and the host is notified; no change gesture is begun here.
        octave.setValueNotifyingHost (octave.convertTo0to1 ((float) index));
    }

    int octaveIndex() { return juce::roundToInt (getParameter (state, "octave")); }

    juce::Colour meterPixel (int x)
    {
        // Paints the whole header and reads the row three pixels above its bottom edge, where the
        // tests read the level bar.
        return paintToImage (header).getPixelAt (x, header.getHeight() - 3);
    }

    // Opens the tempo field as a double-click does.
    juce::TextEditor& openTempoField()
    {
        auto& display = header.bpmDisplay;
        // Two clicks at (20, 20) in the display's own coordinates; the field exists only after
        // this, so a null editor fails the test here.
        display.mouseDoubleClick (mouseEventFor (display, { 20.0f, 20.0f }, leftButton(), { 20.0f, 20.0f }, 2));
        auto* field = display.getEditor();
        EXPECT_NE (field, nullptr);
        return *field;
    }

    void typeTempo (const juce::String& text, const juce::KeyPress& finish)
    {
        auto& field = openTempoField();
        // Cleared without notification so the field holds only the typed text; the pump afterwards
        // lets closing callbacks and deferred deletion run.
        field.setText ({}, false);
        typeText (field, text);
        pressKey (field, finish);
        pumpMessages (30);
    }
};
} // namespace

TEST_F (HeaderFixture, OctaveStepsStopAtTheEndsWithoutAGesture)
{
    auto& octave = dynamic_cast<juce::AudioParameterChoice&> (parameterOf (state, "octave"));
    const auto last = octave.choices.size() - 1;

    struct Case
    {
        const char* name;
        int start;
        bool up;
        int expected;
        int gestures;
    };

    // At either end a click must leave the index alone and send neither begin nor end; in the
    // middle it moves one item inside exactly one gesture.
    const Case cases[] = {
        { "minus at the lowest item", 0, false, 0, 0 },
        { "plus at the highest item", last, true, last, 0 },
        { "plus in the middle", 2, true, 3, 1 },
        { "minus in the middle", 2, false, 1, 1 },
    };

    for (const auto& c : cases)
    {
        setOctaveIndex (c.start);
        // Created after the start is set, so each case counts only its own click's gestures; it
        // unregisters when it leaves scope at the end of the case.
        GestureLog log (processor);
        (c.up ? header.octaveUp : header.octaveDown).triggerClick();
        pumpMessages (20);

        EXPECT_EQ (octaveIndex(), c.expected) << c.name;
        EXPECT_EQ (log.beginsOf (state, "octave"), c.gestures) << c.name;
        EXPECT_EQ (log.endsOf (state, "octave"), c.gestures) << c.name;
    }
}

TEST_F (HeaderFixture, OctaveChipShowsTheItem)
{
    // Choice indices 0 to 4 show as offsets -2 to +2, with an explicit plus on positive values;
    // both the free formatter and the chip's shown text are checked.
    const char* expected[] = { "-2", "-1", "0", "+1", "+2" };

    for (int i = 0; i < 5; ++i)
    {
        setOctaveIndex (i);
        EXPECT_EQ (brennix::ui::formatOctaveChip (state), juce::String (expected[i]));
        EXPECT_EQ (header.octaveChip.getShownText(), juce::String (expected[i]));
    }
}

TEST_F (HeaderFixture, MeterClampsAndColours)
{
    struct Case
    {
        const char* name;
        float level;
        float stored;
        juce::Colour barColour;
    };

    // The stored level is clamped to -60 to +6 dB. At -60 the bar has no length, so the pixel
    // shows the track colour. The bar is the accent colour at -1 dB and the warning colour from
    // -0.5 dB up.
    const Case cases[] = {
        { "below the floor", -80.0f, -60.0f, ThemePalette::bgSurface2 },
        { "above the ceiling", 10.0f, 6.0f, ThemePalette::semanticWarn },
        { "one dB under full scale", -1.0f, -1.0f, ThemePalette::accentPrimary },
        { "half a dB under full scale", -0.5f, -0.5f, ThemePalette::semanticWarn },
    };

    for (const auto& c : cases)
    {
        header.setOutputLevel (c.level);
        EXPECT_FLOAT_EQ (header.getOutputLevel(), c.stored) << c.name;
        // The bar's first pixels (its rounded end aside) show its colour, or the track.
        EXPECT_EQ (meterPixel (1084).toDisplayString (true), c.barColour.toDisplayString (true)) << c.name;
    }

    header.setOutputLevel (10.0f);
    // Pixel 1084 is four in from the column's left edge at 1080, and 1172 is four short of its
    // right edge at 1080 + 96 = 1176.
    EXPECT_EQ (meterPixel (1172), ThemePalette::semanticWarn) << "a full bar reaches the right end";
    header.setOutputLevel (-80.0f);
    EXPECT_EQ (meterPixel (1172), ThemePalette::bgSurface2) << "an empty bar leaves the track";
}

TEST_F (HeaderFixture, MeterRepaintsOnlyItsColumnAndOnlyOnChange)
{
    // Installed after the fixture's pumps, and logRepaints drops the repaint that installing it
    // causes, so counts start at zero.
    auto& log = logRepaints (header);

    header.setOutputLevel (-20.0f);
    ASSERT_EQ (log.count(), 1);
    ASSERT_EQ (log.areas.size(), 1u);
    // Only the master chip's column, at the header's full height, is invalidated; the whole header
    // never is for a level change.
    EXPECT_EQ (log.areas[0], juce::Rectangle<int> (1080, 0, 96, 82));

    log.clear();
    // Repeating -20 requests nothing, and -90 clamps to -60, a change that repaints once. -95 also
    // clamps to -60, so it requests nothing more.
    header.setOutputLevel (-20.0f);
    header.setOutputLevel (-90.0f);
    header.setOutputLevel (-95.0f);
    EXPECT_EQ (log.count(), 1) << "-90 and -95 both show as -60";
}

TEST (HeaderTexts, MasterChip)
{
    // The value named minusInfinity is shown from -59.5 down; -59.4 and above show one decimal,
    // with an ASCII hyphen for negatives and no plus for positives.
    const auto minusInfinity = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    EXPECT_EQ (brennix::ui::formatMasterChip (-60.0), minusInfinity);
    EXPECT_EQ (brennix::ui::formatMasterChip (-59.5), minusInfinity);
    EXPECT_EQ (brennix::ui::formatMasterChip (-59.4), "-59.4 dB");
    EXPECT_EQ (brennix::ui::formatMasterChip (0.0), "0.0 dB");
    EXPECT_EQ (brennix::ui::formatMasterChip (6.0), "6.0 dB");
}

TEST_F (HeaderFixture, TypedTempoIsClampedAndWrittenInOneGesture)
{
    struct Case
    {
        const char* typed;
        float expected;
    };

    // Values outside 40 to 240 BPM are clamped (12 gives 40, 999 gives 240), the malformed 1.2.3
    // also ends at 40, and 133.5 keeps its decimal.
    const Case cases[] = { { "12", 40.0f }, { "999", 240.0f }, { "1.2.3", 40.0f }, { "133.5", 133.5f } };

    for (const auto& c : cases)
    {
        // Reset before the log exists, so each case starts from 120 and counts only the typed
        // entry's gesture.
        setParameter (state, "lfoSyncBpm", 120.0f);
        GestureLog log (processor);
        typeTempo (c.typed, juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_NEAR (getParameter (state, "lfoSyncBpm"), c.expected, 0.01f) << c.typed;
        EXPECT_EQ (log.beginsOf (state, "lfoSyncBpm"), 1) << c.typed;
        EXPECT_EQ (log.endsOf (state, "lfoSyncBpm"), 1) << c.typed;
        // Return must close the field, and after typeTempo's pump the display's own value matches
        // the parameter.
        EXPECT_EQ (header.bpmDisplay.getEditor(), nullptr) << c.typed;
        EXPECT_NEAR (header.bpmDisplay.getBpm(), c.expected, 0.01) << c.typed;
    }
}

TEST_F (HeaderFixture, EscapeLeavesTheTempoAlone)
{
    setParameter (state, "lfoSyncBpm", 120.0f);
    GestureLog log (processor);
    // Escape discards the typed 200: no parameter change and no gesture, and the field closes
    // showing the old value as 120, without a decimal.
    typeTempo ("200", juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_FLOAT_EQ (getParameter (state, "lfoSyncBpm"), 120.0f);
    EXPECT_EQ (log.totalBegins(), 0);
    EXPECT_EQ (header.bpmDisplay.getEditor(), nullptr);
    EXPECT_EQ (header.bpmDisplay.getShownText(), "120");
}

TEST_F (HeaderFixture, LettersCannotBeTyped)
{
    auto& field = openTempoField();
    field.setText ({}, false);
    // Each character goes through keyPressed, and only digits and the dot reach the text, so
    // 1a2b.x5 leaves 12.5.
    typeText (field, "1a2b.x5");
    EXPECT_EQ (field.getText(), "12.5");
}

TEST_F (HeaderFixture, HostTempoIsClampedAndComesFromTheBlock)
{
    // The processor fields that block processing would publish are written directly, and
    // refreshSyncDisplay is called by hand; the shown value is clamped to 40 to 240, so 300 gives
    // 240 and 20 gives 40.
    processor.blockTempoBpm = 300.0;
    processor.hostSuppliesTempo = true;
    header.refreshSyncDisplay();
    EXPECT_DOUBLE_EQ (header.bpmDisplay.getBpm(), 240.0);
    EXPECT_EQ (header.bpmDisplay.getShownText(), "240");

    processor.blockTempoBpm = 20.0;
    header.refreshSyncDisplay();
    EXPECT_DOUBLE_EQ (header.bpmDisplay.getBpm(), 40.0);
}

TEST_F (HeaderFixture, ParameterTempoShowsWithoutAnyBlock)
{
    // With no host tempo the lfoSyncBpm parameter is shown: 99.5 keeps its decimal, while 150 is
    // shown without one.
    processor.hostSuppliesTempo = false;
    setParameter (state, "lfoSyncBpm", 99.5f);
    header.refreshSyncDisplay();
    EXPECT_EQ (header.bpmDisplay.getShownText(), "99.5");

    setParameter (state, "lfoSyncBpm", 150.0f);
    header.refreshSyncDisplay();
    EXPECT_EQ (header.bpmDisplay.getShownText(), "150");
}

TEST_F (HeaderFixture, SyncTintsTheReadoutAndRenamesTheCaption)
{
    // The row under the readout's outline: the 2-px bar of the sync tint.
    const auto readoutTop = [this] { return paintToImage (header).getPixelAt (1000, 31); };
    // The caption sits above the readout, which starts at x 972, y 30 and is also 96 pixels wide.
    const juce::Rectangle<int> captionArea (972, 8, 96, 22);

    const auto captionOf = [&] (const char* text)
    {
        juce::Image image (juce::Image::ARGB, 96, 22, true);
        juce::Graphics g (image);
        brennix::ui::drawStyledText (g, brennix::ui::TextStyleId::smallCaption, text, { 0, 0, 96, 22 },
                                     ThemePalette::textTertiary, juce::Justification::centredLeft);
        return image;
    };

    // Only alpha is compared, so glyph shapes must match while colours may differ; both images are
    // 96 by 22.
    const auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getAlpha() != b.getPixelAt (x, y).getAlpha())
                    return false;
        return true;
    };

    const auto shownCaption = [&]
    {
        juce::Image image (juce::Image::ARGB, 96, 22, true);
        juce::Graphics g (image);
        // Shifting the origin by the caption's position makes the header paint its caption area at
        // (0, 0) of the small image.
        g.setOrigin (-captionArea.getPosition());
        header.paint (g);
        return image;
    };

    setParameter (state, "lfo1Sync", 0.0f);
    pumpMessages (30);
    EXPECT_FALSE (header.bpmDisplay.isSyncOn());
    EXPECT_TRUE (sameImage (shownCaption(), captionOf ("BPM")));
    // With sync off, the caption reads BPM and the row under the readout's outline is not
    // controlValue; with sync on, the caption reads SYNC BPM and that row is.
    EXPECT_NE (readoutTop(), ThemePalette::controlValue);

    setParameter (state, "lfo1Sync", 1.0f);
    pumpMessages (30); // the sync listener's posted refresh
    EXPECT_TRUE (header.bpmDisplay.isSyncOn());
    EXPECT_TRUE (sameImage (shownCaption(), captionOf ("SYNC BPM")));
    EXPECT_EQ (readoutTop(), ThemePalette::controlValue);
}

TEST_F (HeaderFixture, RefreshRepaintsOnlyOnChange)
{
    processor.hostSuppliesTempo = false;
    setParameter (state, "lfoSyncBpm", 120.0f);
    pumpMessages (30);
    header.refreshSyncDisplay();
    header.setOutputLevel (-120.0f); // the first level replaces the "no level yet" value

    // Installed after one refresh and one level have set the shown values, so the ten identical
    // repeats below find nothing changed and must request no repaint.
    auto& log = logRepaints (header);

    for (int tick = 0; tick < 10; ++tick)
    {
        header.refreshSyncDisplay();
        header.setOutputLevel (-120.0f);
    }

    EXPECT_EQ (log.count(), 0);

    // A real tempo change must request at least one repaint from the same refresh call.
    setParameter (state, "lfoSyncBpm", 121.0f);
    header.refreshSyncDisplay();
    EXPECT_GE (log.count(), 1);
}

TEST_F (HeaderFixture, ClosingTheTempoFieldDefersItsDeletion)
{
    // Return, then focus loss: each closes the field from inside its own callback.
    for (int round = 0; round < 2; ++round)
    {
        auto& field = openTempoField();
        field.setText ("150", false);

        if (round == 0)
            pressKey (field, juce::KeyPress (juce::KeyPress::returnKey));
        else
            field.focusLost (juce::Component::focusChangedDirectly);

        pumpMessages (50);
        EXPECT_EQ (header.bpmDisplay.getEditor(), nullptr) << round;
        EXPECT_NEAR (getParameter (state, "lfoSyncBpm"), 150.0f, 0.01f) << round;
        // Put back to 120 so that the next round's 150 is again a change.
        setParameter (state, "lfoSyncBpm", 120.0f);
    }
}

// Changes made while the header exists post refreshes, and the header is destroyed before they are
// dispatched. The test passes if the pump runs through them without failing, and SUCCEED only
// marks that point.
TEST (HeaderLifetime, ChangeAfterTheHeaderIsGoneDoesNothing)
{
    BrennixAudioProcessor processor;
    auto header = std::make_unique<Header> (processor);
    setParameter (processor.getParameterTree(), "octave", 3.0f);
    setParameter (processor.getParameterTree(), "lfo1Sync", 1.0f);
    header.reset();
    pumpMessages (50);
    SUCCEED();
}

TEST_F (HeaderFixture, ButtonsFireTheirCallbacks)
{
    // Each click must reach its own callback once; next is clicked twice, so its count of 2 shows
    // that calls add up.
    int previous = 0, next = 0, browse = 0, workflow = 0, settings = 0;
    header.onPreviousPreset = [&] { ++previous; };
    header.onNextPreset = [&] { ++next; };
    header.onBrowsePresets = [&] { ++browse; };
    header.onWorkflowMenu = [&] { ++workflow; };
    header.onOpenSettings = [&] { ++settings; };

    header.presetStrip.prevArrow.triggerClick();
    header.presetStrip.nextArrow.triggerClick();
    header.presetStrip.nextArrow.triggerClick();
    header.presetStrip.browseButton.triggerClick();
    header.workflowButton.triggerClick();
    header.settingsButton.triggerClick();
    pumpMessages (30);

    EXPECT_EQ (previous, 1);
    EXPECT_EQ (next, 2);
    EXPECT_EQ (browse, 1);
    EXPECT_EQ (workflow, 1);
    EXPECT_EQ (settings, 1);
}

TEST_F (HeaderFixture, LayoutFollowsTheColumns)
{
    // The strip spans 216 to 636, and a 12-pixel gap leads to the octave group of 28 + 40 + 28 at
    // 648 to 744. Four 96-wide columns follow at 756, 864, 972 and 1080 with 12-pixel gaps, then
    // workflow at 1188 and settings at 1240, ending at 1284, the header's width. Controls run from
    // y 30 to 74.
    EXPECT_EQ (header.presetStrip.getBounds(), juce::Rectangle<int> (216, 0, 420, 82));
    EXPECT_EQ (header.octaveDown.getBounds(), juce::Rectangle<int> (648, 30, 28, 44));
    EXPECT_EQ (header.octaveChip.getBounds(), juce::Rectangle<int> (676, 30, 40, 44));
    EXPECT_EQ (header.octaveUp.getBounds(), juce::Rectangle<int> (716, 30, 28, 44));
    EXPECT_EQ (header.glideChip.getBounds(), juce::Rectangle<int> (756, 30, 96, 44));
    EXPECT_EQ (header.legatoButton.getBounds(), juce::Rectangle<int> (864, 30, 96, 44));
    EXPECT_EQ (header.bpmDisplay.getBounds(), juce::Rectangle<int> (972, 30, 96, 44));
    EXPECT_EQ (header.masterChip.getBounds(), juce::Rectangle<int> (1080, 30, 96, 44));
    EXPECT_EQ (header.workflowButton.getBounds(), juce::Rectangle<int> (1188, 30, 44, 44));
    EXPECT_EQ (header.settingsButton.getBounds(), juce::Rectangle<int> (1240, 30, 44, 44));
}

TEST_F (HeaderFixture, EachHeaderGestureIsItsOwnUndoStep)
{
    // Each gesture is followed by a long pump so its changes settle before the next gesture
    // begins.
    auto& undo = processor.getUndoManager();

    // The octave step, then the legato click and a glide drag, each its own step.
    header.octaveUp.triggerClick();
    pumpMessages (250);
    header.legatoButton.triggerClick();
    pumpMessages (250);

    auto& glide = header.glideChip;
    // Dragging 25 pixels upward on the glide chip must raise glideTime above zero.
    const juce::Point<float> from (48.0f, 30.0f), to (48.0f, 5.0f);
    glide.mouseDown (mouseEventFor (glide, from, leftButton(), from));
    glide.mouseDrag (mouseEventFor (glide, to, leftButton(), from, 1, true));
    glide.mouseUp (mouseEventFor (glide, to, {}, from));
    pumpMessages (250);

    ASSERT_GT (getParameter (state, "glideTime"), 0.0f);
    // The first undo takes back only the glide drag and leaves legato on; the second takes back
    // only the legato click, and the octave step stays applied at index 3.
    ASSERT_TRUE (undo.undo());
    pumpMessages (250);
    EXPECT_FLOAT_EQ (getParameter (state, "glideTime"), 0.0f);
    EXPECT_FLOAT_EQ (getParameter (state, "legato"), 1.0f);

    ASSERT_TRUE (undo.undo());
    pumpMessages (250);
    EXPECT_FLOAT_EQ (getParameter (state, "legato"), 0.0f);
    EXPECT_EQ (octaveIndex(), 3);
}
