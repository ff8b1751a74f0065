#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The chrome every slide-out page shares (the matrix and effects pages): the page surface
// with its accent bar, the title row and the close button.
namespace brennix::ui::widgets
{
// The accent bar and page surface both slide-outs paint under their content.
void paintSlideOutPage (juce::Graphics& g, juce::Rectangle<int> bounds);

// Lays out a slide-out's title row (the title, the close button at its right end) inside
// the page's padding and returns the area below it, one gap down.
juce::Rectangle<int> layOutSlideOutTitle (juce::Rectangle<int> bounds, juce::Label& title, juce::Component& close);

// The close button of a slide-out: "✕" as a command chip with its accessible names.
void styleSlideOutCloseButton (juce::TextButton& button, const juce::String& title, const juce::String& helpText);
} // namespace brennix::ui::widgets
