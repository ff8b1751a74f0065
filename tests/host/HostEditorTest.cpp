#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "host/HostPlugin.h"

// The bundle's editor in a host window on a display, as a DAW shows it: the host resizes
// its window to any size it likes, moves it, automates parameters, and audio runs on its
// own thread all the while. The editor answers every size with one of its four.
namespace
{
constexpr int designWidth = 1332;
constexpr int designHeight = 842;

using brennix::test::loadBuiltPlugin;

juce::Rectangle<int> stepSize (float scale)
{
    return { juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale) };
}

bool isStepSize (juce::Rectangle<int> size)
{
    for (auto scale : { 0.75f, 1.0f, 1.25f, 1.5f })
        if (size == stepSize (scale))
            return true;
    return false;
}

// The step whose scale lies nearest; the requests below stay clear of the midpoints.
juce::Rectangle<int> nearestStep (float scale)
{
    float best = 0.75f;
    for (auto step : { 1.0f, 1.25f, 1.5f })
        if (std::abs (scale - step) < std::abs (scale - best))
            best = step;
    return stepSize (best);
}

// Audio blocks with a note now and then, on a thread of their own, until stopped.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instance)
        : thread ([this, &instance] { run (instance); })
    {
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    bool allFinite() const { return finite; }
    int blocks() const { return processed; }

private:
    void run (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; ! stop; ++block)
        {
            buffer.clear();
            midi.clear();
            if (block % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block / 40 % 24, 0.8f), 0);
            if (block % 40 == 30)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            instance.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;
            ++processed;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    std::atomic<bool> stop { false }, finite { true };
    std::atomic<int> processed { 0 };
    std::thread thread;
};

// A host's window around the plug-in's editor: it follows the editor's size.
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow (juce::AudioPluginInstance& instance, juce::Point<int> position)
        : juce::DocumentWindow ("Brennix host", juce::Colours::black, 0, true)
    {
        editor.reset (instance.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        setContentNonOwned (editor.get(), true);
        setTopLeftPosition (position);
        setVisible (true);
    }

    ~HostWindow() override
    {
        clearContentComponent();
        editor.reset();
    }

    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

    juce::Rectangle<int> editorSize() const
    {
        return editor == nullptr ? juce::Rectangle<int>() : juce::Rectangle<int> (editor->getWidth(), editor->getHeight());
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Pumps the loop until the hosted editor holds a step size (the plug-in sets its exact
// size from a posted call), or two seconds pass.
juce::Rectangle<int> settledSize (const HostWindow& window)
{
    for (int i = 0; i < 100 && ! isStepSize (window.editorSize()); ++i)
        pump (20);
    pump (40);
    return window.editorSize();
}

// The editors of a process share one stored scale: the tests leave it at 1.0, where the
// other host tests expect an editor to open.
void restoreDesignScale (juce::AudioPluginInstance& instance)
{
    HostWindow window (instance, { 0, 0 });
    if (window.getEditor() == nullptr)
        return;
    window.getEditor()->setSize (designWidth, designHeight);
    settledSize (window);
}

// Parameters a host automates while the editors are open: continuous and on/off.
void automate (juce::AudioPluginInstance& instance, juce::Random& random)
{
    for (auto* p : instance.getParameters())
    {
        const auto name = p->getName (100);
        if (name == "cutoff" || name == "resonance" || name == "drive" || name == "delay on" || name == "filter enabled"
            || name == "lfo 1 rate")
            p->setValueNotifyingHost (random.nextFloat());
    }
}
} // namespace

TEST (HostEditorOnDisplay, HostResizesBetweenTheStepsAndTheEditorEndsOnAStep)
{
    auto instance = loadBuiltPlugin();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    // Scales between the steps, clear of the midpoints; the host keeps the aspect, as a
    // host that honours the editor's fixed aspect ratio does.
    const float requests[] = { 0.8f, 0.95f, 1.1f, 1.2f, 1.3f, 1.45f, 0.7f, 1.6f, 1.05f, 0.9f };

    AudioThread audio (*instance);
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        HostWindow window (*instance, { 40 + cycle * 7, 30 + cycle * 5 });
        ASSERT_NE (window.getEditor(), nullptr);
        EXPECT_TRUE (isStepSize (settledSize (window))) << window.editorSize().toString();

        const auto scale = requests[(size_t) cycle % std::size (requests)];
        const auto limited = juce::jlimit (0.75f, 1.5f, scale);
        window.getEditor()->setSize (juce::roundToInt ((float) designWidth * scale),
                                     juce::roundToInt ((float) designHeight * scale));
        const auto settled = settledSize (window);
        EXPECT_EQ (settled, nearestStep (limited)) << "asked for scale " << scale;

        // A second request in the same opening, off the aspect ratio.
        window.getEditor()->setSize (juce::roundToInt ((float) designWidth * scale * 1.07f),
                                     juce::roundToInt ((float) designHeight * scale));
        EXPECT_TRUE (isStepSize (settledSize (window))) << window.editorSize().toString();
    }

    EXPECT_GT (audio.blocks(), 0);
    EXPECT_TRUE (audio.allFinite());
    restoreDesignScale (*instance);
}

TEST (HostEditorOnDisplay, TwoInstancesWithEditorsOpenAreMovedAndAutomated)
{
    auto first = loadBuiltPlugin();
    auto second = loadBuiltPlugin();
    ASSERT_TRUE (first && second);

    AudioThread firstAudio (*first), secondAudio (*second);
    juce::Random random (0x2e0);

    for (int opening = 0; opening < 3; ++opening)
    {
        HostWindow a (*first, { 20, 20 }), b (*second, { 700, 400 });
        ASSERT_TRUE (a.getEditor() != nullptr && b.getEditor() != nullptr);
        pump (100);

        for (int step = 0; step < 15; ++step)
        {
            a.setTopLeftPosition (20 + step * 13, 20 + step * 9);
            b.setTopLeftPosition (700 - step * 11, 400 - step * 7);
            automate (*first, random);
            automate (*second, random);
            if (step == 5)
                a.getEditor()->setSize (1500, 950);
            if (step == 10)
                b.getEditor()->setSize (1100, 700);
            pump (30);
        }

        EXPECT_TRUE (isStepSize (settledSize (a))) << a.editorSize().toString();
        EXPECT_TRUE (isStepSize (settledSize (b))) << b.editorSize().toString();
    }

    EXPECT_TRUE (firstAudio.allFinite());
    EXPECT_TRUE (secondAudio.allFinite());
    restoreDesignScale (*first);
}
