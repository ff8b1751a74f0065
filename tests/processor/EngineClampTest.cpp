#include <gtest/gtest.h>

#include "engine/voice/SynthEngine.h"
#include "processor/ParameterLayout.h"

#include <map>
#include <set>

// The voice holds some parameters' raw values to a range of its own; each such range is
// the parameter's, so that a range edited in the layout alone (or in the engine alone)
// shows here.
namespace
{
using brennix::engine::SynthEngine;

TEST (EngineClamps, EveryClampIsItsParameterRange)
{
    std::map<juce::String, juce::NormalisableRange<float>> ranges;
    for (const auto& parameter : brennix::params::createParameterList())
        ranges.emplace (parameter->getParameterID(), parameter->getNormalisableRange());

    const auto clamps = SynthEngine::parameterClamps();
    ASSERT_FALSE (clamps.empty());

    std::set<juce::String> seen;
    for (const auto& clamp : clamps)
    {
        SCOPED_TRACE (clamp.id);
        EXPECT_TRUE (seen.insert (clamp.id).second) << "two rows for one parameter";

        const auto found = ranges.find (clamp.id);
        ASSERT_NE (found, ranges.end()) << "no parameter of this ID";
        EXPECT_EQ (clamp.lowest, found->second.start) << "the engine's lowest value differs from the parameter's";
        EXPECT_EQ (clamp.highest, found->second.end) << "the engine's highest value differs from the parameter's";
    }
}
} // namespace
