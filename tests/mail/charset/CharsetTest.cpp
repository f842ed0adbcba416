// Charset conversion checked against iconv itself on seeded random texts and
// against known byte vectors; failures must be reported, never handed on as
// UTF-8, and no call may touch the process locale.
#include "CCodeConverter.h"
#include "CStringHelper.h"

#include "../../support/Utf8Reference.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <random>

namespace {

// The reference: one bare iconv pass over the whole text; "<fail>" when
// iconv refuses it.
std::string oracle(const char* from, const char* to, const std::string& text)
{
    // iconv_open takes the target charset first, the reverse of this function's parameters.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "<fail>";
    // iconv fails with E2BIG when the output does not fit, which would read as "<fail>". Four
    // times the input plus 16 leaves room also for short texts: the two bytes of U+00E9 get 24
    // bytes and need five in UTF-7, "+AOk-".
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* target = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &target, &outLeft);
    // Ends a shift sequence (UTF-7) as a complete conversion must.
    if (rc != static_cast<size_t>(-1))
        rc = iconv(cd, nullptr, nullptr, &target, &outLeft);
    // Closed before the result is looked at, so the failing path does not leak the descriptor.
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return "<fail>";
    // iconv counts outLeft down as it writes, so the difference is the number of bytes produced.
    out.resize(out.size() - outLeft);
    return out;
}

// UnicodeToUTF_8 returns the number of bytes it wrote, which sets the length here. A surrogate or
// a value above U+10FFFF gives an empty string. The cast needs a 32-bit wchar_t to keep code
// points above U+FFFF.
std::string utf8Of(char32_t c)
{
    char bytes[4];
    const int n = CCodeConverter::UnicodeToUTF_8(bytes, static_cast<wchar_t>(c));
    return std::string(bytes, static_cast<size_t>(n));
}

// Seeded texts of ASCII and code points from `ranges`.
std::vector<std::u32string> randomTexts(uint32_t seed, const std::vector<std::pair<char32_t, char32_t>>& ranges)
{
    // A fixed seed repeats the same texts on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(seed);
    std::vector<std::u32string> texts;
    for (int t = 0; t < 200; ++t) {
        std::u32string text;
        const int length = std::uniform_int_distribution<int>(1, 40)(random);
        for (int i = 0; i < length; ++i) {
            // About one character in three is printable ASCII, so single bytes and longer
            // sequences alternate within a text.
            if (random() % 3 == 0) {
                text += static_cast<char32_t>(std::uniform_int_distribution<int>(0x20, 0x7E)(random));
            } else {
                // The range is picked first and the code point second, so a small range is drawn
                // from as often as a large one. Both ends are inclusive, and a range must not
                // contain surrogates, which utf8Of would drop without a word.
                const auto& range = ranges[random() % ranges.size()];
                text += static_cast<char32_t>(std::uniform_int_distribution<uint32_t>(range.first, range.second)(random));
            }
        }
        texts.push_back(text);
    }
    return texts;
}

// Code points that have no UTF-8 form add nothing, so the result can stand for fewer characters
// than the text holds.
std::string utf8Of(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        out += utf8Of(c);
    return out;
}

// Used where a mismatch should print readable bytes. The loop variable must be unsigned: 0xE4
// gives digits 14 and 4, "E4", while a negative char would index before the table.
std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The same two characters, U+4E2D and U+6587, take three bytes each in UTF-8 and two each in GBK.
const std::string kZhongWenUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
const std::string kZhongWenGbk = "\xD6\xD0\xCE\xC4";

