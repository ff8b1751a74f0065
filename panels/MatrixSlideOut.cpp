#include "panels/MatrixSlideOut.h"

#include "processor/BrennixAudioProcessor.h"

namespace brennix::ui::widgets
{
MatrixSlideOut::MatrixSlideOut (BrennixAudioProcessor& processor)
    : PlaceholderPanel ("MODULATION MATRIX", brennix::ui::SurfaceKind::page, true)
{
    juce::ignoreUnused (processor);
}

MatrixSlideOut::~MatrixSlideOut() = default;
} // namespace brennix::ui::widgets
