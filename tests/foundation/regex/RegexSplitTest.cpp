#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "regex/Regexp.h"
#include "utils/RegexSplit.h"

using mivat::regex::CRegexpT;
using mivat::regex::NO_FLAG;
using mivat::regex::RIGHTTOLEFT;
using mivat::utils::SplitResult;
using mivat::utils::splitString;

namespace {

using Pieces = std::vector<std::pair<int64_t, int64_t>>;

Pieces split(const std::string& text, const char* pattern, bool withDelimiters, int flags = NO_FLAG)
{
    CRegexpT<char> re(pattern, flags);
    std::vector<SplitResult> pieces{{99, 99}}; // the splitter clears old content
    splitString(text, pieces, re, withDelimiters);
    Pieces out;
    for (const SplitResult& piece : pieces)
        out.emplace_back(piece.start, piece.length);
    return out;
}

} // namespace

TEST(RegexSplit, CutsAtEveryMatch)
{
    struct Case {
        std::string text;
        const char* pattern;
        bool withDelimiters;
        Pieces expected;
    };
    const Case cases[] = {
        {"a1b22c", "\\d+", false, {{0, 1}, {2, 1}, {5, 1}}},
        {"a1b22c", "\\d+", true, {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 1}}},
        {"abc", "\\d", false, {{0, 3}}},
        {"", "\\d", false, {}},
        {"", "\\d", true, {}},
        // A match at the start gives an empty first piece; at the end no last piece.
        {"1ab", "\\d", false, {{0, 0}, {1, 2}}},
        {"ab1", "\\d", false, {{0, 2}}},
        {"ab1", "\\d", true, {{0, 2}, {2, 1}}},
        // Adjacent matches leave an empty piece between them.
        {"a,,b", ",", false, {{0, 1}, {2, 0}, {3, 1}}},
        {"a, b ,c", "\\s*,\\s*", false, {{0, 1}, {3, 1}, {6, 1}}},
        // Matching ends at the first NUL byte; the last piece runs to the full length.
        {std::string("a1\0b2c", 6), "\\d", false, {{0, 1}, {2, 4}}},
        {std::string("\0a1", 3), "\\d", false, {{0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on \"" + c.text + "\"" +
                     (c.withDelimiters ? " with delimiters" : ""));
        EXPECT_EQ(split(c.text, c.pattern, c.withDelimiters), c.expected);
    }
}

TEST(RegexSplit, EndsForPatternsThatMatchEmptyOrSearchBackwards)
{
    struct Case {
        std::string text;
        const char* pattern;
        int flags;
        bool withDelimiters;
        Pieces expected;
    };
    const Case cases[] = {
        // After an empty match the search moves on by one byte.
        {"ab", "", NO_FLAG, false, {{0, 0}, {0, 1}, {1, 1}}},
        {"axb", "x*", NO_FLAG, false, {{0, 0}, {0, 1}, {2, 0}, {2, 1}}},
        {"axb", "x*", NO_FLAG, true, {{0, 0}, {0, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 0}, {2, 1}, {3, 0}}},
        // An empty match in an empty text still cuts it once.
        {"", "x*", NO_FLAG, false, {{0, 0}}},
        // Searching backwards from a match's end finds that match again: the
        // split stops there with the rest of the text as the last piece.
        {"a1b2c", "\\d", RIGHTTOLEFT, false, {{0, 3}, {4, 1}}},
        {"a1b2c", "\\d", RIGHTTOLEFT, true, {{0, 3}, {3, 1}, {4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on \"" + c.text + "\"");
        EXPECT_EQ(split(c.text, c.pattern, c.withDelimiters, c.flags), c.expected);
    }
}

TEST(RegexSplit, UncompiledExpressionGivesTheWholeText)
{
    EXPECT_EQ(split("a1b", "(", false), (Pieces{{0, 3}}));
}
