/*
 * Builds a combo box that fills the component. When given a parameter tree, the box gets one item
 * per choice of a choice parameter and is bound through the framework's combo box attachment. Both
 * constructors run setupComboBox before the box is made visible. setCompactStyle writes the
 * compact flag under two property keys for the look-and-feel, and getIdealWidth measures the items
 * in the matching font.
 */
#include "widgetkit/ChoiceDropdown.h"

#include "widgetkit/Compat.h"
#include "widgetkit/TextStyle.h"

namespace lustav::widgets
{
ChoiceDropdown::ChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                const juce::String& caption)
{
    setupComboBox (caption);

    auto* parameter = state.getParameter (parameterID);

    // Item IDs start at 1 because the combo box reserves ID 0 for no selection. Only a choice
    // parameter supplies items.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        for (int i = 0; i < choice->choices.size(); ++i)
            comboBox.addItem (choice->choices[i].toUpperCase(), i + 1);

    addAndMakeVisible (comboBox);

    // The framework's attachment asserts on an unknown ID and then binds nothing, so an
    // unknown ID simply gets no attachment.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterID,
                                                                                               comboBox);
}

ChoiceDropdown::ChoiceDropdown (const juce::String& caption)
{
    setupComboBox (caption);
    addAndMakeVisible (comboBox);
}

ChoiceDropdown::~ChoiceDropdown()
{
    // The attachment talks to the box while it detaches.
    attachment.reset();
}

void ChoiceDropdown::setupComboBox (const juce::String& caption)
{
    comboBox.setWantsKeyboardFocus (true);
    comboBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    comboBox.setTitle (caption);
    comboBox.setTooltip (caption);
    // A caption "Filter Mode" gives the help text "Choose filter mode.".
    comboBox.setHelpText ("Choose " + caption.toLowerCase() + ".");
    comboBox.setJustificationType (juce::Justification::centredLeft);
    // With the wheel off, scrolling over the box leaves the choice unchanged.
    comboBox.setScrollWheelEnabled (false);
}

void ChoiceDropdown::setCompactStyle (bool compact)
{
    comboBox.getProperties().set (compactPropertyKit, compact);
    comboBox.getProperties().set (compactPropertyHost, compact);
    // resized keeps the box at full bounds, and the repaint lets the look-and-feel redraw it in
    // the new style.
    resized();
    repaint();
}

int ChoiceDropdown::getIdealWidth() const
{
    const auto compact = static_cast<bool> (comboBox.getProperties().getWithDefault (compactPropertyKit, false));
    const auto font = kitFontForStyle (compact ? TextStyle::caption : TextStyle::numeric);

    int widest = 0;
    for (int i = 0; i < comboBox.getNumItems(); ++i)
        widest = juce::jmax (widest, getStringWidthInt (font, comboBox.getItemText (i)));

    // Only the kit key decides the font. A widest item of 50 px gives max(88, 92) = 92 px, or
    // max(56, 78) = 78 px when compact.
    return juce::jmax (compact ? 56 : 88, widest + (compact ? 28 : 42));
}

void ChoiceDropdown::resized()
{
    comboBox.setBounds (getLocalBounds());
}

HeaderChoice::HeaderChoice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                            const juce::String& caption)
    : ChoiceDropdown (state, parameterID, caption)
{
    // Header boxes are always compact and left-justified.
    setCompactStyle (true);
    setJustification (juce::Justification::centredLeft);
}
} // namespace lustav::widgets
