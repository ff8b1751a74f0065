/*
 * Builds the SUB and NOISE cards from frames, titles and compact fields, each field wrapping a
 * dropdown, segmented switch or knob bound to a parameter. It also defines a two-state switch for
 * a float parameter. Switches and the noise route exist only when their parameters do, so those
 * field pointers may be null and later steps skip nulls. One posted listener watches sub mode,
 * wave and both levels: mode or wave changes resync the combined wave dropdown, and level changes
 * redo the dimming. resized places both cards on the layout grid and stacks each card's fields.
 */
#include "panels/SourceUtilityStrip.h"

#include "uicore/Formatting.h"
#include "uicore/Layout.h"
#include "uicore/ParameterGesture.h"
#include "panels/EffectCards.h"
#include "panels/KnobBuilder.h"
#include "panels/OscCard.h"
#include "processor/BrennixAudioProcessor.h"
#include "widgetkit/Dimming.h"

namespace brennix::ui::widgets
{
namespace
{
// Selects a choice parameter's item as one gesture, and only when it is not selected.
void setChoiceParameterIndex (juce::AudioProcessorValueTreeState& state, const juce::String& id, int index)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    // A parameter that is not a choice, or an index already selected, writes nothing and begins no
    // gesture.
    if (choice == nullptr || choice->getIndex() == index)
        return;

    writeParameter (state, *choice, choice->convertTo0to1 ((float) index));
}

// Item ids are the index plus one, so SINE is id 1 and SAW, id 2, is the first PD wave.
const char* const subWaveItems[] = { "SINE", "SAW", "SQR", "PLS", "SPLS", "HALF", "RSAW", "RTRI", "RTRP", "PWM" };

// The sub wave item that stands for a PD wave: ID k shows PD wave k - 2.
constexpr int firstPdItemId = 2;

// The noise ROUTE switch: one control row high.
constexpr int switchHeight = 44;

// Each card's places, from its top-left corner.
constexpr int titleWidth = 56;
// The fields stack down the card from the content row, 8 in from its left edge and 8
// apart, each at most one field high and sharing what is left of the room.
constexpr int fieldX = 8;
constexpr int fieldWidth = 80;
constexpr int fieldHeight = 52;
constexpr int fieldGap = 8;
// Example: the four sub fields take 4 × (52 + 8) = 240 of the 274, so each gets full height; a
// fifth field would get the 34 left.
constexpr int fieldsRoom = 274;
} // namespace

//==============================================================================
FloatEndpointSegmentedControl::FloatEndpointSegmentedControl (juce::AudioProcessorValueTreeState& s,
                                                              const juce::String& id,
                                                              const juce::StringArray& labels,
                                                              const juce::String& tooltip0,
                                                              const juce::String& tooltip1)
    : state (s), parameterId (id)
{
    segments = std::make_unique<lustav::widgets::SegmentedControl> (labels);
    segments->setGap (1);
    // Tooltips are set only when the labels made at least two cells.
    if (segments->getNumCells() >= 2)
    {
        segments->getCell (0).setTooltip (tooltip0);
        segments->getCell (1).setTooltip (tooltip1);
    }
    segments->onChange = [this] (int index) { onSegmentChosen (index); };
    addAndMakeVisible (*segments);

    // Each posted change of the parameter only resyncs the selection.
    listener = std::make_unique<PostedParameterListener> (state, *this, juce::StringArray { parameterId },
                                                          [this] (const juce::String&, float) { syncFromParameter(); });
    // Shows the current value before the first paint. The width comes from the segments and the
    // height is one control row.
    syncFromParameter();
    setSize (segments->getWidth(), switchHeight);
}

FloatEndpointSegmentedControl::~FloatEndpointSegmentedControl()
{
    // Stops the listener before any member is destroyed, so no resync runs against a
    // part-destroyed control.
    listener.reset();
}

