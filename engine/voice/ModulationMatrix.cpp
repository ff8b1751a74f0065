#include "engine/voice/ModulationMatrix.h"

#include "engine/math/FastExp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brennix::engine
{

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

namespace
{
// The ceilings the engine's level knobs have, as gains worked out once: a slot on a
// level asks for one at every step where it pushes the level up.
const float sixDbGain = dbToGainFactor (6.0f);

float ceilingGain (float ceilingDb) noexcept
{
    if (ceilingDb == 6.0f)
        return sixDbGain;
    // The fast power gives exactly 1 for 0 dB.
    if (ceilingDb == 0.0f)
        return 1.0f;
    return dbToGainFactor (ceilingDb);
}
} // namespace

float modulatedLevel (float knobGain, float offsetDb, float ceilingDb) noexcept
{
    const float gain = knobGain * gainFactorFromDb (offsetDb);
    if (offsetDb <= 0.0f)
        return gain;
    return std::min (gain, std::max (knobGain, ceilingGain (ceilingDb)));
}

float gainFactorFromDb (float db) noexcept
{
    if (db == 0.0f)
        return 1.0f;

    if (db <= -90.0f)
        return 0.0f;

    // A slot on a level moves it at every step: the fast power (0.55 float steps).
    return dbToGainFactor (db);
}
} // namespace modulation

ModulationMatrix::ModulationMatrix()
{
    for (auto& v : live)
        v.store (0.0f, std::memory_order_relaxed);

    values[ampIndex] = 1.0f;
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

    haveRead = false;
}

void ModulationMatrix::readSlots() noexcept
{
    // The stored values as they are, bits and all: nearly every read finds them as the
    // last one did, and comparing them whole costs less than bounding each first.
    SlotValues raw;

    for (size_t i = 0; i < slotParameters.size(); ++i)
    {
        const auto& p = slotParameters[i];
        const std::atomic<float>* fields[4] = { p.source, p.destination, p.amount, p.curve };

        for (size_t k = 0; k < 4; ++k)
            raw[i][k] = fields[k] != nullptr ? fields[k]->load (std::memory_order_relaxed) : 0.0f;
    }

    const auto bounded = [] (const SlotValues& stored)
    {
        const auto limit = [] (float v)
        {
            // Bounded so that the index conversions below stay defined for any stored value.
            return std::isfinite (v) ? juce::jlimit (-1000.0f, 1000.0f, v) : 0.0f;
        };

        SlotValues out {};

        for (size_t i = 0; i < stored.size(); ++i)
            out[i] = { limit (stored[i][0]), limit (stored[i][1]), juce::jlimit (-1.0f, 1.0f, limit (stored[i][2])), limit (stored[i][3]) };

        return out;
    };

    // Slots read as before give the same plan, and the terms and sums kept from the
    // last step stay right: nothing to redo. (Values that compare equal once bounded
    // are the same number, or +0 and -0, which give the same indexes and an idle slot
    // either way.) lastRead keeps the values unbounded, so that a read that finds the
    // same bits needs no bounding.
    fullCompareDue = true;

    if (haveRead && std::memcmp (raw.data(), lastRead.data(), sizeof (SlotValues)) == 0)
        return;

    const SlotValues now = bounded (raw);
    const bool sameAsLast = haveRead && now == bounded (lastRead);
    lastRead = raw;

    if (sameAsLast)
        return;

    haveRead = true;

    std::array<ActiveSlot, modulation::numSlots> nowActive {};
    int count = 0;
    unsigned readMask = 0;

    for (size_t i = 0; i < slotParameters.size(); ++i)
    {
        const int source = (int) now[i][0];
        const int destination = (int) now[i][1];
        const float amount = now[i][2];

        if (source == 0 || destination == 0 || amount == 0.0f)
        {
            live[i].store (0.0f, std::memory_order_relaxed);
            continue;
        }

        auto& a = nowActive[(size_t) count++];
        a.slot = (int) i;
        a.source = juce::isPositiveAndBelow (source, modulation::numSources) ? source : -1;
        a.destination = juce::isPositiveAndBelow (destination, modulation::numDestinations) ? destination : -1;
        // A destination out of range moves nothing but the slot's live value.
        a.bit = a.destination >= 0 ? (std::uint64_t) 1 << (unsigned) a.destination : 1u;
        a.amount = amount;
        a.scale = modulation::destinationScale (destination);
        a.curve = (int) now[i][3];

        if (a.source >= 0)
            readMask |= 1u << (unsigned) a.source;
    }

    // The offsets the old set wrote must not outlive it; per sample only the active
    // slots' destinations are cleared.
    bool sameSet = count == numActive;

    for (int k = 0; k < count && sameSet; ++k)
        sameSet = nowActive[(size_t) k].slot == active[(size_t) k].slot && nowActive[(size_t) k].destination == active[(size_t) k].destination;

    if (! sameSet)
    {
        std::fill (values.begin(), values.begin() + (std::ptrdiff_t) ampIndex, 0.0f);
        values[ampIndex] = 1.0f;
    }

    // Amounts and curves may have changed too.
    slotsChanged = true;

    active = nowActive;
    numActive = count;
    sourcesRead = readMask;
    buildPlan();
}

