#include "EditorTestAids.h"
#include "support/TextFit.h"
#include "support/ParameterRig.h"

#include <typeinfo>

using brennix::test::EditorFixture;
using Panel = brennix::ui::Editor::Panel;

// Every text the editor draws fits where it is drawn, on every page of the real
// processor's editor at two display scales: nothing is shortened with an ellipsis and no
// glyph reaches outside the component that draws it.
TEST_F (EditorFixture, EveryPageDrawsItsTextsWholeAndInsideTheirBounds)
{
    struct Page
    {
        const char* name;
        Panel panel;
    };
    const Page pages[] = {
        { "main", Panel::Canvas }, { "browser", Panel::Browser }, { "settings", Panel::Settings },
        { "matrix", Panel::Matrix }, { "performance", Panel::Play }, { "effects", Panel::Fx },
    };

    // A routing with the longest badge and amount texts: note random on OSC 1 LEVEL at -1.
    brennix::test::routeSlot (*processor, 1, 10, 8, -1.0f);

    // The browser's list shortens each preset's one-line description, free prose of any
    // length, by design; its names and flags are the only other texts it draws.
    const auto proseList = [] (juce::Component& c)
    { return juce::String (typeid (c).name()).contains ("PresetList"); };

    for (const auto scale : { 1.0f, 0.75f })
    {
        auto& opened = open();
        opened.setDisplayScale (scale);
        brennix::test::pumpMessages (50);

        for (const auto& page : pages)
        {
            opened.setActivePanel (page.panel);
            // Slide-outs move in; the OSC badge appears on the cards' next timer tick.
            brennix::test::pumpMessages (400);

            const auto faults = brennix::test::textfit::faultsIn (opened, opened, proseList);
            EXPECT_TRUE (faults.isEmpty()) << page.name << " at scale " << scale << ":\n"
                                           << faults.joinIntoString ("\n");
        }
    }
}