TEST(Charset, GbkConversionsMatchIconvOnRandomCjkAndAscii)
{
    // The unified CJK block of GBK.
    for (const std::u32string& text : randomTexts(27, {{0x4E00, 0x9FA5}})) {
        const std::string utf8 = utf8Of(text);
        const std::string gbk = oracle("UTF-8", "GBK", utf8);
        // If the reference itself refused the text, the comparisons below would run against the
        // marker "<fail>", so the test stops here.
        ASSERT_NE(gbk, "<fail>");
        EXPECT_EQ(CCodeConverter::Utf8ToGbk(utf8), gbk);
        EXPECT_EQ(CCodeConverter::GbkToUtf8(gbk), utf8);
        // The dispatchers get the charset names in lower case here and in upper case below; both
        // spellings must be recognised.
        EXPECT_EQ(CCodeConverter::AnyToUTF8("gbk", gbk), utf8);
        EXPECT_EQ(CCodeConverter::AnyToGBK("utf-8", utf8), gbk);
    }
    EXPECT_EQ(CCodeConverter::Utf8ToGbk(kZhongWenUtf8), kZhongWenGbk);
    EXPECT_EQ(CCodeConverter::GbkToUtf8(kZhongWenGbk), kZhongWenUtf8);
    EXPECT_EQ(CCodeConverter::GB2312ToUTF8(kZhongWenGbk), kZhongWenUtf8);
    EXPECT_EQ(CCodeConverter::AnyToGb2312("UTF-8", kZhongWenUtf8), kZhongWenGbk);
    EXPECT_EQ(CCodeConverter::AnyToGb2312("GBK", kZhongWenGbk), kZhongWenGbk);
    // The number selects the conversion: 30 turns the UTF-8 into GBK bytes, 65001 leaves it as
    // UTF-8, and 28 below takes GBK bytes to UTF-8.
    EXPECT_EQ(CCodeConverter::Utf8Transcoding(kZhongWenUtf8, 30), kZhongWenGbk);
    EXPECT_EQ(CCodeConverter::TranscodingUtf8(kZhongWenGbk, 28), kZhongWenUtf8);
    EXPECT_EQ(CCodeConverter::Utf8Transcoding(kZhongWenUtf8, 65001), kZhongWenUtf8);
}

TEST(Charset, Gb18030CoversEveryCodePointWithItsFourByteSequences)
{
    // Outside GBK: CJK extension B, Latin extended, Hangul.
    size_t fourByteTexts = 0;
    for (const std::u32string& text : randomTexts(18030, {{0x20000, 0x2A6D6}, {0x0100, 0x017F}, {0xAC00, 0xD7A3}})) {
        const std::string utf8 = utf8Of(text);
        const std::string gb18030 = oracle("UTF-8", "GB18030", utf8);
        ASSERT_NE(gb18030, "<fail>");
        // The comparison adds 1 for each text that GBK cannot hold. The check after the loop needs
        // at least one, or the test would show nothing that GBK does not already cover.
        fourByteTexts += oracle("UTF-8", "GBK", utf8) == "<fail>";
        EXPECT_EQ(CCodeConverter::AnyToUTF8("GB18030", gb18030), utf8);
        // The wide string takes one element per code point, which holds for U+20000 and above only
        // where wchar_t has 32 bits.
        EXPECT_EQ(CCodeConverter::GB18030ToUnicode(gb18030), std::wstring(text.begin(), text.end()));
        EXPECT_EQ(CCodeConverter::UnicodeToGB18030(std::wstring(text.begin(), text.end())), gb18030);
        EXPECT_EQ(CCodeConverter::UnicodeToUtf8(std::wstring(text.begin(), text.end())), utf8);
    }
    EXPECT_GT(fourByteTexts, 0u);
    // A fixed vector that does not depend on the oracle: the first code point of CJK extension B
    // as one four-byte sequence.
    EXPECT_EQ(hexOf(CCodeConverter::UnicodeToGB18030(L"\U00020000")), "95328236");
}

