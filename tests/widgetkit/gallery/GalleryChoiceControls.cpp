/*
 * Builds the gallery's choice controls, frames, containers, value chip and bipolar bar, and their
 * extra states. Controls that need a parameter tree or child parts are made inside a Holder, which
 * owns every part plus its own kittest::ParameterHost and shows one part as its main control at a
 * fixed size; the rest are returned bare. Each state's apply receives whatever the maker returned,
 * so the local stateOf looks through a Holder to its main control before casting. A state whose
 * cast fails leaves the control as made.
 */
#include "gallery/GalleryChoiceControls.h"

#include "KitControlTestHost.h"

#include "widgetkit/BipolarBar.h"
#include "widgetkit/BypassablePanel.h"
#include "widgetkit/ChoiceDropdown.h"
#include "widgetkit/FieldBox.h"
#include "widgetkit/Knob.h"
#include "widgetkit/KnobRow.h"
#include "widgetkit/SectionFrame.h"
#include "widgetkit/SectionHeader.h"
#include "widgetkit/SectionTitle.h"
#include "widgetkit/SegmentField.h"
#include "widgetkit/SegmentedControl.h"
#include "widgetkit/Tab.h"
#include "widgetkit/ValueChip.h"

namespace kitgallery
{
namespace
{
using namespace lustav::widgets;

// A control together with what it needs to exist: a parameter tree, and the children
// a container holds. Clicks go straight to the control.
class Holder : public juce::Component
{
public:
    // The holder takes no clicks itself but passes them on to its children, so gallery mouse
    // events reach the shown control.
    Holder() { setInterceptsMouseClicks (false, true); }

    // Builds a part in place and keeps ownership in parts; the returned reference stays valid
    // while the holder lives, because only the unique_ptr moves, never the object.
    template <typename Control, typename... Args>
    Control& emplace (Args&&... args)
    {
        auto owned = std::make_unique<Control> (std::forward<Args> (args)...);
        auto& ref = *owned;
        parts.push_back (std::move (owned));
        return ref;
    }

    // The control fills the whole holder, so the shot's image is exactly w by h, and it becomes
    // the control that states act on.
    void show (juce::Component& control, int w, int h)
    {
        main = &control;
        addAndMakeVisible (control);
        setSize (w, h);
        control.setBounds (getLocalBounds());
    }

    juce::Component* getMain() const noexcept { return main; }

