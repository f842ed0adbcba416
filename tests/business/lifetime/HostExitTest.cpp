// A front end that ends, or unloads the library, while the library's
// detached threads (heartbeat, unread pull) still run: the process must
// neither crash nor read memory that exit or the unload has freed. The front
// end is a C program of its own (ExitingHost.c); this test runs it against
// the platform double with the heartbeat at a pass every 100 ms tick, and
// lets it leave once the double has seen the heartbeat run.

#include "ClientConfig.h"
#include "PlatformDouble.h"

#include "../support/DbTestSupport.h"
#include "../support/DemoKeys.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace t = zemto::test;

struct HostRun {
    bool exited = false;
    int status = -1;
};

// Starts the host with `args`, its output into `logPath`. Its standard input
// is the pipe whose write end goes to `release`: the host leaves once that
// is closed. -1 when it could not start.
pid_t startHost(const std::vector<std::string>& args, const std::string& logPath, int& release)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        ::dup2(gate[0], STDIN_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(gate[0]);
    release = gate[1];
    if (child < 0)
        ::close(release);
    return child;
}

// Waits at most `limit` for the host to end and kills it after that.
HostRun waitForHost(pid_t child, std::chrono::seconds limit)
{
    HostRun run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (::waitpid(child, &run.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &run.status, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.exited = true;
    return run;
}

class HostExit : public ::testing::TestWithParam<const char*> {};

TEST_P(HostExit, EndsCleanlyWhileTheLibraryThreadsRun)
{
    platform_double::PlatformDouble platform{platform_double::PlatformDouble::Options{}};
    ASSERT_TRUE(platform.start());
    const t::TempFolder folder("zemto-host-exit");

    platform_double::ClientConfig conf;
    conf.authPort = platform.authPort();
    conf.cloudPort = platform.cloudPort();
    conf.imPort = platform.imPort();
    conf.publicKey = t::demoKey("public.key");
    std::string text = platform_double::clientConfigText(conf);
    // A pass at every tick, so that passes run all the time the host leaves.
    const std::string key = "clinet.synchrodata.interval=";
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, key + "100");
    ASSERT_TRUE(platform_double::writeFileAtomically(folder / "zemto.client.conf", text));

    const platform_double::SeedUser user;
    const std::string log = folder / "host.log";
    int release = -1;
    const pid_t host =
        startHost({ZEMTO_EXITING_HOST, GetParam(), folder.path(), user.account, user.password}, log, release);
    ASSERT_GT(host, 0);
    // The host leaves only once the heartbeat has run while it was there.
    // The deadlines leave room for a sanitizer build on a busy machine.
    const bool beat = platform.waitForRequests("heart_08", 2, std::chrono::seconds(30));
    ::close(release);
    const HostRun run = waitForHost(host, std::chrono::seconds(30));

    EXPECT_TRUE(beat) << "no two heartbeat passes reached the double:\n" << t::readText(log);
    ASSERT_TRUE(run.exited) << "the host did not end:\n" << t::readText(log);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << (WIFSIGNALED(run.status) ? "ended by signal " + std::to_string(WTERMSIG(run.status))
                                    : "exit status " + std::to_string(WEXITSTATUS(run.status)))
        << "\n" << t::readText(log);
    platform.stop();
}

INSTANTIATE_TEST_SUITE_P(ReturnFromMainAndUnload, HostExit, ::testing::Values("return", "unload"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
