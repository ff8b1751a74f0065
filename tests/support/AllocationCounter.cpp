#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int armedDepth = 0;
thread_local std::size_t allocations = 0;

void* allocate (std::size_t size)
{
    if (armedDepth > 0)
        ++allocations;

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (armedDepth > 0)
        ++allocations;

    const auto a = static_cast<std::size_t> (alignment);
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc (a, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

#define BRENNIX_EXPORT __attribute__ ((visibility ("default")))

BRENNIX_EXPORT void* operator new (std::size_t size) { return allocate (size); }
BRENNIX_EXPORT void* operator new[] (std::size_t size) { return allocate (size); }
BRENNIX_EXPORT void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
BRENNIX_EXPORT void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
BRENNIX_EXPORT void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
BRENNIX_EXPORT void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

BRENNIX_EXPORT void operator delete (void* p) noexcept { std::free (p); }
BRENNIX_EXPORT void operator delete[] (void* p) noexcept { std::free (p); }
BRENNIX_EXPORT void operator delete (void* p, std::size_t) noexcept { std::free (p); }
BRENNIX_EXPORT void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
BRENNIX_EXPORT void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
BRENNIX_EXPORT void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
BRENNIX_EXPORT void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
BRENNIX_EXPORT void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
BRENNIX_EXPORT void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
BRENNIX_EXPORT void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace brennix::test
{
ScopedAllocationCounter::ScopedAllocationCounter() : startCount (allocations) { ++armedDepth; }
ScopedAllocationCounter::~ScopedAllocationCounter() { --armedDepth; }
std::size_t ScopedAllocationCounter::count() const { return allocations - startCount; }
} // namespace brennix::test
