#include "panels/DetuneBar.h"

#include "uicore/Formatting.h"
#include "uicore/Layout.h"
#include "uicore/ParameterGesture.h"
#include "panels/KnobBuilder.h"
#include "processor/BrennixAudioProcessor.h"

#include <cmath>

namespace brennix::ui::hidden
{
void selectChoiceItem (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, int index)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId));
    if (choice == nullptr)
        return;

    const auto n = choice->choices.size();
    if (n <= 1)
        return;

    writeParameter (state, *choice, juce::jlimit (0.0f, 1.0f, (float) index / (float) (n - 1)));
}

void addChoiceSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& state,
                       const juce::String& parameterId, const juce::String& title)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId));
    if (choice == nullptr)
        return;

    juce::PopupMenu sub;
    const auto current = choice->getIndex();
    for (int i = 0; i < choice->choices.size(); ++i)
    {
        juce::PopupMenu::Item item (choice->choices[i]);
        item.itemID = 9001 + i;
        item.isTicked = i == current;
        item.action = [&state, parameterId, i] { selectChoiceItem (state, parameterId, i); };
        sub.addItem (std::move (item));
    }

    menu.addSubMenu (title + juce::String::fromUTF8 ("  \xc2\xb7  ") + choice->getCurrentChoiceName(), sub);
}
} // namespace brennix::ui::hidden

namespace brennix::ui::widgets
{
namespace
{
constexpr const char* centsId = "osc2Detune";
constexpr const char* hertzId = "osc2DetuneHz";
constexpr const char* modeId = "detuneMode";
constexpr double a4 = 440.0;

// The bar's places, from its top-left corner.
constexpr int titleWidth = 164;
// The DETUNE unit and PHASE mode fields on the content row, one cell wide; a field that
// reaches an edge of the bar is pulled in from it.
constexpr int fieldHeight = 44;
constexpr int fieldEdgeInset = 8;
// Two knob rows share the height below grid row 1 less this much, 8 apart; each knob
// sits centred in its half of a row.
constexpr int knobRowsReserve = 116;
constexpr int knobRowGap = 8;
constexpr int knobWidth = 44;
constexpr int knobHeight = 96;

// The parameter's real value (its normalised value clamped to 0..1 and converted); 0
// when the tree has no such parameter.
float getRealParameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* p = state.getParameter (id);
    return p != nullptr ? p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getValue())) : 0.0f;
}

// What a change of "detuneMode" carries to the message thread: whether it is a user's
// switch (convert) or part of a whole state (only rebind). Decided during the change,
// when the processor's flags still say which it is.
enum ModeChange : int
{
    rebindOnly = 0,
    rebindAndConvert = 1
};
} // namespace

juce::String DetuneBar::formatCentsDetune (double v) { return valuetext::centsDetune (v); }

juce::String DetuneBar::formatHertzDetune (double v) { return valuetext::hertzDetune (v); }

juce::String DetuneBar::formatPhaseDegrees (double v) { return valuetext::phaseDegrees (v); }

juce::String DetuneBar::formatPercent (double v) { return valuetext::wholePercent (v); }

DetuneBar::DetuneBar (juce::AudioProcessorValueTreeState& state) : apvts (state)
{
    title = std::make_unique<lustav::widgets::SectionTitle> ("OSC LINK");
    addAndMakeVisible (*title);

    using lustav::widgets::Knob;
    const auto addKnob = [this] (const KnobSpec& spec)
    {
        auto knob = buildKnob (spec, apvts);
        addAndMakeVisible (*knob);
        return knob;
    };

    // The detune knob's parameter and value text follow the detune mode (syncDetuneBinding).
    detuneKnob = addKnob ({ "DETUNE", {}, {}, engine::modulation::destOff,
                            "Oscillator 2 pitch offset relative to oscillator 1.", Knob::smallBipolarDial });
    detuneKnob->setExtraMenuItems ([this] (juce::PopupMenu& menu)
                                   { hidden::addChoiceSubmenu (menu, apvts, modeId, "Detune mode"); });

    phaseKnob = addKnob ({ "PHASE", "osc2PhaseOffset", formatPhaseDegrees, engine::modulation::destOff,
                           "Oscillator 2 phase offset relative to oscillator 1.", Knob::smallBipolarDial });
    phaseKnob->setExtraMenuItems ([this] (juce::PopupMenu& menu)
                                  { hidden::addChoiceSubmenu (menu, apvts, "phaseMode", "Phase mode"); });

    driftKnob = addKnob ({ "Z-DRIFT", "oscDrift", formatPercent, engine::modulation::destOff,
                           "Shared experimental oscillator drift for unstable beating." });
    stereoKnob = addKnob ({ "STEREO", "stereoWidth", formatPercent, engine::modulation::destOff,
                            "Detune width from mono-safe to full opposing stereo." });

    if (auto* mode = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (modeId)))
    {
        detuneUnitSwitch = std::make_unique<lustav::widgets::SegmentedControl> (*mode, juce::StringArray { "CT", "HZ" });
        detuneUnitSwitch->setGap (1);
        if (detuneUnitSwitch->getNumCells() == 2)
        {
            detuneUnitSwitch->getCell (0).setTooltip ("Cents detune unit.");
            detuneUnitSwitch->getCell (1).setTooltip ("Hertz detune unit (relative to A4).");
        }
        detuneUnitField = std::make_unique<lustav::widgets::SegmentField> ("DETUNE", *detuneUnitSwitch);
        // 44 px hold a caption and a control only in the compact arrangement.
        detuneUnitField->setCompact (true);
        addAndMakeVisible (*detuneUnitField);
    }

    if (apvts.getParameter ("phaseMode") != nullptr)
        phaseModeDropdown = std::make_unique<lustav::widgets::ChoiceDropdown> (apvts, "phaseMode", "Phase mode");
    else
        phaseModeDropdown = std::make_unique<lustav::widgets::ChoiceDropdown> ("Phase mode");
    phaseModeDropdown->setCompactStyle (true);
    phaseModeDropdown->setJustification (juce::Justification::centred);
    phaseModeField = std::make_unique<lustav::widgets::FieldBox> ("PHASE");
    phaseModeField->setCompact (true);
    phaseModeField->setContent (phaseModeDropdown.get());
    addAndMakeVisible (*phaseModeField);

    // The probe runs inside the change, on the thread making it: a whole state being
    // applied (or a bulk change the editor marks) is over by the time the message runs,
    // so the decision has to be taken here and carried along.
    auto* owner = dynamic_cast<BrennixAudioProcessor*> (&apvts.processor);
    modeListener = std::make_unique<PostedParameterListener> (
        apvts, *this, juce::StringArray { modeId },
        [owner] (const juce::String&, float)
        { return owner != nullptr && owner->isBulkChangeInProgress() ? rebindOnly : rebindAndConvert; },
        [this] (const juce::String&, float, int change) { syncDetuneBinding (change == rebindAndConvert); });

    syncDetuneBinding (false);
}

