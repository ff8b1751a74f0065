#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// This file replaces the global allocation functions of every test program that links
// the support library: a program's own definitions are found before the C++ runtime's and
// the C library's.

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define BRENNIX_TEST_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define BRENNIX_TEST_SANITIZED 1
#endif

// glibc exports its allocator under second names, so malloc can be wrapped without
// looking up the next definition at run time. Sanitizers wrap malloc themselves.
#if defined(__GLIBC__) && ! defined(BRENNIX_TEST_SANITIZED)
 #define BRENNIX_TEST_COUNT_MALLOC 1
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
#else
 #define BRENNIX_TEST_COUNT_MALLOC 0
#endif

#define BRENNIX_VISIBLE __attribute__ ((visibility ("default")))

namespace
{
// Per thread: the framework's own threads (timers, message posting) allocate freely
// while a test has armed the counter on its thread.
thread_local bool armed = false;
std::atomic<std::size_t> allocations { 0 };

inline void noteAllocation() noexcept
{
    if (armed)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

// Allocates without counting (operator new has counted already).
inline void* uncountedMalloc (std::size_t size) noexcept
{
#if BRENNIX_TEST_COUNT_MALLOC
    return __libc_malloc (size);
#else
    return std::malloc (size);
#endif
}

void* allocate (std::size_t size, std::size_t alignment, bool throwOnFailure)
{
    noteAllocation();

    if (size == 0)
        size = 1;

    for (;;)
    {
        void* p = nullptr;

        if (alignment <= alignof (std::max_align_t))
            p = uncountedMalloc (size);
        else if (posix_memalign (&p, alignment, size) != 0)
            p = nullptr;

        if (p != nullptr)
            return p;

        auto handler = std::get_new_handler();

        if (handler == nullptr)
        {
            if (throwOnFailure)
                throw std::bad_alloc();

            return nullptr;
        }

        handler();
    }
}

void* allocateNoThrow (std::size_t size, std::size_t alignment) noexcept
{
    try
    {
        return allocate (size, alignment, false);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

namespace brennix::test
{
void AllocationCounter::arm() noexcept { armed = true; }
void AllocationCounter::disarm() noexcept { armed = false; }
std::size_t AllocationCounter::count() noexcept { return allocations.load(); }
void AllocationCounter::reset() noexcept { allocations.store (0); }
bool AllocationCounter::countsMalloc() noexcept { return BRENNIX_TEST_COUNT_MALLOC != 0; }
} // namespace brennix::test

//==============================================================================
#if BRENNIX_TEST_COUNT_MALLOC
extern "C"
{
BRENNIX_VISIBLE void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

BRENNIX_VISIBLE void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

BRENNIX_VISIBLE void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}
}
#endif

//==============================================================================
constexpr std::size_t defaultAlignment = alignof (std::max_align_t);

BRENNIX_VISIBLE void* operator new (std::size_t size) { return allocate (size, defaultAlignment, true); }
BRENNIX_VISIBLE void* operator new[] (std::size_t size) { return allocate (size, defaultAlignment, true); }
BRENNIX_VISIBLE void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size, defaultAlignment); }
BRENNIX_VISIBLE void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size, defaultAlignment); }
BRENNIX_VISIBLE void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t) a, true); }
BRENNIX_VISIBLE void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t) a, true); }
BRENNIX_VISIBLE void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateNoThrow (size, (std::size_t) a); }
BRENNIX_VISIBLE void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateNoThrow (size, (std::size_t) a); }

BRENNIX_VISIBLE void operator delete (void* p) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete[] (void* p) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete (void* p, std::size_t) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
BRENNIX_VISIBLE void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
