#include "VoiceRig.h"

#include "engine/SynthEngine.h"

#include <algorithm>

namespace brennix::test
{
// Drives the engine directly with last-note priority until the processor plays MIDI.
juce::AudioBuffer<float> renderVoice (const VoiceRender& spec)
{
    auto processor = makeProcessor();
    resetToDefaults (*processor);

    for (const auto& [id, value] : spec.parameters)
        setParameter (*processor, id, value);

    SynthEngine engine (processor->getParameterTree());
    engine.prepare (spec.sampleRate, spec.blockSize);

    auto events = spec.midi;
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    std::vector<std::pair<int, float>> held;
    const bool legato = getParameter (*processor, "legato") > 0.5f;

    juce::AudioBuffer<float> out (spec.numChannels, spec.numSamples);
    out.clear();
    size_t next = 0;

    for (int start = 0; start < spec.numSamples; start += spec.blockSize)
    {
        const int n = std::min (spec.blockSize, spec.numSamples - start);
        juce::AudioBuffer<float> block (spec.numChannels, n);
        block.clear();
        int p = 0;

        while (next < events.size() && events[next].sample < start + n)
        {
            const int s = std::max (0, events[next].sample - start);
            if (s > p)
            {
                engine.render (block, p, s - p);
                p = s;
            }

            const auto& m = events[next].message;

            if (m.isNoteOn())
            {
                const bool prior = ! held.empty();
                held.erase (std::remove_if (held.begin(), held.end(), [&] (auto& h) { return h.first == m.getNoteNumber(); }), held.end());
                held.push_back ({ m.getNoteNumber(), m.getFloatVelocity() });
                engine.noteOn (m.getNoteNumber(), m.getFloatVelocity(), legato && prior);
            }
            else if (m.isNoteOff())
            {
                held.erase (std::remove_if (held.begin(), held.end(), [&] (auto& h) { return h.first == m.getNoteNumber(); }), held.end());
                if (held.empty())
                    engine.noteOff();
                else if (held.back().first != engine.currentNote)
                    engine.noteOn (held.back().first, held.back().second, true);
            }
            else if (m.isControllerOfType (1))
            {
                engine.modWheel.store (m.getControllerValue() / 127.0f);
            }
            else if (m.isChannelPressure())
            {
                engine.pressure.store (m.getChannelPressureValue() / 127.0f);
            }

            ++next;
        }

        if (p < n)
            engine.render (block, p, n - p);

        for (int ch = 0; ch < spec.numChannels; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }

    return out;
}
} // namespace brennix::test
