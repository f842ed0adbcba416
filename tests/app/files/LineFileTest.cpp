// The line-file helpers on real files: reads, emptied and replaced lines, and
// files they must leave alone.
#include "FileUtils.h"

#include "../support/AppTestSupport.h"
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace t = zemto::test;
namespace fu = zemto::fileUtils;

TEST(LineFile, ReadLineData)
{
    t::TempFolder folder;
    const std::string file = folder / "lines.txt";
    struct Case {
        const char* content;
        // Counted from 1, so 0 and -1 find nothing.
        int lineNo;
        bool found;
        const char* line;
    } const cases[] = {
        {"a\nb\nc\n", 2, true, "b"},
        {"a\nb\nc\n", 1, true, "a"},
        {"a\nb\nc\n", 4, false, ""},
        {"a\nb\nc\n", 0, false, ""},
        {"a\nb\nc\n", -1, false, ""},
        {"a\nb\nc", 3, true, "c"},
        {"a\r\nb\r\n", 1, true, "a\r"},
        {"\n\nx\n", 2, true, ""},
        {"", 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content) + " line " + std::to_string(c.lineNo));
        t::writeText(file, c.content);
        std::string line = "unchanged";
        EXPECT_EQ(fu::ReadLineData(file.c_str(), c.lineNo, line), c.found);
        EXPECT_EQ(line, c.found ? c.line : "unchanged");
    }
    std::string line = "unchanged";
    EXPECT_FALSE(fu::ReadLineData((folder / "missing.txt").c_str(), 1, line));
    EXPECT_FALSE(fu::ReadLineData(nullptr, 1, line));
    EXPECT_EQ(line, "unchanged");

    // A 5,000-character line is one line, and the lines after it are reached.
    const std::string wide(5000, 'w');
    t::writeText(file, "a\n" + wide + "\nc\n");
    EXPECT_TRUE(fu::ReadLineData(file.c_str(), 2, line));
    EXPECT_EQ(line, wide);
    EXPECT_TRUE(fu::ReadLineData(file.c_str(), 3, line));
    EXPECT_EQ(line, "c");
}

