// An editor that nothing changes must not repaint: counts, per component, the repaints
// that would reach the window while the real processor's editor sits idle for a second.
// Counts, not time, so a stray timer or an unconditional repaint shows on any machine.
#include "EditorTestAids.h"

#include "uicore/KnobRegistry.h"
#include "panels/KnobWiring.h"
#include "panels/LfoCard.h"
#include "support/PreparedProcessor.h"
#include "support/ParameterRig.h"

#include <map>
#include <memory>
#include <typeinfo>

using brennix::ui::Editor;
using lustav::widgets::Knob;

namespace
{
// Stands in for a component's cached image and counts its repaint requests. Returning
// false stops the request there, so each component counts only its own repaints, not
// its children's. A request made while the component or one of its parents up to the
// editor is hidden never reaches the window and is not counted.
class PaintCounter : public juce::CachedComponentImage
{
public:
    PaintCounter (juce::Component& c, juce::Component& r) : component (c), root (r) {}

    int count = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { note(); return false; }
    bool invalidate (const juce::Rectangle<int>&) override { note(); return false; }
    void releaseResources() override {}

private:
    void note()
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        {
            if (! c->isVisible())
                return;
            if (c == &root)
                break;
        }
        ++count;
    }

    juce::Component& component;
    juce::Component& root;
};

// Every component of a tree with its counter (the component owns the counter).
class TreeCounters
{
public:
    explicit TreeCounters (juce::Component& root) : rootComponent (root)
    {
        attach (root);
        for (auto& entry : counters)
            entry.second->count = 0;  // attaching repaints once
    }

    // Components that repainted, with their repaint counts, named for the failure text.
    std::map<juce::Component*, int> repainted() const
    {
        std::map<juce::Component*, int> result;
        for (const auto& [component, counter] : counters)
            if (counter->count > 0)
                result[component] = counter->count;
        return result;
    }

    int countOf (juce::Component& c) const
    {
        const auto it = counters.find (&c);
        return it != counters.end() ? it->second->count : -1;
    }

    static juce::String describe (juce::Component& c)
    {
        auto text = juce::String (typeid (c).name());
        if (c.getTitle().isNotEmpty())
            text << " \"" << c.getTitle() << "\"";
        else if (c.getName().isNotEmpty())
            text << " '" << c.getName() << "'";
        if (auto* parent = c.getParentComponent())
            text << " in " << typeid (*parent).name();
        return text;
    }

private:
    void attach (juce::Component& c)
    {
        auto* counter = new PaintCounter (c, rootComponent);
        c.setCachedComponentImage (counter);
        counters[&c] = counter;
        for (auto* child : c.getChildren())
            attach (*child);
    }

    juce::Component& rootComponent;
    std::map<juce::Component*, PaintCounter*> counters;
};

void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

template <typename Type>
Type* findChildOfType (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* found = findChildOfType<Type> (*child))
            return found;
    }
    return nullptr;
}

// The registered knob of this parameter that sits in this editor.
Knob* registeredKnob (Editor& editor, const juce::String& parameterId)
{
    for (auto& entry : brennix::ui::knobRegistry())
        if (auto* knob = entry.knob.getComponent())
            if (entry.parameterId == parameterId && editor.isParentOf (knob))
                return knob;
    return nullptr;
}

// The real processor's editor, as a host opens it: shown, with the first second of its
// life (start-up work, posted messages, the first timer ticks) behind it.
struct IdleEditor
{
    explicit IdleEditor (BrennixAudioProcessor& p) : processor (p)
    {
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        if (editor != nullptr)
        {
            editor->setVisible (true);
            pumpFor (1000);
        }
    }

    ~IdleEditor()
    {
        editor.reset();
        pumpFor (10);
    }

    // Counts the repaints of every component over one more second.
    std::map<juce::Component*, int> repaintsOverOneSecond (TreeCounters*& countersOut)
    {
        counters = std::make_unique<TreeCounters> (*editor);
        countersOut = counters.get();
        pumpFor (1000);
        return counters->repainted();
    }

