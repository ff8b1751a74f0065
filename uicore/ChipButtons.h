#pragma once

#include "uicore/Surfaces.h"
#include "uicore/TextStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The two chip buttons every header, footer, preset-strip and panel-enable chip derives
// from: a chip with a painted icon and a chip with a text caption.
namespace brennix::ui::primitives::canonical
{
// Paints an icon into the bounds in the colour the button chose for its state.
using IconPainter = std::function<void (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour)>;

class IconButton : public juce::Button
{
public:
    IconButton (const juce::String& name, IconPainter painter, SurfaceVariant chipVariant);

    IconPainter iconPainter;
    SurfaceVariant variant;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

class LabeledChipButton : public juce::Button
{
public:
    LabeledChipButton (const juce::String& caption, TextStyleId textStyleId, SurfaceVariant chipVariant);

    TextStyleId textStyle;
    SurfaceVariant variant;
    // Made once: the caption's style never changes after construction.
    juce::Font font;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledChipButton)
};
} // namespace brennix::ui::primitives::canonical