void FloatEndpointSegmentedControl::syncFromParameter()
{
    auto* parameter = state.getParameter (parameterId);
    // Without the parameter, the selection stays as it was.
    if (parameter == nullptr)
        return;

    // getValue is clamped to 0..1 before conversion. Example: a real value of 0.3 lights segment
    // 0, while 0.5 or 0.7 lights segment 1.
    const auto real = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
    segments->setSelectedIndex (real >= 0.5f ? 1 : 0);
}

void FloatEndpointSegmentedControl::onSegmentChosen (int index)
{
    // Segment 0 writes 0.0 and any other index writes 1.0.
    writeParameterReal (state, parameterId, index > 0 ? 1.0f : 0.0f);
    // A write the parameter refused leaves the switch showing the parameter, not the click.
    syncFromParameter();
}

void FloatEndpointSegmentedControl::resized()
{
    segments->setBounds (getLocalBounds());
}

//==============================================================================
juce::String SourceUtilityStrip::formatSubLevel (double v) { return valuetext::subLevelDecibels (v); }

SourceUtilityStrip::SourceUtilityStrip (BrennixAudioProcessor& processor) : apvts (processor.getParameterTree())
{
    subFrame = std::make_unique<lustav::widgets::SectionFrame>();
    noiseFrame = std::make_unique<lustav::widgets::SectionFrame>();
    subTitle = std::make_unique<lustav::widgets::SectionTitle> ("SUB");
    noiseTitle = std::make_unique<lustav::widgets::SectionTitle> ("NOISE");
    for (auto* c : { (juce::Component*) subFrame.get(), (juce::Component*) noiseFrame.get(),
                     (juce::Component*) subTitle.get(), (juce::Component*) noiseTitle.get() })
        addAndMakeVisible (c);

    // Wraps content in a compact field made a visible child of the strip; the caller keeps the
    // returned field in a member.
    const auto makeField = [this] (const juce::String& caption, juce::Component* content)
    {
        auto field = std::make_unique<lustav::widgets::FieldBox> (caption);
        field->setCompact (true);
        field->setContent (content);
        addAndMakeVisible (*field);
        return field;
    };

    // The knobs are too small for a value text of their own: while one is hovered or
    // dragged, its field's caption line shows the value, following every change.
    const auto makeKnobField = [&makeField] (const juce::String& caption, lustav::widgets::Knob& knob)
    {
        knob.setShowValueText (false);
        auto field = makeField (caption, &knob);
        knob.onValueChange = [&knob, box = field.get()] { box->setValueText (knob.getValueText()); };
        // Fills the value text once before any change arrives.
        knob.onValueChange();
        return field;
    };

    const auto makeSegmentField = [this] (const juce::String& caption, lustav::widgets::SegmentedControl& control)
    {
        // The switch stays owned by its own member; the field only gets a reference to it.
        auto field = std::make_unique<lustav::widgets::SegmentField> (caption, control);
        field->setCompact (true);
        addAndMakeVisible (*field);
        return field;
    };

    const auto makeSwitch = [this] (const juce::String& id, const juce::StringArray& labels,
                                    const juce::StringArray& tooltips) -> std::unique_ptr<lustav::widgets::SegmentedControl>
    {
        // A missing or non-choice parameter gives a null switch, and the caller then builds no
        // field for it.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (id));
        if (choice == nullptr)
            return {};
        auto control = std::make_unique<lustav::widgets::SegmentedControl> (*choice, labels);
        control->setGap (1);
        // Tooltips are set for as many cells as both counts allow.
        for (int i = 0; i < control->getNumCells() && i < tooltips.size(); ++i)
            control->getCell (i).setTooltip (tooltips[i]);
        return control;
    };

    subWaveDropdown = std::make_unique<lustav::widgets::ChoiceDropdown> ("Sub wave");
    // Ids run 1..10 in list order, which is the mapping onSubWaveChosen decodes.
    for (int i = 0; i < (int) std::size (subWaveItems); ++i)
        subWaveDropdown->addItem (subWaveItems[i], i + 1);
    subWaveDropdown->setJustification (juce::Justification::centredLeft);
    // User picks go through onSubWaveChosen; selections made by syncSubWaveDropdown send no
    // notification.
    subWaveDropdown->getComboBox().onChange = [this] { onSubWaveChosen(); };
    subWaveField = makeField ("WAVE", subWaveDropdown.get());

    subRouteSwitch = makeSwitch ("subRouting", { "DRV", "CLN" }, { "Before drive and filter.", "After drive and filter." });
    if (subRouteSwitch != nullptr)
        subRouteField = makeSegmentField ("ROUTE", *subRouteSwitch);

    subLevelKnob = buildKnob ({ {}, "subLevel", formatSubLevel, engine::modulation::destOff,
                                "Sub oscillator level into the bass path." },
                              apvts);
    subLevelField = makeKnobField ("LEVEL", *subLevelKnob);
    subDirtKnob = buildKnob ({ {}, "subDriveSend", [] (double v) { return percentText (v, 1); },
                               engine::modulation::destOff, "Sub amount sent into drive; the remainder stays clean." },
                             apvts);
    subDirtField = makeKnobField ("DIRT", *subDirtKnob);

    noiseColourSwitch = makeSwitch ("noiseColour", { "W", "P", "B" }, { "White noise", "Pink noise", "Brown noise" });
    if (noiseColourSwitch != nullptr)
        noiseColourField = makeSegmentField ("COLOUR", *noiseColourSwitch);

    // The noise route switch and its field exist only when the parameter does.
    if (apvts.getParameter ("noiseRouting") != nullptr)
    {
        noiseRouteSwitch = std::make_unique<FloatEndpointSegmentedControl> (
            apvts, "noiseRouting", juce::StringArray { "PRE", "POST" }, "Noise before the filter.", "Noise after the filter.");
        noiseRouteField = makeField ("ROUTE", noiseRouteSwitch.get());
    }

    noiseLevelKnob = buildKnob ({ {}, "noiseLevel", OscCard::formatLevelDecibels, engine::modulation::destOff,
                                  "Noise source level into the filter and amp envelope." },
                                apvts);
    noiseLevelField = makeKnobField ("LEVEL", *noiseLevelKnob);

    listener = std::make_unique<PostedParameterListener> (
        apvts, *this, juce::StringArray { "subMode", "subWave", "subLevel", "noiseLevel" },
        [this] (const juce::String& id, float)
        {
            // A level change only redoes that group's dimming; subMode and subWave both resync the
            // dropdown.
            if (id == "subLevel")
                updateSubDimming();
            else if (id == "noiseLevel")
                updateNoiseDimming();
            else
                syncSubWaveDropdown();
        });

    // Brings the dropdown and both groups' dimming in line with the current parameters.
    syncSubWaveDropdown();
    updateSubDimming();
    updateNoiseDimming();
}