    // Declared before parts, so it is destroyed after every control that may be attached to it.
    kittest::ParameterHost host;

private:
    std::vector<std::unique_ptr<juce::Component>> parts;
    // Stays null until show; it points into parts and owns nothing.
    juce::Component* main = nullptr;
};

// Unlike the stateOf in the other gallery files, this one first unwraps a Holder to its main
// control; a Holder with no main, or a main of another type, makes the state do nothing.
template <typename Control>
State stateOf (juce::String name, std::function<void (Control&)> apply)
{
    return { std::move (name), [apply] (juce::Component& c) {
                auto* target = &c;
                if (auto* holder = dynamic_cast<Holder*> (&c))
                    target = holder->getMain();
                if (auto* control = dynamic_cast<Control*> (target))
                    apply (*control);
            } };
}

// Moves a choice parameter to a whole index. convertTo0to1 maps the index onto 0..1; for example,
// index 2 of three choices gives 1.0. It then pumps messages for 20, so any update posted to the
// message thread lands before the shot is painted.
void setIndex (juce::AudioParameterChoice& p, int index)
{
    p.setValueNotifyingHost (p.convertTo0to1 ((float) index));
    kittest::pumpMessages (20);
}

std::unique_ptr<Holder> holding()
{
    return std::make_unique<Holder>();
}
} // namespace

std::unique_ptr<juce::Component> makeSegmentedControl()
{
    auto h = holding();
    // The width is whatever the control has after construction; only the height is fixed.
    auto& control = h->emplace<SegmentedControl> (h->host.choice ("mode"), juce::StringArray { "chorus", "flanger", "phaser" });
    h->show (control, control.getWidth(), 44);
    return h;
}

std::unique_ptr<juce::Component> makeSegmentField()
{
    auto h = holding();
    auto& control = h->emplace<SegmentedControl> (h->host.choice ("slope"), juce::StringArray { "12 dB", "24 dB" });
    // The field wraps the segmented control, so the field is what gets shown and what any state
    // would act on.
    auto& field = h->emplace<SegmentField> ("Slope", control);
    h->show (field, 200, 100);
    return h;
}

std::unique_ptr<juce::Component> makeChoiceDropdown()
{
    auto h = holding();
    // Attached by parameter ID through the host's state rather than by a parameter object.
    auto& dropdown = h->emplace<ChoiceDropdown> (h->host.state, "mode", "Effect mode");
    h->show (dropdown, dropdown.getIdealWidth(), 30);
    return h;
}

std::unique_ptr<juce::Component> makeHeaderChoice()
{
    auto h = holding();
    auto& dropdown = h->emplace<HeaderChoice> (h->host.state, "slope", "Slope");
    h->show (dropdown, dropdown.getIdealWidth(), 24);
    return h;
}

std::unique_ptr<juce::Component> makeSectionFrame()
{
    // Needs no parameter, so it is returned bare with a fixed size of 200 by 100.
    auto frame = std::make_unique<SectionFrame>();
    frame->setOutlineThickness (1.0f);
    frame->setSize (200, 100);
    return frame;
}

std::unique_ptr<juce::Component> makeBypassablePanel()
{
    auto h = holding();
    auto& panel = h->emplace<BypassablePanel> ("DELAY");
    // The on chip is both a child of the panel and its header accessory; like the value chip
    // below, it stays owned by the holder.
    auto& onChip = h->emplace<Tab> ("ON");
    onChip.setToggleState (true, juce::dontSendNotification);
    panel.addAndMakeVisible (onChip);
    panel.setHeaderAccessory (&onChip, 36);
    auto& chip = h->emplace<ValueChip> (h->host.state, "level", "Time");
    panel.addAndMakeVisible (chip);
    panel.addDimmedChild (chip);
    h->show (panel, 300, 100);
    // Moved only after show has given the panel its 300 by 100 bounds.
    chip.setTopLeftPosition (20, 40);
    return h;
}

std::unique_ptr<juce::Component> makeSectionHeader()
{
    auto header = std::make_unique<SectionHeader>();
    header->setHeading ("Routing");
    header->setActionText ("clear");
    // Set to an empty action rather than none, so the normal shot differs from the no-action
    // state, which clears it.
    header->onAction = [] {};
    header->setSize (300, 44);
    return header;
}

std::unique_ptr<juce::Component> makeSectionTitle()
{
    auto title = std::make_unique<SectionTitle> ("FILTER");
    title->setSize (300, 44);
    return title;
}

std::unique_ptr<juce::Component> makeFieldBox()
{
    auto h = holding();
    // The chip gets an empty name and becomes the box's content; the holder owns both.
    auto& chip = h->emplace<ValueChip> (h->host.state, "level", "");
    auto& box = h->emplace<FieldBox> ("Level");
    box.setContent (&chip);
    h->show (box, 200, 100);
    return h;
}

std::unique_ptr<juce::Component> makeKnobRow()
{
    auto h = holding();
    // The row receives only pointers; the three knobs are owned by the holder, and each is set to
    // 0.4 without notification.
    auto& row = h->emplace<KnobRow> (0);
    std::vector<juce::Component*> knobs;
    for (auto* label : { "Attack", "Decay", "Sustain" })
    {
        auto& knob = h->emplace<Knob> (Knob::smallDial);
        knob.setLabel (label);
        knob.setValue (0.4, juce::dontSendNotification);
        knobs.push_back (&knob);
    }
    row.setKnobs (knobs);
    h->show (row, 180, 96);
    return h;
}

std::unique_ptr<juce::Component> makeTab()
{
    return std::make_unique<Tab> ("Main");
}

std::unique_ptr<juce::Component> makeValueChip()
{
    auto h = holding();
    auto& chip = h->emplace<ValueChip> (h->host.state, "level", "Level");
    h->show (chip, 96, 44);
    return h;
}

std::unique_ptr<juce::Component> makeBipolarBar()
{
    auto bar = std::make_unique<BipolarBar>();
    bar->setValueSilently (0.35f);
    bar->setEditable (true);
    return bar;
}

std::vector<State> segmentedControlStates()
{
    // The control's parent is its Holder, whose host is asked for "mode" again; index 2 selects
    // the third of the three segments.
    return { stateOf<SegmentedControl> ("last-selected", [] (SegmentedControl& c) {
                 if (auto* h = dynamic_cast<Holder*> (c.getParentComponent()))
                     setIndex (h->host.choice ("mode"), 2);
             }) };
}

std::vector<State> bypassablePanelStates()
{
    return { stateOf<BypassablePanel> ("bypassed", [] (BypassablePanel& p) { p.setEnabledState (false); }) };
}

std::vector<State> sectionHeaderStates()
{
    return { stateOf<SectionHeader> ("no-action", [] (SectionHeader& h) { h.onAction = nullptr; }) };
}

std::vector<State> tabStates()
{
    return {
        stateOf<Tab> ("on", [] (Tab& t) { t.setToggleState (true, juce::dontSendNotification); }),
        stateOf<Tab> ("alert", [] (Tab& t) { t.style = 1; }),
        stateOf<Tab> ("alert-on", [] (Tab& t) {
            t.style = 1;
            t.setToggleState (true, juce::dontSendNotification);
        }),
    };
}

std::vector<State> valueChipStates()
{
    return { stateOf<ValueChip> ("no-arrows", [] (ValueChip& c) { c.setShowStepperArrows (false); }),
             stateOf<ValueChip> ("formatted", [] (ValueChip& c) {
                 // The value is set with a synchronous notification before the formatter goes in;
                 // with the formatter, -12.0 shows as "-12.0 dB", one decimal place.
                 c.setValue (-12.0, juce::sendNotificationSync);
                 c.setValueFormatter ([] (double v) { return juce::String (v, 1) + " dB"; });
             }) };
}

std::vector<State> bipolarBarStates()
{
    // Set silently, as in the maker, so only the painted value differs from normal.
    return { stateOf<BipolarBar> ("negative", [] (BipolarBar& b) { b.setValueSilently (-0.6f); }),
             stateOf<BipolarBar> ("read-only", [] (BipolarBar& b) { b.setEditable (false); }) };
}
} // namespace kitgallery
