#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// One performance event from the editor (keyboard, wheels, pad, phrase sequencer),
// applied by the audio thread exactly as the matching MIDI message.
struct UiEvent
{
    enum Kind : std::uint8_t
    {
        noteOn = 0,
        noteOff = 1,
        pitchBend = 2,
        modWheel = 3,
        pressure = 4,
        allNotesOff = 5
    };

    Kind kind = allNotesOff;
    std::int32_t note = 0;  // 0 .. 127 for noteOn and noteOff
    float value = 0.0f;     // velocity, bend -1 .. 1, or wheel and pressure 0 .. 1
};

// Lock-free hand-off from one producer (the message thread) to one consumer (the audio
// thread). One slot always stays free so that full and empty can be told apart, which
// leaves 255 usable slots; a push into a full queue is dropped.
class UiEventQueue
{
public:
    static constexpr std::size_t numSlots = 256;

    // Producer only. Returns false when the event was dropped.
    bool push (const UiEvent& event) noexcept
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);
        const auto next = (write + 1) & mask;

        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        slots[write] = event;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    // Producer side. Slots a push may still fill; the consumer only ever frees slots, so
    // the true number is never smaller than this relaxed snapshot.
    std::size_t freeSlots() const noexcept
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);
        const auto read = readIndex.load (std::memory_order_relaxed);
        return (numSlots - 1) - ((write - read) & mask);
    }

    // Consumer only. Applies every event that was published when the drain began; events
    // pushed meanwhile wait for the next drain.
    template <typename Fn>
    void drain (Fn&& apply) noexcept
    {
        const auto end = writeIndex.load (std::memory_order_acquire);
        auto read = readIndex.load (std::memory_order_relaxed);

        while (read != end)
        {
            const UiEvent event = slots[read];
            read = (read + 1) & mask;
            readIndex.store (read, std::memory_order_release);
            apply (event);
        }
    }

private:
    static constexpr std::size_t mask = numSlots - 1;

    std::array<UiEvent, numSlots> slots {};
    std::atomic<std::size_t> writeIndex { 0 };
    std::atomic<std::size_t> readIndex { 0 };
};
