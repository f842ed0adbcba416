/*
 * Checks how a text is split at a delimiter, comparing whole vectors from a table so that the
 * number, the order and the exact bytes of the pieces must all agree.
 */
#include "CStringHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

TEST(CStringHelper, SplitsTrimsBlanksAndDropsEmptyPieces)
{
    struct Case {
        const char* text;
        const char* delimiter;
        Pieces pieces;
    };
    // Only blanks are trimmed: a tab or newline at a piece's edge stays. An empty delimiter gives
    // no pieces, not the whole text.
    const Case cases[] = {
        {"", ",", {}},
        {"   ", ",", {}},
        {",,,", ",", {}},
        {"a,,b", ",", {"a", "b"}},
        {" a , b ", ",", {"a", "b"}},
        {"a,b,", ",", {"a", "b"}},
        {"x y", ",", {"x y"}},
        {"\ta,b\n", ",", {"\ta", "b\n"}},
        {"1001, 7 ,42", ",", {"1001", "7", "42"}},
        {"审批, 考勤", ",", {"审批", "考勤"}},
        {"From: a  b", " ", {"From:", "a", "b"}},
        {"a;;;;b", ";;", {"a", "b"}},
        // The text's own end overlaps the appended delimiter: the loop ends.
        {"a;", ";;", {"a"}},
        {"a,b", "", {}},
    };
    const CStringHelper helper;
    for (const Case& c : cases)
        EXPECT_EQ(helper.split(c.text, c.delimiter), c.pieces) << "'" << c.text << "' at '" << c.delimiter << "'";
}

} // namespace
