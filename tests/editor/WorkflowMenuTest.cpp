/*
 * Tests the editor's workflow features: seeded randomising of a whole patch or of one choice, the
 * Movement item, snapshot capture, recall and morph, undo and redo across separate edits, the
 * bulk-change marker, and the workflow menu. The WorkflowMenu fixture adds plain-value reads and
 * writes on the processor's tree and a menu search. The reference draws replay a std::mt19937
 * seeded like the editor, so expected values can be compared one by one. Tests call copyState on
 * the tree between edits, which the undo tests treat as the point that separates one edit from the
 * next.
 */
#include "EditorTestAids.h"

#include "uicore/ParameterGesture.h"
#include "widgetkit/SegmentedControl.h"
#include "support/ParameterRig.h"

#include <random>

namespace
{
using namespace brennix::test;

// Gives the editor fixture plain-unit access to the parameter tree. Reads go through the test
// rig's getParameter, writes through writeParameterReal, and allValues snapshots every parameter
// for whole-patch comparisons.
struct WorkflowMenu : EditorFixture
{
    juce::AudioProcessorValueTreeState& tree() { return processor->getParameterTree(); }

    float plain (const juce::String& id) { return brennix::test::getParameter (tree(), id); }

    void setPlain (const juce::String& id, float value) { brennix::ui::writeParameterReal (tree(), id, value); }

    std::vector<float> allValues() { return brennix::test::plainValues (*processor); }

    // The menu item with this text, sub-menus searched too; null when none.
    static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        // The iterator's second argument walks into sub-menus, so an item is found at any depth.
        // When two items share the text, the first one met is returned.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }
};

// What the standard library's uniform integer distribution would give over the generator.
int referenceChoice (std::mt19937& generator, int count)
{
    // Draws over 0..count-1 with the library distribution on the given generator. count must be at
    // least 1, because 0 would wrap the upper bound to the largest unsigned value.
    return (int) std::uniform_int_distribution<std::uint32_t> (0, (std::uint32_t) count - 1) (generator);
}

float referenceUniform (std::mt19937& generator)
{
    // Keeps the top 24 bits of one 32-bit draw and divides by 2^24, giving a float in [0, 1) with
    // every step exactly representable. For example, a draw of 0x80000000 gives 8388608 / 16777216
    // = 0.5.
    return (float) (generator() >> 8) * (1.0f / 16777216.0f);
}

// Records whether the editor's bulk marker is held during each change of one parameter.
struct MarkerProbe : juce::AudioProcessorValueTreeState::Listener
{
    // Registers in the constructor and unregisters in the destructor, so the probe must not
    // outlive the processor. Each notified change appends whether the editor's bulk marker was
    // held at that moment.
    MarkerProbe (BrennixAudioProcessor& p, const char* id) : processor (p), parameterId (id)
    {
        processor.getParameterTree().addParameterListener (parameterId, this);
    }
    ~MarkerProbe() override { processor.getParameterTree().removeParameterListener (parameterId, this); }
    void parameterChanged (const juce::String&, float) override { held.push_back (processor.isEditorBulkChangeHeld()); }

    BrennixAudioProcessor& processor;
    juce::String parameterId;
    std::vector<bool> held;
};
} // namespace