void ModulationMatrix::buildPlan() noexcept
{
    groupTermsByDestination();
    putChunkHeldSourcesLast();
    soleQuickStepWatched = setQuickForms() ? watched.data() : nullptr;
    soleSummedStepWatched = pairSoleSource() ? watched.data() : nullptr;
}

// One group per destination, its terms together; each term listed under the source it
// reads, and each source's destinations and the sums it enters noted.
void ModulationMatrix::groupTermsByDestination() noexcept
{
    static_assert (modulation::numDestinations <= 64, "one bit per destination");

    numTerms = numGroups = numWatched = 0;
    std::array<bool, modulation::numSlots> placed {};
    std::array<int, modulation::numSlots> watchers {};

    for (int k = 0; k < numActive; ++k)
    {
        if (placed[(size_t) k])
            continue;

        const int destination = active[(size_t) k].destination;
        auto& g = groups[(size_t) numGroups++];
        g.begin = numTerms;
        g.destination = destination;
        g.kind = destination < 0 ? GroupKind::none : destination == modulation::destAmp ? GroupKind::amp : GroupKind::offset;

        for (int j = k; j < numActive; ++j)
        {
            const auto& a = active[(size_t) j];

            if (placed[(size_t) j] || a.destination != destination)
                continue;

            placed[(size_t) j] = true;
            const int t = numTerms++;
            auto& term = terms[(size_t) t];
            term.source = a.source;
            term.slot = a.slot;
            term.amount = a.amount;
            term.scale = a.scale;
            term.depth = std::abs (a.amount);
            term.curved = a.curve == 1 ? 1 : 0;
            term.amp = a.destination == modulation::destAmp ? 1 : 0;
            term.target = (int) termBase + t;

            if (a.source < 0)
                continue;

            int w = 0;
            while (w < numWatched && watched[(size_t) w].source != a.source)
                ++w;

            if (w == numWatched)
            {
                watched[(size_t) w] = {};
                watched[(size_t) w].source = a.source;
                ++numWatched;
            }

            auto& feeder = watched[(size_t) w];
            feeder.fed[(size_t) feeder.numFed++].general = t;
            watchers[(size_t) t] = w;
            feeder.destinations |= a.bit;
        }

        g.end = numTerms;

        // A destination with one slot is written with its term and needs no sum.
        if (g.kind != GroupKind::none && g.end - g.begin == 1)
        {
            terms[(size_t) g.begin].target = g.kind == GroupKind::amp ? (int) ampIndex : destination;
        }
        else if (g.kind != GroupKind::none)
        {
            // Each source feeding the destination sums it once, however many of its
            // terms are there.
            for (int t = g.begin; t < g.end; ++t)
            {
                if (terms[(size_t) t].source < 0)
                    continue;

                watched[(size_t) watchers[(size_t) t]].groupsFed |= 1u << (unsigned) (numGroups - 1);
            }
        }
    }
}

