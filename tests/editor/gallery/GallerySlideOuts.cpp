/*
 * Renders the matrix and FX pages open inside the editor, the matrix slide-out alone and a sheet
 * of three routing rows. All of them are drawn after routeSomeSlots has written the same routings
 * into a fresh processor. The pages and the row sheet use a local look-and-feel, set just before
 * painting and cleared just after, so no component keeps a pointer to it once it is gone.
 */
#include "editor/gallery/EditorGallery.h"

#include "editor/Editor.h"
#include "editor/LookAndFeel.h"
#include "panels/MatrixSlideOut.h"
#include "panels/RoutingRow.h"
#include "processor/BrennixAudioProcessor.h"
#include "support/ParameterRig.h"

// The matrix page with a few slots routed, both pages open in the editor, and a routing
// row at the three widths its layout changes at (value text on, text off, bar gone).
namespace
{
using brennix::ui::widgets::MatrixSlideOut;
using brennix::ui::widgets::RoutingRow;

using brennix::test::setParameter;
using editorgallery::settle;

// Writes source, destination, amount and curve for slot 2, source, destination and amount for slot
// 5, and only a destination for slot 8. It then runs 60 ms of message loop so listeners see the
// writes.
void routeSomeSlots (juce::AudioProcessorValueTreeState& state)
{
    setParameter (state, "mod2Source", 5.0f);
    setParameter (state, "mod2Dest", 1.0f);
    setParameter (state, "mod2Amount", -0.35f);
    setParameter (state, "matrix2Curve", 1.0f);
    setParameter (state, "mod5Source", 3.0f);
    setParameter (state, "mod5Dest", 24.0f);
    setParameter (state, "mod5Amount", 1.0f);
    setParameter (state, "mod8Dest", 2.0f);
    settle (60);
}

// The page painted with the editor's look-and-feel, as the window shows it.
template <typename Page>
juce::Image renderPage (Page& page, float scale)
{
    brennix::ui::LookAndFeel lookAndFeel;
    // The look-and-feel is cleared before the local object is destroyed at return, so the page
    // keeps no pointer to it.
    page.setLookAndFeel (&lookAndFeel);
    auto image = editorgallery::renderComponent (page, scale);
    page.setLookAndFeel (nullptr);
    return image;
}

juce::Image renderMatrix (float scale)
{
    BrennixAudioProcessor processor;
    routeSomeSlots (processor.getParameterTree());
    MatrixSlideOut page (processor);
    page.setSize (1284, 460);
    settle (60);
    return renderPage (page, scale);
}

juce::Image renderRows (float scale)
{
    BrennixAudioProcessor processor;
    routeSomeSlots (processor.getParameterTree());

    constexpr int gap = 8, caption = 20;
    juce::Component sheet;
    // Each band is a 20 px caption above an 88 px row plus an 8 px gap, so the sheet is 720 wide
    // and 3 × 116 + 8 = 356 high.
    sheet.setSize (704 + 2 * gap, 3 * (88 + caption + gap) + gap);
    std::vector<std::unique_ptr<RoutingRow>> rows;
    int y = gap;
    for (const int width : { 704, 500, 300 })
    {
        // Each row is built for slot 2 and is owned by rows, which outlives the painting below.
        auto row = std::make_unique<RoutingRow> (processor.getParameterTree(), 2);
        row->setBounds (gap, y + caption, width, 88);
        sheet.addAndMakeVisible (*row);
        rows.push_back (std::move (row));
        y += 88 + caption + gap;
    }
    settle (60);

    brennix::ui::LookAndFeel lookAndFeel;
    sheet.setLookAndFeel (&lookAndFeel);
    // The captions are painted in the same scaled Graphics after the sheet, at the top of each
    // band above its row.
    auto image = editorgallery::paintAtScale (sheet.getWidth(), sheet.getHeight(), scale, [&] (juce::Graphics& g)
    {
        sheet.paintEntireComponent (g, true);
        int captionY = gap;
        for (const auto* text : { "704", "500", "300" })
        {
            editorgallery::drawCaption (g, text, { gap, captionY, 200, caption });
            captionY += 88 + caption + gap;
        }
    });
    sheet.setLookAndFeel (nullptr);
    return image;
}
// The whole editor with the page open over the main page, as the window shows it.
juce::Image renderEditorWith (brennix::ui::Editor::Panel panel, float scale)
{
    BrennixAudioProcessor processor;
    routeSomeSlots (processor.getParameterTree());
    brennix::ui::Editor editor (processor);
    editor.setActivePanel (panel);
    // Settling after the page opens lets the editor's queued updates land before the whole window
    // is painted.
    settle (60);
    return editorgallery::renderComponent (editor, scale);
}
} // namespace

EDITOR_GALLERY_EXHIBIT ("editor-matrix-page",
                        [] (float scale) { return renderEditorWith (brennix::ui::Editor::Panel::Matrix, scale); });
EDITOR_GALLERY_EXHIBIT ("editor-fx-page",
                        [] (float scale) { return renderEditorWith (brennix::ui::Editor::Panel::Fx, scale); });
EDITOR_GALLERY_EXHIBIT ("matrix-slideout", renderMatrix);
EDITOR_GALLERY_EXHIBIT ("routing-rows", renderRows);
