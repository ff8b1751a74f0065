#pragma once

#include <cstddef>

// Counts heap allocations made on the arming thread while armed: global operator new in
// all its forms and, where the C library allows it, malloc, calloc and realloc (the
// framework's buffers allocate through those). Arm it only around the calls under test,
// typically processBlock, so that the test's own set-up is not counted. Arming counts
// lock calls too (LockCounter).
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

// Counts calls that take a lock, made on the arming thread while armed. On Linux every
// blocking lock is the C library's: the framework's CriticalSection is a pthread mutex,
// std::mutex, std::recursive_mutex and std::timed_mutex lock one, std::shared_mutex is a
// pthread read-write lock, and a condition or event wait holds a mutex while it waits.
// Counted: pthread mutex lock, trylock, timedlock and clocklock; every read-write lock
// acquire (try, timed and clock forms too); pthread spin lock and trylock; sem_wait,
// sem_trywait, sem_timedwait and sem_clockwait. A try that fails counts as well. Not
// seen: a lock made of atomics alone that is free (the framework's SpinLock, and the
// quick path of its ReadWriteLock, take one atomic exchange and call nothing).
struct LockCounter
{
    static std::size_t count() noexcept;  // lock calls seen while armed since reset()
    static void reset() noexcept;
    static bool countsLocks() noexcept;   // false under sanitizers, which wrap these calls themselves
};

// Arms both counters for the lifetime of the scope.
struct ScopedAllocationCheck
{
    ScopedAllocationCheck() noexcept { AllocationCounter::arm(); }
    ~ScopedAllocationCheck() { AllocationCounter::disarm(); }
    ScopedAllocationCheck (const ScopedAllocationCheck&) = delete;
    ScopedAllocationCheck& operator= (const ScopedAllocationCheck&) = delete;
};
} // namespace brennix::test