// The sources that only change between chunks go last, where processWithinChunk's
// later calls stop short of them.
void ModulationMatrix::putChunkHeldSourcesLast() noexcept
{
    const auto movesWithinChunk = [] (int source)
    {
        return source != modulation::sourceVelocity && source != modulation::sourceKey && source != modulation::sourceNoteRandom;
    };

    // (By hand: std::stable_partition may take a buffer from the heap.)
    std::array<Watched, modulation::numSlots> ordered;
    int placedCount = 0;

    for (int pass = 0; pass < 2; ++pass)
        for (int w = 0; w < numWatched; ++w)
            if (movesWithinChunk (watched[(size_t) w].source) == (pass == 0))
                ordered[(size_t) placedCount++] = watched[(size_t) w];

    numStepWatched = 0;

    for (int w = 0; w < numWatched; ++w)
    {
        watched[(size_t) w] = ordered[(size_t) w];

        if (movesWithinChunk (ordered[(size_t) w].source))
            ++numStepWatched;
    }

    stepWatchedEnd = watched.data() + numStepWatched;
}

// Each term in the quick form where its arithmetic allows (the linear curve, and not
// an amplitude factor with a negative amount); the rest keep their index for
// computeTerm. True when the sole source moving within a chunk has only quick terms,
// each alone on its destination.
bool ModulationMatrix::setQuickForms() noexcept
{
    bool soleQuick = numStepWatched == 1;

    for (int w = 0; w < numWatched; ++w)
    {
        auto& source = watched[(size_t) w];

        for (int k = 0; k < source.numFed; ++k)
        {
            auto& q = source.fed[(size_t) k];
            const int index = q.general;
            const auto& term = terms[(size_t) index];
            const bool quick = term.curved == 0 && (term.amp == 0 || term.amount > 0.0f);
            q.amount = term.amount;
            q.scale = term.amp != 0 ? 1.0f : term.scale;
            q.bias = term.amp != 0 ? 1.0f : 0.0f;
            q.drop = term.amp != 0 ? term.depth : 0.0f;
            q.target = term.target;
            q.slot = term.slot;
            q.general = quick ? -1 : index;

            if (w == 0)
                soleQuick = soleQuick && quick && term.target <= (int) ampIndex;
        }
    }

    return soleQuick;
}

// The sole moving source's terms, when they are all quick ones and each sum they enter
// has two terms, the other from a source that holds within a chunk: each term names its
// sum's other term, what the sum is and where it goes (pairing). True when that holds
// and setQuickForms found no simpler form.
bool ModulationMatrix::pairSoleSource() noexcept
{
    bool paired = numStepWatched == 1 && soleQuickStepWatched == nullptr;

    for (int k = 0; paired && k < watched[0].numFed; ++k)
    {
        auto& q = watched[0].fed[(size_t) k];
        q.pairing = 0;
        paired = q.general < 0;

        if (! paired || q.target <= (int) ampIndex)
            continue;

        const int t = q.target - (int) termBase;
        int g = 0;
        while (! (groups[(size_t) g].begin <= t && t < groups[(size_t) g].end))
            ++g;

        const auto& group = groups[(size_t) g];
        const int other = group.begin == t ? group.end - 1 : group.begin;
        paired = group.end - group.begin == 2 && group.kind != GroupKind::none
                 && terms[(size_t) other].source != watched[0].source;

        const bool sum = group.kind == GroupKind::offset;
        const int kind = (sum ? pairSum : pairProduct) + (other < t ? pairOtherFirst : 0);
        const int destination = sum ? group.destination : (int) ampIndex;
        q.pairing = kind | (((int) termBase + other) << pairOtherShift) | (destination << pairDestinationShift);
    }

    return paired;
}

void ModulationMatrix::computeTerm (int t, float v) noexcept
{
    const Term& m = terms[(size_t) t];
    const float amount = m.amount;
    const int target = m.target, slot = m.slot;

    if (m.curved != 0)
        v *= std::abs (v);

    const float share = amount * v;
    float value;

    if (m.amp != 0)
    {
        const float w = amount >= 0.0f ? v : 1.0f - v;
        value = w * m.depth + 1.0f - m.depth;
    }
    else
    {
        value = share * m.scale;
    }

    // An offset of one slot is a fresh sum, 0 + share, which turns a -0 share into
    // +0. For the rest the 0 + changes nothing: an amplitude factor is never -0 (no
    // sum gives -0 unless both addends are), a product of one factor is the factor,
    // and a sum that starts at 0 + its first share ends the same whether a later -0
    // share was made +0 or not.
    values[(size_t) target] = 0.0f + value;
    live[(size_t) slot].store (share, std::memory_order_relaxed);
}

