/*
 * Checks the text helpers against literal results: cutting a string into trimmed, non-empty
 * pieces, and changing letter case in place with a status of 0.
 */
#include "database/TextHelpers.h"

#include <gtest/gtest.h>

using namespace zemto::business;

namespace {

TEST(TextHelpers, SplitStrTrimsPiecesAndDropsEmptyOnes)
{
    using List = std::vector<std::string>;
    struct Case {
        std::string text;
        std::string delimiter;
        List pieces;
    };
    // An empty delimiter gives no pieces instead of the whole text. Matching runs from the left,
    // so "a::b:::c" cut at "::" leaves ":c" as the last piece.
    const Case cases[] = {
        {"11, 12,,13 ,  ", ",", {"11", "12", "13"}},
        {",", ",", {}},
        {"42", ",", {"42"}},
        {"", ",", {}},
        {"a,b", "", {}},
        {"a::b:::c", "::", {"a", "b", ":c"}},
        {"\tx ,y", ",", {"\tx", "y"}}, // only blanks are trimmed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.delimiter);
        EXPECT_EQ(splitStr(c.text, c.delimiter), c.pieces);
    }
}

TEST(TextHelpers, CaseMappingChangesAsciiLettersOnly)
{
    std::string text = "MiXeD Ünï 中文 @EXAMPLE.com";
    EXPECT_EQ(String2Lower(text), 0);
    EXPECT_EQ(text, "mixed Ünï 中文 @example.com");
    EXPECT_EQ(StringToLowerOrUpper(text, false), 0);
    EXPECT_EQ(text, "MIXED ÜNï 中文 @EXAMPLE.COM");
    std::string empty;
    EXPECT_EQ(String2Lower(empty), 0);
    EXPECT_EQ(empty, "");
}

} // namespace