TEST(LineFile, DelAndModifyRewriteTheFile)
{
    t::TempFolder folder;
    const std::string file = folder / "lines.txt";
    const std::string wide(5000, 'w');
    struct Case {
        const char* name;
        // Owned strings, because the rows with the wide line are joined at run time and a plain
        // pointer into such a temporary would dangle.
        std::string before;
        int lineNo;
        const char* text; // null: empty the line
        std::string after;
    } const cases[] = {
        {"empty line 2", "a\nb\nc\n", 2, nullptr, "a\n\nc\n"},
        {"replace line 3", "a\nb\nc\n", 3, "x", "a\nb\nx\n"},
        {"replace line 1", "a\nb\nc\n", 1, "新", "新\nb\nc\n"},
        {"last line gets its line break", "a\nb", 1, "x", "x\nb\n"},
        {"number past the end adds only the line break", "a\nb", 9, "x", "a\nb\n"},
        {"number 0 changes nothing", "a\nb\n", 0, "x", "a\nb\n"},
        {"carriage returns stay", "a\r\nb\r\n", 2, "x", "a\r\nx\n"},
        {"a 5,000-character line stays whole", "a\n" + wide + "\nc\n", 3, "x", "a\n" + wide + "\nx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t::writeText(file, c.before);
        // True means that the file was handled, not that the line was found: number 0 and a number
        // past the end succeed as well.
        EXPECT_TRUE(c.text ? fu::ModifyLineData(file.c_str(), c.lineNo, c.text)
                           : fu::DelLineData(file.c_str(), c.lineNo));
        EXPECT_EQ(t::readText(file), c.after);
    }
    // A file that does not exist is created empty.
    const std::string fresh = folder / "fresh.txt";
    EXPECT_TRUE(fu::DelLineData(fresh.c_str(), 1));
    EXPECT_TRUE(t::exists(fresh));
    EXPECT_EQ(t::readText(fresh), "");
    // The two entries are lines.txt and fresh.txt; a leftover temporary file would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(LineFile, FilesTheyCannotHandleStayByteIdentical)
{
    t::TempFolder folder;
    const std::string file = folder / "lines.txt";
    // Beyond the 1 MiB line cap nothing is read and nothing rewritten.
    const std::string huge = "a\n" + std::string((1 << 20) + 1, 'h') + "\nc";
    t::writeText(file, huge);
    std::string line = "unchanged";
    EXPECT_FALSE(fu::ReadLineData(file.c_str(), 3, line));
    EXPECT_EQ(line, "unchanged");
    EXPECT_FALSE(fu::ModifyLineData(file.c_str(), 1, "x"));
    EXPECT_FALSE(fu::DelLineData(file.c_str(), 3));
    EXPECT_EQ(t::readText(file), huge);

    // A folder in place of the file, a folder that does not exist, null texts.
    EXPECT_FALSE(fu::DelLineData(folder.path().c_str(), 1));
    // A missing file is created, but a missing parent folder is not.
    EXPECT_FALSE(fu::ModifyLineData((folder / "no/such/file").c_str(), 1, "x"));
    EXPECT_FALSE(fu::ModifyLineData(file.c_str(), 1, nullptr));
    EXPECT_FALSE(fu::DelLineData(nullptr, 1));
    EXPECT_EQ(t::readText(file), huge);
}

TEST(LineFile, CharToStr)
{
    EXPECT_EQ(fu::CharToStr("abc"), "abc");
    EXPECT_EQ(fu::CharToStr("中文"), "中文");
    EXPECT_EQ(fu::CharToStr(""), "");
    // Building a std::string straight from a null pointer is undefined behaviour, so the helper
    // has to handle null itself.
    EXPECT_EQ(fu::CharToStr(nullptr), "");
}

TEST(LineFile, RewritesGoThroughLinksAndKeepThem)
{
    t::TempFolder folder;
    const std::string real = folder / "dotfiles/lines.txt";
    const std::string link = folder / "lines.txt";
    t::writeText(real, "a\nb\nc\n");
    // The relative target is resolved from the folder that holds the link, not from the working
    // directory.
    std::filesystem::create_symlink("dotfiles/lines.txt", link);
    EXPECT_TRUE(fu::ModifyLineData(link.c_str(), 2, "x"));
    EXPECT_TRUE(fu::DelLineData(link.c_str(), 3));
    // Renaming a new file onto the link's own path would turn the link into a regular file and
    // leave the real one with its old text.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(t::readText(real), "a\nx\n\n");
    std::string line;
    EXPECT_TRUE(fu::ReadLineData(link.c_str(), 2, line));
    EXPECT_EQ(line, "x");
}

TEST(LineFile, WritersInTwoProcessesLoseNoLine)
{
    t::TempFolder folder;
    const std::string file = folder / "lines.txt";
    constexpr int kLines = 200;
    std::string before;
    for (int i = 0; i < kLines; ++i)
        before += "-\n";
    // All 200 lines must exist beforehand, because ModifyLineData does not add a line for a number
    // past the end.
    t::writeText(file, before);
    // One process fills the odd lines, the other the even ones.
    EXPECT_TRUE(t::inProcesses(2, [&](int writer) {
        for (int lineNo = 1 + writer; lineNo <= kLines; lineNo += 2)
            if (!fu::ModifyLineData(file.c_str(), lineNo, std::to_string(lineNo).c_str()))
                return false;
        return true;
    }));
    std::string expected;
    for (int i = 1; i <= kLines; ++i)
        expected += std::to_string(i) + "\n";
    // A lost update shows up as a "-" where the line's number should be.
    EXPECT_EQ(t::readText(file), expected);
    // Neither writer may leave a helper file beside lines.txt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(LineFile, AFileOfManyShortLinesTakesLittleMoreMemoryThanItsSize)
{
#ifdef ZEMTO_TEST_ASAN
    GTEST_SKIP() << "the sanitizer's own allocations hide the helpers' memory";
#endif
    t::TempFolder folder;
    const std::string file = folder / "lines.txt";
    // 16 MiB of line breaks make over 16 million empty lines. One std::string object for each,
    // commonly 24 or 32 bytes, would take at least 384 MiB, far above the 64 MiB limit below.
    const size_t size = size_t(16) << 20;
    const std::string feeds(size, '\n');
    t::writeText(file, feeds);
    const long peak = t::peakMemoryOf([&] {
        std::string line = "unchanged";
        if (!fu::ReadLineData(file.c_str(), 1000, line) || !line.empty() ||
            !fu::ModifyLineData(file.c_str(), 1, "x"))
            ::_exit(1);
    });
    EXPECT_GE(peak, 0); // the work itself succeeded
    // Four times the size leaves room for a few whole copies of the text, but not for bookkeeping
    // on each line.
    EXPECT_LT(peak, static_cast<long>(4 * size));
    // Compared whole, not printed: a difference of 16 MiB texts is no help.
    EXPECT_TRUE(t::readText(file) == "x" + feeds);
}

} // namespace
