/*
 * Tests how editors and knobs exchange modulation events: the process-wide open-matrix and repaint
 * hooks, the per-editor modulation rings, reveal-in-matrix, repaint routing, the MIDI learn pulse,
 * undo after a drop, and matrix hover flashes. EditorWithKnob builds an editor with one cutoff
 * knob on its canvas, wired as the filter panel wires it. Most tests build two such editors side
 * by side and check that one editor's actions reach only its own knob.
 */
#include <gtest/gtest.h>

#include "editor/Editor.h"
#include "uicore/KnobRegistry.h"
#include "uicore/ParameterGesture.h"
#include "panels/KnobWiring.h"
#include "support/PreparedProcessor.h"
#include "support/RepaintCounter.h"
#include "support/ParameterRig.h"

#include <memory>

using brennix::ui::Editor;
using lustav::widgets::Knob;

namespace
{
float plain (BrennixAudioProcessor& processor, const juce::String& id)
{
    // Reads the raw parameter value straight from the tree's atomic, not the normalised 0..1
    // value.
    return processor.getParameterTree().getRawParameterValue (id)->load();
}

// An editor with one cutoff knob on its canvas, wired as the filter panel wires it.
struct EditorWithKnob
{
    explicit EditorWithKnob (BrennixAudioProcessor& p) : processor (p), editor (std::make_unique<Editor> (p))
    {
        editor->getCanvas().addAndMakeVisible (knob);
        knob.setBounds (100, 100, 96, 100);
        knob.attachToParameter (p.getParameterTree(), "filterCutoff");
        brennix::ui::matrix::wireKnob (knob, p, "filterCutoff", 1);
    }

    ~EditorWithKnob()
    {
        // The knob sits on the editor's canvas: it leaves before the editor goes.
        if (editor != nullptr)
            editor->getCanvas().removeChildComponent (&knob);
    }

    // Takes the knob off the canvas before destroying the editor. Leaving the editor null makes
    // the destructor skip a second removal.
    void close()
    {
        editor->getCanvas().removeChildComponent (&knob);
        editor.reset();
    }

    BrennixAudioProcessor& processor;
    std::unique_ptr<Editor> editor;
    // Declared after editor, so it is destroyed before editor. The destructor body has already
    // taken it off the canvas by then.
    Knob knob { 1, false, false };
};

void soundVelocityOnCutoff (brennix::test::PreparedProcessor& rig, float amount)
{
    // Sets mod1Source to 0 and routes a slot with the given amount. A note at velocity 0.5 plus
    // one rendered block then gives the route a live value for the rings to read.
    brennix::test::setParameter (rig.processor, "mod1Source", 0.0f);
    brennix::test::routeSlot (rig.processor, 2, 1, 1, amount);
    rig.processor.pushNoteOn (60, 0.5f);
    rig.block();
}
} // namespace

TEST (EditorModulation, EditorFillsBothHooksAndEmptiesThemWhenDestroyed)
{
    // The hooks are process-wide, so they are cleared first. That way the checks prove this editor
    // filled them, and that it emptied them in its destructor.
    brennix::ui::openMatrixHook() = nullptr;
    brennix::ui::modulationRepaintHook() = nullptr;

    BrennixAudioProcessor processor;
    {
        Editor editor (processor);
        EXPECT_TRUE (brennix::ui::openMatrixHook() != nullptr);
        EXPECT_TRUE (brennix::ui::modulationRepaintHook() != nullptr);

        // Calling the hook with 1 switches the editor that owns the hook to its matrix page.
        brennix::ui::openMatrixHook() (1);
        EXPECT_EQ (editor.getActivePanel(), Editor::Panel::Matrix);
    }

    EXPECT_TRUE (brennix::ui::openMatrixHook() == nullptr);
    EXPECT_TRUE (brennix::ui::modulationRepaintHook() == nullptr);
}

TEST (EditorModulation, TwoInstancesEachDriveOnlyTheirOwnRings)
{
    brennix::test::PreparedProcessor first, second;
    EditorWithKnob firstEditor (first.processor), secondEditor (second.processor);
    soundVelocityOnCutoff (first, 0.4f);    // live 0.2: position 0.6
    soundVelocityOnCutoff (second, -0.8f);  // live -0.4: position 0.3

    for (int tick = 0; tick < 3; ++tick)
    {
        firstEditor.editor->refreshModulationRings();
        secondEditor.editor->refreshModulationRings();
    }

    EXPECT_TRUE (firstEditor.knob.getHasModulation());
    EXPECT_NEAR (firstEditor.knob.getModulationAmount(), 0.6, 1.0e-6);
    EXPECT_NEAR (secondEditor.knob.getModulationAmount(), 0.3, 1.0e-6);
}

