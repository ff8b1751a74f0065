#include "ProcessStats.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <time.h>

namespace brennix::bench
{
double threadCpuSeconds()
{
    // The framework's timer thread runs beside the render; the thread's own clock
    // keeps it out of the figure. getrusage (RUSAGE_THREAD) counts in scheduler
    // ticks here, too coarse for a render that takes milliseconds.
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

std::int64_t currentResidentKiB()
{
    std::FILE* file = std::fopen ("/proc/self/status", "r");
    if (file == nullptr)
        return 0;

    std::int64_t kib = 0;
    char line[256];
    while (std::fgets (line, sizeof (line), file) != nullptr)
        if (std::strncmp (line, "VmRSS:", 6) == 0)
        {
            long long value = 0;
            if (std::sscanf (line + 6, "%lld", &value) == 1)
                kib = value;
            break;
        }

    std::fclose (file);
    return kib;
}

std::int64_t peakResidentKiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (std::int64_t) usage.ru_maxrss;
}
} // namespace brennix::bench
