// The advisory lock that serialises rewrites of one file: a writer in
// another process waits for the holder, also through a link; a thread's
// nested lock is granted at once; an empty file the lock made goes again.
#include "FileLock.h"
#include "IniFile.h"
#include "ReplaceFile.h"

#include "../support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace t = zemto::test;
namespace fs = std::filesystem;
using zemto::files::FileLock;

TEST(FileLock, AWriterInAnotherProcessWaitsForTheHolder)
{
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "held through a link" : "held on the file");
        t::TempFolder folder;
        const std::string file = folder / "set.ini";
        t::writeText(file, "[s]\nk=1\n");
        fs::create_symlink(file, folder / "link.ini");

        // The writer starts before the lock is taken (a child would share a
        // lock it inherited) and is let go once it is held.
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        const pid_t writer = ::fork();
        if (writer == 0) {
            char go;
            const bool released = ::read(gate[0], &go, 1) == 1;
            ::_exit(released && CFG_SetKey(file.c_str(), "s", "k", "2") == 0 ? 0 : 1);
        }
        ASSERT_GT(writer, 0);
        {
            FileLock held(throughLink ? folder / "link.ini" : file, FileLock::WhenMissing::Leave);
            EXPECT_FALSE(held.timedOut());
            EXPECT_EQ(::write(gate[1], "g", 1), 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The writer is still waiting: the file is as it was.
            EXPECT_EQ(t::readText(file), "[s]\nk=1\n");
            int status = 0;
            EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(t::readText(file), "[s]\nk=2\n");
        EXPECT_TRUE(fs::is_symlink(folder / "link.ini"));
    }
}

TEST(FileLock, AThreadsSecondLockOnAFileIsGrantedAtOnce)
{
    t::TempFolder folder;
    const std::string file = folder / "set.ini";
    t::writeText(file, "[s]\nk=1\n");
    FileLock outer(file, FileLock::WhenMissing::Leave);
    const auto start = std::chrono::steady_clock::now();
    // The rewrite locks the file again inside the outer lock.
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "k", "2"), 0);
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "j", "3"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(t::readText(file), "[s]\nj=3\nk=2\n");
}

TEST(FileLock, AFileTheLockMadeGoesAgainUnlessSomethingWasWritten)
{
    t::TempFolder folder;
    const std::string file = folder / "new.ini";
    {
        FileLock lock(file, FileLock::WhenMissing::Leave);
        EXPECT_FALSE(t::exists(file));
    }
    {
        FileLock lock(file, FileLock::WhenMissing::Create);
        EXPECT_TRUE(t::exists(file));
    }
    EXPECT_FALSE(t::exists(file));
    {
        FileLock lock(file, FileLock::WhenMissing::Create);
        EXPECT_EQ(zemto::files::replaceFile(file, ""), zemto::files::ReplaceResult::Ok);
    }
    // An empty file written on purpose stays.
    EXPECT_TRUE(t::exists(file));
    EXPECT_EQ(t::readText(file), "");
    // A file that was there before the lock stays, empty or not.
    {
        FileLock lock(file, FileLock::WhenMissing::Create);
    }
    EXPECT_TRUE(t::exists(file));
}

} // namespace
