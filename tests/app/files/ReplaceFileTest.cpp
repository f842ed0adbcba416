// Whole-file replacement: writing through symbolic links, the in-place
// fallback for a folder that takes no new file, and a temporary file that
// processes started meanwhile do not inherit.
#include "ReplaceFile.h"

#include "../support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace t = zemto::test;
namespace fs = std::filesystem;
using zemto::files::ReplaceResult;
using zemto::files::replaceFile;

// Names in a folder, links included, in order.
std::string listing(const std::string& folder)
{
    std::set<std::string> sorted;
    for (const auto& entry : fs::directory_iterator(folder))
        sorted.insert(entry.path().filename().string());
    std::string names;
    for (const std::string& name : sorted)
        names += name + " ";
    return names;
}

TEST(ReplaceFile, WritesThroughLinksAndKeepsThem)
{
    struct Case {
        const char* name;
        const char* link;    // the path written, relative to the folder
        const char* target;  // what the link holds ("@" stands for the folder)
        const char* written; // the file that must receive the content
        bool targetExists;
    } const cases[] = {
        {"absolute link", "a.ini", "@/real/a.ini", "real/a.ini", true},
        {"relative link into another folder", "b.ini", "real/b.ini", "real/b.ini", true},
        {"relative link from a link's own folder", "real/c.ini", "../other/c.ini", "other/c.ini", true},
        {"link to a link", "d.ini", "e.ini", "real/d.ini", true},
        {"link to a file not there yet", "f.ini", "real/f.ini", "real/f.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t::TempFolder folder;
        fs::create_directories(folder / "real");
        fs::create_directories(folder / "other");
        std::string target = c.target;
        if (target[0] == '@')
            target = folder.path() + target.substr(1);
        fs::create_symlink(target, folder / c.link);
        if (std::string(c.link) == "d.ini")
            fs::create_symlink("real/d.ini", folder / "e.ini");
        if (c.targetExists)
            t::writeText(folder / c.written, "old");
        const std::string top = listing(folder.path());

        EXPECT_EQ(replaceFile(folder / c.link, "new\n"), ReplaceResult::Ok);
        EXPECT_EQ(t::readText(folder / c.written), "new\n");
        EXPECT_TRUE(fs::is_symlink(folder / c.link));
        EXPECT_EQ(fs::read_symlink(folder / c.link).string(), target);
        // No temporary file stays, and the target's folder holds just it.
        EXPECT_EQ(listing(folder.path()), top);
        EXPECT_EQ(listing(fs::path(folder / c.written).parent_path().string()),
                  fs::path(c.written).filename().string() + " ");
    }
}

TEST(ReplaceFile, LinksWithoutEndAreNotFollowedForever)
{
    t::TempFolder folder;
    fs::create_symlink("b", folder / "a");
    fs::create_symlink("a", folder / "b");
    EXPECT_EQ(replaceFile(folder / "a", "x"), ReplaceResult::CannotCreate);
    EXPECT_TRUE(fs::is_symlink(folder / "a"));
    EXPECT_TRUE(fs::is_symlink(folder / "b"));
    std::string target;
    EXPECT_FALSE(zemto::files::linkTarget(folder / "a", target));
}

// Makes mkstemp fail with `error` for the life of the object.
class NoTemporaryFile {
public:
    explicit NoTemporaryFile(int error)
    {
        s_error = error;
        previous_ = zemto::files::setReplaceCallsForTesting({[](char*) {
                                                                 errno = s_error;
                                                                 return -1;
                                                             },
                                                             &::rename});
    }
    ~NoTemporaryFile() { zemto::files::setReplaceCallsForTesting(previous_); }

private:
    static inline int s_error = 0;
    zemto::files::ReplaceCalls previous_{};
};

TEST(ReplaceFile, AFolderThatRefusesNewNamesGetsTheFileRewrittenInPlace)
{
    t::TempFolder folder;
    const std::string file = folder / "set.ini";
    for (int refusal : {EACCES, EPERM}) {
        SCOPED_TRACE(refusal);
        t::writeText(file, "a longer old content\n");
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        {
            NoTemporaryFile refused(refusal);
            EXPECT_EQ(replaceFile(file, "short\n"), ReplaceResult::Ok);
            // A file that is not there cannot be written in place.
            EXPECT_EQ(replaceFile(folder / "new.ini", "x"), ReplaceResult::CannotCreate);
        }
        EXPECT_EQ(t::readText(file), "short\n");
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 0777, 0640u);
        EXPECT_FALSE(t::exists(folder / "new.ini"));
    }
    // Other failures are no reason to give up the atomic write: a full disk
    // or a read-only file system would leave a torn file.
    for (int failure : {ENOSPC, EROFS, EMFILE}) {
        SCOPED_TRACE(failure);
        NoTemporaryFile refused(failure);
        EXPECT_EQ(replaceFile(file, "other\n"), ReplaceResult::CannotCreate);
        EXPECT_EQ(t::readText(file), "short\n");
    }
    EXPECT_EQ(listing(folder.path()), "set.ini ");
}

// What a process started now holds open: the targets of its /proc/self/fd.
std::string descriptorsOfANewProcess()
{
    FILE* child = ::popen("ls -l /proc/self/fd/", "r");
    if (!child)
        return std::string();
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, child)) > 0)
        text.append(buffer, got);
    ::pclose(child);
    return text;
}

// Starts a process while the temporary file is open, as the web view may at
// any moment, and notes whether that process holds the file; then, as a
// check of the probe itself, once more with the file also opened plainly.
class ProcessStartedDuringTheWrite {
public:
    ProcessStartedDuringTheWrite()
    {
        s_started = s_inherited = s_plainInherited = false;
        s_real = zemto::files::setReplaceCallsForTesting({&makeTempAndStartAProcess, &::rename});
    }
    ~ProcessStartedDuringTheWrite() { zemto::files::setReplaceCallsForTesting(s_real); }

    bool started() const { return s_started; }
    bool inherited() const { return s_inherited; }
    bool plainInherited() const { return s_plainInherited; }

private:
    static int makeTempAndStartAProcess(char* nameTemplate)
    {
        const int fd = s_real.makeTemp(nameTemplate);
        if (fd < 0)
            return fd;
        const std::string name = fs::path(nameTemplate).filename().string();
        s_started = true;
        s_inherited = descriptorsOfANewProcess().find(name) != std::string::npos;
        const int plain = ::open(nameTemplate, O_RDONLY);
        s_plainInherited = descriptorsOfANewProcess().find(name) != std::string::npos;
        ::close(plain);
        return fd;
    }

    static inline zemto::files::ReplaceCalls s_real{};
    static inline bool s_started = false;
    static inline bool s_inherited = false;
    static inline bool s_plainInherited = false;
};

TEST(ReplaceFile, ProcessesStartedDuringTheWriteDoNotInheritTheTemporaryFile)
{
    t::TempFolder folder;
    {
        ProcessStartedDuringTheWrite probe;
        EXPECT_EQ(replaceFile(folder / "set.ini", "new\n"), ReplaceResult::Ok);
        ASSERT_TRUE(probe.started());
        ASSERT_TRUE(probe.plainInherited()) << "the probe sees a descriptor that is not closed on exec";
        EXPECT_FALSE(probe.inherited());
    }
    EXPECT_EQ(t::readText(folder / "set.ini"), "new\n");
}

} // namespace
