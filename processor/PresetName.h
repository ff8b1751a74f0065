#pragma once

#include <juce_core/juce_core.h>

namespace brennix::presets
{
// A preset name from a host's chunk or a preset file can be of any length, and the
// editor measures the name it shows at every paint. Names are kept to this many
// characters (Unicode code points): far more than one line of the header shows, and
// the same order as the 200 bytes a preset's file name keeps.
constexpr int maxPresetNameLength = 200;

// The name cut after maxPresetNameLength characters, always between two whole
// characters; a shorter name comes back as it is. Reads no further than the cut.
juce::String boundedPresetName (const juce::String& name);

// A preset's ID ("user:" or "factory:" and a path) from a host's chunk can be of any
// length too, and every later save writes it again. IDs are kept to this many bytes of
// UTF-8: the prefix and the longest path the system can open (4,096 bytes).
constexpr int maxPresetSourceBytes = 4096 + 8;

// The ID cut so that its UTF-8 form takes at most maxPresetSourceBytes, always between
// two whole characters; a shorter ID comes back as it is. Reads no further than the cut.
juce::String boundedPresetSource (const juce::String& source);
} // namespace brennix::presets
