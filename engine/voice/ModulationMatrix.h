#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/math/FloatBits.h"
#include "engine/voice/ModulationIndex.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace brennix::engine
{
namespace modulation
{
// What one unit of modulation means at a destination (semitones, dB, Hz, cents,
// degrees or a plain 0 .. 1 amount). "amp" multiplies and has no scale.
float destinationScale (int destination) noexcept;

// Curve 1 ("exp") squares the value and keeps its sign; every other index is linear.
float applyCurve (float value, int curve) noexcept;

// A dB offset as a gain factor: exactly 1 for no offset, silence at -90 dB or below.
float gainFactorFromDb (float db) noexcept;

// A level knob's gain moved by a dB offset from the matrix, held at or below the
// knob's own top (ceilingDb). Each slot may add up to 60 dB to a level, and eight
// slots stack: unheld, a velocity-to-level slot at full amount made a note a thousand
// times louder than the knob can. Downward modulation is untouched.
float modulatedLevel (float knobGain, float offsetDb, float ceilingDb) noexcept;
} // namespace modulation

// The eight matrix slots: read once per chunk from their parameters, summed once per
// host sample into one offset per destination and an amplitude multiplier.
class ModulationMatrix
{
public:
    using Sources = std::array<float, modulation::numSources>;

    ModulationMatrix();

    void bind (juce::AudioProcessorValueTreeState& parameters);
    void readSlots() noexcept;
    // Returns the destinations (bit d for destination d; destAmp for the amplitude
    // multiplier) whose offsets may differ from the last call's: those of slots whose
    // source moved, or all of them once the slots changed.
    std::uint64_t process (const Sources& sources) noexcept
    {
        if (slotsChanged)
            return processAll (sources);

        return compareAndRedo (sources, watched.data() + numWatched);
    }

    // process() for a caller that changes the velocity, key and note random sources
    // only before a readSlots call (at a note-on, or with a chunk's block-rate
    // values; the engine reads the slots at every chunk's start): the first call
    // after readSlots compares every read source, the later ones only the sources
    // that can move within a chunk. Same results as process() under that rule.
    std::uint64_t processWithinChunk (const Sources& sources) noexcept
    {
        if (fullCompareDue)
            return compareAll (sources);

        // Nearly every sound moves one source within a chunk (an LFO or an envelope),
        // feeding quick terms alone on their destinations: then a step is one compare
        // and those terms, inline. (Saves about 35 instructions per host sample in the
        // sounds with such a source, 4 % of the median sound's.)
        if (soleQuickStepWatched != nullptr)
            return compareSoleQuick (sources, *soleQuickStepWatched);

        // The same source entering two-term sums with a term of a source that holds
        // within the chunk: each term, then its sum. (Saves about 45 instructions per
        // host sample in the sounds with such a source, 5 % of theirs.)
        if (soleSummedStepWatched != nullptr)
            return compareSoleSummed (sources, *soleSummedStepWatched);

        return compareAndRedo (sources, stepWatchedEnd);
    }

    float offset (modulation::Destination d) const noexcept { return values[(size_t) d]; }

    // Whether any slot reads the source (as of the last readSlots), so that a source
    // nothing reads need not be computed.
    bool readsSource (modulation::Source s) const noexcept { return (sourcesRead & (1u << (unsigned) s)) != 0; }
    bool hasActiveSlots() const noexcept { return numActive > 0; }
    // Whether a slot reads a source that can move within a chunk (anything but
    // velocity, key and note random), as of the last readSlots. When not, every
    // processWithinChunk call after a chunk's first returns 0 and changes nothing, so
    // a caller may skip those calls and the sources they would read.
    bool readsSourcesMovingWithinChunk() const noexcept { return numStepWatched > 0; }
    float amplitudeMultiplier() const noexcept { return values[ampIndex]; }
    // The part of the amplitude multiplier that the slots reading the source s make
    // when s has the value v (1 when no slot reads it onto the amplitude), as of the
    // last readSlots.
    float amplitudeFactorOf (modulation::Source s, float v) const noexcept;

    // What slot (0 .. 7) contributed at the last host step, amount times curved source;
    // the editor's modulation rings read it from the message thread.
    float getLiveValue (int slot) const noexcept
    {
        return juce::isPositiveAndBelow (slot, modulation::numSlots) ? live[(size_t) slot].load (std::memory_order_relaxed) : 0.0f;
    }

private:
    struct SlotParameters
    {
        std::atomic<float>* source = nullptr;
        std::atomic<float>* destination = nullptr;
        std::atomic<float>* amount = nullptr;
        std::atomic<float>* curve = nullptr;
    };

    std::array<SlotParameters, modulation::numSlots> slotParameters {};

    // Each slot's source, destination, amount and curve as the last readSlots read
    // them, before bounding.
    using SlotValues = std::array<std::array<float, 4>, modulation::numSlots>;
    SlotValues lastRead {};
    bool haveRead = false;

    // One array for what the terms write: the offsets by destination, then the
    // amplitude multiplier, then the shares of destinations with more than one slot,
    // which are summed from there. A term writes to one index whatever its kind.
    static constexpr size_t ampIndex = (size_t) modulation::numDestinations;
    static constexpr size_t termBase = ampIndex + 1;
    std::array<float, termBase + modulation::numSlots> values {};

    // The slots with a source, a destination and an amount, in slot order, with their
    // indexes checked and their scale looked up; only they cost anything per host
    // sample. Source and destination are -1 when out of range.
    struct ActiveSlot
    {
        int slot = 0, source = -1, destination = -1;
        std::uint64_t bit = 0;
        float amount = 0.0f, scale = 0.0f;
        int curve = 0;
    };

    std::array<ActiveSlot, modulation::numSlots> active {};
    int numActive = 0;
    bool slotsChanged = true;

    // The per-step form of the active slots, built by readSlots. A term is one slot's
    // share (amount x curved value x scale, or its amplitude factor), kept until its
    // source moves. The terms are ordered by destination, in slot order within one,
    // so that a destination is summed from a contiguous run of terms in the order the
    // slots give; a destination whose terms did not move keeps its sum. The only term
    // of a destination writes that destination's value itself.
    enum class GroupKind { offset, amp, none };

    struct Term
    {
        float amount = 0.0f, scale = 0.0f, depth = 0.0f;
        int source = -1, slot = 0;
        // Where the term's value goes in values.
        int target = 0;
        int curved = 0, amp = 0;
    };

    struct Group
    {
        int begin = 0, end = 0, destination = 0;
        GroupKind kind = GroupKind::none;
    };

    // One term as a source's list holds it. In the quick form (the linear curve, an
    // offset or an amplitude factor with a positive amount) it is worked out here:
    // value = (share x scale + bias) - drop is computeTerm's arithmetic for both: for an
    // offset, scale is the destination's and bias and drop are 0 ((y + 0) - 0 is 0 + y,
    // bit for bit); for an amplitude factor, scale is 1 (the product is the share,
    // exactly) and bias and drop are 1 and the depth, which equals the amount, so share
    // is depth x w as computeTerm has it. A term of another form (a curve, a negative
    // amount on amp) names its index in terms for computeTerm; else general is -1.
    struct FedTerm
    {
        float amount = 0.0f, scale = 0.0f, bias = 0.0f, drop = 0.0f;
        int target = 0, slot = 0, general = -1;
        // For compareSoleSummed: 0 for a term written to its destination; for a term
        // in a two-term sum, the sum's kind, its other term's index in values and its
        // destination's (pair*).
        int pairing = 0;
    };

    static constexpr int pairSum = 1, pairProduct = 2, pairOtherFirst = 4, pairKindMask = 7;
    static constexpr int pairOtherShift = 3, pairOtherMask = 255, pairDestinationShift = 11;

    // Each source some slot reads, once, with its value's bits at the last step and
    // what moves when it changes: the terms it feeds, fed[0 .. numFed), the
    // destinations they reach and the groups (bit g for group g) whose sums they enter.
    struct Watched
    {
        int source = 0;
        std::uint32_t lastBits = 0;
        std::uint64_t destinations = 0;
        std::array<FedTerm, modulation::numSlots> fed {};
        int numFed = 0;
        std::uint32_t groupsFed = 0;
    };

    // The plan of the active slots: their terms grouped by destination and each read
    // source's watch list (buildPlan), in four steps.
    void buildPlan() noexcept;
    void groupTermsByDestination() noexcept;
    void putChunkHeldSourcesLast() noexcept;
    bool setQuickForms() noexcept;
    bool pairSoleSource() noexcept;

    // Compares watched[0 .. end) with their last values and redoes what the moved
    // ones feed: their terms, then each sum those enter, once, after all of them (a
    // destination fed by two sources that both moved gets the sum it would get last).
    // Inline: against a call, it saves about 15 instructions per host sample in the
    // sounds that move several sources within a chunk (1 % of the costliest sound's).
    std::uint64_t compareAndRedo (const Sources& sources, Watched* const end) noexcept
    {
        std::uint64_t moved = 0;
        std::uint32_t groupsDue = 0;

        for (Watched* w = watched.data(); w != end; ++w)
        {
            float v;
            if (! movedSinceCompared (sources, *w, v))
                continue;

            for (int k = 0; k < w->numFed; ++k)
            {
                const FedTerm& t = w->fed[(size_t) k];

                if (t.general >= 0)
                    computeTerm (t.general, v);
                else
                    writeQuickTerm (t, v);
            }

            moved |= w->destinations;
            groupsDue |= w->groupsFed;
        }

        if (groupsDue != 0)
            sumGroups (groupsDue);

        return moved;
    }

    // Whether the watched source w moved since it was last compared, by its bits; if it
    // did, keeps its new bits and hands its value out in v. A source holds when its bits
    // do: a NaN that repeats its bits holds too, and gives the same NaN offsets it gave;
    // a zero that only flips its sign counts as moved, and gives the same offsets again.
    static bool movedSinceCompared (const Sources& sources, Watched& w, float& v) noexcept
    {
        const std::uint32_t bits = floatBits (sources[(size_t) w.source]);

        if (bits == w.lastBits)
            return false;

        w.lastBits = bits;
        std::memcpy (&v, &bits, sizeof v);
        return true;
    }

    // A term in the quick form (general < 0) for the source value v; returns its value.
    float writeQuickTerm (const FedTerm& t, float v) noexcept
    {
        const float share = t.amount * v;
        const float value = (share * t.scale + t.bias) - t.drop;
        values[(size_t) t.target] = value;
        live[(size_t) t.slot].store (share, std::memory_order_relaxed);
        return value;
    }

    // compareAndRedo for w alone, a source whose terms are all quick ones and alone on
    // their destinations.
    std::uint64_t compareSoleQuick (const Sources& sources, Watched& w) noexcept
    {
        float v;
        if (! movedSinceCompared (sources, w, v))
            return 0;

        for (int k = 0; k < w.numFed; ++k)
            writeQuickTerm (w.fed[(size_t) k], v);

        return w.destinations;
    }

    // compareAndRedo for w alone, a source whose terms are all quick ones and whose sums
    // have two terms each, the other from a source that holds within the chunk.
    std::uint64_t compareSoleSummed (const Sources& sources, Watched& w) noexcept;

    // processWithinChunk's first call after readSlots.
    std::uint64_t compareAll (const Sources& sources) noexcept;
    void computeTerm (int t, float sourceValue) noexcept;
    void sumGroup (const Group& g) noexcept;
    // sumGroup for each group g whose bit is set in due.
    void sumGroups (std::uint32_t due) noexcept;
    std::uint64_t processAll (const Sources& sources) noexcept;

    std::array<Term, modulation::numSlots> terms {};
    std::array<Group, modulation::numSlots> groups {};
    std::array<Watched, modulation::numSlots> watched {};
    int numTerms = 0, numGroups = 0, numWatched = 0;
    // The watched sources that can move within a chunk come first (buildPlan); the
    // end of those. (The matrix holds atomics and so is never copied or moved: the
    // pointer stays valid.)
    int numStepWatched = 0;
    Watched* stepWatchedEnd = watched.data();
    // The only source that can move within a chunk when there is one and its terms
    // are all quick ones, alone on their destinations; else null (buildPlan).
    Watched* soleQuickStepWatched = nullptr;
    // Else that source when its sums have two terms each, the other from a source that
    // holds within a chunk; else null (buildPlan).
    Watched* soleSummedStepWatched = nullptr;
    bool fullCompareDue = true;
    unsigned sourcesRead = 0;
    std::array<std::atomic<float>, modulation::numSlots> live;
};

} // namespace brennix::engine
