#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace brennix::test
{
// While it lives, no file of this process grows beyond this many bytes, as on a disk that
// is nearly full: a write across the limit is cut short and the next one refused (the
// signal that would end the process is ignored). Lowering the limit and raising it back
// needs no privilege, and holds for root too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = saved;
        limited.rlim_cur = bytes;
        EXPECT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit saved {};
    void (*previousHandler) (int) = SIG_DFL;
};
} // namespace brennix::test
