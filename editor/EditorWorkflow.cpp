// The workflow menu: undo, compare slots, randomise, the matrix and the browser.
#include "editor/Editor.h"

#include "uicore/ParameterGesture.h"
#include "processor/BrennixAudioProcessor.h"

#include <cmath>
#include <initializer_list>

namespace brennix::ui
{
namespace
{
// A continuous randomise target: the plain value is scale * u + offset (single precision).
struct RandomTarget
{
    const char* id;
    float scale;
    float offset;
};
} // namespace

//==============================================================================
juce::PopupMenu Editor::createWorkflowMenu()
{
    auto& undo = processor.getUndoManager();
    const auto safe = juce::Component::SafePointer<Editor> (this);

    // Every action may run after the host closed the editor (the menu outlives it until
    // dismissed): each holds a safe pointer and does nothing then.
    const auto act = [safe] (std::function<void (Editor&)> action)
    {
        return [safe, action = std::move (action)]
        {
            if (auto* editor = safe.getComponent())
                action (*editor);
        };
    };

    juce::PopupMenu menu;
    // The menu opens as a window of its own, outside the editor: it is given the editor's
    // look so that it follows the theme.
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem ("Undo", undo.canUndo(), false, act ([] (Editor& e) { e.undoEdit(); }));
    menu.addItem ("Redo", undo.canRedo(), false, act ([] (Editor& e) { e.redoEdit(); }));
    menu.addSeparator();
    menu.addItem ("Capture A", act ([] (Editor& e) { e.captureSnapshot (false); }));
    menu.addItem ("Capture B", act ([] (Editor& e) { e.captureSnapshot (true); }));
    menu.addItem ("Recall A", snapshotA.isValid(), false, act ([] (Editor& e) { e.recallSnapshot (false); }));
    menu.addItem ("Recall B", snapshotB.isValid(), false, act ([] (Editor& e) { e.recallSnapshot (true); }));

    juce::PopupMenu morph;
    const auto both = snapshotA.isValid() && snapshotB.isValid();
    for (const auto& [text, t] : { std::pair { "25%", 0.25f }, { "50%", 0.5f }, { "75%", 0.75f } })
        morph.addItem (text, both, false, act ([t = t] (Editor& e) { e.morphSnapshots (t); }));
    menu.addSubMenu ("Morph A to B", morph, true);

    juce::PopupMenu randomise;
    for (const auto& [text, group] : { std::pair { "Oscillators", "osc" }, { "Filter", "filter" }, { "Drive", "drive" },
                                       { "Movement", "movement" }, { "Full patch", "full" } })
        randomise.addItem (text, act ([group = juce::String (group)] (Editor& e) { e.randomiseSection (group); }));
    menu.addSubMenu ("Randomise", randomise, true);

    menu.addSeparator();
    menu.addItem ("Open matrix", act ([] (Editor& e) { e.setActivePanel (Panel::Matrix); }));
    menu.addItem ("Open browser", act ([] (Editor& e) { e.setActivePanel (Panel::Browser); }));
    return menu;
}

void Editor::showWorkflowMenu()
{
    workflowMenuOpen = true;
    createWorkflowMenu().showMenuAsync (juce::PopupMenu::Options(),
                                        [safe = juce::Component::SafePointer<Editor> (this)] (int)
                                        {
                                            if (safe != nullptr)
                                                safe->workflowMenuOpen = false;
                                        });
}

//==============================================================================
// Undo, redo, recall and morph restore many parameters at once; they hold the
// processor's bulk-change marker so that listeners reacting to one parameter (the
// detune unit's conversion) leave the restored values as they are.
void Editor::undoEdit()
{
    {
        const BrennixAudioProcessor::ScopedBulkChange bulk (processor);
        processor.getUndoManager().undo();
    }
    refreshPresetDisplay();
}

void Editor::redoEdit()
{
    {
        const BrennixAudioProcessor::ScopedBulkChange bulk (processor);
        processor.getUndoManager().redo();
    }
    refreshPresetDisplay();
}

void Editor::captureSnapshot (bool slotB)
{
    (slotB ? snapshotB : snapshotA) = processor.getParameterTree().copyState();
}

void Editor::recallSnapshot (bool slotB)
{
    const auto& snapshot = slotB ? snapshotB : snapshotA;
    if (! snapshot.isValid())
        return;

    {
        const BrennixAudioProcessor::ScopedBulkChange bulk (processor);
        // Replacing the whole state also clears the undo history.
        processor.getParameterTree().replaceState (snapshot.createCopy());
    }
    refreshPresetDisplay();
}

void Editor::morphSnapshots (float t)
{
    if (! snapshotA.isValid() || ! snapshotB.isValid())
        return;

    t = std::isnan (t) ? 0.0f : juce::jlimit (0.0f, 1.0f, t);
    auto& state = processor.getParameterTree();

    {
        const BrennixAudioProcessor::ScopedBulkChange bulk (processor);
        for (const auto& a : snapshotA)
        {
            if (! a.hasProperty ("id") || ! a.hasProperty ("value"))
                continue;

            const auto id = a.getProperty ("id").toString();
            const auto b = snapshotB.getChildWithProperty ("id", id);
            if (! b.isValid() || ! b.hasProperty ("value"))
                continue;

            if (auto* parameter = state.getParameter (id))
            {
                const auto va = (float) a.getProperty ("value");
                const auto vb = (float) b.getProperty ("value");
                writeParameterReal (state, *parameter, va + (vb - va) * t);
            }
        }
    }
    refreshPresetDisplay();
}

//==============================================================================
float Editor::nextUniform()
{
    return (float) (random() >> 8) * (1.0f / 16777216.0f);
}

void Editor::randomiseChoice (const juce::String& parameterId)
{
    auto& state = processor.getParameterTree();
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId));
    if (choice == nullptr)
        return;

    // A uniform integer 0..hi by multiplication and rejection (the standard library's
    // uniform integer distribution over this generator), written out so that a seed
    // gives the same patch with every standard library.
    const auto hi = (std::uint32_t) juce::jmax (choice->choices.size() - 1, 0);
    const auto range = (std::uint64_t) hi + 1;
    auto x = (std::uint64_t) random() * range;
    if ((std::uint32_t) x < range)
    {
        const auto threshold = (std::uint32_t) ((0x100000000ull - range) % range);
        while ((std::uint32_t) x < threshold)
            x = (std::uint64_t) random() * range;
    }

    writeParameterReal (state, *choice, (float) (x >> 32));
}