DetuneBar::~DetuneBar()
{
    modeListener.reset();
}

void DetuneBar::syncDetuneBinding (bool convertValue)
{
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (modeId));
    const juce::String target = mode != nullptr && mode->getIndex() != 0 ? hertzId : centsId;

    if (target == boundDetuneId)
        return;

    if (convertValue && boundDetuneId.isNotEmpty())
    {
        if (target == hertzId)
        {
            const auto cents = (double) getRealParameterValue (apvts, centsId);
            writeParameterReal (apvts, hertzId, (float) (a4 * (std::pow (2.0, cents / 1200.0) - 1.0)));
        }
        else
        {
            const auto hertz = (double) getRealParameterValue (apvts, hertzId);
            writeParameterReal (apvts, centsId, (float) (1200.0 * std::log2 ((hertz + a4) / a4)));
        }
    }

    boundDetuneId = target;
    detuneKnob->setValueFormatter (target == centsId ? formatCentsDetune : formatHertzDetune);
    // The knob drops its old binding before it makes the new one, so the new value never
    // reaches the parameter it leaves.
    detuneKnob->attachToParameter (apvts, target);
    detuneKnob->repaint();
}

void DetuneBar::paint (juce::Graphics& g)
{
    SectionFrame::paint (g);
}

void DetuneBar::resized()
{
    const auto b = getLocalBounds();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    title->setBounds (layout::cardTitleRow (x, y, titleWidth));

    const auto insetField = [&] (juce::Rectangle<int> r)
    {
        if (r.getX() <= x)
            r = r.withLeft (x + fieldEdgeInset);
        if (r.getBottom() >= y + h)
            r.setHeight (juce::jmax (0, r.getHeight() - fieldEdgeInset));
        if (r.getRight() >= x + w)
            r.setWidth (juce::jmax (0, r.getWidth() - fieldEdgeInset));
        return r;
    };

    const auto fieldsTop = y + layout::cardContentTop;
    if (detuneUnitField != nullptr)
        detuneUnitField->setBounds (insetField ({ x, fieldsTop, layout::cellSize, fieldHeight }));
    phaseModeField->setBounds (insetField ({ x + layout::columnX (1), fieldsTop, layout::cellSize, fieldHeight }));

    const auto rowsTop = y + layout::rowY (1);
    const auto available = juce::jmax (0, h - layout::rowY (1));
    const auto rowHeight = juce::jlimit (0, available, (h - knobRowsReserve) / 2);
    const auto leftWidth = w / 2, rightWidth = w - w / 2;

    const auto place = [] (lustav::widgets::Knob& knob, juce::Rectangle<int> cell)
    {
        knob.setBounds (cell.getX() + (cell.getWidth() - knobWidth) / 2, cell.getY() + (cell.getHeight() - knobHeight) / 2,
                        knobWidth, knobHeight);
    };

    const juce::Rectangle<int> row1 (x, rowsTop, w, rowHeight);
    const auto row2Top = rowsTop + rowHeight + knobRowGap;
    const juce::Rectangle<int> row2 (x, juce::jmin (row2Top, y + h), w,
                                     juce::jlimit (0, juce::jmax (0, y + h - row2Top), rowHeight));
    place (*detuneKnob, row1.withWidth (leftWidth));
    place (*phaseKnob, row1.withX (x + leftWidth).withWidth (rightWidth));
    place (*driftKnob, row2.withWidth (leftWidth));
    place (*stereoKnob, row2.withX (x + leftWidth).withWidth (rightWidth));
}
} // namespace brennix::ui::widgets