TEST(Charset, FailuresAreReportedAndNeverPassedOffAsUtf8)
{
    // The call is stored and run later, inside the capture, so `output` is compared with exactly
    // what that one call prints.
    struct Case {
        const char* what;
        std::function<std::string()> call;
        std::string result;
        std::string output;
    };
    // C3 opens a two-byte sequence, but "(" is no continuation byte.
    const std::string badUtf8 = "ab\xC3(";
    // 81 is a GBK lead byte whose second byte is absent.
    const std::string badGbk = "ab\x81";
    // Two ways of failing are pinned down. A failed conversion to GBK returns its input unchanged;
    // a failed one to UTF-8 returns an empty string, since its input must not pass for UTF-8. An
    // empty charset name converts nothing and prints nothing. The bytes 81 40 lie outside GB2312,
    // so that row succeeds only if the label is widened to GBK. The text with a zero byte is built
    // with an explicit length, because a plain literal would end at the zero by itself.
    const std::vector<Case> cases = {
        {"invalid UTF-8 to GBK comes back as it was", [&] { return CCodeConverter::Utf8ToGbk(badUtf8); }, badUtf8,
         "\niconv failed!!!\ntranscoingIconv from utf-8 to gbk error!"},
        {"a character GBK lacks", [] { return CCodeConverter::Utf8ToGbk("\xF0\x9F\x98\x80"); }, "\xF0\x9F\x98\x80",
         "\niconv failed!!!\ntranscoingIconv from utf-8 to gbk error!"},
        {"GBK cut short", [&] { return CCodeConverter::GbkToUtf8(badGbk); }, "",
         "\niconv failed!!!\ntranscoingIconv from gbk to utf-8 error!"},
        {"GBK through the dispatcher", [&] { return CCodeConverter::AnyToUTF8("GBK", badGbk); }, "",
         "\niconv failed!!!\nOn CParseMime::AnyToUTF8 GBKToUTF8 fail!"},
        {"text claimed UTF-8", [&] { return CCodeConverter::AnyToUTF8("utf-8", badUtf8); }, "", "\niconv failed!!!"},
        {"an unknown charset", [] { return CCodeConverter::transcoingIconv("x-no-such", "gbk", "abc"); }, "abc",
         "\niconv_open failed!!!\ntranscoingIconv from x-no-such to gbk error!"},
        {"an unknown charset into UTF-8", [] { return CCodeConverter::AnyToUTF8("x-no-such", "abc"); }, "",
         "\niconv_open failed!!!"},
        {"empty text", [] { return CCodeConverter::Utf8ToGbk(""); }, "", ""},
        {"a zero byte ends the text", [] { return CCodeConverter::Utf8ToGbk(std::string("ab\0cd", 5)); }, "ab", ""},
        {"ISO-8859-1 is converted", [] { return CCodeConverter::AnyToUTF8("ISO-8859-1", "Andr\xE9"); },
         "Andr\xC3\xA9", ""},
        {"GB2312 label read as GBK", [] { return CCodeConverter::AnyToUTF8("gb2312", "\x81\x40"); },
         oracle("GBK", "UTF-8", "\x81\x40"), ""},
        {"no charset", [&] { return CCodeConverter::AnyToUTF8("", badGbk); }, badGbk, ""},
        // Output four times the input: the buffer grows past twice.
        {"output beyond twice the input", [] { return CCodeConverter::transcoingIconv("UTF-8", "UTF-7", "\xC3\xA9"); },
         oracle("UTF-8", "UTF-7", "\xC3\xA9"), ""},
    };
    for (const Case& c : cases) {
        // Google Test allows one stdout capture at a time, so each start needs its
        // GetCapturedStdout before the next round.
        testing::internal::CaptureStdout();
        const std::string result = c.call();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.what;
        EXPECT_EQ(hexOf(result), hexOf(c.result)) << c.what;
    }

    // The two forms report differently, convert by false and GB2312ToUTF_8 by -1. After the second
    // the string must be empty, so neither its old content nor the "ab" ahead of the fault can be
    // taken for a result.
    std::string out = "keep";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CCodeConverter::convert("GBK", "UTF-8", badGbk, out));
    EXPECT_EQ(CCodeConverter::GB2312ToUTF_8(out, badGbk.data(), badGbk.size()), -1);
    EXPECT_EQ(out, "");
    testing::internal::GetCapturedStdout();
    // The length argument bounds the input: two of the four bytes are one GBK character, so only
    // the first comes out.
    EXPECT_EQ(CCodeConverter::GB2312ToUTF_8(out, kZhongWenGbk.data(), 2), 0);
    EXPECT_EQ(out, "\xE4\xB8\xAD");
}