TEST_F (WorkflowMenu, ASeededFullPatchDrawsInTableOrderAndRepeatsExactly)
{
    auto& e = open();
    const std::uint32_t seed = 20261214;
    e.seedRandom (seed);
    e.randomiseSection ("full");
    const auto first = allValues();

    // The same draws, by hand, in the order of the table.
    std::mt19937 twin (seed);
    struct Target
    {
        const char* id;
        int choices; // 0: continuous
        float scale, offset;
    };
    // Continuous entries are scale times a uniform draw plus offset, so filterCutoff spans 120 to
    // 12000 and osc2Detune spans -18 to 18. Choice entries take one integer draw over their count.
    const Target targets[] = {
        { "osc1Wave", 10, 0, 0 }, { "osc2Wave", 10, 0, 0 }, { "osc1DcwDepth", 0, 0.9f, 0 }, { "osc2DcwDepth", 0, 0.9f, 0 },
        { "osc2Detune", 0, 36, -18 }, { "reeseBeat", 0, 8, 0 }, { "reeseSpread", 0, 0.65f, 0 }, { "pdMorphAmount", 0, 0.6f, 0 },
        { "filterModel", 4, 0, 0 }, { "filterCutoff", 0, 11880, 120 }, { "filterReso", 0, 0.72f, 0 },
        { "filterEnvAmount", 0, 50, -18 }, { "driveMode", 3, 0, 0 }, { "drive", 0, 18, 0 }, { "driveMix", 0, 0.55f, 0.45f },
        { "feedbackAmount", 0, 0.35f, 0 }, { "feedbackTone", 0, 8820, 180 }, { "lfo1Shape", 4, 0, 0 },
        { "lfo1Rate", 0, 11.88f, 0.12f }, { "lfo1Depth", 0, 1, 0 }, { "mod2Amount", 0, 1, -0.5f }, { "mod3Amount", 0, 1, -0.5f },
        { "mod4Amount", 0, 1, -0.5f }, { "mod5Amount", 0, 1, -0.5f }, { "mod6Amount", 0, 1, -0.5f },
        { "mod7Amount", 0, 1, -0.5f }, { "mod8Amount", 0, 1, -0.5f },
    };
    for (const auto& t : targets)
    {
        SCOPED_TRACE (t.id);
        auto* p = tree().getParameter (t.id);
        ASSERT_NE (p, nullptr);
        // Each entry pulls from the twin in turn, so an entry that is missing or out of order
        // shifts every expected value after it.
        const auto expected = t.choices > 0 ? (float) referenceChoice (twin, t.choices) : t.scale * referenceUniform (twin) + t.offset;
        const auto& range = p->getNormalisableRange();
        // The expected plain value is clamped to the parameter's range and compared in the 0..1
        // form that getValue returns.
        EXPECT_NEAR (p->getValue(), p->convertTo0to1 (juce::jlimit (range.start, range.end, expected)), 1.0e-6f);
    }

    // Disturbing two values before reseeding shows that the second run overwrites them and
    // reproduces the identical patch.
    setPlain ("filterCutoff", 50.0f);
    setPlain ("osc1Wave", 0.0f);
    e.seedRandom (seed);
    e.randomiseSection ("full");
    EXPECT_EQ (allValues(), first);
}

TEST_F (WorkflowMenu, TheChoiceDrawMatchesTheStandardUniformIntegerOverManyDraws)
{
    auto& e = open();
    e.seedRandom (7);
    std::mt19937 twin (7);
    std::array<int, 3> counts {};
    // Over 3000 draws each of the three outcomes expects about 1000, and the check below accepts
    // 850 to 1150 (draws / 20 either side).
    constexpr int draws = 3000;
    for (int i = 0; i < draws; ++i)
    {
        e.randomiseChoice ("driveMode");
        const auto index = juce::roundToInt (plain ("driveMode"));
        // Every editor draw must equal the twin's draw over three choices, so both generators stay
        // in step across all 3000 calls.
        ASSERT_EQ (index, referenceChoice (twin, 3)) << "draw " << i;
        ++counts[(size_t) index];
    }
    for (auto count : counts)
        EXPECT_NEAR (count, draws / 3, draws / 20) << "uniform among 0, 1 and 2";

    // Missing or not a choice: nothing drawn.
    e.randomiseChoice ("noSuchParameter");
    // A continuous parameter is refused just like an unknown id. The next comparison shows that
    // neither call consumed a draw, because the editor and the twin still agree.
    e.randomiseChoice ("filterCutoff");
    // The comma operator makes the editor draw before the value is read, all inside one argument.
    EXPECT_EQ (referenceChoice (twin, 3), (e.randomiseChoice ("driveMode"), juce::roundToInt (plain ("driveMode"))));
}

