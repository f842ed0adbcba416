// The group list on real files: names added in order, the refused names
// (built-in, duplicate after trimming, empty, with a comma), the limit of the
// stored text, and files that cannot be read or written, which are never
// replaced.
#include "GroupList.h"

#include "../../app/files/FileTestSupport.h"
#include "../../app/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace t = zemto::test;
using zemto::mail::addGroup;
using zemto::mail::GroupAddResult;
using zemto::mail::GroupReadResult;

std::string groupFile(const std::string& list)
{
    return "[Group]\nm_group=" + list + "\n[End_Group]\n";
}

class GroupList : public ::testing::Test {
protected:
    t::TempFolder home;
    std::string file = zemto::mail::groupFilePath(home.path());

    GroupAddResult add(const std::string& name)
    {
        std::string added;
        return addGroup(file, name, added);
    }
};

TEST_F(GroupList, LivesInTheDataFoldersConfigFolder)
{
    EXPECT_EQ(zemto::mail::groupFilePath("/data"), "/data/config/group.ini");
}

TEST_F(GroupList, NamesAreAddedInOrderAndRefusedWhenTheyExist)
{
    struct Step {
        const char* typed;
        GroupAddResult result;
        const char* fileAfter; // the whole file; null: no file
    } const steps[] = {
        {"同事", GroupAddResult::Added, "[Group]\nm_group=同事\n[End_Group]\n"},
        {"家人", GroupAddResult::Added, "[Group]\nm_group=同事,家人\n[End_Group]\n"},
        {"家人", GroupAddResult::Exists, "[Group]\nm_group=同事,家人\n[End_Group]\n"},
        {"  家人 ", GroupAddResult::Exists, "[Group]\nm_group=同事,家人\n[End_Group]\n"},
        {"所有联系人", GroupAddResult::Exists, "[Group]\nm_group=同事,家人\n[End_Group]\n"},
        {"", GroupAddResult::EmptyName, "[Group]\nm_group=同事,家人\n[End_Group]\n"},
        {"   ", GroupAddResult::EmptyName, "[Group]\nm_group=同事,家人\n[End_Group]\n"},
        {"甲,乙", GroupAddResult::CommaInName, "[Group]\nm_group=同事,家人\n[End_Group]\n"},
        {"甲\n[End_Group]", GroupAddResult::ControlInName, "[Group]\nm_group=同事,家人\n[End_Group]\n"},
        {"甲\t乙", GroupAddResult::ControlInName, "[Group]\nm_group=同事,家人\n[End_Group]\n"},
        {"\"引号\" 'x'", GroupAddResult::Added, "[Group]\nm_group=同事,家人,\"引号\" 'x'\n[End_Group]\n"},
        {" 朋友 ", GroupAddResult::Added, "[Group]\nm_group=同事,家人,\"引号\" 'x',朋友\n[End_Group]\n"},
        {"朋友s", GroupAddResult::Added, "[Group]\nm_group=同事,家人,\"引号\" 'x',朋友,朋友s\n[End_Group]\n"},
        // A list ending in "+" is stored so that the reader does not join the
        // next line to it; the next name takes that form away again.
        {"C++", GroupAddResult::Added,
         "[Group]\nm_group=同事,家人,\"引号\" 'x',朋友,朋友s,C+++\n\n[End_Group]\n"},
        {"C++", GroupAddResult::Exists,
         "[Group]\nm_group=同事,家人,\"引号\" 'x',朋友,朋友s,C+++\n\n[End_Group]\n"},
        {"C#", GroupAddResult::Added, "[Group]\nm_group=同事,家人,\"引号\" 'x',朋友,朋友s,C++,C#\n[End_Group]\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        std::string added;
        EXPECT_EQ(addGroup(file, step.typed, added), step.result);
        EXPECT_EQ(t::readText(file), step.fileAfter);
    }
    std::string stored;
    ASSERT_EQ(zemto::mail::readGroupList(file, stored), GroupReadResult::Read);
    EXPECT_EQ(zemto::mail::splitGroupList(stored), (std::vector<std::string>{"同事", "家人", "\"引号\" 'x'", "朋友", "朋友s", "C++", "C#"}));
}

TEST_F(GroupList, TheBuiltInGroupIsNeverStored)
{
    EXPECT_EQ(add("所有联系人"), GroupAddResult::Exists);
    EXPECT_FALSE(t::exists(file));
}

TEST_F(GroupList, StoredPiecesAreComparedTrimmedAndTheStoredTextIsKept)
{
    t::writeText(file, groupFile(" 同事 ,,家人"));
    EXPECT_EQ(add("同事"), GroupAddResult::Exists);
    EXPECT_EQ(add("朋友"), GroupAddResult::Added);
    // The reader trims the value as a whole; the pieces stay as stored.
    EXPECT_EQ(t::readText(file), groupFile("同事 ,,家人,朋友"));
    // A stored text with no names at all is replaced by the new name.
    t::writeText(file, groupFile(" , "));
    EXPECT_EQ(add("同事"), GroupAddResult::Added);
    EXPECT_EQ(t::readText(file), groupFile("同事"));
}

TEST_F(GroupList, AFileWithoutTheListGetsTheSectionAdded)
{
    t::writeText(file, "[Other]\nkey=1\n[End_Other]\n");
    EXPECT_EQ(add("同事"), GroupAddResult::Added);
    EXPECT_EQ(t::readText(file), "[Other]\nkey=1\n[End_Other]\n[Group]\nm_group=同事\n[End_Group]\n");
}

TEST_F(GroupList, ListsOverTheLimitAreRefusedAndLeftAlone)
{
    // 1,100 bytes stored: too long to read whole, so nothing is added.
    const std::string longList = std::string(1096, 'a') + ",bcd";
    ASSERT_EQ(longList.size(), 1100u);
    t::writeText(file, groupFile(longList));
    std::string stored;
    EXPECT_EQ(zemto::mail::readGroupList(file, stored), GroupReadResult::TooLong);
    EXPECT_EQ(add("同事"), GroupAddResult::ListTooLong);
    EXPECT_EQ(t::readText(file), groupFile(longList));

    // 1,023 bytes is the most a list may hold: one more name does not fit.
    const std::string fullList = std::string(1019, 'a') + ",bcd";
    t::writeText(file, groupFile(fullList));
    EXPECT_EQ(zemto::mail::readGroupList(file, stored), GroupReadResult::Read);
    EXPECT_EQ(stored, fullList);
    EXPECT_EQ(add("x"), GroupAddResult::ListTooLong);
    EXPECT_EQ(t::readText(file), groupFile(fullList));

    const std::string nearlyFull = std::string(1020, 'a');
    t::writeText(file, groupFile(nearlyFull));
    EXPECT_EQ(add("b"), GroupAddResult::Added); // 1,022 bytes
    EXPECT_EQ(t::readText(file), groupFile(nearlyFull + ",b"));
}

TEST_F(GroupList, FilesThatCannotBeReadOrWrittenStayAsTheyWere)
{
    // A malformed file: a section header without its bracket.
    t::writeText(file, "[Group\nm_group=同事\n");
    EXPECT_EQ(add("家人"), GroupAddResult::Unreadable);
    EXPECT_EQ(t::readText(file), "[Group\nm_group=同事\n");

    if (::geteuid() != 0) { // permissions do not hold back the superuser
        // A file the user may not read.
        t::writeText(file, groupFile("同事"));
        ::chmod(file.c_str(), 0);
        EXPECT_EQ(add("家人"), GroupAddResult::Unreadable);
        ::chmod(file.c_str(), 0600);
        EXPECT_EQ(t::readText(file), groupFile("同事"));

        // A folder the user may not write to.
        ::chmod((home.path() + "/config").c_str(), 0500);
        EXPECT_EQ(add("家人"), GroupAddResult::WriteFailed);
        ::chmod((home.path() + "/config").c_str(), 0700);
        EXPECT_EQ(t::readText(file), groupFile("同事"));
    }

    // A folder where the file should be, which no one can read as a list.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    EXPECT_EQ(add("家人"), GroupAddResult::Unreadable);
    EXPECT_TRUE(std::filesystem::is_empty(file));
    std::filesystem::remove(file);

    // No data folder at all: nothing can be made.
    std::string added;
    EXPECT_EQ(addGroup(home.path() + "/missing/config/group.ini", "同事", added), GroupAddResult::WriteFailed);
}

TEST_F(GroupList, GroupsAddedByTwoProcessesAtOnceAreAllKept)
{
    // Each add reads the list and writes it back: without one lock over
    // both, one process would write over the other's name.
    constexpr int kNames = 20;
    EXPECT_TRUE(t::inProcesses(2, [&](int writer) {
        for (int i = 0; i < kNames; ++i) {
            std::string added;
            if (addGroup(file, "g" + std::to_string(writer) + "_" + std::to_string(i), added) != GroupAddResult::Added)
                return false;
        }
        return true;
    }));
    std::string stored;
    ASSERT_EQ(zemto::mail::readGroupList(file, stored), GroupReadResult::Read);
    EXPECT_EQ(zemto::mail::splitGroupList(stored).size(), 2u * kNames);
}

TEST_F(GroupList, EveryRefusalHasANoticeAndAnAddedNameNone)
{
    EXPECT_EQ(zemto::mail::groupAddMessage(GroupAddResult::Added), "");
    EXPECT_EQ(zemto::mail::groupAddMessage(GroupAddResult::Exists), "该分组已经存在，请重新输入! ");
    for (GroupAddResult refused : {GroupAddResult::EmptyName, GroupAddResult::CommaInName, GroupAddResult::ControlInName,
                                   GroupAddResult::ListTooLong, GroupAddResult::Unreadable,
                                   GroupAddResult::WriteFailed})
        EXPECT_FALSE(zemto::mail::groupAddMessage(refused).empty());
}

} // namespace
