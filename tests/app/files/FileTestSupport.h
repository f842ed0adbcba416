#pragma once

// Helpers for the file suites that need other processes: writers running at
// the same time, a user without the superuser's rights, and the memory an
// operation takes at its peak (the shared peakMemoryOf).

#include "../../support/PeakMemory.h"

#include <functional>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZEMTO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEMTO_TEST_ASAN 1
#endif
#endif

namespace zemto::test {

// Runs `work(0)` .. `work(count - 1)` in as many child processes at once, all
// released together; true when every one returned true.
inline bool inProcesses(int count, const std::function<bool(int)>& work)
{
    int gate[2];
    if (::pipe(gate) != 0)
        return false;
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char go;
            const bool released = ::read(gate[0], &go, 1) == 0; // the parent closed the pipe
            ::_exit(released && work(i) ? 0 : 1);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    bool all = static_cast<int>(children.size()) == count;
    for (const pid_t pid : children) {
        int status = 0;
        all = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && all;
    }
    return all;
}

// Runs `work` as a user without special rights (nobody, when the tests run
// as the superuser, whom file permissions do not stop); true when it
// returned true. The files it needs must be open to that user.
inline bool asPlainUser(const std::function<bool()>& work)
{
    if (::geteuid() != 0)
        return work();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && work() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zemto::test