    BrennixAudioProcessor& processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<TreeCounters> counters;
};

// Everything that repainted except the animated LFO preview, as failure text.
juce::String unexpectedRepaints (const std::map<juce::Component*, int>& repainted, const juce::Component* allowed)
{
    juce::String text;
    for (const auto& [component, count] : repainted)
        if (component != allowed)
            text << TreeCounters::describe (*component) << ": " << count << " repaints\n";
    return text;
}

// The main page stays shown under the settings page and the three slide-outs; only the
// browser hides it.
struct PageCase
{
    const char* name;
    Editor::Panel panel;
    bool previewShows;
};

const PageCase pages[] = {
    { "main page", Editor::Panel::Canvas, true },
    { "browser", Editor::Panel::Browser, false },
    { "settings", Editor::Panel::Settings, true },
    { "matrix", Editor::Panel::Matrix, true },
    { "performance", Editor::Panel::Play, true },
    { "effects", Editor::Panel::Fx, true },
};
} // namespace

struct IdleRepaint : brennix::test::EditorFixture
{
};

TEST_F (IdleRepaint, OnlyTheLfoPreviewRepaintsOnAnIdlePage)
{
    for (const auto& page : pages)
    {
        SCOPED_TRACE (page.name);
        IdleEditor window (*processor);
        ASSERT_NE (window.editor, nullptr);
        ASSERT_EQ (window.editor->getDisplayScale(), 1.0f);

        window.editor->setActivePanel (page.panel);
        pumpFor (1000);

        auto* preview = findChildOfType<brennix::ui::widgets::LfoPreviewStrip> (*window.editor);
        ASSERT_NE (preview, nullptr);

        TreeCounters* counters = nullptr;
        const auto repainted = window.repaintsOverOneSecond (counters);

        EXPECT_EQ (unexpectedRepaints (repainted, preview), juce::String());

        // The preview's 30 Hz animation is what the counters must see, or they count nothing.
        // Timers on a loaded machine fall behind, so only a floor is checked.
        if (page.previewShows)
            EXPECT_GE (counters->countOf (*preview), 10);
        else
            EXPECT_EQ (counters->countOf (*preview), 0);
    }
}

TEST_F (IdleRepaint, AKnobArmedForMidiLearnPulsesUntilDisarmed)
{
    IdleEditor window (*processor);
    ASSERT_NE (window.editor, nullptr);
    auto* cutoff = registeredKnob (*window.editor, "filterCutoff");
    ASSERT_NE (cutoff, nullptr);

    cutoff->handleContextMenuResult (Knob::menuToggleMidiLearn);
    ASSERT_TRUE (cutoff->isMidiLearnArmed());
    pumpFor (200);

    TreeCounters* counters = nullptr;
    auto repainted = window.repaintsOverOneSecond (counters);
    auto* preview = findChildOfType<brennix::ui::widgets::LfoPreviewStrip> (*window.editor);
    EXPECT_GE (counters->countOf (*cutoff), 10) << "an armed knob pulses";
    repainted.erase (cutoff);
    EXPECT_EQ (unexpectedRepaints (repainted, preview), juce::String());

    // Cancelled from its menu: the pulse stops at once.
    cutoff->handleContextMenuResult (Knob::menuToggleMidiLearn);
    ASSERT_FALSE (cutoff->isMidiLearnArmed());
    pumpFor (200);
    repainted = window.repaintsOverOneSecond (counters);
    EXPECT_EQ (unexpectedRepaints (repainted, preview), juce::String());
}

