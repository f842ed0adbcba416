// One client per data folder: the lock, the hand-over to the running client,
// what a crashed client or a child process leaves behind, and a lock file
// that may only be read, and the activation token a later start hands over.
#include "InstanceGuard.h"

#include "../support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zemto::app::InstanceGuard;
namespace t = zemto::test;

class InstanceGuardTest : public ::testing::Test {
protected:
    std::string folder() const { return home.path(); }

    // Runs `body` in a child process that then ends at once, as a crash
    // would, without destructors; waits for it.
    template <class Body>
    static void inChild(Body body, int pipeWrite = -1)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            body();
            if (pipeWrite >= 0) {
                const char ready = 1;
                (void)!::write(pipeWrite, &ready, 1);
            }
            ::pause();
            ::_exit(0);
        }
        children.push_back(child);
    }

    static void killChildren()
    {
        for (const pid_t child : children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        children.clear();
    }

    void TearDown() override { killChildren(); }

    t::TempFolder home;
    static inline std::vector<pid_t> children;
};

TEST_F(InstanceGuardTest, OneClientPerFolderAndALaterStartAsksForTheWindow)
{
    auto first = std::make_unique<InstanceGuard>(folder());
    ASSERT_TRUE(first->primary());
    EXPECT_FALSE(first->takeShowRequest()) << "nobody asked yet";

    {
        const InstanceGuard second(folder());
        EXPECT_FALSE(second.primary());
        EXPECT_TRUE(second.askToShow());
        // A burst of starts brings the window forward once.
        EXPECT_TRUE(second.askToShow());
    }
    EXPECT_TRUE(first->takeShowRequest());
    EXPECT_FALSE(first->takeShowRequest());

    // Another data folder has a client of its own.
    t::TempFolder other;
    EXPECT_TRUE(InstanceGuard(other.path()).primary());

    // Once the first has ended, the folder is free and nobody answers.
    first.reset();
    EXPECT_FALSE(t::exists(InstanceGuard::socketPath(folder())));
    const InstanceGuard next(folder());
    EXPECT_TRUE(next.primary());
}

// The later start's activation token reaches the running client, which may
// take the focus with it; of a burst of starts the latest token counts, and a
// request without one clears the one before.
TEST_F(InstanceGuardTest, TheLaterStartsActivationTokenReachesTheClient)
{
    InstanceGuard first(folder());
    ASSERT_TRUE(first.primary());
    const InstanceGuard second(folder());
    std::string token = "left over";

    ASSERT_TRUE(second.askToShow("wl-token-1"));
    EXPECT_TRUE(first.takeShowRequest(&token));
    EXPECT_EQ(token, "wl-token-1");

    ASSERT_TRUE(second.askToShow("older"));
    ASSERT_TRUE(second.askToShow("launcher_TIME4242"));
    EXPECT_TRUE(first.takeShowRequest(&token));
    EXPECT_EQ(token, "launcher_TIME4242");

    ASSERT_TRUE(second.askToShow());
    EXPECT_TRUE(first.takeShowRequest(&token));
    EXPECT_EQ(token, "") << "a request without a token";

    // A token that is no token is not sent at all.
    ASSERT_TRUE(second.askToShow("two words"));
    EXPECT_TRUE(first.takeShowRequest(&token));
    EXPECT_EQ(token, "");
    EXPECT_FALSE(first.takeShowRequest(&token));
}