TEST(Charset, OnlyWellFormedUtf8UpToU10FFFFCountsAsUtf8)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool wellFormed;
    };
    // Each malformed row breaks a different rule. F4 9A 92 8C would decode to 0x100000 + 0x1A000 +
    // 0x480 + 0x0C = 0x11A48C, above U+10FFFF; F4 90 80 80 is 0x110000, the first value past the
    // end. E0 80 AF would give 0x2F, which has a one-byte form. The valid rows sit right beside
    // these limits, so a check that is too strict fails as well.
    const std::vector<Case> cases = {
        {"above U+10FFFF", "a\xF4\x9A\x92\x8C", false},
        {"just above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"five-byte form", "\xF8\x88\x80\x80\x80", false},
        {"six-byte form", "\xFC\x84\x80\x80\x80\x80", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"overlong two bytes", "\xC0\x80", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
        {"cut short at the end", "abcdefgh\xE4\xB8", false},
        {"lone continuation after ASCII run", "abcdefghij\x80", false},
        {"a sequence broken by ASCII", "\xE4\xB8" + std::string(16, 'a') + "\xAD", false},
        {"FE and FF", "\xFE\xFF", false},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"U+D7FF and U+E000", "\xED\x9F\xBF\xEE\x80\x80", true},
        {"U+FFFF", "\xEF\xBF\xBF", true},
        {"mixed text", "0123456789" + kZhongWenUtf8 + "\xF0\x9F\x98\x80xyz", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCodeConverter::isWellFormedUtf8(c.bytes.data(), c.bytes.size()), c.wellFormed) << c.what;
        // Between ASCII, at every place against the check's 16-byte blocks:
        // a sequence across a block's end, a cut one before a block of
        // ASCII, a fault in the last bytes after the blocks.
        for (size_t before = 0; before <= 17; ++before) {
            for (size_t after : {0, 1, 16, 31}) {
                // ASCII on either side can neither complete a cut sequence nor damage a whole one,
                // so the verdict for the bytes alone holds for every padding.
                const std::string text = std::string(before, 'a') + c.bytes + std::string(after, 'z');
                EXPECT_EQ(CCodeConverter::isWellFormedUtf8(text.data(), text.size()), c.wellFormed)
                    << c.what << " after " << before << " bytes, before " << after;
            }
        }
        // A refused conversion must leave the caller's string as it was, while AnyToUTF8, which
        // returns its text, gives an empty one.
        std::string out = "untouched";
        testing::internal::CaptureStdout();
        // UTF-8 to UTF-8 is where iconv passes such bytes on.
        EXPECT_EQ(CCodeConverter::convert("UTF-8", "UTF-8", c.bytes, out), c.wellFormed) << c.what;
        EXPECT_EQ(hexOf(out), hexOf(c.wellFormed ? c.bytes : "untouched")) << c.what;
        EXPECT_EQ(hexOf(CCodeConverter::AnyToUTF8("utf-8", c.bytes)), hexOf(c.wellFormed ? c.bytes : ""))
            << c.what;
        testing::internal::GetCapturedStdout();
    }
    // Wide text beyond Unicode does not come out as UTF-8 either.
    testing::internal::CaptureStdout();
    // A literal cannot name a code point above U+10FFFF, so the value goes through a cast. It is
    // the one that F4 9A 92 8C would decode to.
    EXPECT_EQ(CCodeConverter::UnicodeToUtf8(std::wstring(1, static_cast<wchar_t>(0x11A48C))), "");
    testing::internal::GetCapturedStdout();
}

