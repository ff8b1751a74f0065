/*
 * Paints one sheet of source chips. Each row holds a caption and two chips for one source, one
 * draggable and one fixed, and the sheet ends with an empty chip and a 96 px chip. The chips are
 * stack objects never added to a parent. paintChip sizes each one and paints it into its cell
 * through a moved origin.
 */
#include "editor/gallery/EditorGallery.h"

#include "uicore/ThemePalette.h"
#include "uicore/ModulationModel.h"
#include "panels/SourceChip.h"

// The source chip for each of the thirteen sources, draggable and fixed, with an empty
// chip and a narrow one whose label must end in an ellipsis.
namespace
{
using brennix::ui::widgets::SourceChip;

constexpr int chipWidth = 156, chipHeight = 44, gap = 8, captionWidth = 120;
// Thirteen source rows plus the empty and narrow rows set the sheet height: 8 + 15 × 52 = 788.
constexpr int rows = 13 + 2;

void paintChip (juce::Graphics& g, SourceChip& chip, juce::Rectangle<int> area)
{
    chip.setBounds (area);
    // The saved state restores the origin when the scope ends, so the next chip is placed from the
    // sheet's own origin.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (area.getPosition());
    chip.paintEntireComponent (g, true);
}

juce::String chipLabel (int source)
{
    static const char* const labels[] = { "Off", "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1",
                                          "DCW env osc 1", "DCW env osc 2", "Filter env", "Amp env",
                                          "Note random", "Smooth random", "Beat phase" };
    // Labels pair with modSourceIds by index, so the two must stay in the same order.
    return labels[source];
}

void paintSheet (juce::Graphics& g)
{
    using brennix::ui::widgets::modSourceIds;
    for (int source = 0; source < modSourceIds.size(); ++source)
    {
        const int y = gap + source * (chipHeight + gap);
        editorgallery::drawCaption (g, modSourceIds[source], { gap, y, captionWidth, chipHeight });

        SourceChip draggable (modSourceIds[source], chipLabel (source));
        paintChip (g, draggable, { captionWidth + gap, y, chipWidth, chipHeight });

        SourceChip fixed (modSourceIds[source], chipLabel (source));
        fixed.setDraggable (false);
        paintChip (g, fixed, { captionWidth + 2 * gap + chipWidth, y, chipWidth, chipHeight });
    }

    // The empty row follows the thirteenth source row, at 8 + 13 × 52 = 684.
    const int emptyY = gap + 13 * (chipHeight + gap);
    editorgallery::drawCaption (g, "empty", { gap, emptyY, captionWidth, chipHeight });
    SourceChip empty ("off", "None");
    empty.setEmpty (true);
    empty.setDraggable (false);
    paintChip (g, empty, { captionWidth + gap, emptyY, chipWidth, chipHeight });

    const int narrowY = emptyY + chipHeight + gap;
    editorgallery::drawCaption (g, "96 px", { gap, narrowY, captionWidth, chipHeight });
    SourceChip narrow ("dcw2Env", "DCW env osc 2");
    paintChip (g, narrow, { captionWidth + gap, narrowY, 96, chipHeight });
}
} // namespace

EDITOR_GALLERY_EXHIBIT ("source-chips", [] (float scale) {
    return editorgallery::paintAtScale (captionWidth + 3 * gap + 2 * chipWidth, gap + rows * (chipHeight + gap), scale,
                                        paintSheet);
});
