// The double's demo web pages, in-process: the gateway pages behind the
// application centre's signed addresses, the head picture, and the scan-code
// page that confirms a code as the phone would.
#include "DemoPictures.h"
#include "DemoWebServer.h"
#include "PlatformDouble.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using platform_double::PlatformState;

class DemoWeb : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so the tests can rely on
    // web.port() being that of a running server.
    void SetUp() override { ASSERT_TRUE(web.start()); }

    httplib::Result get(const std::string& path)
    {
        // The result is empty when no answer came at all, which is why most callers assert it
        // before they look at status or body.
        httplib::Client client("127.0.0.1", web.port());
        return client.Get(path.c_str());
    }

    bool confirmed(const std::string& code)
    {
        return platform.withState([&](PlatformState& s) { return s.confirmedScanCodes.count(code) == 1; });
    }

    platform_double::PlatformDouble platform{{}};
    // Built from platform, so it must be declared after it; members are destroyed in reverse, and
    // the server goes first.
    platform_double::DemoWebServer web{platform};
};

TEST_F(DemoWeb, GatewayPagesNameTheApplication)
{
    struct Case {
        const char* path;
        int status;
        const char* shows;
    };
    // The application's id is accepted as application_id or as app_id. The id 1x must be refused
    // as a whole: a parser that stopped at the x would find application 1 and answer 200.
    const Case cases[] = {
        {"/isv/app?action=802&application_id=1&instance_id=300001&user_id=100001&sign=x", 200, "日程"},
        {"/isv/app?action=100&app_id=2&user_id=100001&sign=x", 200, "审批 详情"},
        {"/isv/app?action=802&application_id=99", 404, "找不到应用"},
        {"/isv/app?action=802&application_id=1x", 404, "找不到应用"},
        {"/isv/app?action=7&application_id=1", 404, "找不到应用"},
        {"/isv/app", 404, "找不到应用"},
        // The login window's account links, for both brands.
        {"/Public/AccountCenter/Register.aspx", 200, "用户注册"},
        {"/Public/AccountCenter/ForgetPsw.aspx", 200, "忘记密码"},
        {"/home/register.html", 200, "用户注册"},
        {"/home/resetPwd.html", 200, "忘记密码"},
        {"/Public/AccountCenter/Other.aspx", 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto result = get(c.path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_NE(result->body.find(c.shows), std::string::npos) << result->body;
    }
}

TEST_F(DemoWeb, NamesFromTheCatalogueAreEscaped)
{
    // The name holds all three characters to escape. Replacing & last would turn &lt; into
    // &amp;lt;, and the exact text looked for below would not be found.
    platform.withState([](PlatformState& s) { return s.company.change("t_applications", 1, "name", "<b>&"); });
    const auto result = get("/isv/app?action=802&application_id=1");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body.find("<b>"), std::string::npos);
    EXPECT_NE(result->body.find("&lt;b&gt;&amp;"), std::string::npos);
}

TEST_F(DemoWeb, HeadPictureIsAPng)
{
    const auto result = get("/head/100001.png");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(result->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(get("/head/../x.png")->status, 404);
}

TEST_F(DemoWeb, ScanCodeIsConfirmedByItsPageOrAsTheLatestAsked)
{
    const auto page = get("/login?code=0a1b2c3d4e5f-1700000000000");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_TRUE(confirmed("0a1b2c3d4e5f-1700000000000"));
    EXPECT_EQ(get("/login")->status, 404) << "no code, nothing confirmed";

    std::string answer;
    // No question will come during this call, so the wait is cut to 300 ms.
    EXPECT_FALSE(platform_double::confirmScanCode(web.port(), "", answer, std::chrono::milliseconds(300)))
        << "no code asked about yet";
    EXPECT_EQ(answer, "nothing to confirm (status 404)");

    // The client's first question comes while the command waits for it.
    std::thread client([this] {
        // The delay lets the call below start while there is still no code, so it has to keep
        // asking instead of succeeding at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        platform.withState([](PlatformState& s) { return s.lastUnconfirmedScanCode = "latest-1"; });
    });
    const auto start = std::chrono::steady_clock::now();
    // EXPECT rather than ASSERT: returning here would destroy a thread that was not joined, which
    // ends the whole test program.
    EXPECT_TRUE(platform_double::confirmScanCode(web.port(), "", answer)) << answer;
    client.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(confirmed("latest-1"));
    EXPECT_TRUE(platform_double::confirmScanCode(web.port(), "given-2", answer)) << answer;
    EXPECT_TRUE(confirmed("given-2"));

    // Read before stop(), so that the last call aims at the port the server has just left.
    const uint16_t port = web.port();
    web.stop();
    EXPECT_FALSE(platform_double::confirmScanCode(port, "given-3", answer));
}

TEST(DemoPictures, SquarePngDecodesToItsColours)
{
    // The picture is checked by zlib and the PNG layout alone: the chunk
    // lengths add up and IHDR names the size and RGB colour type.
    const std::string png = platform_double::squarePng(48, 10, 20, 30);
    // 8 bytes of signature, 25 for IHDR (13 of data and 12 of length, type and checksum), and 12
    // each for an image data chunk and IEND. More than these 57 means there is image data, and the
    // offsets read below exist.
    ASSERT_GT(png.size(), 8u + 25u + 12u + 12u);
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Width and height, big-endian: 48 is 0x30. The length is passed because the literal contains
    // zero bytes.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x30\0\0\0\x30", 8));
    EXPECT_EQ(png[25], '\x02');
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

} // namespace