TEST_F (WorkflowMenu, MovementLeavesSlotOneAlone)
{
    auto& e = open();
    const auto slotOne = plain ("mod1Amount");
    const auto menu = e.createWorkflowMenu();
    const auto* item = findItem (menu, "Movement");
    ASSERT_NE (item, nullptr);
    // Repeating the action gives it several chances to touch slot one, and slot five moving off
    // zero shows that the action did run.
    for (int i = 0; i < 5; ++i)
        item->action();
    EXPECT_EQ (plain ("mod1Amount"), slotOne);
    EXPECT_NE (plain ("mod5Amount"), 0.0f);
}

TEST_F (WorkflowMenu, MorphBlendsPlainValuesAndSnapsChoices)
{
    auto& e = open();
    setPlain ("filterCutoff", 200.0f);
    setPlain ("filterModel", 0.0f);
    e.captureSnapshot (false);
    setPlain ("filterCutoff", 1000.0f);
    setPlain ("filterModel", 3.0f);
    e.captureSnapshot (true);

    // 600 is the plain-unit midpoint of the captured 200 and 1000.
    e.morphSnapshots (0.5f);
    EXPECT_NEAR (plain ("filterCutoff"), 600.0f, 0.05f);

    e.morphSnapshots (0.25f);
    // Choice indices 0 and 3 blended at 0.25 give 0.75, which snaps to index 1.
    EXPECT_EQ (plain ("filterModel"), 1.0f) << "0.75 snapped to the nearest index";

    // Amounts outside 0..1 are clamped: -3 yields snapshot A and 7 yields snapshot B.
    e.morphSnapshots (-3.0f);
    EXPECT_NEAR (plain ("filterCutoff"), 200.0f, 0.05f);
    e.morphSnapshots (7.0f);
    EXPECT_NEAR (plain ("filterCutoff"), 1000.0f, 0.05f);
    e.morphSnapshots (std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR (plain ("filterCutoff"), 200.0f, 0.05f) << "not a number behaves as 0";
}

TEST_F (WorkflowMenu, RecallRestoresTheCapturedValuesClearsUndoAndMarksDirty)
{
    auto& e = open();
    setPlain ("filterCutoff", 321.0f);
    setPlain ("drive", 5.0f);
    e.captureSnapshot (false);
    const auto captured = allValues();

    setPlain ("filterCutoff", 4321.0f);
    setPlain ("drive", 12.0f);
    tree().copyState();
    // Naming a preset lets the dirty state show as the trailing " *" on the header's preset name.
    processor->setPresetInfo ("Clean", "factory:clean.xml");
    ASSERT_TRUE (processor->getUndoManager().canUndo());

    e.recallSnapshot (false);
    EXPECT_EQ (allValues(), captured);
    EXPECT_FALSE (processor->getUndoManager().canUndo());
    EXPECT_TRUE (processor->presetDirty.load());
    EXPECT_EQ (e.getHeader().getPresetName(), "Clean *");
    EXPECT_TRUE (e.getSnapshotA().isValid()) << "the snapshot stays";
}

TEST_F (WorkflowMenu, UndoRevertsOnlyTheLastOfTwoEditsTheTreeFlushedBetween)
{
    auto& e = open();
    auto& undo = processor->getUndoManager();
    const auto cutoffBefore = plain ("filterCutoff");

    // A knob drag ...
    brennix::ui::ParameterDragGesture drag;
    // A gesture through two values ends on 800. copyState after it keeps the drag apart from the
    // segment click in the undo history.
    ASSERT_TRUE (drag.begin (tree(), "filterCutoff"));
    drag.setReal (900.0f);
    drag.setReal (800.0f);
    drag.end();
    tree().copyState();

    // ... then a click on a segment of the filter model.
    auto& model = *dynamic_cast<juce::AudioParameterChoice*> (tree().getParameter ("filterModel"));
    ASSERT_EQ (model.getIndex(), 0);
    // The control is given the processor's undo manager, which is how its click becomes an edit
    // that undoEdit can revert.
    lustav::widgets::SegmentedControl segments (model, { "LAD", "DIO", "SVF", "PHS" }, &undo);
    segments.setSize (240, 44);
    // Cell 2 is the third label, SVF, so the index moves from 0 to 2.
    click (segments.getCell (2), { 10.0f, 10.0f });
    tree().copyState();
    ASSERT_EQ (model.getIndex(), 2);

    e.undoEdit();
    EXPECT_EQ (model.getIndex(), 0) << "the click is undone";
    EXPECT_NEAR (plain ("filterCutoff"), 800.0f, 0.05f) << "the drag is not";

    e.undoEdit();
    EXPECT_NEAR (plain ("filterCutoff"), cutoffBefore, 0.5f);
    e.redoEdit();
    EXPECT_NEAR (plain ("filterCutoff"), 800.0f, 0.05f);
    pumpMessages();
}

TEST_F (WorkflowMenu, RestoresHoldTheBulkMarkerAndRandomiseDoesNot)
{
    auto& e = open();
    MarkerProbe probe (*processor, "filterCutoff");

    setPlain ("filterCutoff", 300.0f);
    e.captureSnapshot (false);
    setPlain ("filterCutoff", 3000.0f);
    e.captureSnapshot (true);
    tree().copyState();
    probe.held.clear();

    e.recallSnapshot (false);
    e.morphSnapshots (0.5f);
    setPlain ("filterCutoff", 1500.0f);
    tree().copyState();
    e.undoEdit();
    e.redoEdit();
    // One entry per change, in order: recall held, morph held, direct write not held, undo held,
    // redo held.
    EXPECT_EQ (probe.held, (std::vector<bool> { true, true, false, true, true }));

    probe.held.clear();
    // Randomising one section changes the cutoff once without the marker and leaves no bulk change
    // open.
    e.randomiseSection ("filter");
    EXPECT_EQ (probe.held, std::vector<bool> { false });
    EXPECT_FALSE (processor->isBulkChangeInProgress());
}

TEST_F (WorkflowMenu, TheMenuFollowsTheUndoHistoryAndItsActionsOutliveNoEditor)
{
    auto& e = open();
    // With the history cleared, Undo and Redo start disabled in the first menu.
    processor->getUndoManager().clearUndoHistory();

    auto menu = e.createWorkflowMenu();
    struct Expect
    {
        const char* text;
        bool enabled;
    };
    for (const auto& x : { Expect { "Undo", false }, { "Redo", false }, { "Capture A", true }, { "Capture B", true },
                           { "Recall A", true }, { "Recall B", true }, { "25%", true }, { "50%", true }, { "75%", true },
                           { "Oscillators", true }, { "Full patch", true }, { "Open matrix", true }, { "Open browser", true } })
    {
        SCOPED_TRACE (x.text);
        const auto* item = findItem (menu, x.text);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->isEnabled, x.enabled);
    }

    setPlain ("drive", 7.0f);
    tree().copyState();
    // A newly built menu reflects the edit just made; the check reads Undo from it rather than
    // from the first menu.
    const auto later = e.createWorkflowMenu();
    EXPECT_TRUE (findItem (later, "Undo")->isEnabled);

    findItem (menu, "Open matrix")->action();
    EXPECT_EQ (e.getActivePanel(), brennix::ui::Editor::Panel::Matrix);
    findItem (menu, "Open browser")->action();
    EXPECT_EQ (e.getActivePanel(), brennix::ui::Editor::Panel::Browser);

    // The menu may outlive the editor (the host closes it while the menu is open).
    const auto values = allValues();
    // Destroys the editor while the first menu still exists. Its actions must then run without
    // changing any parameter.
    editor.reset();
    for (const auto* text : { "Undo", "Recall A", "50%", "Full patch", "Open matrix" })
        findItem (menu, text)->action();
    EXPECT_EQ (allValues(), values);
}
