#pragma once

#include "engine/voice/ModulationIndex.h"
#include "panels/RoutingRow.h"
#include "widgetkit/SectionFrame.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// The modulation matrix page over the lower part of the main page: the eight slots as
// routing rows in two columns under the caption, with a close button that calls onClose.
// While the pointer moves over a row with a destination, the knobs of this editor wired
// to that destination flash.
//
// The page lies over the main page, so it takes every click that lands on it (a gap
// between rows, the caption): nothing falls through to a hidden knob below.
class MatrixSlideOut : public lustav::widgets::SectionFrame
{
public:
    explicit MatrixSlideOut (BrennixAudioProcessor& processor);
    ~MatrixSlideOut() override;

    std::function<void()> onClose;

    RoutingRow& getRow (int slot) const { return *rows[(size_t) (slot - 1)]; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void rowHovered (int destination);

    BrennixAudioProcessor& processor;
    juce::Label titleLabel;
    juce::TextButton closeButton;
    std::array<std::unique_ptr<RoutingRow>, engine::modulation::numSlots> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixSlideOut)
};
} // namespace brennix::ui::widgets