TEST(Charset, Utf8CheckAgreesWithDecodingOnRandomAndDamagedText)
{
    // Texts of ASCII runs and characters of every length, the edges of the
    // ranges among them, then damaged at random: a byte changed, dropped or
    // put in, a run of ASCII put in, or the text cut.
    const std::vector<char32_t> edges = {0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
    // One generator drives both the building and the damage, so adding or removing a draw anywhere
    // changes all the texts after it.
    std::mt19937 random(8);
    // Captures the generator by reference, so its draws advance the same sequence as those made
    // directly in the loop.
    const auto between = [&random](uint32_t low, uint32_t high) {
        return static_cast<char32_t>(std::uniform_int_distribution<uint32_t>(low, high)(random));
    };
    size_t wellFormed = 0;
    for (int t = 0; t < 3000; ++t) {
        std::string text;
        const int pieces = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < pieces; ++i) {
            // The pieces are well-formed by construction: the two ranges below stop at D7FF and
            // resume at E000, leaving out the surrogates.
            switch (random() % 4) {
            case 0:
                // A run of 0 to 19 equal characters from 0x20 to 0x7E. Runs of 16 and more can
                // fill a whole block of the check with ASCII.
                text += std::string(random() % 20, static_cast<char>(0x20 + random() % 95));
                break;
            case 1:
                // The encoded length changes between 7F and 80, 7FF and 800, FFFF and 10000; D7FF
                // and E000 enclose the surrogates.
                text += utf8Of(edges[random() % edges.size()]);
                break;
            case 2:
                text += utf8Of(between(0x80, 0xD7FF));
                break;
            default:
                text += utf8Of(between(0xE000, 0x10FFFF));
            }
        }
        // The empty test comes first because the position below is taken modulo the size. About
        // half of the other texts stay undamaged.
        if (!text.empty() && random() % 2) {
            const size_t at = random() % text.size();
            switch (random() % 5) {
            case 0:
                // Only the low eight bits are kept, so any byte can result, even the old one.
                // Damaged text may thus still be well-formed, which is why the expected verdict
                // comes from decoding and not from whether damage was done.
                text[at] = static_cast<char>(random());
                break;
            case 1:
                text.erase(at, 1);
                break;
            case 2:
                text.insert(at, 1, static_cast<char>(0x80 + random() % 0x80));
                break;
            case 3:
                text.insert(at, random() % 40, 'a');
                // Between two characters the run does no harm; inside one it parts a lead byte
                // from its continuation bytes, by up to 39 bytes and so across blocks.
                break;
            default:
                // `at` is below the size, so at least one byte goes. The cut may fall within a
                // character or at its edge.
                text.resize(at);
            }
        }
        const bool expected = decodesAsUtf8(text);
        wellFormed += expected;
        ASSERT_EQ(CCodeConverter::isWellFormedUtf8(text.data(), text.size()), expected) << hexOf(text);
    }
    // Both verdicts were reached often.
    EXPECT_GT(wellFormed, 1000u);
    // Fewer than 2500 of the 3000 texts well-formed means that more than 500 were malformed.
    EXPECT_LT(wellFormed, 2500u);
}

