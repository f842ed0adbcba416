// Received voice and picture files moved into the content-addressed store,
// and only files of the data folder's scratch folder; the file being written
// is not inherited by processes started meanwhile.
#include "SaveFixture.h"

#include "message/MediaStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <thread>

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

using t::conversation;
using t::message;

const std::string& kAbc = t::kAbcStored;

class MediaStore : public t::MediaDatabases {
protected:
    std::string store(const std::string& source) { return b::CreateHashFile(source, base, "/storage/msgs", true); }
};

TEST_F(MediaStore, AFileIsMovedToTheAddressOfItsBytes)
{
    t::writeText(tmp + "/a.jpg", "abc");
    t::writeText(tmp + "/b.jpg", "abc");
    EXPECT_EQ(store(tmp + "/a.jpg"), kAbc);
    EXPECT_EQ(t::readText(base + kAbc), "abc");
    EXPECT_FALSE(t::exists(tmp + "/a.jpg"));
    // Identical bytes share the place; nothing is left half-written.
    EXPECT_EQ(store(tmp + "/./b.jpg"), kAbc);
    EXPECT_FALSE(t::exists(tmp + "/b.jpg"));
    EXPECT_EQ(t::folderEntries(base + "/storage/msgs"), std::vector<std::string>{"90"});

    // The Base64 form of the same bytes, line breaks ignored.
    EXPECT_EQ(b::CreateHashFile("YW\r\nJj", base, "/storage/msgs", false), kAbc);
    EXPECT_EQ(t::readText(base + kAbc), "abc");
}

TEST_F(MediaStore, OnlyRegularFilesOfTheScratchFolderAreTouched)
{
    t::writeText(base + "/outside.txt", "secret");
    std::filesystem::create_directories(tmp + "/folder");
    std::filesystem::create_symlink(base + "/outside.txt", tmp + "/link-out");
    ASSERT_EQ(::mkfifo((tmp + "/pipe").c_str(), 0600), 0);
    std::filesystem::create_directories(base + "/tmpx");
    t::writeText(base + "/tmpx/f", "x");

    const std::string refused[] = {
        tmp + "/link-out", tmp + "/../outside.txt", base + "/outside.txt", tmp + "/folder", tmp,
        tmp + "/pipe",     tmp + "/missing",        "outside.txt",         "",              base + "/tmpx/f",
        base + "/tmp/../tmpx/f",
    };
    for (const std::string& source : refused)
        EXPECT_EQ(store(source), "") << source;
    EXPECT_EQ(t::readText(base + "/outside.txt"), "secret");
    EXPECT_TRUE(t::exists(tmp + "/pipe"));
    EXPECT_TRUE(t::exists(base + "/tmpx/f"));
    EXPECT_FALSE(t::exists(base + "/storage"));
}

TEST_F(MediaStore, AFailureKeepsTheSource)
{
    t::writeText(tmp + "/a.jpg", "abc");
    // The store's folder cannot be made.
    t::writeText(base + "/storage", "in the way");
    EXPECT_EQ(store(tmp + "/a.jpg"), "");
    EXPECT_EQ(t::readText(tmp + "/a.jpg"), "abc");
    std::filesystem::remove(base + "/storage");

    // A source that cannot be read is no empty file.
    if (::geteuid() != 0) {
        ::chmod((tmp + "/a.jpg").c_str(), 0);
        EXPECT_EQ(store(tmp + "/a.jpg"), "");
        ::chmod((tmp + "/a.jpg").c_str(), 0600);
        EXPECT_EQ(t::readText(tmp + "/a.jpg"), "abc");
        EXPECT_FALSE(t::exists(base + "/storage/msgs/d4"));
    }
}

TEST_F(MediaStore, SavedMessagesCarryTheStoredPathForVoiceAndPictureOnly)
{
    t::writeText(tmp + "/p", "abc");
    t::writeText(tmp + "/t", "abc");
    t::writeText(base + "/outside.txt", "secret");
    const Json::Value messages = t::list({
        message("1", "100", "200", tmp + "/p", 2),
        message("2", "100", "200", tmp + "/t", 0),
        message("3", "100", "200", base + "/outside.txt", 1),
    });
    ASSERT_EQ(save(conversation("100_200", "0", messages), false, true), 0);
    EXPECT_EQ(this->messages("id, content"), "1|" + kAbc + ";2|" + tmp + "/t;3|" + base + "/outside.txt");
    EXPECT_TRUE(t::exists(tmp + "/t"));
    EXPECT_TRUE(t::exists(base + "/outside.txt"));

    // Without the flag nothing moves.
    t::writeText(tmp + "/q", "abcd");
    ASSERT_EQ(save(conversation("100_200", "0", message("4", "100", "200", tmp + "/q", 2))), 0);
    EXPECT_TRUE(t::exists(tmp + "/q"));
}

// The file a descriptor of this process names; "" when it is not open.
std::string openFile(int fd)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

TEST_F(MediaStore, TheFileBeingWrittenIsClosedOnExec)
{
    // Another thread looks at this process's descriptors while large files
    // are stored, and checks the flag of each one it finds writing the
    // store's temporary file. Only a descriptor that named that file before
    // and after the check counts: its number may have been reused meanwhile.
    std::atomic<bool> storing{true};
    std::atomic<int> caught{0};
    std::atomic<int> inheritable{0};
    std::thread watcher([&] {
        while (storing) {
            DIR* fds = ::opendir("/proc/self/fd");
            if (!fds)
                return;
            while (const dirent* entry = ::readdir(fds)) {
                const int fd = std::atoi(entry->d_name);
                const std::string file = openFile(fd);
                if (file.find("/.incoming-") == std::string::npos)
                    continue;
                const int flags = ::fcntl(fd, F_GETFD);
                if (flags < 0 || openFile(fd) != file)
                    continue;
                ++caught;
                if (!(flags & FD_CLOEXEC))
                    ++inheritable;
            }
            ::closedir(fds);
        }
    });
    for (int round = 0; round < 5 && caught == 0; ++round) {
        t::writeText(tmp + "/big.jpg", std::string(16 * 1024 * 1024, static_cast<char>('a' + round)));
        EXPECT_NE(store(tmp + "/big.jpg"), "");
    }
    storing = false;
    watcher.join();
    ASSERT_GT(caught, 0) << "no store was caught writing";
    EXPECT_EQ(inheritable, 0);
}

TEST(RemoveLineBreaks, EveryFeedAndReturnGoes)
{
    std::string text = "ab\nc\r\n";
    b::Remove_r_n(text);
    EXPECT_EQ(text, "abc");
}

} // namespace
