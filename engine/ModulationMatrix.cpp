#include "engine/ModulationMatrix.h"

#include <algorithm>
#include <cmath>

namespace modulation
{
float destinationScale (int destination) noexcept
{
    static constexpr std::array<float, numDestinations> scales {
        0.0f,            // off
        48.0f,           // cutoff, semitones
        24.0f,           // drive, dB
        1.0f,            // amp (multiplies)
        1.0f, 1.0f,      // osc 1 / osc 2 DCW
        60.0f,           // sub level, dB
        48.0f,           // pitch, semitones
        60.0f, 60.0f,    // osc 1 / osc 2 level, dB
        100.0f,          // osc 2 detune, cents
        20.0f,           // osc 2 detune, Hz
        180.0f,          // osc 2 phase, degrees
        1.0f,            // sub DCW
        1.0f,            // resonance
        48.0f,           // filter env amount, semitones
        1.0f,            // drift
        20.0f,           // LFO rate, Hz
        1.0f,            // LFO depth
        24.0f,           // output, dB
        60.0f,           // noise level, dB
        0.45f, 0.45f,    // osc 1 / osc 2 pulse width
        1.0f,            // morph
        20.0f,           // reese beat, Hz
        1.0f,            // reese spread
        1.0f, 1.0f,      // phase mix, phase notch
        1.0f,            // feedback
        24.0f, 24.0f, 24.0f, // band drives, dB
        8.0f,            // mod fx rate, Hz
        1.0f,            // mod fx depth
        48.0f,           // EQ notch, semitones
    };

    return juce::isPositiveAndBelow (destination, numDestinations) ? scales[(size_t) destination] : 0.0f;
}

float applyCurve (float value, int curve) noexcept
{
    return curve == 1 ? value * std::abs (value) : value;
}

float modulatedLevel (float knobGain, float offsetDb, float ceilingDb) noexcept
{
    const float gain = knobGain * gainFactorFromDb (offsetDb);
    if (offsetDb <= 0.0f)
        return gain;
    return std::min (gain, std::max (knobGain, std::pow (10.0f, ceilingDb / 20.0f)));
}

float gainFactorFromDb (float db) noexcept
{
    if (db == 0.0f)
        return 1.0f;

    if (db <= -90.0f)
        return 0.0f;

    return std::pow (10.0f, db / 20.0f);
}
} // namespace modulation

ModulationMatrix::ModulationMatrix()
{
    for (auto& v : live)
        v.store (0.0f, std::memory_order_relaxed);
}

void ModulationMatrix::bind (juce::AudioProcessorValueTreeState& parameters)
{
    for (int i = 0; i < modulation::numSlots; ++i)
    {
        const auto n = juce::String (i + 1);
        auto& p = slotParameters[(size_t) i];
        p.source = parameters.getRawParameterValue ("mod" + n + "Source");
        p.destination = parameters.getRawParameterValue ("mod" + n + "Dest");
        p.amount = parameters.getRawParameterValue ("mod" + n + "Amount");
        p.curve = parameters.getRawParameterValue ("matrix" + n + "Curve");
    }
}

void ModulationMatrix::readSlots() noexcept
{
    const auto read = [] (const std::atomic<float>* p)
    {
        const float v = p != nullptr ? p->load (std::memory_order_relaxed) : 0.0f;
        // Bounded so that the index conversions below stay defined for any stored value.
        return std::isfinite (v) ? juce::jlimit (-1000.0f, 1000.0f, v) : 0.0f;
    };

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& p = slotParameters[i];
        auto& s = slots[i];
        s.source = (int) read (p.source);
        s.destination = (int) read (p.destination);
        s.amount = juce::jlimit (-1.0f, 1.0f, read (p.amount));
        s.curve = (int) read (p.curve);
    }

    std::array<int, modulation::numSlots> nowActive {};
    int count = 0;
    unsigned readMask = 0;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& s = slots[i];

        if (s.source == 0 || s.destination == 0 || s.amount == 0.0f)
        {
            live[i].store (0.0f, std::memory_order_relaxed);
            continue;
        }

        nowActive[(size_t) count++] = (int) i;

        if (juce::isPositiveAndBelow (s.source, modulation::numSources))
            readMask |= 1u << (unsigned) s.source;
    }

    // The offsets the old set wrote must not outlive it; per sample only the active
    // slots' destinations are cleared.
    if (count != numActive || nowActive != active)
    {
        std::fill (offsets.begin(), offsets.end(), 0.0f);
        ampMultiplier = 1.0f;
    }

    // Amounts and curves may have changed too.
    slotsChanged = true;

    active = nowActive;
    numActive = count;
    sourcesRead = readMask;
}

std::uint64_t ModulationMatrix::process (const Sources& sources) noexcept
{
    static_assert (modulation::numDestinations <= 64, "one bit per destination");

    std::uint64_t moved = slotsChanged ? ~(std::uint64_t) 0 : 0;
    slotsChanged = false;

    for (int k = 0; k < numActive; ++k)
    {
        const auto& s = slots[(size_t) active[(size_t) k]];
        const float v = juce::isPositiveAndBelow (s.source, modulation::numSources) ? sources[(size_t) s.source] : 0.0f;

        // NaN never equals itself, so a NaN source always counts as moved.
        if (! (v == lastValue[(size_t) k]) && juce::isPositiveAndBelow (s.destination, modulation::numDestinations))
            moved |= (std::uint64_t) 1 << (unsigned) s.destination;
    }

    if (moved == 0)
        return 0;

    ampMultiplier = 1.0f;

    for (int k = 0; k < numActive; ++k)
    {
        const int d = slots[(size_t) active[(size_t) k]].destination;

        if (juce::isPositiveAndBelow (d, modulation::numDestinations))
            offsets[(size_t) d] = 0.0f;
    }

    for (int k = 0; k < numActive; ++k)
    {
        const size_t i = (size_t) active[(size_t) k];
        const auto& s = slots[i];

        float v = juce::isPositiveAndBelow (s.source, modulation::numSources) ? sources[(size_t) s.source] : 0.0f;
        lastValue[(size_t) k] = v;
        v = modulation::applyCurve (v, s.curve);
        const float a = s.amount;
        live[i].store (a * v, std::memory_order_relaxed);

        if (s.destination == modulation::destAmp)
        {
            const float w = a >= 0.0f ? v : 1.0f - v;
            const float depth = std::abs (a);
            ampMultiplier *= w * depth + 1.0f - depth;
        }
        else if (juce::isPositiveAndBelow (s.destination, modulation::numDestinations))
        {
            offsets[(size_t) s.destination] += a * v * modulation::destinationScale (s.destination);
        }
    }

    return moved;
}