// UTF-8 from the GB charsets is not checked after iconv: it maps each
// sequence to a Unicode scalar value. Every two-byte sequence each accepts,
// and the four-byte ones of GB18030 around the edges of its ranges, a row of
// them at a time, come out well-formed and as iconv gives them.
TEST(Charset, GbCharsetsGiveWellFormedUtf8)
{
    // Asks iconv itself whether a sequence stands for a character, so that no table of valid
    // ranges has to be kept here.
    const auto acceptedAlone = [](iconv_t cd, const std::string& sequence) {
        // With null input iconv returns to its initial state. The descriptor is shared by the
        // whole scan, and a refused sequence must not affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Must hold the UTF-8 of one sequence: a lack of room would also return -1 and be taken
        // for a refusal.
        char out[16];
        char* in = const_cast<char*>(sequence.data());
        size_t inLeft = sequence.size();
        char* target = out;
        size_t outLeft = sizeof out;
        return iconv(cd, &in, &inLeft, &target, &outLeft) != static_cast<size_t>(-1);
    };
    // The ASSERT leaves only this lambda, so the scan goes on after a bad row. A row can be empty,
    // as for GB2312 with lead byte 81; convert must then succeed and give empty text.
    const auto checkRow = [](const char* charset, const std::string& row) {
        std::string out;
        ASSERT_TRUE(CCodeConverter::convert(charset, "UTF-8", row, out)) << charset << " " << hexOf(row.substr(0, 4));
        EXPECT_EQ(out, oracle(charset, "UTF-8", row)) << charset;
        EXPECT_TRUE(decodesAsUtf8(out)) << charset << " " << hexOf(row.substr(0, 4));
    };
    for (const char* charset : {"GBK", "GB2312", "GB18030"}) {
        iconv_t cd = iconv_open("UTF-8", charset);
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        // 126 lead bytes by 191 trail bytes make 24066 candidates per charset. Joining the
        // accepted ones into rows keeps it to one convert call per lead byte.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            std::string row;
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const std::string sequence = {static_cast<char>(lead), static_cast<char>(trail)};
                if (acceptedAlone(cd, sequence))
                    row += sequence;
            }
            checkRow(charset, row);
        }
        iconv_close(cd);
    }
    // U+0080 and U+FFFF, U+10000, U+10FFFF (E3 32 9A 35) and past it.
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    // Second and fourth bytes run over the digits 30 to 39 and the third over 81 to FE, so each
    // first byte has 10 * 126 * 10 = 12600 candidates. Those that iconv refuses drop out of the
    // row.
    for (int first : {0x81, 0x84, 0x90, 0xE3, 0xFE}) {
        std::string row;
        for (int second = 0x30; second <= 0x39; ++second)
            for (int third = 0x81; third <= 0xFE; ++third)
                for (int fourth = 0x30; fourth <= 0x39; ++fourth) {
                    const std::string sequence = {static_cast<char>(first), static_cast<char>(second),
                                                  static_cast<char>(third), static_cast<char>(fourth)};
                    if (acceptedAlone(cd, sequence))
                        row += sequence;
                }
        checkRow("GB18030", row);
    }
    iconv_close(cd);
}

