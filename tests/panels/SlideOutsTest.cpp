/*
 * Checks the modulation matrix and FX slide-out pages, both on their own and inside a full Editor.
 * The tests cover fixed layouts at given sizes and how they shrink, the close buttons' texts and
 * onClose, and hover flashes on knobs wired through wireKnob and the shared knob registry. They
 * also check that clicks on a shown page never reach the main page beneath it.
 * EditorWithCutoffKnobs adds two cutoff knobs to an editor's canvas so that hover tests can tell
 * one editor's knobs from another's. allValues snapshots every parameter so a test can show that
 * nothing was written.
 */
#include "editor/EditorTestAids.h"
#include "uicore/KnobRegistry.h"
#include "panels/FxSlideOut.h"
#include "panels/KnobWiring.h"
#include "panels/MatrixSlideOut.h"
#include "uicore/ModulationModel.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/MouseDriver.h"
#include "support/ParameterRig.h"

#include <gtest/gtest.h>

using brennix::ui::Editor;
using brennix::ui::widgets::FxSlideOut;
using brennix::ui::widgets::MatrixSlideOut;
using lustav::widgets::Knob;
using namespace brennix::test;

namespace
{
const juce::String closeGlyph = juce::String::fromUTF8 ("\xe2\x9c\x95");

// An editor with knobs of its own on its main page wired to the filter cutoff.
struct EditorWithCutoffKnobs
{
    // Both knobs attach to filterCutoff and are wired to destination 1, the destination the hover
    // tests route.
    explicit EditorWithCutoffKnobs (BrennixAudioProcessor& p) : editor (std::make_unique<Editor> (p))
    {
        for (auto* knob : { &first, &second })
        {
            editor->getCanvasView().addAndMakeVisible (*knob);
            knob->setBounds (10, 10, 96, 100);
            knob->attachToParameter (p.getParameterTree(), "filterCutoff");
            brennix::ui::matrix::wireKnob (*knob, p, "filterCutoff", 1);
        }
    }

    // Runs before any member is destroyed, so the knobs leave the canvas while the editor still
    // exists.
    ~EditorWithCutoffKnobs()
    {
        editor->getCanvasView().removeChildComponent (&first);
        editor->getCanvasView().removeChildComponent (&second);
    }

    void hover (int slot)
    {
        auto& row = editor->getMatrixSlideOut().getRow (slot);
        // Feeds a synthetic move over the row's chip to the row's hover relay, as a mouse over
        // that row would.
        row.getHoverRelay().mouseMove (mouseAt (row.getSourceChip(), { 4.0f, 4.0f }));
    }

    // Every registered knob of this editor wired to the destination, the two above included.
    std::vector<Knob*> knobsFor (int destination) const
    {
        std::vector<Knob*> found;
        // The registry is shared by every editor. An entry is kept only if its knob still exists,
        // matches the destination and sits inside this editor.
        for (auto& entry : brennix::ui::knobRegistry())
            if (auto* knob = entry.knob.getComponent(); knob != nullptr && entry.destination == destination
                                                          && editor->isParentOf (knob))
                found.push_back (knob);
        return found;
    }

    std::unique_ptr<Editor> editor;
    Knob first { 1, false, false };
    Knob second { 1, false, false };
};

std::vector<float> allValues (BrennixAudioProcessor& processor)
{
    std::vector<float> values;
    // Collects the normalised values of every processor parameter in order, for comparing before
    // and after a gesture.
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}
} // namespace

//==============================================================================
TEST (MatrixSlideOut, LaysTheEightRowsOutInTwoColumnsUnderTheTitle)
{
    BrennixAudioProcessor processor;
    MatrixSlideOut page (processor);
    page.setSize (1284, 460);

    EXPECT_EQ (page.getTitleLabel().getText(), "MODULATION MATRIX");
    // The title runs from 16 px up to the close button: 1284 - 16 - 44 = 1224, so it is 1208 wide.
    EXPECT_EQ (page.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 16, 1208, 44));
    EXPECT_EQ (page.getCloseButton().getBounds(), juce::Rectangle<int> (1224, 16, 44, 44));

    for (int n = 1; n <= 4; ++n)
    {
        SCOPED_TRACE (n);
        const auto left = page.getRow (n).getBounds();
        const auto right = page.getRow (n + 4).getBounds();
        // Rows are 88 high on a 96-px pitch from y 68. The right column starts 12 px after the
        // left's 620 and ends at 1268 = 1284 - 16.
        EXPECT_EQ (left, juce::Rectangle<int> (16, 68 + (n - 1) * 96, 620, 88));
        EXPECT_EQ (right.getY(), left.getY());
        EXPECT_EQ (right.getHeight(), left.getHeight());
        EXPECT_EQ (right.getX(), 16 + 620 + 12);
        EXPECT_EQ (right.getWidth(), 620);
        EXPECT_EQ (page.getRow (n).getSlotNumber(), n);
    }
    // Row 4 starts at 68 + 3 × 96 = 356 and ends at 444, which is 16 px above the page's bottom.
    EXPECT_EQ (page.getRow (4).getBottom(), 460 - 16);
    EXPECT_EQ (page.getRow (8).getBottom(), 460 - 16);

    page.setSize (1284, 400);  // short: the last rows take what is left, never more
    EXPECT_EQ (page.getRow (4).getBottom(), 400 - 16);
    // At height 400, row 4 still starts at 356, but only 400 - 16 - 356 = 28 px remain for it.
    EXPECT_EQ (page.getRow (4).getHeight(), 28);
    EXPECT_EQ (page.getRow (8).getHeight(), 28);
}

