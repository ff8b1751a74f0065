/*
 * Binds a card's ON/OFF header chip to one parameter of the tree. Construction looks the parameter
 * up and reads its current state without notification. A click flips the chip, and
 * writeCurrentState writes the matching value. Every change of the parameter, including the
 * click's own write, comes back through the listener to parameterMoved, which sets the chip and
 * calls onEnabledChanged. With a level switch, reading and writing use real values and thresholds
 * instead of 0 and 1.
 */
#include "panels/PanelEnableButton.h"

#include "uicore/ParameterGesture.h"
#include "uicore/TextStyles.h"
#include "uicore/ThemePalette.h"
#include "processor/ValueTexts.h"

namespace brennix::ui::widgets
{
namespace
{
constexpr auto chipTextStyle = TextStyleId::chipCaption;

// With a level switch, any parameter the tree holds is accepted. Without one, only a bool
// parameter is accepted, so an ID naming a float or choice parameter leaves the chip unbound. An
// ID the tree lacks gives null either way.
juce::RangedAudioParameter* findSwitchParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id,
                                                 bool levelSwitch)
{
    auto* parameter = state.getParameter (id);
    if (levelSwitch || dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        return parameter;
    return nullptr;
}
} // namespace

PanelEnableButton::PanelEnableButton (juce::AudioProcessorValueTreeState& s, const juce::String& id,
                                      const juce::String& title, const juce::String& helpText)
    : PanelEnableButton (s, id, title, helpText, std::nullopt)
{
}

PanelEnableButton::PanelEnableButton (juce::AudioProcessorValueTreeState& s, const juce::String& id,
                                      const juce::String& title, const juce::String& helpText,
                                      LevelSwitch levelSwitch)
    : PanelEnableButton (s, id, title, helpText, std::optional<LevelSwitch> (levelSwitch))
{
}

// Both public constructors delegate here. The members are declared in the order they are
// initialised, so the parameter is found before the listener, whose callback passes the real value
// to parameterMoved.
PanelEnableButton::PanelEnableButton (juce::AudioProcessorValueTreeState& s, const juce::String& id,
                                      const juce::String& title, const juce::String& helpText,
                                      std::optional<LevelSwitch> levelSwitch)
    : LabeledChipButton ({}, chipTextStyle, SurfaceVariant::statusChip),
      state (s),
      parameterId (id),
      level (levelSwitch),
      parameter (findSwitchParameter (s, id, levelSwitch.has_value())),
      listener (s, *this, { id }, [this] (const juce::String&, float value) { parameterMoved (value); })
{
    setClickingTogglesState (true);
    setTitle (title);
    setHelpText (helpText);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setSize (36, 22);

    // An unbound chip starts ON. A bound one converts the normalised value back to its real value
    // before testing it: with onAbove 0, a mix at real 0.3 starts ON.
    setToggleState (parameter == nullptr || readsAsOn (parameter->convertFrom0to1 (parameter->getValue())),
                    juce::dontSendNotification);

    // When onClick runs, the click has already flipped the toggle, so the new state is the one
    // written.
    onClick = [this] { writeCurrentState(); };
}

PanelEnableButton::~PanelEnableButton() = default;

bool PanelEnableButton::readsAsOn (float realValue) const noexcept
{
    // A level switch needs a value strictly above onAbove, so a real value of exactly 0 with
    // onAbove 0 reads OFF. A plain switch is ON from 0.5.
    return level.has_value() ? realValue > level->onAbove : realValue >= 0.5f;
}

void PanelEnableButton::writeCurrentState()
{
    // Unbound: the chip flips on screen but nothing is written.
    if (parameter == nullptr)
        return;

    const auto on = getToggleState();
    if (level.has_value())
        writeParameterReal (state, *parameter, on ? level->onValue : level->offValue);
    else
        writeParameter (state, *parameter, on ? 1.0f : 0.0f);
}

void PanelEnableButton::parameterMoved (float realValue)
{
    const auto on = readsAsOn (realValue);
    // Only a change of state repaints the chip. The callback below still fires on every change,
    // for example a mix moving from 0.3 to 0.6, which leaves the chip ON.
    if (on != getToggleState())
    {
        setToggleState (on, juce::dontSendNotification);
        repaint();
    }

    if (onEnabledChanged)
        onEnabledChanged (on);
}

void PanelEnableButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    const auto bounds = getLocalBounds();
    paintChip (g, bounds.toFloat(), highlighted, down, on, hasKeyboardFocus (false), isEnabled(), variant);

    // The caption colour is chosen in this order: disabled, then ON, then hover, then the plain
    // secondary colour.
    const auto colour = ! isEnabled() ? ThemePalette::textDisabled
                        : on          ? ThemePalette::accentPrimaryText
                        : highlighted ? ThemePalette::textPrimary
                                      : ThemePalette::textSecondary;
    drawStyledText (g, textStyle, valuetext::onOffText (on), bounds, colour, juce::Justification::centred);
}
} // namespace brennix::ui::widgets
