/*
 * Checks how page addresses for applications are put together and signed: empty values are
 * dropped, a timestamp is added, the sorted parameters plus the key are hashed, and the values are
 * percent-encoded afterwards. The tests work out the expected signature themselves with an
 * independent MD5 and compare whole addresses, first through the page functions, then through the
 * single signing steps, and finally through the C functions. SetUp stores the signing key and
 * startPlatform the configuration; the C functions additionally share the JSON text in
 * zb::g_strJsonData, which a test reads after the call.
 */
#include "../account/AccountFixture.h"
#include "../account/OpenSslOracle.h"

#include "applications/AppUrl.h"
#include "applications/AppUrlExports.h"
#include "common/CInterface.h"
#include "common/Globals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace t = zemto::test;
namespace zb = zemto::business;
namespace oracle = zemto::test::oracle;
using ::testing::MatchesRegex;

namespace {

// The gateway address that the fixture's configuration is expected to hold; one test below
// replaces it.
const std::string kBase = "http://127.0.0.1/isv/app";

class AppUrl : public t::AccountFixture {
protected:
    void SetUp() override
    {
        startPlatform();
        addSetting("isv.gateway.signKey", t::kSignKey);
    }

    // The value of the parameter `key` in an address; "" when it is absent.
    static std::string parameterOf(const std::string& address, const std::string& key)
    {
        // The mark is searched with its separator in front, so asking for "id" does not stop
        // inside "app_id=12".
        const std::string mark = key + "=";
        size_t start = address.find("?" + mark);
        if (start == std::string::npos) {
            start = address.find("&" + mark);
        }
        if (start == std::string::npos) {
            return "";
        }
        // Skips the separator and "key=". For the last parameter find gives npos, and substr then
        // takes everything up to the end.
        start += 1 + mark.size();
        return address.substr(start, address.find('&', start) - start);
    }

    // The 14 timestamp digits of an address.
    static std::string timestampOf(const std::string& address)
    {
        const std::string timestamp = parameterOf(address, "timestamp");
        EXPECT_THAT(timestamp, MatchesRegex("[0-9]{14}"));
        return timestamp;
    }

