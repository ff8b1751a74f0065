// The framework's VST3 and standalone wrappers call createPluginFilter(), which the
// processor library defines. This unit only makes sure the plug-in's shared code pulls
// it in from the static library.
#include "processor/BrennixAudioProcessor.h"

namespace brennix::plugin
{
[[maybe_unused]] static juce::AudioProcessor* (*const keepFactory)() = &createPluginFilter;
}
