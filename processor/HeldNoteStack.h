#pragma once

#include <array>
#include <cstdint>

// The keys held down, most recent last. A note occurs at most once, so 128 entries
// always suffice. Audio thread only (and prepare, which never overlaps it).
class HeldNoteStack
{
public:
    struct Entry
    {
        std::int32_t note = 0;
        float velocity = 0.0f;
    };

    static constexpr int capacity = 128;

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    bool isFull() const noexcept { return count >= capacity; }
    const Entry& top() const noexcept { return entries[(size_t) (count - 1)]; }
    void clear() noexcept { count = 0; }

    // Removes every entry of this note, keeping the order of the others.
    void remove (int note) noexcept
    {
        int kept = 0;

        for (int i = 0; i < count; ++i)
            if (entries[(size_t) i].note != note)
                entries[(size_t) kept++] = entries[(size_t) i];

        count = kept;
    }

    void push (int note, float velocity) noexcept
    {
        if (! isFull())
            entries[(size_t) count++] = { note, velocity };
    }

private:
    std::array<Entry, capacity> entries {};
    int count = 0;
};
