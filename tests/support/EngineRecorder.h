/*
 * Records every call the processor makes on its engine observer, in order, as EngineCall values,
 * and passes renders and note-ons on to optional test hooks. The constructor registers the
 * recorder with the processor and the destructor unregisters it, so the recorder must not outlive
 * the processor it was given. EngineCall's equality and stream output let tests compare an
 * expected call list and print both lists when they differ.
 */
#pragma once

#include "processor/BrennixAudioProcessor.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

// A recording stand-in for the voice: it sees every call the processor makes on the
// engine and can write into the stretches the engine renders.
namespace brennix::test
{
struct EngineCall
{
    enum Kind { render, noteOn, noteOff };

    Kind kind = render;
    int start = 0;      // render: first sample; noteOn: note
    int count = 0;      // render: number of samples
    float velocity = 0.0f;
    bool legato = false;

    static EngineCall rendered (int start, int count) { return { render, start, count, 0.0f, false }; }
    static EngineCall on (int note, float velocity, bool legato) { return { noteOn, note, 0, velocity, legato }; }
    static EngineCall off() { return { noteOff, 0, 0, 0.0f, false }; }

    // Velocity is a float, so it is compared within 1e-6 rather than exactly.
    bool operator== (const EngineCall& other) const
    {
        return kind == other.kind && start == other.start && count == other.count
            && legato == other.legato && std::abs (velocity - other.velocity) < 1.0e-6f;
    }
};

inline std::ostream& operator<< (std::ostream& os, const EngineCall& c)
{
    switch (c.kind)
    {
        case EngineCall::render: return os << "render(" << c.start << ", " << c.count << ")";
        case EngineCall::noteOn: return os << "noteOn(" << c.start << ", " << c.velocity << (c.legato ? ", legato)" : ", retrigger)");
        case EngineCall::noteOff: return os << "noteOff()";
    }
    // This is reached only for a kind value outside the three enumerators.
    return os;
}

class EngineRecorder : public BrennixAudioProcessor::EngineObserver
{
public:
    explicit EngineRecorder (BrennixAudioProcessor& p) : processor (p)
    {
        // Reserving space means the first 4096 recorded calls do not make the vector grow.
        calls.reserve (4096);
        processor.setEngineObserver (this);
    }

    ~EngineRecorder() override { processor.setEngineObserver (nullptr); }

    void rendered (juce::AudioBuffer<float>& buffer, int start, int count) override
    {
        calls.push_back (EngineCall::rendered (start, count));
        // The hook receives the engine's buffer and may write into the stretch just rendered.
        if (onRender)
            onRender (buffer, start, count);
    }

    void noteOn (int note, float velocity, bool legato) override
    {
        calls.push_back (EngineCall::on (note, velocity, legato));
        if (onNoteOn)
            onNoteOn (note);
    }

    // A note-off carries no data and has no hook.
    void noteOff() override { calls.push_back (EngineCall::off()); }

    // The note calls only, renders left out.
    std::vector<EngineCall> noteCalls() const
    {
        std::vector<EngineCall> result;
        for (const auto& c : calls)
            if (c.kind != EngineCall::render)
                result.push_back (c);
        return result;
    }

    void clear() { calls.clear(); }

    std::vector<EngineCall> calls;
    std::function<void (juce::AudioBuffer<float>&, int, int)> onRender;
    std::function<void (int note)> onNoteOn;

private:
    BrennixAudioProcessor& processor;
};
} // namespace brennix::test
