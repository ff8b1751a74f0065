#pragma once

#include "editor/Surfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brennix::ui
{
// Stands in for a card or page that is not built yet: a framed surface with its
// caption, so that the page layout and every way between the pages work while the
// real component is missing. A page made with a close button calls onClose from it.
class PlaceholderPanel : public juce::Component
{
public:
    PlaceholderPanel (const juce::String& caption, SurfaceKind kind, bool withCloseButton);
    ~PlaceholderPanel() override;

    std::function<void()> onClose;

    const juce::String& getCaption() const noexcept { return caption; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    const juce::String caption;
    const SurfaceKind kind;
    std::unique_ptr<juce::TextButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderPanel)
};
} // namespace brennix::ui
