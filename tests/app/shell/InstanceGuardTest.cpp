// One client per data folder: the lock, the hand-over to the running client,
// and what a crashed client or a child process leaves behind.
#include "InstanceGuard.h"

#include "../support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <signal.h>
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

} // namespace