TEST (MatrixSlideOut, CloseButtonShowsTheCrossAndAsksToClose)
{
    BrennixAudioProcessor processor;
    MatrixSlideOut page (processor);
    auto& close = page.getCloseButton();
    EXPECT_EQ (close.getButtonText(), closeGlyph);
    EXPECT_EQ (close.getTitle(), "Close modulation matrix");
    EXPECT_EQ (close.getHelpText(), "Close the modulation matrix.");

    // With onClose unset, the click must pass without effect.
    close.triggerClick();  // no callback yet: nothing happens
    pumpMessages (10);
    int closes = 0;
    page.onClose = [&closes] { ++closes; };
    close.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (closes, 1);
}

TEST (MatrixSlideOut, HoveringARoutedRowFlashesTheKnobsOfItsOwnEditorOnly)
{
    FreshSettingsFolder folder;
    BrennixAudioProcessor firstProcessor, secondProcessor;
    EditorWithCutoffKnobs first (firstProcessor), second (secondProcessor);
    setParameter (firstProcessor, "mod1Dest", 1.0f);
    setParameter (secondProcessor, "mod1Dest", 1.0f);
    // Slot 2 has no destination, so hovering it must flash nothing.
    ASSERT_EQ (brennix::ui::widgets::readChoiceIndex (firstProcessor.getParameterTree(), "mod2Dest"), 0);

    const auto mine = first.knobsFor (1);
    // This counts at least the two fixture knobs; any knob the editor itself wires to cutoff also
    // counts.
    ASSERT_GE (mine.size(), 2u);

    first.hover (2);  // a slot without destination
    for (auto* knob : mine)
        EXPECT_FALSE (knob->isFlashing());

    first.hover (1);
    for (auto* knob : mine)
        EXPECT_TRUE (knob->isFlashing());
    // The second editor routes the same slot to the same destination but was never hovered, so its
    // knobs must stay dark.
    for (auto* knob : second.knobsFor (1))
        EXPECT_FALSE (knob->isFlashing()) << "the other editor's knob";
    for (auto* knob : first.knobsFor (2))
        EXPECT_FALSE (knob->isFlashing()) << "a knob of another destination";
}

TEST (MatrixSlideOut, HoveringOutsideAnEditorFlashesTheKnobsAndCallsTheRepaintHook)
{
    BrennixAudioProcessor processor;
    MatrixSlideOut page (processor);
    Knob knob (1, false, false);
    brennix::ui::matrix::wireKnob (knob, processor, "filterCutoff", 1);
    setParameter (processor, "mod5Dest", 1.0f);

    // The hook is global, so it is saved here and restored at the end, leaving it unchanged for
    // other tests.
    const auto saved = brennix::ui::modulationRepaintHook();
    std::vector<int> calls;
    brennix::ui::modulationRepaintHook() = [&calls] (int d) { calls.push_back (d); };

    auto& row = page.getRow (5);
    // A row hovered outside any editor still flashes the registered knobs of its destination and
    // calls the hook once with that destination.
    row.getHoverRelay().mouseMove (mouseAt (row, { 30.0f, 30.0f }));
    EXPECT_TRUE (knob.isFlashing());
    EXPECT_EQ (calls, std::vector<int> { 1 });

    page.getRow (6).getHoverRelay().mouseMove (mouseAt (page.getRow (6), { 30.0f, 30.0f }));
    EXPECT_EQ (calls, std::vector<int> { 1 }) << "a row without destination calls nothing";

    // Without the hook the knobs still flash.
    brennix::ui::modulationRepaintHook() = nullptr;
    Knob other (1, false, false);
    brennix::ui::matrix::wireKnob (other, processor, "filterCutoff", 1);
    row.getHoverRelay().mouseMove (mouseAt (row, { 30.0f, 30.0f }));
    EXPECT_TRUE (other.isFlashing());

    brennix::ui::modulationRepaintHook() = saved;
}