// A peer that connects and sends a line of its own making: the client takes
// only a token-shaped first line, and one that says nothing holds the window's
// loop only for a moment.
TEST_F(InstanceGuardTest, OnlyATokenShapedLineIsTaken)
{
    struct Case {
        std::string sent;
        std::string taken;
    };
    const std::string longest(InstanceGuard::kMaxTokenLength, 't');
    const Case cases[] = {
        {"abc-123_TIME5\n", "abc-123_TIME5"},
        {"abc\nsecond line\n", "abc"},
        {"no-newline", "no-newline"},
        {longest + "\n", longest},
        {longest + "t\n", ""},
        {"tab\there\n", ""},
        {"caf\xc3\xa9\n", ""},
        {"\n", ""},
        {std::string("nul\0x\n", 6), ""},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(InstanceGuard::activationToken(each.sent), each.taken) << each.sent;
    }

    InstanceGuard first(folder());
    ASSERT_TRUE(first.primary());
    auto connectRaw = [this] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = InstanceGuard::socketPath(folder());
        std::memcpy(address.sun_path, path.data(), path.size());
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return fd;
    };
    std::string token;
    const int junk = connectRaw();
    const std::string line = longest + longest + "\n";
    ASSERT_EQ(::write(junk, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    EXPECT_TRUE(first.takeShowRequest(&token));
    EXPECT_EQ(token, "");
    ::close(junk);

    const int silent = connectRaw();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(first.takeShowRequest(&token));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_EQ(token, "");
    ::close(silent);
}

TEST_F(InstanceGuardTest, ACrashedClientLeavesTheFolderFreeAndItsSocketIsReplaced)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    inChild([this] { static InstanceGuard held(folder()); }, ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    {
        // The other process holds the folder and answers.
        const InstanceGuard later(folder());
        EXPECT_FALSE(later.primary());
        EXPECT_TRUE(later.askToShow());
    }

    // It ends without cleaning up: its socket file stays, its lock goes.
    killChildren();
    ASSERT_TRUE(t::exists(InstanceGuard::socketPath(folder())));
    InstanceGuard next(folder());
    ASSERT_TRUE(next.primary());
    const InstanceGuard asking(folder());
    EXPECT_FALSE(asking.primary());
    EXPECT_TRUE(asking.askToShow());
    EXPECT_TRUE(next.takeShowRequest());
}

TEST_F(InstanceGuardTest, ProcessesTheClientStartsDoNotKeepTheLock)
{
    auto guard = std::make_unique<InstanceGuard>(folder());
    ASSERT_TRUE(guard->primary());
    // A helper process started the way the web view and the browser are
    // (fork and exec) outlives the client.
    const pid_t helper = ::fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    children.push_back(helper);
    // Until its exec the helper is a copy of this process, descriptors and all.
    const std::string comm = "/proc/" + std::to_string(helper) + "/comm";
    for (int i = 0; i < 500 && t::readText(comm) != "sleep\n"; ++i)
        ::usleep(10000);
    ASSERT_EQ(t::readText(comm), "sleep\n");
    guard.reset();
    EXPECT_TRUE(InstanceGuard(folder()).primary());
}

TEST_F(InstanceGuardTest, AFolderTooLongForASocketStillHoldsTheLock)
{
    const std::string deep = folder() + "/" + std::string(120, 'd');
    t::writeText(deep + "/keep", "");
    const InstanceGuard first(deep);
    ASSERT_TRUE(first.primary());
    const InstanceGuard second(deep);
    EXPECT_FALSE(second.primary());
    EXPECT_FALSE(second.askToShow()) << "no socket: the later start can only say that a client runs";
}

TEST_F(InstanceGuardTest, ALockFileThatMayOnlyBeReadStillKeepsOneClientPerFolder)
{
    // Mode bits do not bind root: as root the starts run as the unprivileged
    // user nobody, owner of the folder and its lock file.
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    const std::string lock = InstanceGuard::lockPath(folder());
    t::writeText(lock, "");
    ASSERT_EQ(::chmod(lock.c_str(), 0400), 0);
    if (root) {
        ASSERT_EQ(::chown(folder().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(lock.c_str(), kNobody, kNobody), 0);
    }

    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(result[0]);
        std::string said;
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            said = "skip: cannot become an unprivileged user";
        } else {
            const int writable = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
            if (writable >= 0 || errno != EACCES) {
                said = "skip: the lock file is not refused for writing (" + std::to_string(errno) + ")";
            } else {
                auto first = std::make_unique<InstanceGuard>(folder());
                said += std::string("first:") + (first->primary() ? "primary" : "later");
                {
                    const InstanceGuard second(folder());
                    said += std::string(" second:") + (second.primary() ? "primary" : "later");
                    said += std::string(" asked:") + (second.askToShow() ? "yes" : "no");
                }
                said += std::string(" shown:") + (first->takeShowRequest() ? "yes" : "no");
                first.reset();
                said += std::string(" after:") + (InstanceGuard(folder()).primary() ? "primary" : "later");
            }
        }
        (void)!::write(result[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(result[1]);
    std::string said;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(result[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, static_cast<size_t>(got));
    ::close(result[0]);
    ::waitpid(child, nullptr, 0);

    if (said.rfind("skip:", 0) == 0)
        GTEST_SKIP() << said;
    EXPECT_EQ(said, "first:primary second:later asked:yes shown:yes after:primary");
    struct stat info {};
    ASSERT_EQ(::stat(lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0400u) << "the lock file is left as it was";
}

} // namespace
