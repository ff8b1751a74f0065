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

juce::String boundedPresetSource (const juce::String& source)
{
    // The text is held as UTF-8: walk whole characters until the next would pass the bound.
    const auto start = source.getCharPointer();
    auto end = start;
    for (size_t bytes = 0;;)
    {
        if (end.isEmpty())
            return source;

        auto next = end;
        ++next;
        bytes += (size_t) (next.getAddress() - end.getAddress());
        if (bytes > (size_t) maxPresetSourceBytes)
            return juce::String (start, end);
        end = next;
    }
}
} // namespace brennix::presets