inline void ModulationMatrix::sumGroup (const Group& g) noexcept
{
    // Started from 0 and 1 as a fresh sum and product would be (0 + x turns a -0
    // share into +0), then in slot order; a group has at least two terms.
    const float* t = values.data() + termBase + g.begin;
    const int n = g.end - g.begin;

    if (g.kind == GroupKind::offset)
    {
        float sum = (0.0f + t[0]) + t[1];
        for (int i = 2; i < n; ++i)
            sum += t[i];
        values[(size_t) g.destination] = sum;
    }
    else if (g.kind == GroupKind::amp)
    {
        float product = (1.0f * t[0]) * t[1];
        for (int i = 2; i < n; ++i)
            product *= t[i];
        values[ampIndex] = product;
    }
}

float ModulationMatrix::amplitudeFactorOf (modulation::Source s, float v) const noexcept
{
    float product = 1.0f;

    for (int t = 0; t < numTerms; ++t)
    {
        const Term& m = terms[(size_t) t];

        if (m.amp == 0 || m.source != (int) s)
            continue;

        const float c = m.curved != 0 ? v * std::abs (v) : v;
        const float w = m.amount >= 0.0f ? c : 1.0f - c;
        product *= w * m.depth + 1.0f - m.depth;
    }

    return product;
}

std::uint64_t ModulationMatrix::processAll (const Sources& sources) noexcept
{
    slotsChanged = false;

    values[ampIndex] = 1.0f;

    for (int t = 0; t < numTerms; ++t)
        computeTerm (t, terms[(size_t) t].source >= 0 ? sources[(size_t) terms[(size_t) t].source] : 0.0f);

    for (int w = 0; w < numWatched; ++w)
        std::memcpy (&watched[(size_t) w].lastBits, &sources[(size_t) watched[(size_t) w].source], sizeof (std::uint32_t));

    for (int g = 0; g < numGroups; ++g)
        if (groups[(size_t) g].end - groups[(size_t) g].begin > 1)
            sumGroup (groups[(size_t) g]);

    return ~(std::uint64_t) 0;
}

void ModulationMatrix::sumGroups (std::uint32_t due) noexcept
{
    for (; due != 0; due &= due - 1)
        sumGroup (groups[(size_t) __builtin_ctz (due)]);
}

std::uint64_t ModulationMatrix::compareSoleSummed (const Sources& sources, Watched& w) noexcept
{
    float v;
    if (! movedSinceCompared (sources, w, v))
        return 0;

    for (int k = 0; k < w.numFed; ++k)
    {
        const FedTerm& t = w.fed[(size_t) k];
        const float x = writeQuickTerm (t, v);

        if (const int pairing = t.pairing; pairing != 0)
        {
            // sumGroup's arithmetic for two terms, in slot order: (0 + first) + second,
            // or (1 x first) x second, where 1 x first is first.
            const float y = values[(size_t) ((pairing >> pairOtherShift) & pairOtherMask)];
            const auto destination = (size_t) (pairing >> pairDestinationShift);

            switch (pairing & pairKindMask)
            {
                case pairSum:                   values[destination] = (0.0f + x) + y; break;
                case pairSum + pairOtherFirst:  values[destination] = (0.0f + y) + x; break;
                case pairProduct:               values[destination] = x * y; break;
                default:                        values[destination] = y * x; break;
            }
        }
    }

    return w.destinations;
}

std::uint64_t ModulationMatrix::compareAll (const Sources& sources) noexcept
{
    fullCompareDue = false;

    if (slotsChanged)
        return processAll (sources);

    return compareAndRedo (sources, watched.data() + numWatched);
}

} // namespace brennix::engine