TEST (EditorModulation, RevealInMatrixOpensThePageOfTheKnobsOwnEditor)
{
    BrennixAudioProcessor firstProcessor, secondProcessor;
    EditorWithKnob first (firstProcessor), second (secondProcessor);

    // The hooks now serve the second editor, built last.
    first.knob.handleContextMenuResult (Knob::menuRevealInMatrix);
    EXPECT_EQ (first.editor->getActivePanel(), Editor::Panel::Matrix);
    EXPECT_EQ (second.editor->getActivePanel(), Editor::Panel::Canvas);

    // With the last-built editor closed, the first one's knob still reaches its editor.
    first.editor->setActivePanel (Editor::Panel::Canvas);
    second.close();
    // Once the last-built editor is gone the hook is empty, yet reveal still works. The knob
    // therefore finds its own editor without the global hook.
    ASSERT_TRUE (brennix::ui::openMatrixHook() == nullptr);
    first.knob.handleContextMenuResult (Knob::menuRevealInMatrix);
    EXPECT_EQ (first.editor->getActivePanel(), Editor::Panel::Matrix);
}

TEST (EditorModulation, MatrixRepaintReachesTheEditorHoldingTheCaller)
{
    BrennixAudioProcessor firstProcessor, secondProcessor;
    EditorWithKnob first (firstProcessor), second (secondProcessor);
    first.editor->setVisible (true);
    second.editor->setVisible (true);
    // Each RepaintCounter counts the repaints of the one editor it is attached to.
    auto& firstRepaints = brennix::test::RepaintCounter::attachTo (*first.editor);
    auto& secondRepaints = brennix::test::RepaintCounter::attachTo (*second.editor);

    // The repaint goes to the editor that holds the calling knob and to no other.
    brennix::ui::repaintForModulation (first.knob, 1);
    EXPECT_GT (firstRepaints.count, 0);
    EXPECT_EQ (secondRepaints.count, 0);

    // While the matrix page shows, the editor behind it is left alone.
    first.editor->setActivePanel (Editor::Panel::Matrix);
    firstRepaints.count = 0;
    brennix::ui::repaintForModulation (first.knob, 1);
    EXPECT_EQ (firstRepaints.count, 0);
}

TEST (EditorModulation, EditorTimerStopsThePulseOfACompletedLearn)
{
    brennix::test::PreparedProcessor rig;
    EditorWithKnob window (rig.processor);

    // Arming MIDI learn starts the knob's pulse animation, which the editor's refresh must later
    // stop.
    window.knob.handleContextMenuResult (Knob::menuToggleMidiLearn);
    ASSERT_TRUE (window.knob.isAnimating());

    // Controller 74 at value 64 reaches the processor in a block. The dispatch loop then lets the
    // processor's timer bind it, and the editor's refresh sees that the learn is done.
    rig.controller (74, 64);
    rig.block();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (120);  // the processor's timer
    window.editor->refreshModulationRings();

    EXPECT_FALSE (window.knob.isMidiLearnArmed());
    EXPECT_FALSE (window.knob.isAnimating());
    EXPECT_EQ (rig.processor.getMidiLearnBinding (74), rig.processor.findParameterIndex ("filterCutoff"));
}

TEST (EditorModulation, UndoAfterADropRevertsTheDropAndNotTheEditBefore)
{
    BrennixAudioProcessor processor;
    EditorWithKnob window (processor);
    auto& tree = processor.getParameterTree();
    auto& undo = processor.getUndoManager();
    undo.clearUndoHistory();
    const auto resonanceBefore = plain (processor, "filterReso");

    // Without flushing the tree after this write, the resonance edit and the drop could land in
    // the same undo step.
    brennix::ui::writeParameterReal (tree, "filterReso", 0.7f);
    tree.copyState();  // the tree records the edit when it flushes

    // Dropping the "lfo1" source on the knob writes a route into the mod2 parameters.
    window.knob.itemDropped ({ juce::var ("lfo1"), nullptr, {} });
    ASSERT_EQ (plain (processor, "mod2Source"), 5.0f);
    tree.copyState();

    // The first undo clears the drop's source, destination and amount together while keeping the
    // resonance. The second undo then restores the resonance.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (plain (processor, "mod2Source"), 0.0f);
    EXPECT_EQ (plain (processor, "mod2Dest"), 0.0f);
    EXPECT_EQ (plain (processor, "mod2Amount"), 0.0f);
    EXPECT_NEAR (plain (processor, "filterReso"), 0.7f, 1.0e-6);

    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (plain (processor, "filterReso"), resonanceBefore, 1.0e-6);
}

TEST (EditorModulation, MatrixHoverFlashesOnlyTheKnobsOfItsOwnEditor)
{
    BrennixAudioProcessor firstProcessor, secondProcessor;
    EditorWithKnob first (firstProcessor), second (secondProcessor);
    // This knob is wired to the first processor but sits on no editor's canvas, so the first
    // editor's flash must not reach it.
    Knob loose (1, false, false);
    brennix::ui::matrix::wireKnob (loose, firstProcessor, "filterCutoff", 1);

    // Only the index the knobs were wired with, 1, lights a knob. Indexes 0 and 2 light none.
    brennix::ui::flashKnobsFor (first.editor->getMatrixSlideOut(), 0);
    EXPECT_FALSE (first.knob.isFlashing());

    brennix::ui::flashKnobsFor (first.editor->getMatrixSlideOut(), 2);
    EXPECT_FALSE (first.knob.isFlashing());

    brennix::ui::flashKnobsFor (first.editor->getMatrixSlideOut(), 1);
    EXPECT_TRUE (first.knob.isFlashing());
    EXPECT_FALSE (second.knob.isFlashing());
    EXPECT_FALSE (loose.isFlashing());
}