SourceUtilityStrip::~SourceUtilityStrip()
{
    // The listener stops first. Then the combo box's callback is cleared so it cannot call into
    // the strip while the members are torn down.
    listener.reset();
    subWaveDropdown->getComboBox().onChange = nullptr;
}

float SourceUtilityStrip::realValue (const juce::String& id) const
{
    auto* p = apvts.getParameter (id);
    // A missing parameter reads 0, which is above both dimming floors, so its group stays lit.
    return p != nullptr ? p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getValue())) : 0.0f;
}

void SourceUtilityStrip::onSubWaveChosen()
{
    const auto id = subWaveDropdown->getSelectedId();
    // syncing marks selections made by syncSubWaveDropdown; id 0 means no item is selected.
    if (syncing || id == 0)
        return;

    if (id == 1)
    {
        // SINE only moves subMode to its first item and leaves subWave as it is.
        setChoiceParameterIndex (apvts, "subMode", 0);
    }
    else
    {
        setChoiceParameterIndex (apvts, "subMode", 1);
        // Example: SQR, id 4, sets subMode to 1 and subWave to 2.
        setChoiceParameterIndex (apvts, "subWave", id - firstPdItemId);
    }

    // Resyncing shows what the parameters hold afterwards, in case a write did not take.
    syncSubWaveDropdown();
}

