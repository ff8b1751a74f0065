#pragma once

#include "processor/BrennixAudioProcessor.h"
#include "support/ComponentTestAids.h"
#include "support/ParameterRig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

// Aids for the header, strip and footer tests: gesture and repaint logs, pixels.
namespace brennix::test
{
// The parameter tree copies parameter values into its value tree on its own timer, whose
// interval grows to half a second while nothing changes: copying the state copies them now.
// The messages that follow are what the copied values set off.
inline void flushParameterTree (juce::AudioProcessorValueTreeState& state)
{
    state.copyState();
    pumpMessages (250);
}

// Counts the change gestures the host would see, per parameter index.
class GestureLog : public juce::AudioProcessorListener
{
public:
    explicit GestureLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureLog() override { processor.removeListener (this); }

    int beginsOf (juce::AudioProcessorValueTreeState& state, const char* id) const
    {
        return countOf (begins, parameterOf (state, id).getParameterIndex());
    }

    int endsOf (juce::AudioProcessorValueTreeState& state, const char* id) const
    {
        return countOf (ends, parameterOf (state, id).getParameterIndex());
    }

    int totalBegins() const { return total (begins); }
    int totalEnds() const { return total (ends); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

private:
    static int countOf (const std::map<int, int>& m, int index)
    {
        const auto it = m.find (index);
        return it == m.end() ? 0 : it->second;
    }

    static int total (const std::map<int, int>& m)
    {
        int sum = 0;
        for (const auto& entry : m)
            sum += entry.second;
        return sum;
    }

    juce::AudioProcessor& processor;
    std::map<int, int> begins, ends;
};

// Records every repaint request that reaches a component (its own and its children's)
// without painting anything: installed as the component's cached image.
class RepaintLog : public juce::CachedComponentImage
{
public:
    std::vector<juce::Rectangle<int>> areas;
    int whole = 0;

    int count() const { return whole + (int) areas.size(); }
    void clear() { areas.clear(); whole = 0; }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++whole; return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
    void releaseResources() override {}
};

// Installs a repaint log on the component; the component owns and deletes it.
inline RepaintLog& logRepaints (juce::Component& component)
{
    auto* log = new RepaintLog();
    component.setCachedComponentImage (log);
    log->clear(); // installing it repaints the component once
    return *log;
}

inline juce::Image paintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

inline juce::MouseEvent mouseEventFor (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods,
                                       juce::Point<float> downAt, int clicks = 1, bool dragged = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downAt, now,
                             clicks, dragged);
}

inline juce::ModifierKeys leftButton() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
inline juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

inline void pressKey (juce::Component& target, const juce::KeyPress& key)
{
    target.keyPressed (key);
}

inline void typeText (juce::Component& target, const juce::String& text)
{
    for (auto c : text)
        target.keyPressed (juce::KeyPress ((int) c, {}, c));
}
} // namespace brennix::test