TEST(Charset, BufferFormsClearTheBufferAndRefuseWhatDoesNotFit)
{
    char buffer[8];
    // Filled with a non-zero byte, so the six zeros expected after D6 D0 prove that the whole
    // buffer was cleared.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(CCodeConverter::code_convert("utf-8", "gbk", kZhongWenUtf8.data(), 3, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("\xD6\xD0\0\0\0\0\0\0", 8));

    // One capture spans the three failing calls, so the expected text is their messages joined in
    // call order.
    testing::internal::CaptureStdout();
    // The two characters need four GBK bytes and three are offered. The first would fit, but the
    // buffer must come back as zeros, not with half the text.
    EXPECT_EQ(CCodeConverter::code_convert("utf-8", "gbk", kZhongWenUtf8.data(), 6, buffer, 3), -1);
    EXPECT_EQ(std::string(buffer, 3), std::string(3, '\0'));
    EXPECT_EQ(CCodeConverter::UTF_8ToGB2312(buffer, sizeof buffer, "\xC3(", 2), -1);
    EXPECT_EQ(CCodeConverter::code_convert("x-no-such", "gbk", "a", 1, buffer, sizeof buffer), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\niconv failed!!!\niconv fail\niconv_open failed!!!");
    EXPECT_EQ(CCodeConverter::UTF_8ToGB2312(buffer, sizeof buffer, kZhongWenUtf8.data(), 6), 0);
    EXPECT_EQ(std::string(buffer, 4), kZhongWenGbk);
}

TEST(Charset, SingleCharactersAndTextTests)
{
    struct Case {
        char32_t c;
        std::string hex;
    };
    // The last and first values around each change of length, then two values without a UTF-8
    // form. 4E2D splits into 4, 38 and 2D, giving E4, B8 and AD.
    const std::vector<Case> cases = {{U'A', "41"},          {0xE9, "C3A9"},      {0x7FF, "DFBF"},
                                     {0x800, "E0A080"},     {0x4E2D, "E4B8AD"},  {0xFFFF, "EFBFBF"},
                                     {0x20000, "F0A08080"}, {0x10FFFF, "F48FBFBF"}, {0xD800, ""},
                                     {0x110000, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(hexOf(utf8Of(c.c)), c.hex) << std::hex << static_cast<uint32_t>(c.c);
        // For the two values without a form the oracle would return "<fail>", not an empty string.
        if (!c.hex.empty()) {
            // The code point's own memory serves as UTF-32LE input, 41 00 00 00 for "A", which
            // assumes a little-endian machine.
            const char32_t one[] = {c.c};
            EXPECT_EQ(utf8Of(c.c), oracle("UTF-32LE", "UTF-8", std::string(reinterpret_cast<const char*>(one), 4)));
        }
    }
    wchar_t wide = 0;
    CCodeConverter::UTF_8ToUnicode(&wide, "\xE4\xB8\xAD");
    EXPECT_EQ(wide, L'\x4E2D');

    EXPECT_FALSE(CCodeConverter::isIncludeChinese("abc"));
    EXPECT_FALSE(CCodeConverter::isIncludeChinese(""));
    // A single byte above 7F between ASCII letters, as in Latin-1 text, is not enough; the pair D6
    // D0 is.
    EXPECT_FALSE(CCodeConverter::isIncludeChinese("a\xE9z"));
    EXPECT_TRUE(CCodeConverter::isIncludeChinese("\xD6\xD0"));

    // True means equal, unlike the C function of that name, which returns 0. No length is passed,
    // so a longer or shorter string differs.
    EXPECT_TRUE(CStringHelper::strncasecmp("utf-8", "UTF-8"));
    EXPECT_TRUE(CStringHelper::strncasecmp("", ""));
    EXPECT_FALSE(CStringHelper::strncasecmp("UTF-8", "UTF-8 "));
    EXPECT_FALSE(CStringHelper::strncasecmp("UTF-8", "UTF-"));
    EXPECT_FALSE(CStringHelper::strncasecmp("GBK", "GBJ"));
}

TEST(Charset, NoCallChangesTheProcessLocale)
{
    // With a null name setlocale only queries. Its result may be overwritten by a later call, so
    // it is copied into a string.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"C", "C.utf8", "POSIX"}) {
        // Not every system has each of these locales. A null result leaves the current one in
        // place, and the name is skipped.
        if (!std::setlocale(LC_ALL, name))
            continue;
        // Asked again rather than taken from `name`, since the library may report another
        // spelling; glibc reports POSIX as "C".
        const std::string current = std::setlocale(LC_ALL, nullptr);
        testing::internal::CaptureStdout();
        // The "C" locale knows no Chinese characters, so a correct result under it shows that the
        // conversion does not depend on the locale.
        EXPECT_EQ(CCodeConverter::GB18030ToUnicode(kZhongWenGbk), L"\x4E2D\x6587") << name;
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), current);
        EXPECT_EQ(CCodeConverter::UnicodeToUtf8(L"\x4E2D\x6587"), kZhongWenUtf8) << name;
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), current);
        EXPECT_EQ(CCodeConverter::AnyToUTF8("GB18030", kZhongWenGbk), kZhongWenUtf8) << name;
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), current);
        EXPECT_EQ(CCodeConverter::Utf8ToGbk("\xC3("), "\xC3(") << name;
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), current);
        testing::internal::GetCapturedStdout();
    }
    // The locale belongs to the whole process, so tests that run later would otherwise inherit the
    // last name tried. The checks above are EXPECTs, so a failure still reaches this line.
    std::setlocale(LC_ALL, before.c_str());
}

} // namespace
