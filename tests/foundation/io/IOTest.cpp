/*
 * Exercises the mivat::io path, query, folder, listing and copy functions against expected
 * results. Path splitting and UTF-8 checks are pure and run from tables of cases, while tests that
 * touch the disk use a fixture that gives each test its own temporary folder and removes it
 * afterwards. Those tests build their input mostly with std::filesystem and the local read and
 * write helpers, call the function under test, then look at the disk again. Failure cases matter
 * as much as successes: a refused operation must report it and leave existing content alone.
 */
#include "io/IO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace mivat::io;
using ::testing::UnorderedElementsAre;

// Binary mode keeps every byte as stored. A file that cannot be opened reads as an empty string,
// so comparing with non-empty content also fails when the file is missing.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes it, so
// the content is on disk for the next call. Existing content is replaced; the parent folder must
// already exist.
void put(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

class IOFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "io-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the writable buffer, and
        // dir_ can only be taken from the pattern afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // Deleting entries needs write and search permission on the folder that holds them, so the
        // owner's rights are restored before remove_all.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    // The name must be relative: joining an absolute path with / would discard dir_. A trailing
    // slash in the name is kept, which some tests rely on.
    std::string at(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST(IOPaths, BuildPath)
{
    struct Case {
        const char *first, *second, *joined;
    };
    // A separator on either side is enough, and none is removed: "a/" with "/b" keeps both
    // slashes. A backslash counts as a separator too, so "a\" with "b" gains no slash. An empty
    // part adds nothing.
    const Case cases[] = {
        {"a", "b", "a/b"},   {"a/", "b", "a/b"},   {"a", "/b", "a/b"}, {"a/", "/b", "a//b"},
        {"", "b", "b"},      {"a", "", "a"},       {"", "", ""},       {"a\\", "b", "a\\b"},
        {"a", "\\b", "a\\b"}, {"a//x", "y", "a//x/y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildPath(c.first, c.second), c.joined) << c.first << " + " << c.second;
}

TEST(IOPaths, BaseNameAndDirName)
{
    struct Case {
        std::string path, base, dir;
    };
    // Trailing and repeated slashes are ignored, so "/a/b//" splits into "/a" and "b". Unlike in
    // buildPath, a backslash here is an ordinary character.
    const Case cases[] = {
        {"", ".", "."},
        {"/", "/", "/"},
        {"//", "/", "/"},
        {"a", "a", "."},
        {"a/", "a", "."},
        {"/a", "a", "/"},
        {"/a/", "a", "/"},
        {"///a", "a", "/"},
        {"a/b", "b", "a"},
        {"a/b/", "b", "a"},
        {"/a/b//", "b", "/a"},
        {"a//b", "b", "a"},
        {"/usr/lib/x.so", "x.so", "/usr/lib"},
        {"a\\b", "a\\b", "."},
        {"..", "..", "."},
        {std::string(2000, 'p') + "/q/", "q", std::string(2000, 'p')},
    };
    for (const auto& c : cases) {
        // Cutting the trace to 40 characters keeps the 2000-character path from flooding a failure
        // message.
        SCOPED_TRACE(c.path.substr(0, 40));
        EXPECT_EQ(baseName(c.path), c.base);
        EXPECT_EQ(dirName(c.path), c.dir);
    }
}

TEST(IOUtf8, Table)
{
    struct Case {
        std::string bytes;
        bool utf8;
    };
    // A lead byte is judged only when its whole sequence fits in the buffer: E4 41 with nothing
    // after it passes, but E4 41 42 has its three bytes and fails on the second.
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xE4\xB8\xAD", true},
        {"a\xC3\xA9z", true},
        {"\xE4\xB8", true},           // cut short at the end
        {"\xC3", true},               // cut short at the end
        {"x\xE4\x41", true},          // fewer than three bytes left: not examined
        {"\xE4\x41\x42", false},
        {"\xC3\x41", false},
        {"\xF0\x9F\x98\x80", false},  // four-byte sequences are refused
        {"\x80", false},
        {"ok\xBF", false},
        {"\xFF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUtf8(c.bytes.data(), c.bytes.size()), c.utf8) << ::testing::PrintToString(c.bytes);
}

TEST(IOExe, ThisExePathIsTheRunningTest)
{
    const std::string path = thisExePath();
    // The expected name is that of the test executable, so renaming the build target means
    // changing it here.
    EXPECT_EQ(baseName(path), "io_test");
    EXPECT_TRUE(isFile(path));
}

TEST_F(IOFiles, Queries)
{
    put(at("file"), "12345");
    put(at("empty"), "");
    fs::create_directory(at("folder"));
    fs::create_symlink(at("folder"), at("link-to-folder"));
    fs::create_symlink(at("missing"), at("dangling"));

    struct Case {
        const char* name;
        bool exists, dir, file;
        int64_t length;
    };
    // Queries follow links: a link to a folder counts as a folder, and a dangling link as
    // nonexistent. Length -1 marks anything that is not a regular file, which keeps it distinct
    // from an empty file's 0.
    const Case cases[] = {
        {"file", true, false, true, 5},
        {"empty", true, false, true, 0},
        {"folder", true, true, false, -1},
        {"link-to-folder", true, true, false, -1},
        {"dangling", false, false, false, -1},
        {"missing", false, false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileExists(at(c.name)), c.exists);
        EXPECT_EQ(isDir(at(c.name)), c.dir);
        EXPECT_EQ(isFile(at(c.name)), c.file);
        EXPECT_EQ(fileLength(at(c.name)), c.length);
    }
}

TEST_F(IOFiles, CreateDirectory)
{
    EXPECT_EQ(createDirectory(at("one")), 0);
    EXPECT_TRUE(isDir(at("one")));
    // Unlike createDirectories, an existing folder is an error here, and missing parents are not
    // created.
    EXPECT_EQ(createDirectory(at("one")), -1);
    EXPECT_EQ(createDirectory(at("no/parent")), -1);
    EXPECT_FALSE(fileExists(at("no")));
}

TEST_F(IOFiles, CreateDirectories)
{
    EXPECT_EQ(createDirectories(at("a/b/c")), 0);
    EXPECT_TRUE(isDir(at("a/b/c")));
    EXPECT_EQ(createDirectories(at("a/b/c")), 0);
    EXPECT_EQ(createDirectories(at("a/b/")), 0);

    // A file in the way: the walk passes it, then fails on the folder below it.
    put(at("blocker"), "x");
    EXPECT_EQ(createDirectories(at("blocker/sub/deeper")), -1);
    EXPECT_TRUE(isFile(at("blocker")));

    // Relative paths start at the working folder.
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    const int32_t result = createDirectories("x/y/z");
    // The working folder belongs to the whole process, so it is restored before any check and
    // before TearDown deletes the folder.
    fs::current_path(previous);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(isDir(at("x/y/z")));

    // A full path of 254 characters.
    std::string longPath = dir_.string();
    // Short segments keep each name small, so only the total length is tested. With a 14-character
    // dir_, 21 segments of 11 give 245, and the last adds a slash and 8 letters to reach 254.
    while (longPath.size() + 11 <= 254)
        longPath += "/abcdefghij";
    longPath += "/" + std::string(254 - longPath.size() - 1, 'q');
    ASSERT_EQ(longPath.size(), 254u);
    EXPECT_EQ(createDirectories(longPath), 0);
    EXPECT_TRUE(isDir(longPath));
}

TEST_F(IOFiles, ListingSkipsHiddenAndSplitsByKind)
{
    put(at("a"), "a");
    put(at(".hidden"), "h");
    fs::create_directory(at("s"));
    fs::create_directory(at(".hiddendir"));
    fs::create_symlink(at("s"), at("link"));

    // The initial entry shows that results are appended. The link to a folder is listed among the
    // files and not the folders, so listing, unlike isDir, does not follow links.
    std::vector<std::string> files{"kept"};
    getFiles(dir_.string(), files);
    EXPECT_THAT(files, UnorderedElementsAre("kept", at("a"), at("link")));

    std::vector<std::string> dirs;
    getDirs(dir_.string(), dirs);
    EXPECT_THAT(dirs, UnorderedElementsAre(at("s")));

    std::vector<std::string> none;
    getFiles(at("missing"), none);
    getDirs(at("missing"), none);
    getFiles(at("a"), none);
    EXPECT_TRUE(none.empty());

    std::vector<std::string> doubled;
    // The given folder is used as a prefix unchanged, so its trailing slash shows up doubled in
    // the result.
    getDirs(dir_.string() + "/", doubled);
    EXPECT_THAT(doubled, UnorderedElementsAre(dir_.string() + "//s"));
}

TEST_F(IOFiles, RemoveDirectory)
{
    fs::create_directories(at("tree/sub/deep"));
    put(at("tree/f"), "1");
    put(at("tree/sub/deep/g"), "2");
    EXPECT_EQ(removeDirectory(at("tree")), 0);
    EXPECT_FALSE(fileExists(at("tree")));

    // Hidden entries stay, and so does the folder that holds them.
    fs::create_directories(at("hidden/sub"));
    put(at("hidden/.keep"), "k");
    put(at("hidden/f"), "1");
    put(at("hidden/sub/g"), "2");
    // The result is 0 even though the folder remains, so success does not prove that it is gone.
    EXPECT_EQ(removeDirectory(at("hidden")), 0);
    EXPECT_TRUE(isFile(at("hidden/.keep")));
    EXPECT_FALSE(fileExists(at("hidden/f")));
    EXPECT_FALSE(fileExists(at("hidden/sub")));

    // A link to a folder elsewhere goes; what it points to stays.
    fs::create_directories(at("outside"));
    put(at("outside/precious"), "p");
    fs::create_directories(at("linked"));
    fs::create_directory_symlink(at("outside"), at("linked/to-outside"));
    EXPECT_EQ(removeDirectory(at("linked")), 0);
    EXPECT_FALSE(fileExists(at("linked")));
    EXPECT_EQ(slurp(at("outside/precious")), "p");

    EXPECT_EQ(removeDirectory(at("never-was")), 0);
}

TEST_F(IOFiles, CopyFile)
{
    // The explicit length is needed because the text holds a zero byte, where a plain literal
    // would end.
    const std::string binary("a\0b\r\n\xFF", 6);
    put(at("src"), binary);
    // The old content is longer than the new, so a copy that failed to truncate would leave a
    // visible tail.
    put(at("dst"), "a much longer old content");
    EXPECT_TRUE(tryCopyFile(at("src"), at("dst")));
    EXPECT_EQ(slurp(at("dst")), binary);

    copyFile(at("src"), at("fresh"));
    EXPECT_EQ(slurp(at("fresh")), binary);

    // Nothing the source lacks may cost the destination its content.
    put(at("keep"), "old");
    copyFile(at("missing"), at("keep"));
    EXPECT_EQ(slurp(at("keep")), "old");
    fs::create_directory(at("folder"));
    EXPECT_FALSE(tryCopyFile(at("folder"), at("keep")));
    EXPECT_EQ(slurp(at("keep")), "old");

    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(tryCopyFile(at("fifo"), at("keep"))); // must not wait for a writer
    EXPECT_EQ(slurp(at("keep")), "old");

    EXPECT_FALSE(tryCopyFile(at("missing"), at("new")));
    EXPECT_FALSE(fileExists(at("new")));

    EXPECT_FALSE(tryCopyFile(at("src"), at("no-folder/dst")));

    // Onto itself, directly or through a link.
    fs::create_symlink(at("src"), at("src-link"));
    // Truncating the destination first would empty the source, since both names lead to the same
    // file; hence the content check below.
    EXPECT_TRUE(tryCopyFile(at("src"), at("src")));
    EXPECT_TRUE(tryCopyFile(at("src"), at("src-link")));
    EXPECT_EQ(slurp(at("src")), binary);

    // A large file crosses the copy buffer several times.
    std::string large(300000, '\0');
    // The i / 7 term breaks the 256-byte cycle of i * 31, so a neighbouring block written twice or
    // out of order shows up as a difference.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31 + i / 7);
    put(at("large"), large);
    EXPECT_TRUE(tryCopyFile(at("large"), at("large-copy")));
    EXPECT_EQ(slurp(at("large-copy")), large);
}

TEST_F(IOFiles, CopyFileUnreadableSourceKeepsDestination)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files regardless of their mode";
    put(at("locked"), "secret");
    // Only reading is blocked; TearDown can still delete the file, as that depends on the folder's
    // permissions.
    fs::permissions(at("locked"), fs::perms::none);
    put(at("dst"), "old");
    EXPECT_FALSE(tryCopyFile(at("locked"), at("dst")));
    EXPECT_EQ(slurp(at("dst")), "old");
}

TEST_F(IOFiles, CopyDirectory)
{
    fs::create_directories(at("src/sub/deep"));
    fs::create_directories(at("src/.git"));
    put(at("src/f"), "1");
    put(at("src/.hidden"), "h");
    put(at("src/sub/g"), "2");
    put(at("src/sub/deep/h"), "3");

    copyDirectory(at("src"), at("dst"));
    EXPECT_EQ(slurp(at("dst/f")), "1");
    EXPECT_EQ(slurp(at("dst/sub/g")), "2");
    EXPECT_EQ(slurp(at("dst/sub/deep/h")), "3");
    EXPECT_FALSE(fileExists(at("dst/.hidden")));
    EXPECT_FALSE(fileExists(at("dst/.git")));

    // Into an existing destination, whose other content stays.
    fs::create_directory(at("existing"));
    put(at("existing/other"), "o");
    // Trailing slashes on both arguments must not change where the entries land.
    copyDirectory(at("src/"), at("existing/"));
    EXPECT_EQ(slurp(at("existing/sub/deep/h")), "3");
    EXPECT_EQ(slurp(at("existing/other")), "o");
}

} // namespace
