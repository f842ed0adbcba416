#pragma once

// The memory an operation takes at its peak, measured in a child process: the
// test process's own peak is whatever its earlier tests raised it to.

#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zemto::test {

// The resident memory `work` adds at its peak, in bytes, measured in a child
// process; -1 when the child fails (exits with a status other than 0). Only
// the thread that calls this goes on in the child: `work` must not wait for
// another thread of the test process.
inline long peakMemoryOf(const std::function<void()>& work)
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // A child starts with most of the parent's resident pages (those of
    // mapped files come back only as it touches them), so the difference is
    // accurate to a few MB and may come out a little below zero.
    const long added = usage.ru_maxrss * 1024 - resident * ::sysconf(_SC_PAGESIZE);
    return added > 0 ? added : 0;
}

} // namespace zemto::test
