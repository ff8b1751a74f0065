#include "editor/EditorTestAids.h"
#include "uicore/KnobRegistry.h"
#include "panels/MatrixSlideOut.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/PreparedProcessor.h"
#include "support/ParameterRig.h"

#include <gtest/gtest.h>

// Two plug-in instances in one process, each with its whole editor open: the knob
// registry and its hooks serve every editor of the process, yet each editor's rings,
// reveal-in-matrix and matrix hover act on its own instance only. Only the knobs the
// editors' own panels register take part.
using brennix::ui::Editor;
using lustav::widgets::Knob;
using namespace brennix::test;

namespace
{
constexpr int cutoffDestination = 1;

std::vector<Knob*> registeredKnobs (const Editor& editor, int destination)
{
    std::vector<Knob*> found;
    for (auto& entry : brennix::ui::knobRegistry())
        if (auto* knob = entry.knob.getComponent();
            knob != nullptr && entry.destination == destination && editor.isParentOf (knob))
            found.push_back (knob);
    return found;
}

void hoverRow (Editor& editor, int slot)
{
    auto& row = editor.getMatrixSlideOut().getRow (slot);
    row.getHoverRelay().mouseMove (mouseAt (row.getSourceChip(), { 4.0f, 4.0f }));
}
} // namespace

TEST (TwoEditors, EachEditorsRingsRevealAndHoverActOnItsOwnInstanceOnly)
{
    FreshSettingsFolder folder;
    PreparedProcessor first, second;
    auto a = std::make_unique<Editor> (first.processor);
    auto b = std::make_unique<Editor> (second.processor);  // the hooks serve the last built

    const auto firstKnobs = registeredKnobs (*a, cutoffDestination);
    const auto secondKnobs = registeredKnobs (*b, cutoffDestination);
    ASSERT_FALSE (firstKnobs.empty());
    ASSERT_EQ (firstKnobs.size(), secondKnobs.size());

    // Only the first instance routes velocity to the cutoff; it plays a note, and each
    // editor's own 20 Hz timer refreshes its rings.
    routeSlot (first.processor, 1, 1, cutoffDestination, 0.8f);
    first.processor.pushNoteOn (60, 0.9f);
    for (int i = 0; i < 4; ++i)
    {
        first.block();
        second.block();
    }
    pumpMessages (250);

    for (auto* knob : firstKnobs)
    {
        EXPECT_TRUE (knob->getHasModulation());
        EXPECT_GT (knob->getModulationAmount(), 0.5);
    }
    for (auto* knob : secondKnobs)
    {
        EXPECT_FALSE (knob->getHasModulation()) << "the other instance's ring";
        EXPECT_EQ (knob->getModulationAmount(), 0.5);
    }

    // Reveal in matrix from a knob of each editor opens that editor's matrix page.
    firstKnobs.front()->handleContextMenuResult (Knob::menuRevealInMatrix);
    EXPECT_EQ (a->getActivePanel(), Editor::Panel::Matrix);
    EXPECT_EQ (b->getActivePanel(), Editor::Panel::Canvas);
    a->setActivePanel (Editor::Panel::Canvas);
    secondKnobs.back()->handleContextMenuResult (Knob::menuRevealInMatrix);
    EXPECT_EQ (b->getActivePanel(), Editor::Panel::Matrix);
    EXPECT_EQ (a->getActivePanel(), Editor::Panel::Canvas);

    // Hovering the second editor's routed row flashes its knobs and none of the first's.
    setParameter (second.processor, "mod1Dest", (float) cutoffDestination);
    hoverRow (*b, 1);
    for (auto* knob : secondKnobs)
        EXPECT_TRUE (knob->isFlashing());
    for (auto* knob : firstKnobs)
        EXPECT_FALSE (knob->isFlashing()) << "the other editor's knob";

    // The editor built last goes first: the other one's knobs still reach their own page.
    b.reset();
    registeredKnobs (*a, cutoffDestination).front()->handleContextMenuResult (Knob::menuRevealInMatrix);
    EXPECT_EQ (a->getActivePanel(), Editor::Panel::Matrix);
    pumpMessages (120);  // the survivor's timer over a registry with the other's knobs gone
}