void Editor::randomiseSection (const juce::String& group)
{
    auto& state = processor.getParameterTree();
    const auto full = group == "full";

    const auto randomiseTargets = [&] (std::initializer_list<RandomTarget> targets)
    {
        for (const auto& target : targets)
        {
            // The draw is spent also for a parameter this build lacks.
            const auto u = nextUniform();
            if (auto* parameter = state.getParameter (target.id))
                writeParameterReal (state, *parameter, target.scale * u + target.offset);
        }
    };

    if (full || group == "osc")
    {
        randomiseChoice ("osc1Wave");
        randomiseChoice ("osc2Wave");
        randomiseTargets ({ { "osc1DcwDepth", 0.9f, 0.0f }, { "osc2DcwDepth", 0.9f, 0.0f }, { "osc2Detune", 36.0f, -18.0f },
                            { "reeseBeat", 8.0f, 0.0f }, { "reeseSpread", 0.65f, 0.0f }, { "pdMorphAmount", 0.6f, 0.0f } });
    }

    if (full || group == "filter")
    {
        randomiseChoice ("filterModel");
        randomiseTargets ({ { "filterCutoff", 11880.0f, 120.0f }, { "filterReso", 0.72f, 0.0f },
                            { "filterEnvAmount", 50.0f, -18.0f } });
    }

    if (full || group == "drive")
    {
        randomiseChoice ("driveMode");
        randomiseTargets ({ { "drive", 18.0f, 0.0f }, { "driveMix", 0.55f, 0.45f }, { "feedbackAmount", 0.35f, 0.0f },
                            { "feedbackTone", 8820.0f, 180.0f } });
    }

    if (full || group == "movement")
    {
        randomiseChoice ("lfo1Shape");
        randomiseTargets ({ { "lfo1Rate", 11.88f, 0.12f }, { "lfo1Depth", 1.0f, 0.0f } });
        // Slot 1's amount is left as it is.
        randomiseTargets ({ { "mod2Amount", 1.0f, -0.5f }, { "mod3Amount", 1.0f, -0.5f }, { "mod4Amount", 1.0f, -0.5f },
                            { "mod5Amount", 1.0f, -0.5f }, { "mod6Amount", 1.0f, -0.5f }, { "mod7Amount", 1.0f, -0.5f },
                            { "mod8Amount", 1.0f, -0.5f } });
    }

    refreshPresetDisplay();
}
} // namespace brennix::ui
