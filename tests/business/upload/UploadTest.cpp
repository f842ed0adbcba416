/*
 * Exercises the signed HTTP upload from the caller's arguments to the bytes on the wire and back
 * to the two output strings. Most tests talk to the fixture's scripted upload server; those that
 * need odd timing or odd reply bytes start a RawHttpServer and point the upload.server.port
 * setting at it. The outputs tell the outcomes apart: refused input clears the address and puts
 * the reason in the message, a failed exchange leaves both alone, and a reply that is read
 * overwrites them. Tests with a raw server that expect -1 also check that the request arrived and,
 * where the client must give up first, that it did.
 */
#include "../account/AccountFixture.h"
#include "../account/OpenSslOracle.h"

#include "account/AccountExports.h"
#include "common/ResultCodes.h"
#include "common/Upload.h"
#include "im/ImExports.h"

#include "../../support/NamedPipe.h"
#include "../../support/PeakMemory.h"
#include "RawHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace t = zemto::test;
namespace zb = zemto::business;
namespace oracle = zemto::test::oracle;
using platform_double::UploadReply;
using ::testing::MatchesRegex;

namespace {

// Gives each test a running platform and upload server. No user is signed in here; the tests that
// call the exported C functions do that themselves.
class UploadTest : public t::AccountFixture {
protected:
    void SetUp() override
    {
        startPlatform();
        startUploadServer();
    }

    // Posts with the default limits. The size is passed on its own, so NUL bytes within `data` are
    // sent like any others.
    int postData(const std::string& data, const std::string& ext = "png")
    {
        return zb::httpPostData(data.data(), static_cast<int>(data.size()), ext, address, message);
    }