    // The address the gateway expects for `parameters` (sorted, none empty,
    // "timestamp" included): the signature over the text plus the key, then
    // the text with "sign" in its place.
    static std::string expectedAddress(const std::string& base, const std::vector<std::string>& sortedPairs)
    {
        // The text is hashed without "sign", since a signature cannot cover itself; the key is
        // appended directly, with no separator. Values are used as given, so this helper fits only
        // values that need no percent-encoding.
        std::string text;
        for (const std::string& pair : sortedPairs) {
            text += (text.empty() ? "" : "&") + pair;
        }
        const std::string sign = oracle::md5Hex(text + t::kSignKey);
        std::string query;
        bool placed = false;
        for (const std::string& pair : sortedPairs) {
            // Puts "sign" before the first key that sorts after it. With is_client, owner_id and
            // timestamp it lands between owner_id and timestamp.
            if (!placed && pair.compare(0, pair.find('='), "sign") > 0) {
                query += (query.empty() ? "" : "&") + ("sign=" + sign);
                placed = true;
            }
            query += (query.empty() ? "" : "&") + pair;
        }
        // Reached when no key sorts after "sign"; the signature is then the last parameter.
        if (!placed) {
            query += "&sign=" + sign;
        }
        return base + "?" + query;
    }
};

TEST_F(AppUrl, AnApplicationPageIsSignedOverItsSortedParameters)
{
    // The clock is read before and after the call, so the test holds even when the second changes
    // in between. The timestamps have a fixed length with the largest unit first, so comparing
    // them as texts compares the times.
    const std::string before = zb::localTimestamp();
    std::string address;
    EXPECT_EQ(zb::getApplicationURL(address, "12", "34", "56", "78", "1"), 0);
    const std::string after = zb::localTimestamp();

    const std::string T = timestampOf(address);
    EXPECT_GE(T, before);
    EXPECT_LE(T, after);
    EXPECT_EQ(address, expectedAddress(kBase, {"action=802", "application_id=12", "instance_id=34", "is_client=0",
                                               "owner_id=78", "timestamp=" + T, "ukey=1", "user_id=56", "ver=1.0"}));
    // Repeats the check with the layout written out, so that a mistake in expectedAddress about
    // order or the place of "sign" would show.
    EXPECT_THAT(address, MatchesRegex(kBase + "\\?action=802&application_id=12&instance_id=34&is_client=0&owner_id=78"
                                              "&sign=[0-9a-f]{32}&timestamp=[0-9]{14}&ukey=1&user_id=56&ver=1\\.0"));
}

TEST_F(AppUrl, ADetailPageIsSignedOverItsOwnParameters)
{
    std::string address;
    EXPECT_EQ(zb::getApplicationDetailUrl(address, "12", "56", "1"), 0);
    const std::string T = timestampOf(address);
    EXPECT_EQ(address, expectedAddress(kBase, {"action=100", "app_id=12", "timestamp=" + T, "ukey=1", "user_id=56"}));
}

TEST_F(AppUrl, IsClientIsZeroOnlyForTheUkeyOne)
{
    struct Case {
        std::string ukey;
        const char* isClient;
    };
    // The comparison is with the exact text "1": a leading zero, a leading space, a second digit
    // or an empty ukey all give is_client=1.
    for (const Case& c : {Case{"1", "is_client=0"}, Case{"01", "is_client=1"}, Case{"11", "is_client=1"},
                          Case{" 1", "is_client=1"}, Case{"", "is_client=1"}}) {
        SCOPED_TRACE("[" + c.ukey + "]");
        std::string address;
        ASSERT_EQ(zb::getApplicationURL(address, "12", "34", "56", "78", c.ukey), 0);
        EXPECT_NE(address.find(c.isClient), std::string::npos);
        // An empty ukey drops its parameter from the text and the signature.
        EXPECT_EQ(address.find("ukey=") != std::string::npos, !c.ukey.empty());
    }
}

TEST_F(AppUrl, EmptyValuesAreLeftOutOfTheTextAndTheSignature)
{
    std::string address;
    // The fifth value, the owner, is empty. The expected text below has no owner_id at all, so a
    // signature over "owner_id=" would not match.
    ASSERT_EQ(zb::getApplicationURL(address, "12", "34", "56", "", "1"), 0);
    const std::string T = timestampOf(address);
    EXPECT_EQ(address.find("owner_id"), std::string::npos);
    EXPECT_EQ(address, expectedAddress(kBase, {"action=802", "application_id=12", "instance_id=34", "is_client=0",
                                               "timestamp=" + T, "ukey=1", "user_id=56", "ver=1.0"}));
}

TEST_F(AppUrl, TheBaseGetsOneQuestionMarkUnlessItIsEmpty)
{
    struct Case {
        const char* base;
        const char* prefix;
    };
    // Only a question mark at the very end is reused. A base with "?x=1" inside gets a second one,
    // and an empty base gets none, so the address starts with the first parameter.
    for (const Case& c : {Case{"http://g/app?", "http://g/app?action="}, Case{"http://g/", "http://g/?action="},
                          Case{"", "action="}, Case{"http://g/a?x=1", "http://g/a?x=1?action="}}) {
        SCOPED_TRACE(c.base);
        zb::config.isvGatewayUrl = c.base;
        std::string address;
        ASSERT_EQ(zb::getApplicationDetailUrl(address, "12", "56", "1"), 0);
        // rfind with position 0 looks only at the start of the address, so this is a prefix test.
        EXPECT_EQ(address.rfind(c.prefix, 0), 0u) << address;
    }
}

TEST_F(AppUrl, ATimestampGivenByTheCallerIsKeptAndSigned)
{
    // The parameters are given out of order and come back sorted. The hash covers a, b and
    // timestamp plus the key, while the sent text has "sign" between b and timestamp.
    zb::ParameterSet parameters = {{"b", "2"}, {"a", "1"}, {"timestamp", "20240102030405"}};
    const zb::ParameterSet sent = zb::buildRequestPara(parameters, "key");
    EXPECT_EQ(zb::requestParaToString(sent),
              "a=1&b=2&sign=" + oracle::md5Hex("a=1&b=2&timestamp=20240102030405key") + "&timestamp=20240102030405");
    // Another second signs differently.
    zb::ParameterSet later = {{"b", "2"}, {"a", "1"}, {"timestamp", "20240102030406"}};
    EXPECT_NE(zb::buildRequestPara(later, "key").at("sign"), sent.at("sign"));

    // Without one, the local time is added to the caller's set.
    zb::ParameterSet plain = {{"a", "1"}};
    zb::buildRequestPara(plain, "key");
    EXPECT_THAT(plain.at("timestamp"), MatchesRegex("[0-9]{14}"));
}

TEST_F(AppUrl, TheSigningStepsWorkOnTheTextAsItIs)
{
    // Removes "sign" and "sign_type" in any case, as well as empty values. The name has to match
    // as a whole: "signs" stays.
    EXPECT_TRUE(zb::filterPara({{"Sign", "x"}, {"SIGN_TYPE", "MD5"}, {"a", ""}}).empty());
    EXPECT_EQ(zb::filterPara({{"signs", "x"}, {"sign", "y"}}), (zb::ParameterSet{{"signs", "x"}}));
    EXPECT_EQ(zb::requestParaToString({{"a", "b"}}), "a=b");
    EXPECT_EQ(zb::requestParaToString({}), "");
    // Below the page functions nothing is escaped or refused.
    EXPECT_EQ(zb::requestParaToString({{"a", "x&y=z"}}), "a=x&y=z");
    // The hashed text is "a=x&y" followed by the key "k", with no encoding. Encoding has to come
    // after signing, otherwise the two sides would hash different texts.
    EXPECT_EQ(zb::buildRequestSign({{"a", "x&y"}}, "k", "MD5", "utf-8"), oracle::md5Hex("a=x&yk"));

    // The method name is accepted in small letters too, and the charset does not change the result
    // here. An unknown method gives an empty signature instead of an error.
    EXPECT_EQ(zb::mySign("text", "md5", "gbk"), oracle::md5Hex("text"));
    EXPECT_EQ(zb::mySign("text", "SHA1", "utf-8"), "");

    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // The result is true for equal texts, the reverse of the C library function with this name,
    // which returns 0 for them. There is no length argument either, so "sign" and "signs" differ.
    // Only ASCII letters are folded: the last pair is a small and a capital umlaut in UTF-8 and
    // counts as different.
    for (const Case c : {Case{"", "", true}, Case{"md5", "MD5", true}, Case{"Sign_Type", "SIGN_TYPE", true},
                         Case{"sign", "signs", false}, Case{"a", "b", false}, Case{"\xc3\xa4", "\xc3\x84", false}}) {
        EXPECT_EQ(zb::strncasecmp(c.a, c.b), c.equal) << c.a << " " << c.b;
    }
}

// The query of an address as a gateway reads it: pairs split at "&" and at
// their first "=", values percent-decoded.
std::map<std::string, std::string> decodedQuery(const std::string& address)
{
    // The map sorts by key, so a caller can walk through it and get the parameters in the order in
    // which they were signed.
    std::map<std::string, std::string> pairs;
    const std::string query = address.substr(address.find('?') + 1);
    size_t start = 0;
    // At the last pair `end` is the size of the query, so `start` becomes one more than the size
    // and the loop ends.
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        std::string value;
        for (size_t i = equals + 1; i < pair.size(); ++i) {
            // Needs two characters after the percent sign: in "a=%41" the sign is at 2, and 2 + 2
            // is below the size 5. The value is read as hexadecimal and i moves past both digits.
            if (pair[i] == '%' && i + 2 < pair.size()) {
                value += static_cast<char>(std::stoi(pair.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                value += pair[i];
            }
        }
        pairs[pair.substr(0, equals)] = value;
        start = end + 1;
    }
    return pairs;
}

TEST_F(AppUrl, ValuesWithQueryCharactersArePercentEncodedAndSignedAsGiven)
{
    struct Case {
        const char* what;
        std::function<int16_t(std::string&)> build;
        std::map<std::string, std::string> raw; // the caller's values that must come back
    };
    // Each value contains characters that would split or end a query if they went out raw: "=" as
    // Base64 padding, "&" and "=" in an id, and "#", "?", "+" and a space in a ukey.
    const Case cases[] = {
        {"Base64 ukey", [](std::string& a) { return zb::getApplicationURL(a, "12", "34", "56", "78", "QUJD=="); },
         {{"ukey", "QUJD=="}, {"application_id", "12"}}},
        {"id with & and =", [](std::string& a) { return zb::getApplicationURL(a, "3&4=5", "34", "56", "78", "1"); },
         {{"application_id", "3&4=5"}, {"is_client", "0"}}},
        {"detail page", [](std::string& a) { return zb::getApplicationDetailUrl(a, "3&4=5", "56", "a+b/c?d#e %"); },
         {{"app_id", "3&4=5"}, {"ukey", "a+b/c?d#e %"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string address;
        ASSERT_EQ(c.build(address), 0);
        // The search begins after the first question mark; a raw "#" or "?" behind it would mean a
        // value was not encoded.
        EXPECT_EQ(address.find_first_of("#?", address.find('?') + 1), std::string::npos) << address;

        std::map<std::string, std::string> query = decodedQuery(address);
        for (const auto& [key, value] : c.raw) {
            EXPECT_EQ(query[key], value) << key;
        }
        // The signature is taken out before the text is rebuilt, because it was not part of what
        // was hashed. The rebuilt text uses the decoded values, which proves that the signature
        // covers the values as the caller gave them.
        const std::string sign = query["sign"];
        query.erase("sign");
        std::string text;
        for (const auto& [key, value] : query) {
            text += (text.empty() ? "" : "&") + key + "=" + value;
        }
        EXPECT_EQ(sign, oracle::md5Hex(text + t::kSignKey)) << text;
    }
}

TEST_F(AppUrl, ControlCharactersAreRefused)
{
    // A line feed, a carriage return, a zero byte and DEL. The explicit length 2 keeps the zero
    // byte in the string.
    for (const std::string& value : std::vector<std::string>{"12\n", "12\r", std::string("1\0", 2), "a\x7f"}) {
        SCOPED_TRACE(::testing::PrintToString(value));
        // Set again before each call, so that every refusal has to empty the address itself.
        std::string address = "old";
        EXPECT_EQ(zb::getApplicationURL(address, value, "34", "56", "78", "1"), zb::kUnsafeUrlValue);
        EXPECT_EQ(address, "");
        address = "old";
        EXPECT_EQ(zb::getApplicationURL(address, "12", "34", "56", "78", value), zb::kUnsafeUrlValue);
        EXPECT_EQ(address, "");
        address = "old";
        EXPECT_EQ(zb::getApplicationDetailUrl(address, "12", value, "1"), zb::kUnsafeUrlValue);
        EXPECT_EQ(address, "");
    }
}

TEST_F(AppUrl, WithoutASigningKeyNothingIsSigned)
{
    addSetting("isv.gateway.signKey", "");
    // The old content must be gone after this refusal as well, so a caller that ignores the code
    // has no earlier address to open.
    std::string address = "old";
    EXPECT_EQ(zb::getApplicationURL(address, "12", "34", "56", "78", "1"), zb::kNoSigningKey);
    EXPECT_EQ(address, "");
    EXPECT_EQ(zb::getApplicationDetailUrl(address, "12", "56", "1"), zb::kNoSigningKey);
}

TEST_F(AppUrl, TheCFunctionStoresTheAddressAlone)
{
    int len = -1;
    // The owner is passed as a null pointer with length 0. That counts as an empty value and not
    // as a refused argument, so owner_id is missing from the address below.
    EXPECT_EQ(_getApplicationURL("12", 2, "34", 2, "56", 2, nullptr, 0, &len, "1"), 0);
    // The first call reports the length of the JSON text and _getJsonData then copies that many
    // bytes. The string is built from the range because the length counts no closing zero; the
    // line feed is its last byte.
    std::vector<char> buffer(static_cast<size_t>(len));
    ASSERT_EQ(_getJsonData(buffer.data(), len), 0);
    const std::string json(buffer.begin(), buffer.end());
    EXPECT_THAT(json, MatchesRegex("\\{\"appUrl\":\"http://127\\.0\\.0\\.1/isv/app\\?action=802&application_id=12"
                                   "&instance_id=34&is_client=0&sign=[0-9a-f]{32}&timestamp=[0-9]{14}&ukey=1"
                                   "&user_id=56&ver=1\\.0\"\\}\n"));

    // The pointers and lengths are in order here, but the value holds a line feed. This refusal
    // does replace the JSON text, with an empty address.
    EXPECT_EQ(_getApplicationURL("1\n2", 3, "34", 2, "56", 2, "78", 2, &len, "1"), zb::kArgumentRefused);
    EXPECT_EQ(zb::g_strJsonData, "{\"appUrl\":\"\"}\n");
    // Nine characters up to the colon, then the colon, two quotes, the brace and the line feed: 9
    // + 1 + 2 + 1 + 1 = 14.
    EXPECT_EQ(len, 14);

    // A null ukey, a null pointer with length 2 and a negative length are refused before the JSON
    // text is written, so the earlier text survives all three calls.
    zb::g_strJsonData = "earlier\n";
    EXPECT_EQ(_getApplicationURL("12", 2, "34", 2, "56", 2, "78", 2, &len, nullptr), zb::kArgumentRefused);
    EXPECT_EQ(_getApplicationURL(nullptr, 2, "34", 2, "56", 2, "78", 2, &len, "1"), zb::kArgumentRefused);
    EXPECT_EQ(_getApplicationURL("12", -2, "34", 2, "56", 2, "78", 2, &len, "1"), zb::kArgumentRefused);
    EXPECT_EQ(zb::g_strJsonData, "earlier\n");
}

TEST_F(AppUrl, TheSignatureAndTheKeyReachNoLog)
{
    ::testing::internal::CaptureStdout();
    std::string address;
    zb::getApplicationURL(address, "12", "34", "56", "78", "1");
    int len = 0;
    _getApplicationURL("12", 2, "34", 2, "56", 2, "78", 2, &len, "1");
    // The refused call is captured too, since a failure path may log other things than a
    // successful one.
    _getApplicationURL("1\n", 2, "34", 2, "56", 2, "78", 2, &len, "1");
    const std::string log = ::testing::internal::GetCapturedStdout();

    const std::string sign = parameterOf(address, "sign");
    // Has to stop the test on a mismatch: an empty text is found at position 0 of any log, so the
    // next check would then say nothing about the signature.
    ASSERT_THAT(sign, MatchesRegex("[0-9a-f]{32}"));
    EXPECT_EQ(log.find(sign), std::string::npos);
    EXPECT_EQ(log.find(t::kSignKey), std::string::npos);
}

} // namespace
