#pragma once

#include <cstddef>

// Counts heap allocations made by the calling thread while a scope is alive. The test
// programs replace the global operator new so that audio-thread code can be checked for
// allocation.
namespace brennix::test
{
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
};
} // namespace brennix::test
