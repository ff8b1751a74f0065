/*
 * Drives three value chips through a 200-pixel vertical drag, once in one-pixel mouse steps and
 * once in twenty-pixel steps, and checks both how far the parameter moved and which host gesture
 * events arrived. Each case opens an editor, reads the parameter and attaches a HostEventRecorder.
 * The MouseDriver then presses at the chip's centre, drags and releases. The change must reach the
 * case's minimum, exactly one begin and one end event must be recorded, and the old value is
 * written back afterwards.
 */
#include "EditorTestAids.h"

#include "editor/SingleCanvasView.h"
#include "support/HostEventRecorder.h"
#include "support/MouseDriver.h"
#include "support/ParameterRig.h"

#include <algorithm>
#include <functional>

using brennix::test::EditorFixture;
using brennix::test::getParameter;
using brennix::test::HostEventRecorder;
using brennix::test::MouseDriver;
using brennix::test::setParameter;

// A steady 200-px drag moves a chip by a useful amount whether it is made slowly (one
// pixel per mouse event) or fast (twenty), and stays one gesture.
TEST_F (EditorFixture, ValueChipDragCoversAUsefulRangeAtAnySpeed)
{
    struct Case
    {
        const char* name;
        // Looks the chip up in the editor it is given, so the reference always belongs to the
        // editor opened for that pass.
        std::function<juce::Slider&(brennix::ui::Editor&)> chip;
        const char* parameterId;
        float direction;  // -1 drags up, +1 down
        float atLeast;    // the least change in the parameter's own unit
    };
    const Case cases[] = {
        { "OSC 1 SEMI up a fifth", [] (auto& e) -> juce::Slider& { return e.getCanvasView().getOsc1Card().getSemitoneChip(); },
          "osc1Semitone", -1.0f, 7.0f },
        { "GLIDE up", [] (auto& e) -> juce::Slider& { return e.getHeader().glideChip; }, "glideTime", -1.0f, 0.1f },
        { "MASTER down", [] (auto& e) -> juce::Slider& { return e.getHeader().masterChip; }, "outputGain", 1.0f, 20.0f },
    };

    for (const float pixelsPerEvent : { 1.0f, 20.0f })
    {
        for (const auto& c : cases)
        {
            auto& opened = open();
            auto& chip = c.chip (opened);
            const auto before = getParameter (*processor, c.parameterId);
            HostEventRecorder recorder (*processor);

            MouseDriver mouse { chip, {} };
            const auto x = (float) chip.getWidth() / 2.0f, y = (float) chip.getHeight() / 2.0f;
            mouse.down (x, y);
            // Steps from one increment up to and including 200 px: at 20 px per event that is 10
            // drags (20, 40 … 200), at 1 px it is 200 drags. The release lands on the same final
            // point.
            for (float moved = pixelsPerEvent; moved <= 200.0f; moved += pixelsPerEvent)
                mouse.drag (x, y + c.direction * moved);
            mouse.up (x, y + c.direction * 200.0f);

            // Multiplying by the negated direction makes both drag directions read as a positive
            // change. An upward drag (-1) keeps after minus before, and a downward drag (+1) flips
            // it, so MASTER dropping by 20 gives +20.
            const auto change = (getParameter (*processor, c.parameterId) - before) * -c.direction;
            EXPECT_GE (change, c.atLeast) << c.name << " at " << pixelsPerEvent << " px per event";

            // Counts recorded strings such as "begin osc1Semitone", so the whole drag, however
            // many events it took, must reach the host as a single gesture.
            const auto begins = std::count (recorder.events.begin(), recorder.events.end(),
                                            "begin " + std::string (c.parameterId));
            const auto ends = std::count (recorder.events.begin(), recorder.events.end(),
                                          "end " + std::string (c.parameterId));
            EXPECT_EQ (begins, 1) << c.name;
            EXPECT_EQ (ends, 1) << c.name;
            // Restores the starting value so the next case and the next speed pass begin from the
            // same point.
            setParameter (*processor, c.parameterId, before);
        }
    }
}
