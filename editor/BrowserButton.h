#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brennix::ui::views
{
// The three kinds of button the browser draws for itself: the SORT chip, the LOAD
// button and the favourite star.
class BrowserButton : public juce::Button
{
public:
    enum Kind
    {
        chip = 0,
        primary = 1,
        star = 2
    };

    BrowserButton (int kind, const juce::String& text);
    ~BrowserButton() override;

    int getKind() const noexcept { return kind; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int kind = chip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserButton)
};
} // namespace brennix::ui::views