//==============================================================================
TEST (FxSlideOut, SixCardsSitInTheirGroupsAtScaleOne)
{
    BrennixAudioProcessor processor;
    FxSlideOut page (processor);
    // At 1284 × 626 the cards are 412 wide with 8-px gaps, starting at x 16, 436 and 856 and
    // ending at 1268. The voice cards start at y 98, below their caption at 68, and end at 346.
    // The master caption sits at 362, and its cards run from 392 to 610 = 626 - 16.
    page.setSize (1284, 626);

    struct Case
    {
        const char* name;
        juce::Component* card;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { "multiband drive", &page.getMultibandDriveCard(), { 16, 98, 412, 248 } },
        { "modulation effects", &page.getModFxCard(), { 436, 98, 412, 248 } },
        { "post equaliser", &page.getPostEqCard(), { 856, 98, 412, 248 } },
        { "delay", &page.getDelayCard(), { 16, 392, 412, 218 } },
        { "reverb", &page.getReverbCard(), { 436, 392, 412, 218 } },
        { "bit crusher", &page.getBitCrushCard(), { 856, 392, 412, 218 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.card->getBounds(), c.bounds) << c.name;

    EXPECT_EQ (page.getTitleLabel().getText(), "FX");
    EXPECT_EQ (page.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 16, 1208, 44));
    EXPECT_EQ (page.getCloseButton().getBounds(), juce::Rectangle<int> (1224, 16, 44, 44));
    EXPECT_EQ (page.getVoiceCaption().getText(), "VOICE");
    EXPECT_EQ (page.getVoiceCaption().getBounds(), juce::Rectangle<int> (16, 68, 1252, 22));
    EXPECT_EQ (page.getMasterCaption().getText(), "MASTER");
    EXPECT_EQ (page.getMasterCaption().getBounds(), juce::Rectangle<int> (16, 362, 1252, 22));
}

TEST (FxSlideOut, AShortPageLeavesMasterEmptyAndAnOddWidthGoesToTheLastCard)
{
    BrennixAudioProcessor processor;
    FxSlideOut page (processor);

    for (int height : { 408, 400, 300 })
    {
        SCOPED_TRACE (height);
        page.setSize (1284, height);
        // Top cards get the space from y 98 down to 16 px above the bottom, capped at 248; at
        // height 300 that is 186. Master cards start at 392, so at heights up to 408 they get no
        // height, and 409 leaves one pixel.
        EXPECT_EQ (page.getMultibandDriveCard().getHeight(), juce::jmin (248, juce::jmax (0, height - 16 - 98)));
        for (auto* card : { (juce::Component*) &page.getDelayCard(), (juce::Component*) &page.getReverbCard(),
                            (juce::Component*) &page.getBitCrushCard() })
            EXPECT_EQ (card->getHeight(), 0);
    }
    page.setSize (1284, 409);
    EXPECT_EQ (page.getDelayCard().getHeight(), 1);

    // An inner width of 1253 is one pixel more than 3 × 412 + 2 × 8 = 1252. The spare pixel goes
    // to the last card in each row.
    page.setSize (1253 + 32, 626);
    EXPECT_EQ (page.getMultibandDriveCard().getWidth(), 412);
    EXPECT_EQ (page.getModFxCard().getWidth(), 412);
    EXPECT_EQ (page.getPostEqCard().getWidth(), 413);
    EXPECT_EQ (page.getBitCrushCard().getWidth(), 413);
}

TEST (FxSlideOut, CloseButtonShowsTheCrossAndAsksToClose)
{
    BrennixAudioProcessor processor;
    FxSlideOut page (processor);
    auto& close = page.getCloseButton();
    EXPECT_EQ (close.getButtonText(), closeGlyph);
    EXPECT_EQ (close.getTitle(), "Close FX panel");
    EXPECT_EQ (close.getTooltip(), "Close FX panel");
    EXPECT_EQ (close.getHelpText(), "Close the FX panel.");
    int closes = 0;
    page.onClose = [&closes] { ++closes; };
    close.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (closes, 1);
}

//==============================================================================
// The pages lie over the main page: a click on a gap, a caption or the title must land on
// the page, never on a main-page knob beneath it.
TEST (SlideOutPages, ClicksOnThePageNeverReachTheMainPageBeneath)
{
    FreshSettingsFolder folder;
    BrennixAudioProcessor processor;
    Editor editor (processor);
    editor.setVisible (true);  // hit-testing looks at visible components only
    // 1332 = 24 + 1284 + 24, matching the pages' x offset of 24 checked in the next test.
    ASSERT_EQ (editor.getWidth(), 1332);

    struct Case
    {
        const char* name;
        Editor::Panel panel;
        juce::Component* (*page) (Editor&);
        // The point is turned into editor coordinates before the hidden knob is placed under it.
        juce::Point<int> (*at) (juce::Component&);  // in page coordinates
    };
    const auto matrix = [] (Editor& e) -> juce::Component* { return &e.getMatrixSlideOut(); };
    const auto fx = [] (Editor& e) -> juce::Component* { return &e.getFxSlideOut(); };
    // Each point falls where the layouts leave no child. x 642 lies between the matrix columns at
    // 636 and 648, and y 160 between rows ending at 156 and starting at 164. x 432 lies between
    // cards at 428 and 436, and y 354 between the voice cards ending at 346 and the master caption
    // at 362. The title and caption points lie on labels, which must not take the click.
    const Case cases[] = {
        { "matrix: gap between the columns", Editor::Panel::Matrix, matrix,
          [] (juce::Component&) { return juce::Point<int> (642, 150); } },
        { "matrix: gap between two rows", Editor::Panel::Matrix, matrix,
          [] (juce::Component&) { return juce::Point<int> (300, 160); } },
        { "matrix: title", Editor::Panel::Matrix, matrix,
          [] (juce::Component&) { return juce::Point<int> (100, 38); } },
        { "fx: gap between two cards", Editor::Panel::Fx, fx,
          [] (juce::Component&) { return juce::Point<int> (432, 200); } },
        { "fx: VOICE caption", Editor::Panel::Fx, fx,
          [] (juce::Component&) { return juce::Point<int> (30, 79); } },
        { "fx: title", Editor::Panel::Fx, fx, [] (juce::Component&) { return juce::Point<int> (30, 38); } },
        { "fx: gap between the groups", Editor::Panel::Fx, fx,
          [] (juce::Component&) { return juce::Point<int> (600, 354); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& page = *c.page (editor);
        // Each case starts from the main page, so the reachability check below has no page on top.
        editor.setActivePanel (Editor::Panel::Canvas);
        const auto point = editor.getLocalPoint (&page, c.at (page));

        // A main-page knob right under the point.
        Knob hidden (1, false, false);
        auto& mainPage = editor.getCanvasView();
        mainPage.addAndMakeVisible (hidden);
        // Places a 96 × 100 knob centred on the point, converted into the canvas view's
        // coordinates.
        hidden.setBounds (juce::Rectangle<int> (96, 100).withCentre (mainPage.getLocalPoint (&editor, point)));
        hidden.attachToParameter (processor.getParameterTree(), "filterCutoff");
        ASSERT_EQ (editor.getComponentAt (point), &hidden) << "the knob is reachable without the page";

        editor.setActivePanel (c.panel);
        auto* target = editor.getComponentAt (point);
        // The page itself must take the hit, not one of its labels or any other child.
        EXPECT_EQ (target, &page);

        const auto before = allValues (processor);
        // Pins the parameter count, so the comparison covers all 157 parameters.
        ASSERT_EQ (before.size(), 157u);
        if (target != nullptr)
        {
            const auto local = target->getLocalPoint (&editor, point).toFloat();
            // A press, two drags up and to the right, a release and a click: a knob under the
            // point would have changed its value.
            MouseDriver mouse { *target, {} };
            mouse.down (local.x, local.y);
            mouse.drag (local.x, local.y - 40.0f);
            mouse.drag (local.x + 10.0f, local.y - 80.0f);
            mouse.up (local.x + 10.0f, local.y - 80.0f);
            mouse.click (local.x, local.y);
        }
        pumpMessages (20);
        EXPECT_EQ (allValues (processor), before);

        mainPage.removeChildComponent (&hidden);
    }
}

TEST (SlideOutPages, EscapeAndTheCloseButtonsReturnToTheMainPage)
{
    FreshSettingsFolder folder;
    BrennixAudioProcessor processor;
    Editor editor (processor);

    for (auto panel : { Editor::Panel::Matrix, Editor::Panel::Fx })
    {
        editor.setActivePanel (panel);
        auto& close = panel == Editor::Panel::Matrix ? editor.getMatrixSlideOut().getCloseButton()
                                                     : editor.getFxSlideOut().getCloseButton();
        close.triggerClick();
        pumpMessages (10);
        EXPECT_EQ (editor.getActivePanel(), Editor::Panel::Canvas);

        editor.setActivePanel (panel);
        // keyPressed returns true when the editor handles Escape.
        EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (editor.getActivePanel(), Editor::Panel::Canvas);
    }
    // Both pages sit 24 px in from the left and both end at y 750: 290 + 460 and 124 + 626.
    EXPECT_EQ (editor.getMatrixSlideOut().getBounds(), juce::Rectangle<int> (24, 290, 1284, 460));
    EXPECT_EQ (editor.getFxSlideOut().getBounds(), juce::Rectangle<int> (24, 124, 1284, 626));
}