TEST_F (IdleRepaint, ALearnThatAnotherKnobTakesOverStopsThePulse)
{
    IdleEditor window (*processor);
    ASSERT_NE (window.editor, nullptr);
    auto* cutoff = registeredKnob (*window.editor, "filterCutoff");
    auto* drive = registeredKnob (*window.editor, "drive");
    ASSERT_NE (cutoff, nullptr);
    ASSERT_NE (drive, nullptr);

    cutoff->handleContextMenuResult (Knob::menuToggleMidiLearn);
    drive->handleContextMenuResult (Knob::menuToggleMidiLearn);
    // The processor learns one parameter at a time; the editor's next tick tells the
    // first knob.
    pumpFor (200);
    ASSERT_FALSE (cutoff->isMidiLearnArmed());

    // Cancelling the second from its menu leaves nothing pulsing.
    drive->handleContextMenuResult (Knob::menuToggleMidiLearn);
    pumpFor (200);

    TreeCounters* counters = nullptr;
    const auto repainted = window.repaintsOverOneSecond (counters);
    auto* preview = findChildOfType<brennix::ui::widgets::LfoPreviewStrip> (*window.editor);
    EXPECT_EQ (unexpectedRepaints (repainted, preview), juce::String());
}

TEST_F (IdleRepaint, ALearnCompletedByAControllerStopsThePulse)
{
    brennix::test::PreparedProcessor rig;
    IdleEditor window (rig.processor);
    ASSERT_NE (window.editor, nullptr);
    auto* cutoff = registeredKnob (*window.editor, "filterCutoff");
    ASSERT_NE (cutoff, nullptr);

    cutoff->handleContextMenuResult (Knob::menuToggleMidiLearn);
    ASSERT_TRUE (cutoff->isMidiLearnArmed());
    rig.controller (74, 64);
    rig.block();
    // The processor's timer publishes the value, the editor's next tick ends the pulse.
    pumpFor (300);
    ASSERT_FALSE (cutoff->isMidiLearnArmed());

    TreeCounters* counters = nullptr;
    const auto repainted = window.repaintsOverOneSecond (counters);
    auto* preview = findChildOfType<brennix::ui::widgets::LfoPreviewStrip> (*window.editor);
    EXPECT_EQ (unexpectedRepaints (repainted, preview), juce::String());
}

TEST_F (IdleRepaint, RingRefreshLeavesUnchangedKnobsAlone)
{
    // A routing with a live value that holds still: velocity on the cutoff, one note
    // played and held, then no more audio. The cutoff knob shows its ring away from the
    // centre, and neither it nor any other knob repaints while that stays so.
    brennix::test::PreparedProcessor rig;
    brennix::test::routeSlot (rig.processor, 1, 1, 1, 0.5f);
    rig.processor.pushNoteOn (60, 0.8f);
    rig.block();
    rig.block();
    ASSERT_GT (std::abs (rig.processor.getModulationSlotValue (0)), 0.01f);

    IdleEditor window (rig.processor);
    ASSERT_NE (window.editor, nullptr);
    auto* cutoff = registeredKnob (*window.editor, "filterCutoff");
    ASSERT_NE (cutoff, nullptr);
    ASSERT_TRUE (cutoff->getHasModulation());

    TreeCounters* counters = nullptr;
    const auto repainted = window.repaintsOverOneSecond (counters);
    auto* preview = findChildOfType<brennix::ui::widgets::LfoPreviewStrip> (*window.editor);
    EXPECT_EQ (unexpectedRepaints (repainted, preview), juce::String());

    // A moved live value repaints that knob only, once. (The new blocks also move the
    // level meter and the CPU figure, which may repaint.)
    rig.processor.pushNoteOn (62, 0.3f);
    rig.block();
    rig.block();
    window.counters = std::make_unique<TreeCounters> (*window.editor);
    pumpFor (300);
    EXPECT_EQ (window.counters->countOf (*cutoff), 1);
    for (const auto& [component, count] : window.counters->repainted())
        if (component != cutoff)
        {
            EXPECT_EQ (dynamic_cast<Knob*> (component), nullptr) << TreeCounters::describe (*component);
        }
}