void SourceUtilityStrip::syncSubWaveDropdown()
{
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("subMode"));
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("subWave"));

    // A PD wave without an item (the resonant pulse) gives an ID no item has: the box
    // then shows no selection rather than a wave the sub does not play.
    const auto id = mode != nullptr && mode->getIndex() == 0 ? 1 : (wave != nullptr ? wave->getIndex() : 0) + firstPdItemId;

    // ScopedValueSetter restores syncing when the function returns.
    const juce::ScopedValueSetter<bool> guard (syncing, true);
    subWaveDropdown->setSelectedId (id, juce::dontSendNotification);
    repaint();
}

void SourceUtilityStrip::setGroupDimming (std::initializer_list<juce::Component*> parts, float alpha)
{
    // The kit's parts fade their graphics and keep their texts readable.
    for (auto* part : parts)
        if (part != nullptr)
            lustav::widgets::setDimming (*part, alpha);
}

void SourceUtilityStrip::updateSubDimming()
{
    // The parameter decides, not the knob: a knob lags its parameter until the
    // attachment's own update has run.
    const auto dim = realValue ("subLevel") <= -120.0f;
    // Acts only on a change of state. subDimmed starts false, so the first call dims only at the
    // floor.
    if (dim == subDimmed)
        return;

    subDimmed = dim;
    setGroupDimming ({ subFrame.get(), subTitle.get(), subWaveField.get(), subRouteField.get(), subLevelField.get(),
                     subDirtField.get() },
                   dim ? dimmedAlpha : 1.0f);
}

void SourceUtilityStrip::updateNoiseDimming()
{
    // The noise floor is -90, while the sub's is -120.
    const auto dim = realValue ("noiseLevel") <= -90.0f;
    if (dim == noiseDimmed)
        return;

    noiseDimmed = dim;
    setGroupDimming ({ noiseFrame.get(), noiseTitle.get(), noiseColourField.get(), noiseRouteField.get(),
                     noiseLevelField.get() },
                   dim ? dimmedAlpha : 1.0f);
}

void SourceUtilityStrip::resized()
{
    const auto b = getLocalBounds();
    // Skips layout while the strip has no area.
    if (b.getWidth() < 1 || b.getHeight() < 1)
        return;

    const auto x = b.getX(), y = b.getY();
    // Two one-cell cards side by side on the layout grid.
    const auto noiseX = x + layout::columnX (1);
    subFrame->setBounds (x, y, layout::cellSize, layout::cellSpan (3));
    noiseFrame->setBounds (noiseX, y, layout::cellSize, layout::cellSpan (3));
    subTitle->setBounds (layout::cardTitleRow (x, y, titleWidth));
    noiseTitle->setBounds (layout::cardTitleRow (noiseX, y, titleWidth));

    const auto stack = [y] (int cardX, std::initializer_list<juce::Component*> fields)
    {
        auto top = y + layout::cardContentTop;
        auto room = fieldsRoom;
        for (auto* field : fields)
        {
            // A missing field is skipped and takes no room, so the fields below it move up.
            if (field == nullptr)
                continue;
            // Each field gets up to 52 of the room left, never a negative height; the room then
            // shrinks by that height plus the 8 gap.
            const auto h = juce::jmax (0, juce::jmin (fieldHeight, room));
            field->setBounds (cardX + fieldX, top, fieldWidth, h);
            top += h + fieldGap;
            room -= h + fieldGap;
        }
    };

    stack (x, { subWaveField.get(), subRouteField.get(), subLevelField.get(), subDirtField.get() });
    stack (noiseX, { noiseColourField.get(), noiseRouteField.get(), noiseLevelField.get() });
}
} // namespace brennix::ui::widgets
