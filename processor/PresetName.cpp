#include "processor/PresetName.h"

namespace brennix::presets
{
juce::String boundedPresetName (const juce::String& name)
{
    // Counting the whole name would read all of it: walk only as far as the cut.
    const auto start = name.getCharPointer();
    auto end = start;
    for (int i = 0; i < maxPresetNameLength; ++i)
    {
        if (end.isEmpty())
            return name;
        ++end;
    }

    return end.isEmpty() ? name : juce::String (start, end);
}
} // namespace brennix::presets
