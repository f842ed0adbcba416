// A front end that ends, or unloads the library, while the library's
// detached threads (heartbeat, unread pull) still run: the process must
// neither crash nor read memory that exit or the unload has freed. The front
// end is a C program of its own (ExitingHost.c); this test runs it against
// the platform double with the heartbeat at a pass every 100 ms tick.

#include "ClientConfig.h"
#include "PlatformDouble.h"

#include "../../support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string demoKey(const std::string& name)
{
    std::ifstream in(std::string(ZEMTO_SOURCE_DIR) + "/tools/platform-double/demo/" + name);
    std::string text;
    in >> text;
    return text;
}

struct HostRun {
    bool exited = false;
    int status = -1;
};

// Runs the host with `args`, its output into `logPath`; waits at most `limit`
// and kills it after that.
HostRun runHost(const std::vector<std::string>& args, const std::string& logPath, std::chrono::seconds limit)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    HostRun run;
    if (child < 0)
        return run;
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
    const zemto::test::TempFolder folder("zemto-host-exit");

    platform_double::ClientConfig conf;
    conf.authPort = platform.authPort();
    conf.cloudPort = platform.cloudPort();
    conf.imPort = platform.imPort();
    conf.publicKey = demoKey("public.key");
    std::string text = platform_double::clientConfigText(conf);
    // A pass at every tick, so that passes run all the time the host leaves.
    const std::string key = "clinet.synchrodata.interval=";
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, key + "100");
    ASSERT_TRUE(platform_double::writeFileAtomically(folder / "zemto.client.conf", text));

    const platform_double::SeedUser user;
    const std::string log = folder / "host.log";
    const HostRun run = runHost({ZEMTO_EXITING_HOST, GetParam(), folder.path(), user.account, user.password}, log,
                                std::chrono::seconds(30));

    ASSERT_TRUE(run.exited) << "the host did not end:\n" << readFile(log);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << (WIFSIGNALED(run.status) ? "ended by signal " + std::to_string(WTERMSIG(run.status))
                                    : "exit status " + std::to_string(WEXITSTATUS(run.status)))
        << "\n" << readFile(log);
    // The heartbeat did run while the host was there.
    EXPECT_TRUE(platform.waitForRequests("heart_08", 2, std::chrono::milliseconds(0)));
    platform.stop();
}

INSTANTIATE_TEST_SUITE_P(ReturnFromMainAndUnload, HostExit, ::testing::Values("return", "unload"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
