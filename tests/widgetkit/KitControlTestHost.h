#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/BareProcessor.h"
#include "support/ComponentTestAids.h"

#include <ostream>

// Readable rectangles in test failure messages.
namespace juce
{
inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << "(" << r.getX() << ", " << r.getY() << ", " << r.getWidth() << " x " << r.getHeight() << ")";
}
} // namespace juce

// A stand-in owner for the kit's parameter-bound controls: a bare processor with a
// parameter tree of its own, so the kit is tested without the synthesizer.
namespace kittest
{
class ParameterHost : public BareProcessor
{
public:
    ParameterHost()
        : state (*this, nullptr, "TEST", makeLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "mode", 1 }, "mode", juce::StringArray { "chorus", "flanger", "phaser" }, 0));
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "slope", 1 }, "slope", juce::StringArray { "12 dB", "24 dB" }, 1));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "level", 1 }, "level", juce::NormalisableRange<float> (-60.0f, 6.0f), 0.0f));
        return layout;
    }

    juce::AudioParameterChoice& choice (const juce::String& id)
    {
        return *dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    }

    const juce::String getName() const override { return "KitTestHost"; }

    juce::AudioProcessorValueTreeState state;
};

// The generic aids live with the other programs' support; the kit tests keep their names.
using brennix::test::click;
using brennix::test::GestureCounter;
using brennix::test::mouseAt;
using brennix::test::pumpMessages;
using brennix::test::snapshot;
} // namespace kittest
