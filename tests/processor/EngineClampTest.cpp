#include <gtest/gtest.h>

#include "engine/fx/EffectsChain.h"
#include "engine/voice/SynthEngine.h"
#include "processor/ParameterLayout.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// The voice and the effects chain hold some parameters' raw values to a range of their
// own; each such range is the parameter's, so that a range edited in the layout alone (or
// in the engine alone) shows here.
namespace
{
using brennix::engine::EffectsChain;
using brennix::engine::SynthEngine;

struct EngineClamp
{
    const char* holder;
    const char* id;
    float lowest, highest;
};

std::vector<EngineClamp> engineClamps()
{
    std::vector<EngineClamp> rows;
    for (const auto& clamp : SynthEngine::parameterClamps())
        rows.push_back ({ "voice", clamp.id, clamp.lowest, clamp.highest });
    for (const auto& clamp : EffectsChain::parameterClamps())
        rows.push_back ({ "effects chain", clamp.id, clamp.lowest, clamp.highest });
    return rows;
}

TEST (EngineClamps, EveryClampIsItsParameterRange)
{
    std::map<juce::String, juce::NormalisableRange<float>> ranges;
    for (const auto& parameter : brennix::params::createParameterList())
        ranges.emplace (parameter->getParameterID(), parameter->getNormalisableRange());

    ASSERT_FALSE (SynthEngine::parameterClamps().empty());
    ASSERT_FALSE (EffectsChain::parameterClamps().empty());

    std::set<std::string> seen;
    for (const auto& clamp : engineClamps())
    {
        const auto where = std::string (clamp.holder) + ": " + clamp.id;
        SCOPED_TRACE (where);
        EXPECT_TRUE (seen.insert (where).second) << "two rows for one parameter";

        const auto found = ranges.find (clamp.id);
        ASSERT_NE (found, ranges.end()) << "no parameter of this ID";
        EXPECT_EQ (clamp.lowest, found->second.start) << "the engine's lowest value differs from the parameter's";
        EXPECT_EQ (clamp.highest, found->second.end) << "the engine's highest value differs from the parameter's";
    }
}
} // namespace
