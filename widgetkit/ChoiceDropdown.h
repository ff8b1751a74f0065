#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace lustav::widgets
{
// A combo box over a choice parameter of a parameter tree: one item per choice, upper
// cased, attached to the parameter so that the item index follows the parameter. The
// owner's look-and-feel draws the box and reads the compact-style properties.
class ChoiceDropdown : public juce::Component
{
public:
    static constexpr const char* compactPropertyKit = "lustav.compactChoice";
    static constexpr const char* compactPropertyHost = "brennix.compactChoice";

    ChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                    const juce::String& caption);

    // A box without a parameter; items come from addItem.
    explicit ChoiceDropdown (const juce::String& caption);

    ~ChoiceDropdown() override;

    void addItem (const juce::String& text, int itemId) { comboBox.addItem (text, itemId); }
    int getSelectedId() const { return comboBox.getSelectedId(); }
    void setSelectedId (int itemId, juce::NotificationType notification = juce::sendNotificationAsync)
    {
        comboBox.setSelectedId (itemId, notification);
    }
    void setJustification (juce::Justification justification) { comboBox.setJustificationType (justification); }

    juce::ComboBox& getComboBox() noexcept { return comboBox; }
    bool isAttached() const noexcept { return attachment != nullptr; }

    void setCompactStyle (bool compact);

    // Wide enough for the longest item in the font the box draws with, plus room for
    // the arrow; never narrower than 88 px (56 px compact).
    int getIdealWidth() const;

    void resized() override;

private:
    void setupComboBox (const juce::String& caption);

    juce::ComboBox comboBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceDropdown)
};

// The compact drop-down of header rows.
class HeaderChoice : public ChoiceDropdown
{
public:
    HeaderChoice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                  const juce::String& caption);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderChoice)
};
} // namespace lustav::widgets
