/*
 * Pins down where CRegexpT finds a match and how MatchResultT reports it, in byte offsets with -1
 * for anything absent. Most tests compile a pattern and search through match(), which hands over
 * the text's full length; those that need a wrong length, a null text or a shared CContext call
 * Match directly. The cases cover both search directions, group layout, failed compiles, raw
 * bytes, very long texts and reuse of one context.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/Regexp.h"

using mivat::regex::CContext;
using mivat::regex::CRegexpT;
using mivat::regex::MatchResultT;
using mivat::regex::NO_FLAG;
using mivat::regex::RIGHTTOLEFT;

namespace {

// Copies the raw integers out of the result, so that a test can compare the whole layout at once,
// its size included.
std::vector<int> layout(const MatchResultT& result)
{
    const auto& buffer = result.GetBuffer();
    return std::vector<int>(buffer.GetBuffer(), buffer.GetBuffer() + buffer.GetSize());
}

// A start of -1 leaves the starting place to the direction: position 0 going forwards, the end of
// the text going right to left. The text is often a temporary that is gone once the statement
// ends, so callers read only offsets from the result.
MatchResultT match(const CRegexpT<char>& re, const std::string& text, int start = -1)
{
    return re.Match(text.c_str(), static_cast<int>(text.size()), start);
}

} // namespace

TEST(Regexp, FindsTheFirstPositionInEachDirection)
{
    struct Case {
        const char* pattern;
        int flags;
        const char* text;
        int start;
        int matchStart; // -1: no match
        int matchEnd;
    };
    // The digits of a1b22c sit at 1, 3 and 4. Right to left from the end, position 4 is the first
    // to match and gives 4 to 5, a single digit; started at 3, the match runs forwards over both
    // and gives 3 to 5.
    const Case cases[] = {
        {"\\d+", NO_FLAG, "a1b22c", -1, 1, 2},
        {"\\d+", NO_FLAG, "a1b22c", 2, 3, 5},
        {"\\d+", NO_FLAG, "a1b22c", 5, -1, -1},
        // At the length only an empty match can be found; past it nothing is tried.
        {"x*", NO_FLAG, "a1b22c", 6, 6, 6},
        {"x*", NO_FLAG, "a1b22c", 7, -1, -1},
        {"x*", NO_FLAG, "a1b22c", 1000, -1, -1},
        // Right to left: positions from the end down to 0, matched forwards.
        {"\\d+", RIGHTTOLEFT, "a1b22c", -1, 4, 5},
        {"\\d+", RIGHTTOLEFT, "a1b22c", 1000, 4, 5},
        {"\\d+", RIGHTTOLEFT, "a1b22c", 3, 3, 5},
        {"\\d+", RIGHTTOLEFT, "a1b22c", 2, 1, 2},
        {"\\d+", RIGHTTOLEFT, "a1b22c", 0, -1, -1},
        {"x*", RIGHTTOLEFT, "a1b22c", -1, 6, 6},
        // Text before the start stays visible to the pattern.
        {"(?<=a)b", NO_FLAG, "ab", 1, 1, 2},
        {"\\bb", NO_FLAG, "ab", 1, -1, -1},
        {"^b", NO_FLAG, "ab", 1, -1, -1},
        {"^b", RIGHTTOLEFT, "ab", -1, -1, -1},
        {"", NO_FLAG, "", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.text + " from " + std::to_string(c.start) +
                     (c.flags == RIGHTTOLEFT ? " right to left" : ""));
        CRegexpT<char> re(c.pattern, c.flags);
        // An uncompiled expression matches nothing, so without this check the cases that expect no
        // match could pass for the wrong reason.
        ASSERT_TRUE(re.IsCompiled());
        MatchResultT result = match(re, c.text, c.start);
        // An empty match at position 0 is still a match, as in the last case, hence >= 0.
        EXPECT_EQ(result.IsMatched(), c.matchStart >= 0);
        EXPECT_EQ(result.GetStart(), c.matchStart);
        EXPECT_EQ(result.GetEnd(), c.matchEnd);
    }
}

TEST(Regexp, ResultBufferHoldsEveryGroup)
{
    // In "xb" the second alternative matches at 1: group 2 takes the b, group 1 belongs to the
    // branch not taken and group 3 is optional. The layout still has room for all of them: 2 + 2 *
    // 4 = 10 integers.
    CRegexpT<char> re("(a)|(b)(c)?");
    ASSERT_EQ(re.GetMaxGroupNumber(), 3);

    MatchResultT result = match(re, "xb");
    // matched, highest group, then start/end of groups 0..3; absent groups are -1 -1
    EXPECT_EQ(layout(result), (std::vector<int>{1, 3, 1, 2, -1, -1, 1, 2, -1, -1}));
    EXPECT_EQ(result.MaxGroupNumber(), 3);
    EXPECT_EQ(result.GetGroupStart(2), 1);
    EXPECT_EQ(result.GetGroupEnd(2), 2);
    EXPECT_EQ(result.GetGroupStart(4), -1); // no such group
    EXPECT_EQ(result.GetGroupStart(-1), -1);

    MatchResultT none = match(re, "xyz");
    EXPECT_FALSE(none.IsMatched());
    // A failed search leaves no entries at all, so the accessors below must answer -1 without
    // reading the buffer.
    EXPECT_TRUE(layout(none).empty());
    EXPECT_EQ(none.MaxGroupNumber(), -1);
    EXPECT_EQ(none.GetStart(), -1);
    EXPECT_EQ(none.GetEnd(), -1);
}

TEST(Regexp, UncompiledExpressionAndBadArgumentsMatchNothing)
{
    CRegexpT<char> empty;
    EXPECT_FALSE(empty.IsCompiled());
    EXPECT_FALSE(match(empty, "abc").IsMatched());

    CRegexpT<char> broken("(unclosed");
    EXPECT_FALSE(broken.IsCompiled());
    EXPECT_EQ(broken.GetMaxGroupNumber(), -1);
    EXPECT_FALSE(match(broken, "(unclosed").IsMatched());

    // Recompiling replaces the pattern, and a failed compile leaves nothing behind.
    CRegexpT<char> re("a");
    EXPECT_TRUE(re.Compile("b"));
    EXPECT_TRUE(match(re, "b").IsMatched());
    EXPECT_FALSE(re.Compile("["));
    EXPECT_FALSE(match(re, "b").IsMatched());
    EXPECT_FALSE(re.Compile(nullptr));

    CRegexpT<char> any(".*");
    // The pattern matches any text, even an empty one, so a failure here can only come from the
    // arguments. A null text is refused with length 3 but taken as an empty text with length 0.
    EXPECT_FALSE(any.Match("abc", -1).IsMatched());
    EXPECT_FALSE(any.Match(nullptr, 3).IsMatched());
    EXPECT_TRUE(any.Match(nullptr, 0).IsMatched());
}

TEST(Regexp, MatchesBytesAndStopsAtTheGivenLength)
{
    // The explicit 5 keeps the bytes after the NUL, which a plain literal would lose. The c is at
    // index 3, so a length of 5 includes it and a length of 3 ends just before it.
    const std::string text("ab\0cd", 5);
    CRegexpT<char> re("c");
    EXPECT_TRUE(re.Match(text.data(), 5).IsMatched());
    EXPECT_FALSE(re.Match(text.data(), 3).IsMatched());

    // No UTF-8 decoding: "." takes one byte of a multi-byte character.
    CRegexpT<char> dot("^.$");
    EXPECT_FALSE(match(dot, "\xE4\xB8\xAD").IsMatched());
    // Bytes that are not valid UTF-8 are matched like any others.
    CRegexpT<char> high("\\xff+");
    // Where char is signed these bytes are negative values, so this also covers the range above
    // 127.
    MatchResultT result = match(high, "a\xff\xff");
    EXPECT_EQ(result.GetStart(), 1);
    EXPECT_EQ(result.GetEnd(), 3);
}

TEST(Regexp, LongTextsDoNotExhaustTheStack)
{
    // Backtracking engines that recurse per repetition fail here.
    const std::string text(300'000, 'a');
    for (const char* pattern : {"(a|b)*$", "[^,]*", "(?:a+)+$"}) {
        SCOPED_TRACE(pattern);
        CRegexpT<char> re(pattern);
        MatchResultT result = match(re, text);
        ASSERT_TRUE(result.IsMatched());
        // "[^,]*" could also succeed with an empty match, so the end offset is what shows that the
        // repetition ran through all 300,000 bytes.
        EXPECT_EQ(result.GetEnd(), static_cast<int>(text.size()));
    }
}

TEST(Regexp, ContextServesExpressionsOfDifferentSizes)
{
    // The context belongs to the caller and is passed to each call in turn: first for a pattern
    // without groups, then for one with five, then for the first again.
    CContext context;
    CRegexpT<char> small("b");
    CRegexpT<char> large("(a)(b)(c)(d)(e)");
    const char* text = "abcde";
    EXPECT_EQ(small.Match(text, 5, -1, &context).GetStart(), 1);
    MatchResultT result = large.Match(text, 5, -1, &context);
    ASSERT_TRUE(result.IsMatched());
    EXPECT_EQ(result.GetGroupStart(5), 4);
    EXPECT_EQ(result.GetGroupEnd(5), 5);
    // From position 2 only "cde" is left, so the b at 1 is out of reach; a match here would mean
    // that something from the earlier calls was still in the context.
    EXPECT_EQ(small.Match(text, 5, 2, &context).IsMatched(), false);
}
