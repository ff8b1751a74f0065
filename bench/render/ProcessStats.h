#pragma once

#include <cstdint>

// What the render benchmark reads about its own process: CPU time of the calling
// thread, resident memory now and at its peak.
namespace brennix::bench
{
// CPU seconds the calling thread has used (user + system), to the nanosecond.
double threadCpuSeconds();

// Resident set size now, in KiB (VmRSS), and the peak since start (VmHWM and
// ru_maxrss agree on Linux), 0 when unreadable.
std::int64_t currentResidentKiB();
std::int64_t peakResidentKiB();
} // namespace brennix::bench
