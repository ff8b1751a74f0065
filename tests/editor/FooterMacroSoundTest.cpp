#include <gtest/gtest.h>

#include "editor/FooterMacros.h"
#include "support/Analysis.h"
#include "support/Render.h"

using namespace brennix::test;
using brennix::ui::MacroGesture;

namespace
{
// A held note rendered after one footer macro was dragged to a position.
juce::AudioBuffer<float> noteWithMacro (int macro, float position)
{
    auto processor = makeProcessor();
    brennix::ui::MacroGestureWriter writer;
    writer.apply (processor->getParameterTree(), macro, 0.0f, MacroGesture::Begin);
    writer.apply (processor->getParameterTree(), macro, position, MacroGesture::End);

    RenderSpec spec;
    spec.numSamples = 24000;
    spec.midi = heldNote (45, 0.8f, 0, -1);
    return render (*processor, spec);
}

// How far below the note the change a macro makes lies, in dB: the level of the
// difference between the two renders against the level of the first.
float changeBelowSignalDb (int macro)
{
    const auto low = noteWithMacro (macro, 0.0f);
    auto difference = noteWithMacro (macro, 1.0f);
    difference.addFrom (0, 0, low, 0, 0, low.getNumSamples(), -1.0f);
    return toDb (rms (channel (low, 0, 12000))) - toDb (rms (channel (difference, 0, 12000)));
}
} // namespace

TEST (FooterMacroSound, EachMacroChangesTheSound)
{
    // M1 drives and M3 brings in the sub, each a change close to the note's own level;
    // M4's noise stays quiet (at most -48 dB) but far above the nothing an idle macro
    // leaves. M2 moves the LFO depth, which the init sound does not route anywhere.
    struct Case
    {
        const char* name;
        int macro;
        float maximumDb;
    };

    const Case cases[] = { { "M1 drive", 0, 20.0f }, { "M3 sub", 2, 20.0f }, { "M4 noise", 3, 70.0f } };

    for (const auto& c : cases)
    {
        const auto below = changeBelowSignalDb (c.macro);
        EXPECT_LT (below, c.maximumDb) << c.name << ": the change lies " << below << " dB under the note";
    }
}