    // Both outputs start with known text, so a test can tell a string left alone from one that was
    // cleared.
    std::string address = "old address";
    std::string message = "old message";
};

// A -1 proves nothing when the upload failed before it sent: the raw server
// must have taken the whole request.
void expectRequestReceived(const t::RawHttpServer& server, const std::string& body)
{
    // rfind() with position 0 can match at the start and nowhere else, which makes this a
    // starts-with check.
    EXPECT_EQ(server.requestHead().rfind("POST /upload HTTP/1.1\r\n", 0), 0u) << "no request reached the server";
    EXPECT_EQ(server.requestBody(), body);
}

// Whether the client, not a bound of the raw server, ended the exchange.
// Waited for long enough for any machine, however busy: a working client
// ends these exchanges within seconds, and the server's own bounds end a
// stuck one within 20. A request that never reached the server (which
// expectRequestReceived reports) runs no answer: true then.
bool clientEndedTheExchange(const t::RawHttpServer& server)
{
    return server.requestHead().empty() || server.clientHungUp(std::chrono::seconds(60));
}

TEST_F(UploadTest, ASignedPostCarriesTheBytesAndTheHeadersTheServerChecks)
{
    // The explicit lengths keep the NUL byte in the data. The bytes above 0x7f and the NUL would
    // expose a step that treats the upload as text.
    const std::string data = std::string("\x89PNG\0\x01", 6) + "payload" + std::string("\xfe\xff", 2);
    // The time is taken on both sides of the call, because the exact second in which the upload is
    // signed can't be known.
    const long long before = std::time(nullptr);
    EXPECT_EQ(postData(data), 0);
    const long long after = std::time(nullptr);

    EXPECT_EQ(message, "上传成功");
    EXPECT_EQ(address, "http://127.0.0.1:" + std::to_string(upload->port()) + "/files/" + oracle::md5Hex(data) +
                           ".png");
    const std::vector<platform_double::Upload> uploads = upload->uploads();
    ASSERT_EQ(uploads.size(), 1u);
    const platform_double::Upload& seen = uploads[0];
    EXPECT_EQ(seen.path, "/upload");
    EXPECT_EQ(seen.body, data);
    EXPECT_EQ(seen.header("Content-Type"), "multipart/form-data");
    EXPECT_EQ(seen.header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(seen.header("Content-Length"), std::to_string(data.size()));
    // The pattern has to match the whole value, so nothing may stand before the timestamp or after
    // the extension name.
    EXPECT_THAT(seen.header("Authorization"), MatchesRegex("timestamp=[1-9][0-9]*&sign=[0-9a-f]{32}&extname=png"));
    EXPECT_TRUE(seen.signatureValid);

    // The signature again, with OpenSSL: timestamp, secret, bytes 0, 1, n-2, n-1.
    const long long timestamp = std::stoll(seen.timestamp);
    EXPECT_GE(timestamp, before);
    EXPECT_LE(timestamp, after);
    // The data starts with 0x89 'P' and ends with 0xfe 0xff; the bytes between do not enter the
    // signature.
    const std::string sample = std::string("\x89P", 2) + std::string("\xfe\xff", 2);
    EXPECT_EQ(seen.sign, oracle::md5Hex(seen.timestamp + t::kUploadSecret + sample));
}

TEST_F(UploadTest, TheSignatureSamplesFourBytesAndFollowsTheTimestamp)
{
    struct Case {
        std::string data;
        std::string sample;
    };
    // With four bytes the sample is the whole data. With five, the middle byte 0x03 is left out:
    // n-2 is 3 and n-1 is 4. In the last case the two NULs are skipped and "abcd" remains.
    for (const Case& c : {Case{"\x01\x02\x03\x04", "\x01\x02\x03\x04"}, Case{"\x01\x02\x03\x04\x05", "\x01\x02\x04\x05"},
                          Case{std::string("ab\0\0cd", 6), "abcd"}}) {
        const std::string value = zb::uploadAuthorization(c.data, 1700000000, "s3cret", "jpg");
        EXPECT_EQ(value, "timestamp=1700000000&sign=" + oracle::md5Hex("1700000000s3cret" + c.sample) + "&extname=jpg");
        // Same data in the same second: the same signature; the next second: another.
        EXPECT_EQ(zb::uploadAuthorization(c.data, 1700000000, "s3cret", "jpg"), value);
        EXPECT_NE(zb::uploadAuthorization(c.data, 1700000001, "s3cret", "jpg"), value);
    }
}

TEST_F(UploadTest, ALongExtensionNameIsCutToFitTheHeader)
{
    const std::string ext(70, 'x');
    const std::string value = zb::uploadAuthorization("abcd", 1700000000, "s3cret", ext);
    // 20 for "timestamp=1700000000", 38 for "&sign=" and its 32 digits, 9 for "&extname=" and the
    // 60 letters kept of 70: 127 in all.
    EXPECT_EQ(value.size(), 127u);
    // 68 is the 8 characters of "extname=" plus the 60 letters.
    EXPECT_EQ(value.substr(value.size() - 68), "extname=" + std::string(60, 'x'));

    // The long name is no error for the upload either: it succeeds and the server sees the cut
    // name.
    EXPECT_EQ(postData("abcdef", ext), 0);
    EXPECT_EQ(upload->uploads().at(0).extName, std::string(60, 'x'));
}

TEST_F(UploadTest, ExtensionNamesWithDotsGoAsTheyAre)
{
    for (const char* extName : {"tar.gz", "backup.2024-01.tar.gz"}) {
        SCOPED_TRACE(extName);
        // Cleared for each name, so that a non-empty address afterwards must come from this
        // upload.
        address.clear();
        ASSERT_EQ(zb::httpPostData("archive-bytes", 13, extName, address, message), 0);
        EXPECT_THAT(upload->uploads().back().header("Authorization"), MatchesRegex(std::string(".*&extname=") + extName));
        EXPECT_NE(address, "");
    }
}

TEST_F(UploadTest, TheJsonBodyDecidesWhateverTheStatus)
{
    struct Case {
        const char* name;
        UploadReply reply;
        int code;
        std::string address;
        std::string message;
    };
    const std::string unchangedAddress = "old address";
    const std::string unchangedMessage = "old message";
    // The first five replies are read: a missing or null code counts as 0, a number as message
    // becomes the text "12", and the status 500 changes nothing. The others give -1. A gzip body
    // is among them, although the request lists gzip in Accept-Encoding. The last two show the
    // order: a bad message keeps a good address from being stored, while a bad address comes too
    // late to keep the message "ok" out.
    const std::vector<Case> cases = {
        {"status 500, JSON success", {500, R"({"code":0,"msg":"ok","url":"http://f/1.png"})"}, 0, "http://f/1.png", "ok"},
        {"server code", {200, R"({"code":7,"msg":"太大","url":""})"}, 7, "", "太大"},
        {"no members", {200, "{}"}, 0, "", ""},
        {"null code", {200, R"({"code":null,"msg":"ok","url":"http://f/2.png"})"}, 0, "http://f/2.png", "ok"},
        {"number message", {200, R"({"code":0,"msg":12,"url":"u"})"}, 0, "u", "12"},
        {"html page", {200, "<html><body>502</body></html>", "text/html"}, -1, unchangedAddress, unchangedMessage},
        {"empty body", {200, ""}, -1, unchangedAddress, unchangedMessage},
        {"gzip body", {200, R"({"code":0,"msg":"ok","url":"http://f/1.png"})", "application/json", true}, -1,
         unchangedAddress, unchangedMessage},
        {"top-level array", {200, R"([{"code":0}])"}, -1, unchangedAddress, unchangedMessage},
        {"code as text", {200, R"({"code":"0","msg":"ok","url":"u"})"}, -1, unchangedAddress, unchangedMessage},
        {"fractional code", {200, R"({"code":0.5,"msg":"ok","url":"u"})"}, -1, unchangedAddress, unchangedMessage},
        {"message object", {200, R"({"code":0,"msg":{},"url":"u"})"}, -1, unchangedAddress, unchangedMessage},
        {"address array", {200, R"({"code":0,"msg":"ok","url":[]})"}, -1, unchangedAddress, "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        upload->script(c.reply);
        // Set again for each case, because the case before may have overwritten them.
        address = unchangedAddress;
        message = unchangedMessage;
        const size_t before = upload->uploads().size();
        EXPECT_EQ(postData("image-bytes"), c.code);
        // Exactly one more: the -1 comes from the reply and not from a failed send, and the upload
        // isn't tried a second time.
        EXPECT_EQ(upload->uploads().size(), before + 1) << "the request reached the server";
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(UploadTest, AWrongSecretIsRefusedByTheServer)
{
    // Changes the secret the client signs with, while the server goes on checking against its own.
    addSetting("upload.sign.secret", "anotherSecret0000021");
    EXPECT_EQ(postData("image-bytes"), -3);
    EXPECT_EQ(message, "签名错误");
    // Empty and not "old address": the refusal is a reply that was read, so it overwrites both
    // outputs.
    EXPECT_EQ(address, "");
    EXPECT_FALSE(upload->uploads().at(0).signatureValid);
}

TEST_F(UploadTest, InputsThatCannotBeSentAreRefusedWithoutAConnection)
{
    struct Case {
        const char* name;
        std::function<int(std::string&, std::string&)> run;
        const char* message;
    };
    // Three bytes are fewer than the four the signature samples. The extension name ends up in the
    // Authorization header, where a line break would end the header and let the rest pass as
    // another one.
    const std::vector<Case> cases = {
        {"three bytes", [](auto& a, auto& m) { return zb::httpPostData("abc", 3, "png", a, m); }, "data is invalid."},
        {"negative length", [](auto& a, auto& m) { return zb::httpPostData("abcdef", -6, "png", a, m); },
         "data is invalid."},
        {"null data", [](auto& a, auto& m) { return zb::httpPostData(nullptr, 8, "png", a, m); }, "data is invalid."},
        {"header injection", [](auto& a, auto& m) { return zb::httpPostData("abcdef", 6, "png\r\nX-Evil: 1", a, m); },
         "extname is invalid."},
        {"line feed", [](auto& a, auto& m) { return zb::httpPostData("abcdef", 6, "png\n", a, m); },
         "extname is invalid."},
        {"blank", [](auto& a, auto& m) { return zb::httpPostData("abcdef", 6, "tar gz", a, m); },
         "extname is invalid."},
        {"semicolon", [](auto& a, auto& m) { return zb::httpPostData("abcdef", 6, "png;x=1", a, m); },
         "extname is invalid."},
        {"control byte", [](auto& a, auto& m) { return zb::httpPostData("abcdef", 6, "p\x01g", a, m); },
         "extname is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        address = "old";
        EXPECT_EQ(c.run(address, message), -1);
        // Unlike a failed exchange, refused input clears the old address and explains itself in
        // the message.
        EXPECT_EQ(address, "");
        EXPECT_EQ(message, c.message);
    }
    // Looked at once after the loop, so it covers all the cases.
    EXPECT_TRUE(upload->uploads().empty());
}

TEST_F(UploadTest, MissingSettingsOrAnUnreachableServerLeaveTheOutputsAlone)
{
    const t::RefusingPort refusing;
    struct Case {
        const char* key;
        std::string value;
    };
    // 70000 is past 65535, the highest port. "80a" must not be taken for 80 by a parser that stops
    // at the first letter. The last case has a valid port, so there it is the connection that
    // fails.
    for (const Case& c : {Case{"upload.sign.secret", ""}, Case{"upload.server.host", ""},
                          Case{"upload.server.port", "70000"}, Case{"upload.server.port", "80a"},
                          Case{"upload.server.port", std::to_string(refusing.port())}}) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Started anew for each case, so that a setting spoiled by one does not carry over to the
        // next.
        startPlatform();
        startUploadServer();
        addSetting(c.key, c.value);
        EXPECT_EQ(postData("image-bytes"), -1);
        EXPECT_EQ(address, "old address");
        EXPECT_EQ(message, "old message");
        EXPECT_TRUE(upload->uploads().empty());
        upload->stop();
    }
}

TEST_F(UploadTest, FilesAreReadWholeAndOnlyRegularFilesAreSent)
{
    // More than 64 KiB, so a single read into a buffer of that size would fall short, and with a
    // NUL near the end, where handling it as a C string would cut it.
    const std::string image = std::string(70000, '\x7f') + std::string("\0end", 4);
    t::writeText(folder / "image.bin", image);
    t::writeText(folder / "tiny.bin", "ab");
    ::mkdir((folder / "sub").c_str(), 0700);

    EXPECT_EQ(zb::httpPost(folder / "image.bin", "bin", address, message), 0);
    ASSERT_EQ(upload->uploads().size(), 1u);
    EXPECT_EQ(upload->uploads()[0].body, image);
    EXPECT_TRUE(upload->uploads()[0].signatureValid);

    // A path that can't be read as a regular file fails before the data is looked at, so both
    // outputs stay as they are.
    for (const std::string& path : {folder / "missing.bin", folder / "sub"}) {
        SCOPED_TRACE(path);
        address = "old";
        message = "old";
        EXPECT_EQ(zb::httpPost(path, "bin", address, message), -1);
        EXPECT_EQ(address, "old");
        EXPECT_EQ(message, "old");
    }
    // This file can be read, and its two bytes then fail the check on the data: hence the message,
    // which the paths above do not get.
    EXPECT_EQ(zb::httpPost(folder / "tiny.bin", "bin", address, message), -1);
    EXPECT_EQ(message, "data is invalid.");
    // Still the one upload of image.bin: none of the refused paths led to a request.
    EXPECT_EQ(upload->uploads().size(), 1u);
}

TEST_F(UploadTest, ATricklingServerIsCutOffAtTheDeadline)
{
    // Answers with a status line and headers at once, then trickles the
    // body a byte every 200 ms: 20 seconds for the whole body, more than
    // the server's own 10-second bound allows.
    t::RawHttpServer server([](t::RawHttpServer::Link& link) {
        // The promised 100 bytes keep the client waiting for the rest of the body after each blank
        // that comes.
        bool open = link.send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n");
        for (int i = 0; open && i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            open = link.send(" ");
        }
    });
    ASSERT_NE(server.port(), 0);
    addSetting("upload.server.port", std::to_string(server.port()));
    const std::string data = "image-bytes";
    // The body of 100 bytes is far below the limit of 1024, so the length of the reply can't be
    // what ends this upload.
    EXPECT_EQ(zb::httpPostData(data.data(), static_cast<int>(data.size()), "png", address, message,
                               zb::UploadLimits{std::chrono::seconds(1), 1024}),
              -1);
    expectRequestReceived(server, data);
    // Each byte comes well within the client's silence limit: only the
    // one-second deadline makes the client hang up before the server's
    // bound ends the body.
    EXPECT_TRUE(clientEndedTheExchange(server)) << "the server's bound ended the trickle, not the client";
    EXPECT_EQ(address, "old address");
    EXPECT_EQ(message, "old message");
}

// Covers the client's limit on silence, which works apart from its deadline for the whole upload.
TEST_F(UploadTest, AServerThatTakesTheRequestAndStaysSilentIsGivenUpLongBeforeTheDeadline)
{
    t::RawHttpServer server([](t::RawHttpServer::Link& link) { link.holdSilent(); });
    addSetting("upload.server.port", std::to_string(server.port()));
    const auto start = std::chrono::steady_clock::now();
    // The deadline of 60 seconds lies far beyond the server's 10, so it can't be what ends the
    // wait.
    EXPECT_EQ(zb::httpPostData("image-bytes", 11, "png", address, message,
                               zb::UploadLimits{std::chrono::seconds(60), 1024}),
              -1);
    // Given up after five seconds without a byte: not sooner, and by the
    // client, before the server's own 10-second bound closes the link.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Half a second less than the five, to leave room for coarse timers.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 4500);
    expectRequestReceived(server, "image-bytes");
    EXPECT_TRUE(clientEndedTheExchange(server)) << "the server ended the silence, not the client";
    EXPECT_EQ(address, "old address");
    EXPECT_EQ(message, "old message");
}

TEST_F(UploadTest, RepliesTooLongOrTooDeepEndTheUploadWithMinusOne)
{
    // The brackets balance, so this is well-formed JSON, nested 5000 arrays deep.
    const std::string tooDeep = "{\"code\":0,\"msg\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    // Well-formed too, with members of the right types: its length of more than 1 MiB is the sole
    // reason to refuse it.
    const std::string tooLong = R"({"code":0,"msg":"ok","url":"http://f/)" + std::string((1u << 20) + 1, 'a') + "\"}";
    for (const std::string& body : {tooDeep, tooLong}) {
        upload->script({200, body});
        address = "old address";
        message = "old message";
        const size_t before = upload->uploads().size();
        EXPECT_EQ(postData("image-bytes"), -1) << body.substr(0, 40);
        EXPECT_EQ(upload->uploads().size(), before + 1) << "the request reached the server";
        EXPECT_EQ(address, "old address");
        EXPECT_EQ(message, "old message");
    }
    // A reply just within the bound is read.
    const std::string within = R"({"code":0,"msg":"ok","url":")" + std::string(1000, 'b') + "\"}";
    upload->script({200, within});
    // The limit is the exact size of the reply, 28 + 1000 + 2 = 1030 bytes, so a body that just
    // fills the bound must pass.
    EXPECT_EQ(zb::httpPostData("image-bytes", 11, "png", address, message,
                               zb::UploadLimits{std::chrono::seconds(5), within.size()}),
              0);
    EXPECT_EQ(address, std::string(1000, 'b'));
}

// The C function reports a failed upload as such, not as an internal error.
TEST_F(UploadTest, TheHeadImageExportReportsATooDeepReplyAsAFailedUpload)
{
    signIn();
    upload->script({200, "{\"code\":0,\"url\":" + std::string(5000, '[') + std::string(5000, ']') + "}"});
    const std::string path = folder / "head.png";
    t::writeText(path, "\x89PNG-image-bytes");
    // The 3 is the length of "png"; like the path, the name is passed as a pointer with its
    // length.
    EXPECT_EQ(_setUserHeadImageUrl_01(path.data(), static_cast<int>(path.size()), "png", 3), zb::kUploadFailed);
    EXPECT_EQ(upload->uploads().size(), 1u) << "the request reached the server";
    // After the failed upload the platform must not be asked to set a head image.
    EXPECT_FALSE(platform->lastRequest("setUserHeadImage_01"));
}

// The headers of a request head, by name; the request line under "".
std::multimap<std::string, std::string> parseHead(const std::string& head)
{
    // A multimap keeps a header that was sent twice, so the comparison with the expected headers
    // notices it.
    std::multimap<std::string, std::string> fields;
    std::istringstream lines(head);
    std::string line;
    // getline() takes off the LF and leaves the CR, so the blank line that ends the head reads as
    // "\r".
    while (std::getline(lines, line) && line != "\r") {
        line.pop_back(); // the CR
        if (fields.empty()) {
            fields.emplace("", line);
            continue;
        }
        const size_t colon = line.find(':');
        const size_t value = colon == std::string::npos ? line.size() : line.find_first_not_of(' ', colon + 1);
        fields.emplace(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
    }
    return fields;
}

TEST_F(UploadTest, TheRequestOnTheWireIsOnePlainPostWithTheBodyAsItIs)
{
    // Over a megabyte: a body that size must still go at once, without
    // waiting for a "100 Continue" the server never sends.
    const std::string data = std::string("\x89PNG", 4) + std::string((1u << 20) + 5000, '\0') + "end";
    const std::string json = R"({"code":0,"msg":"ok","url":"http://u"})";
    // The answer runs on the server's thread and uses `json` by reference. `json` is declared
    // first and so outlives the server, whose destructor joins that thread.
    t::RawHttpServer server([&](t::RawHttpServer::Link& link) {
        link.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(json.size()) +
                  "\r\nConnection: close\r\n\r\n" + json);
    });
    addSetting("upload.server.port", std::to_string(server.port()));
    EXPECT_EQ(postData(data), 0);
    EXPECT_EQ(address, "http://u");

    std::multimap<std::string, std::string> head = parseHead(server.requestHead());
    EXPECT_EQ(server.requestBody(), data);
    // Its value is left open, but it must be there once; it is then taken out so that the rest can
    // be compared exactly.
    EXPECT_EQ(head.count("User-Agent"), 1u);
    head.erase("User-Agent");
    // A missing header gives an empty text, which fails the match below instead of dereferencing
    // end().
    const std::string authorization = head.count("Authorization") ? head.find("Authorization")->second : "";
    EXPECT_THAT(authorization, MatchesRegex("timestamp=[1-9][0-9]*&sign=[0-9a-f]{32}&extname=png"));
    head.erase("Authorization");
    // Nothing else: no chunked body, no Expect, no keep-alive.
    const std::multimap<std::string, std::string> expected = {
        {"", "POST /upload HTTP/1.1"},
        {"Host", "127.0.0.1:" + std::to_string(server.port())},
        {"Accept", "*/*"},
        {"Accept-Encoding", "gzip, deflate"},
        {"Content-Type", "multipart/form-data"},
        {"Content-Length", std::to_string(data.size())},
        {"Connection", "close"},
    };
    // Compares names and values in full, so a header too many, one missing or one sent twice fails
    // the test.
    EXPECT_EQ(head, expected);
}

TEST_F(UploadTest, AReplyHeadPastItsBoundEndsTheUploadAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(t::RawHttpServer::Link&)> answer;
    };
    // The whole answers are followed by silence, not by the server closing
    // the link: the client has to end every one of these exchanges itself.
    const std::string json = R"({"code":0,"msg":"ok","url":"http://u"})";
    // Two answers are complete and carry a good body, so a client without a bound on the head
    // would return 0. The other two never finish the head, so without a bound it would go on
    // reading until the server's own limits.
    const std::vector<Case> cases = {
        {"status line of a megabyte",
         [&](auto& link) {
             // The client may hang up while this is being sent; send() then notes the close and
             // returns false, and there is nothing left to hold.
             if (link.send("HTTP/1.1 200 " + std::string(1u << 20, 'A') + "\r\nContent-Length: " +
                           std::to_string(json.size()) + "\r\n\r\n" + json))
                 link.holdSilent();
         }},
        {"80 KB of header lines before a good body",
         [&](auto& link) {
             std::string head = "HTTP/1.1 200 OK\r\n";
             // Each line has 10 + 1000 + 2 = 1012 bytes, 80960 together. No line is long by
             // itself, so a bound on single lines would not catch this head.
             for (int i = 0; i < 80; ++i)
                 head += "X-Filler: " + std::string(1000, 'a') + "\r\n";
             if (link.send(head + "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json))
                 link.holdSilent();
         }},
        {"endless header lines",
         [](auto& link) { link.sendForever("HTTP/1.1 200 OK\r\n", "X-Filler: " + std::string(1000, 'a') + "\r\n"); }},
        {"one endless header line",
         [](auto& link) { link.sendForever("HTTP/1.1 200 OK\r\nX-Filler: ", std::string(1000, 'a')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t::RawHttpServer server(c.answer);
        addSetting("upload.server.port", std::to_string(server.port()));
        // Measured in a child, where the outputs are looked at too: a wrong
        // outcome there makes the child fail. A deadline far off: only the
        // bound of the reply head may end these.
        const long peak = t::peakMemoryOf([this] {
            // The body limit of 1 MiB is far above the small JSON body, so it can't be the reason
            // for the -1. What the child does to the outputs stays in the child, which is why they
            // are compared here.
            if (zb::httpPostData("image-bytes", 11, "png", address, message,
                                 zb::UploadLimits{std::chrono::seconds(60), 1u << 20}) != -1 ||
                address != "old address" || message != "old message")
                ::_exit(1);
        });
        EXPECT_GE(peak, 0) << "the upload did not end with -1 and the outputs untouched";
        // The shift turns bytes into MiB. A client that kept the endless header lines in memory
        // would go past 32.
        EXPECT_LT(peak >> 20, 32) << "MiB more at the peak";
        expectRequestReceived(server, "image-bytes");
        // Ended by the client on the bound, not by the server's own bounds
        // (10 s or 1 GiB) on the endless answers or the silence after the
        // others.
        EXPECT_TRUE(clientEndedTheExchange(server)) << "the server's bound ended the answer, not the client";
    }
}

TEST_F(UploadTest, ALongStatusLineWithinTheBoundIsNoDanger)
{
    // 40 KB of status line once overflowed the stack of the reply parser.
    const std::string json = R"({"code":0,"msg":"ok","url":"http://u"})";
    t::RawHttpServer server([&](t::RawHttpServer::Link& link) {
        // 40000 bytes pass here, while the head of about 80 KB in the test above is refused: the
        // bound on the head lies between the two.
        link.send("HTTP/1.1 200 " + std::string(40000, 'A') + "\r\nContent-Type: application/json\r\nContent-Length: " +
                  std::to_string(json.size()) + "\r\nConnection: close\r\n\r\n" + json);
    });
    addSetting("upload.server.port", std::to_string(server.port()));
    // Within libcurl's bound of a header line and within ours of the head:
    // the reply is read.
    EXPECT_EQ(postData("image-bytes"), 0);
    EXPECT_EQ(address, "http://u");
    EXPECT_EQ(message, "ok");
}

TEST_F(UploadTest, ANamedPipeIsRefusedAtOnceAsNoFileToUpload)
{
    signIn();
    // Opening a named pipe for reading normally blocks until some process opens it for writing, so
    // a plain open() of this path could hang.
    const t::NamedPipe pipe(folder / "pipe.png");
    const std::string& path = pipe.path();
    const int pathLength = static_cast<int>(path.size());
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // The same pipe goes through three entry points. The first two report -1, the head image
    // export its own code for a failed upload.
    const std::vector<Case> cases = {
        {"httpPost",
         [&] {
             EXPECT_EQ(zb::httpPost(path, "png", address, message), -1);
             EXPECT_EQ(address, "old address");
             EXPECT_EQ(message, "old message");
         }},
        {"_httpPost",
         [&] {
             int length = 0;
             EXPECT_EQ(_httpPost(path.data(), pathLength, "png", 3, &length), -1);
         }},
        {"_setUserHeadImageUrl_01",
         [&] { EXPECT_EQ(_setUserHeadImageUrl_01(path.data(), pathLength, "png", 3), zb::kUploadFailed); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refused at once; a call that waits in open() would wait for ever.
        EXPECT_TRUE(pipe.returnsWithin(std::chrono::seconds(10), c.call)) << "waited in open()";
    }
    // After all three calls neither the upload server nor the platform has had a request for the
    // pipe.
    EXPECT_TRUE(upload->uploads().empty());
    EXPECT_FALSE(platform->lastRequest("setUserHeadImage_01"));
}

} // namespace
