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

// The lock calls are wrapped on the same terms, each forwarding to the C library's own
// definition, found past this program with dlsym. Sanitizers wrap them for their own
// bookkeeping, which a definition here would bypass.
#define BRENNIX_TEST_COUNT_LOCKS BRENNIX_TEST_COUNT_MALLOC

#if BRENNIX_TEST_COUNT_LOCKS
 #include <cstring>
 #include <dlfcn.h>
 #include <pthread.h>
 #include <semaphore.h>
 #include <time.h>
#endif

#define BRENNIX_VISIBLE __attribute__ ((visibility ("default")))

namespace
{
// Per thread: the framework's own threads (timers, message posting) allocate freely
// while a test has armed the counter on its thread.
thread_local bool armed = false;
std::atomic<std::size_t> allocations { 0 };
std::atomic<std::size_t> locks { 0 };

inline void noteAllocation() noexcept
{
    if (armed)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

[[maybe_unused]] inline void noteLock() noexcept
{
    if (armed)
        locks.fetch_add (1, std::memory_order_relaxed);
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

std::size_t LockCounter::count() noexcept { return locks.load(); }
void LockCounter::reset() noexcept { locks.store (0); }
bool LockCounter::countsLocks() noexcept { return BRENNIX_TEST_COUNT_LOCKS != 0; }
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
#if BRENNIX_TEST_COUNT_LOCKS
namespace
{
// The C library's definition of a function this file replaces, looked up at its first
// call. The lookup takes the loader's lock through the library's internal names, never
// through these functions.
template <typename Function>
Function libraryDefinition (const char* name) noexcept
{
    void* const found = dlsym (RTLD_NEXT, name);

    if (found == nullptr)
        std::abort();

    Function function;
    static_assert (sizeof (function) == sizeof (found));
    std::memcpy (&function, &found, sizeof (function));
    return function;
}

 // One replaced lock function: counts the call, then makes it. The last argument is the
 // function's exception specification as the C library's header declares it.
 #define BRENNIX_COUNTED_LOCK(name, parameters, arguments, exceptions)                          \
    BRENNIX_VISIBLE int name parameters exceptions                                             \
    {                                                                                          \
        noteLock();                                                                            \
        static const auto definition = libraryDefinition<decltype (&name)> (#name);            \
        return definition arguments;                                                           \
    }
} // namespace

extern "C"
{
BRENNIX_COUNTED_LOCK (pthread_mutex_lock, (pthread_mutex_t* m), (m), noexcept)
BRENNIX_COUNTED_LOCK (pthread_mutex_trylock, (pthread_mutex_t* m), (m), noexcept)
BRENNIX_COUNTED_LOCK (pthread_mutex_timedlock, (pthread_mutex_t* m, const timespec* until), (m, until), noexcept)
BRENNIX_COUNTED_LOCK (pthread_mutex_clocklock, (pthread_mutex_t* m, clockid_t clock, const timespec* until), (m, clock, until), noexcept)
BRENNIX_COUNTED_LOCK (pthread_rwlock_rdlock, (pthread_rwlock_t* l), (l), noexcept)
BRENNIX_COUNTED_LOCK (pthread_rwlock_tryrdlock, (pthread_rwlock_t* l), (l), noexcept)
BRENNIX_COUNTED_LOCK (pthread_rwlock_wrlock, (pthread_rwlock_t* l), (l), noexcept)
BRENNIX_COUNTED_LOCK (pthread_rwlock_trywrlock, (pthread_rwlock_t* l), (l), noexcept)
BRENNIX_COUNTED_LOCK (pthread_rwlock_timedrdlock, (pthread_rwlock_t* l, const timespec* until), (l, until), noexcept)
BRENNIX_COUNTED_LOCK (pthread_rwlock_timedwrlock, (pthread_rwlock_t* l, const timespec* until), (l, until), noexcept)
BRENNIX_COUNTED_LOCK (pthread_rwlock_clockrdlock, (pthread_rwlock_t* l, clockid_t clock, const timespec* until), (l, clock, until), noexcept)
BRENNIX_COUNTED_LOCK (pthread_rwlock_clockwrlock, (pthread_rwlock_t* l, clockid_t clock, const timespec* until), (l, clock, until), noexcept)
BRENNIX_COUNTED_LOCK (pthread_spin_lock, (pthread_spinlock_t* l), (l), noexcept)
BRENNIX_COUNTED_LOCK (pthread_spin_trylock, (pthread_spinlock_t* l), (l), noexcept)
BRENNIX_COUNTED_LOCK (sem_wait, (sem_t* s), (s), )
BRENNIX_COUNTED_LOCK (sem_trywait, (sem_t* s), (s), noexcept)
BRENNIX_COUNTED_LOCK (sem_timedwait, (sem_t* s, const timespec* until), (s, until), )
BRENNIX_COUNTED_LOCK (sem_clockwait, (sem_t* s, clockid_t clock, const timespec* until), (s, clock, until), )
}

 #undef BRENNIX_COUNTED_LOCK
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
