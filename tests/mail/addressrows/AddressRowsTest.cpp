/*
 * Pins down the small text and layout helpers behind the address rows: plain values go in and
 * exact results are compared, with no database or files involved. Tests with many cases loop over
 * a table and name the input on a mismatch, so the failing case can be found. The breadcrumb
 * layout carries state from call to call, so its steps depend on their order.
 */
#include "AddressRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zemto::mail;

namespace {

struct TextCase {
    std::string in;
    std::string out;
};

TEST(AddressRows, InitialsKeepWholeCharacters)
{
    // In these cases a name ending in a Chinese character gives its last two characters and one
    // ending in a Latin letter its first two: "Anna李" gives "a李", but "James" gives "Ja".
    const std::vector<TextCase> cases = {
        {"James", "Ja"}, {"J", "J"}, {"", ""}, {"Bo", "Bo"},
        {"张三丰", "三丰"}, {"李四", "李四"}, {"王", "王"}, {"Anna李", "a李"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameInitials(c.in), c.out) << c.in;
    // A cut byte sequence stays as it is instead of being split further.
    EXPECT_EQ(nameInitials("ab\xE4\xB8"), "\xE4\xB8");
}

TEST(AddressRows, BadgesOfTheTwoSources)
{
    EXPECT_EQ(firstCharacter("张三"), "张");
    EXPECT_EQ(firstCharacter("Ann"), "A");
    EXPECT_EQ(firstCharacter(""), "");
    // The results fit a text cut at its first "0" and then reduced to its last two characters:
    // "ab0cd" becomes "ab", and "0Ann" has nothing left.
    const std::vector<TextCase> json = {
        {"张三丰", "三丰"}, {"李四", "李四"}, {"ab0cd", "ab"}, {"Ann", "nn"}, {"0Ann", ""}, {"", ""},
    };
    for (const auto& c : json)
        EXPECT_EQ(jsonEmployeeBadge(c.in), c.out) << c.in;
}

TEST(AddressRows, ColourTexts)
{
    EXPECT_EQ(colourHex({10, 200, 5}), "0ac805");
    EXPECT_EQ(colourHex({255, 0, 0}), "ff0000");
    // In the table below the fallback comes back just for the empty text; the unreadable pair "zz"
    // counts as 0 and does not take the fallback's channel.
    const Rgb keep{1, 2, 3};
    const struct {
        std::string text;
        Rgb colour;
    } cases[] = {
        {"00ff00", {0, 255, 0}}, {"ff", {255, 0, 0}}, {"f", {15, 0, 0}},    {"1234", {0x12, 0x34, 0}},
        {"12345", {0x12, 0, 0}},  {"zz00ff", {0, 0, 255}}, {"", {1, 2, 3}}, {"0ac805ff", {10, 200, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseColourHex(c.text, keep), c.colour) << c.text;
}

TEST(AddressRows, TreeColourAndNumber)
{
    EXPECT_EQ(parseColourTriple("10, 20,30"), (Rgb{10, 20, 30}));
    // A channel keeps its low eight bits: 300 - 256 = 44.
    EXPECT_EQ(parseColourTriple("300,0,0"), (Rgb{44, 0, 0}));
    EXPECT_EQ(parseColourTriple("10,20"), Rgb());
    EXPECT_EQ(parseColourTriple(""), Rgb());
    EXPECT_EQ(treeNumberText("5"), "(5)");
    EXPECT_EQ(treeNumberText("0"), "");
    EXPECT_EQ(treeNumberText(""), "");
    EXPECT_EQ(treeNumberText("12 new"), "(12)");
}

TEST(AddressRows, ShortenTitle)
{
    // Seven characters are 21 bytes in UTF-8, so this limit counts characters, not bytes.
    const std::string seven = "一二三四五六七";
    const struct {
        std::string in;
        std::string out;
        bool cut;
    } cases[] = {
        {seven + "八", seven + "...", true},
        {seven, seven, false},
        {"Inboxabc", "Inboxab...", true},
        {"Inboxab", "Inboxab", false},
        {"abcdefghijklmnopqrstuvw1", "abcdefghijklmnopqrstuvw1", false},
        {"abcdefghijklmnopqrstuvw1x", "abcdefghijklmnopqrstuvw1...", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        // shortenTitle edits its argument in place and returns whether it cut, so each case works
        // on a copy.
        std::string title = c.in;
        EXPECT_EQ(shortenTitle(title), c.cut) << c.in;
        EXPECT_EQ(title, c.out);
    }
}

TEST(AddressRows, DepartmentPath)
{
    // Ordered by parent id, as the query hands them over.
    const std::vector<DepartmentEntry> tree = {
        {"1", "总部", "-1"}, {"2", "研发", "1"}, {"3", "测试", "1"}, {"4", "前端", "2"},
    };
    DepartmentPath path = departmentPath(tree, "4");
    EXPECT_EQ(path.ids, (std::vector<std::string>{"1", "2", "4"}));
    EXPECT_EQ(path.names, (std::vector<std::string>{"总部", "研发", "前端"}));
    EXPECT_TRUE(departmentPath(tree, "").ids.empty());
    EXPECT_TRUE(departmentPath(tree, "-1").ids.empty());
    EXPECT_TRUE(departmentPath({}, "4").ids.empty());
    // A missing id ends the walk after one round.
    EXPECT_TRUE(departmentPath(tree, "99").ids.empty());
    // A parent that is missing keeps what was found below it.
    path = departmentPath({{"5", "孤", "77"}}, "5");
    EXPECT_EQ(path.ids, (std::vector<std::string>{"5"}));
    // Parents forming a loop, and a department that is its own parent.
    path = departmentPath({{"1", "a", "2"}, {"2", "b", "3"}, {"3", "c", "1"}}, "1");
    // The walk goes from 1 to 2 to 3 and ends where 3 points back to 1; the list runs top first,
    // hence 3, 2, 1.
    EXPECT_EQ(path.ids, (std::vector<std::string>{"3", "2", "1"}));
    path = departmentPath({{"1", "a", "1"}}, "1");
    EXPECT_EQ(path.ids, (std::vector<std::string>{"1"}));
}

TEST(AddressRows, BreadcrumbRows)
{
    // Each item takes 15 more than its width: 170 + 15 = 185, 185 + 15 = 200, and 385 + 20 + 15 =
    // 420 passes 400. Positions start again at 0 in the second row.
    BreadcrumbLayout layout;
    // 185 + 200 = 385: both fit; the third passes 400 and every later one
    // follows it into the second row, however narrow.
    const struct {
        int width;
        bool secondRow;
        std::size_t position;
    } steps[] = {{170, false, 0}, {185, false, 1}, {20, true, 0}, {1, true, 1}};
    for (const auto& step : steps) {
        const auto placed = layout.place(step.width);
        EXPECT_EQ(placed.secondRow, step.secondRow) << step.width;
        EXPECT_EQ(placed.position, step.position) << step.width;
    }
    EXPECT_EQ(layout.firstRowCount(), 2u);
    // Clearing must also undo the move to the second row, or the next item would land there
    // whatever its width.
    layout.clear();
    EXPECT_FALSE(layout.place(385).secondRow); // exactly 400 stays in the first row
    EXPECT_TRUE(layout.place(0).secondRow);
}

TEST(AddressRows, SortFirst)
{
    // Just the first three entries are sorted, so "aardvark" stays last although it comes first in
    // the alphabet.
    EXPECT_EQ(sortFirst(3, {"banana", "apple", "cherry", "aardvark"}),
              (std::vector<std::string>{"apple", "banana", "cherry", "aardvark"}));
    // A count beyond the end of the list sorts the whole list.
    EXPECT_EQ(sortFirst(9, {"b", "ab", "a"}), (std::vector<std::string>{"a", "ab", "b"}));
    EXPECT_EQ(sortFirst(1, {"b", "a"}), (std::vector<std::string>{"b", "a"}));
}

TEST(AddressRows, LeadingNumber)
{
    EXPECT_EQ(leadingNumber("7abc"), 7);
    EXPECT_EQ(leadingNumber(" 12"), 12);
    EXPECT_EQ(leadingNumber("x1"), 0);
    EXPECT_EQ(leadingNumber(""), 0);
    EXPECT_EQ(leadingNumber("99999999999999999999999"), 0);
}

} // namespace
