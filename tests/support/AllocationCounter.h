#pragma once

#include <cstddef>

// Counts heap allocations made on the arming thread while armed: global operator new in
// all its forms and, where the C library allows it, malloc, calloc and realloc (the
// framework's buffers allocate through those). Arm it only around the calls under test,
// typically processBlock, so that the test's own set-up is not counted.
namespace brennix::test
{
struct AllocationCounter
{
    static void arm() noexcept;
    static void disarm() noexcept;
    static std::size_t count() noexcept;  // allocations seen while armed since reset()
    static void reset() noexcept;
    static bool countsMalloc() noexcept;  // false under sanitizers and foreign C libraries
};

// Arms for the lifetime of the scope.
struct ScopedAllocationCheck
{
    ScopedAllocationCheck() noexcept { AllocationCounter::arm(); }
    ~ScopedAllocationCheck() { AllocationCounter::disarm(); }
    ScopedAllocationCheck (const ScopedAllocationCheck&) = delete;
    ScopedAllocationCheck& operator= (const ScopedAllocationCheck&) = delete;
};
} // namespace brennix::test
