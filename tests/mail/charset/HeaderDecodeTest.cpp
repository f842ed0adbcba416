// Mail header texts with MIME encoded words turned into UTF-8.
#include "swap_code.h"

#include "encode/Base64.h"

#include <gtest/gtest.h>

namespace {

// Lets a row state its raw bytes and have them encoded here, instead of carrying base64 text that
// nobody can check by eye.
std::string base64(const std::string& bytes)
{
    return mivat::encode::Base64::encode(bytes.data(), bytes.size());
}

TEST(HeaderDecode, EncodedWordsAreDecodedAndOtherTextKept)
{
    struct Case {
        std::string header;
        std::string decoded;
    };
    const std::string zhong = "\xE4\xB8\xAD";
    const std::string wen = "\xE6\x96\x87";
    // "5Lit" is base64 for E4 B8 AD and "zsQ=" for the GBK bytes CE C4. In "utf-8*zh" the part
    // from the asterisk on does not count towards the charset name. "/w==" decodes to the single
    // byte FF, which is not UTF-8, so the whole word stays as written.
    const std::vector<Case> cases = {
        {"=?UTF-8?B?5Lit5paH?=", zhong + wen},
        {"=?GBK?B?1tDOxA==?=", zhong + wen},
        {"=?gb2312?b?1tDOxA==?=", zhong + wen},
        {"=?GB18030?B?" + base64("\x95\x32\x82\x36") + "?=", "\xF0\xA0\x80\x80"},
        {"=?UTF-8?Q?=E4=B8=AD_x?=", zhong + " x"},
        {"=?utf-8?q?abc?=", "abc"},
        {"=?GBK?Q?=D6=D0=CE=C4?=", zhong + wen},
        {"=?ISO-8859-1?Q?Andr=E9?= Pirard", "Andr\xC3\xA9 Pirard"},
        {"=?utf-8*zh?B?5Lit?=", zhong},
        // Adjacent words join; blanks elsewhere stay.
        {"=?UTF-8?B?5Lit?= =?UTF-8?B?5paH?=", zhong + wen},
        {"=?UTF-8?B?5Lit?=\r\n\t=?GBK?B?zsQ=?=", zhong + wen},
        {"Re: =?UTF-8?B?5Lit5paH?=", "Re: " + zhong + wen},
        {"=?UTF-8?B?5Lit?= <li@example.com>", zhong + " <li@example.com>"},
        {"a =?UTF-8?B?5Lit?= b", "a " + zhong + " b"},
        {"  =?UTF-8?B?5Lit?=  ", "  " + zhong + "  "},
        // What does not decode stays as it was written.
        {"plain text, no words", "plain text, no words"},
        {"=?x-no-such?B?5Lit?=", "=?x-no-such?B?5Lit?="},
        {"=?UTF-8?B?/w==?= end", "=?UTF-8?B?/w==?= end"},
        {"=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
        {"=?UTF-8?B?5L it?=", "=?UTF-8?B?5L it?="},
        {"=?UTF-8?B?5Lit", "=?UTF-8?B?5Lit"},
        {"=??B?5Lit?=", "=??B?5Lit?="},
        {"1+1=?2 =?UTF-8?B?5Lit?=", "1+1=?2 " + zhong},
        // An encoded text holds no "?": the word ends at its third "?".
        {"=?UTF-8?Q?a?b?=", "=?UTF-8?Q?a?b?="},
        {"=?a?b?c=?UTF-8?B?5Lit?=", "=?a?b?c" + zhong},
        {"=?UTF-8?B?5Lit?==?UTF-8?B?5paH?=", zhong + wen},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases)
        EXPECT_EQ(swap_code::DecodeAndToLocal(c.header), c.decoded) << c.header;
    // Headers are mail content: none of it reaches the output.
    const std::string output = testing::internal::GetCapturedStdout();
    // Searched for these two strings rather than required to be empty, because the rows that fail
    // to convert may still print error messages.
    EXPECT_EQ(output.find("5Lit"), std::string::npos) << output;
    EXPECT_EQ(output.find("strContent:"), std::string::npos) << output;
}

TEST(HeaderDecode, MalformedWordsInBulkStayAsWrittenAroundGoodOnes)
{
    // Word starts that never close, with and without blanks, then one that does.
    std::string malformed;
    // The last piece, at the odd index 19999, is "=?a?b?c" and touches the good word, whose start
    // must be found even though another word is still open.
    for (int i = 0; i < 20000; ++i)
        malformed += i % 2 ? "=?a?b?c" : "=?UTF-8?B?5Lit ";
    EXPECT_EQ(swap_code::DecodeAndToLocal(malformed + "=?UTF-8?B?5Lit?="), malformed + "\xE4\xB8\xAD");
}

TEST(HeaderDecode, TraceLinesOnlyWhenAskedFor)
{
    swap_code::setTrace(true);
    testing::internal::CaptureStdout();
    swap_code::DecodeAndToLocal("=?UTF-8?B?5Lit?=");
    const std::string output = testing::internal::GetCapturedStdout();
    // The switch outlasts the call, so it is turned off before the check, whatever the check says;
    // other tests expect no trace.
    swap_code::setTrace(false);
    EXPECT_EQ(output, "\nchs:UTF-8\nstrCode:B\nstrContent:5Lit");
}

TEST(HeaderDecode, TransferEncodingsUndone)
{
    struct Case {
        const char* encoding;
        std::string text;
        std::string decoded;
    };
    // Base64 ends at the first "=" or blank: "YW Jj" decodes only "YW", one whole byte, "a". Q
    // turns "_" into a blank while quoted-printable keeps it and drops "=" at a line's end. A "="
    // without two hex digits stays, and any other encoding name returns the text unchanged.
    const std::vector<Case> cases = {
        {"B", "5Lit", "\xE4\xB8\xAD"},
        {"base64", "YWJj=ZGVm", "abc"},
        {"BASE64", "YW Jj", "a"},
        {"Q", "a_b=3D=3dc", "a b==c"},
        {"Q", "=4", "=4"},
        {"Q", "=ZZ", "=ZZ"},
        {"quoted-printable", "a_b=\r\nc=41", "a_bcA"},
        {"quoted-printable", "x=\ny", "xy"},
        {"8bit", "=41_", "=41_"},
        {"", "=41", "=41"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(swap_code::decode(c.encoding, c.text), c.decoded) << c.encoding << " " << c.text;
}

} // namespace
