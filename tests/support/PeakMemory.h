#pragma once

// The memory an operation takes at its peak, measured in a child process: the
// test process's own peak is whatever its earlier tests raised it to.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zemto::test {

// The resident memory `work` adds at its peak, in bytes, measured in a child
// process. -1 when the child fails: it exits with a status other than 0, or
// it is still running after `limit` and is killed. Only the thread that calls
// this goes on in the child: `work` must not wait for another thread of the
// test process, and a lock another thread held at the fork stays held there
// for ever, which is why the wait is bounded.
inline long peakMemoryOf(const std::function<void()>& work,
                         std::chrono::milliseconds limit = std::chrono::seconds(120))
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
    if (pid < 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t ended = ::wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "peakMemoryOf: the child is still running after %lld ms; killed\n",
                         static_cast<long long>(limit.count()));
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // A child starts with most of the parent's resident pages (those of
    // mapped files come back only as it touches them), so the difference is
    // accurate to a few MB and may come out a little below zero.
    const long added = usage.ru_maxrss * 1024 - resident * ::sysconf(_SC_PAGESIZE);
    return added > 0 ? added : 0;
}

} // namespace zemto::test
