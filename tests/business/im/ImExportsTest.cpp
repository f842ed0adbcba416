/*
 * Calls the exported messaging functions against the platform double and checks what their caller
 * sees: the return code, the JSON left in g_strJsonData and the length written through the
 * pointer. Further tests cover the id outputs of _sendMsg_01, which leaves that JSON alone, and
 * that no token reaches stdout, even when a reconnect fails. The calls work on global session
 * state that the fixture's sign-in sets afresh for each test.
 */
#include "ImFixture.h"

#include "common/CInterface.h"
#include "common/ResultCodes.h"
#include "im/ImExports.h"
#include "im/ImLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Script;

namespace {

class ImExports : public t::ImFixture {};

TEST_F(ImExports, EveryCodeLeavesTheDescriptionObject)
{
    struct Row {
        const char* name;
        std::function<int(int*)> call;
        int code;
        const char* json;
        // Whether the call must reach the double. Refused arguments, an unreadable file and an
        // empty server list are expected to end the call before any request.
        bool sends;
    };
    const char* const missing = "/nonexistent/file.png";
    // The rows run in this order on one session, so a row that changes shared state affects those
    // after it.
    const std::vector<Row> rows = {
        {"connect", [](int* len) { return _connectIM_01(200001, len); }, 0, "{\"description\":\"连接成功\"}\n", true},
        {"connect with a text", [](int* len) { return _connectIM_02(200001, "ab", 2, len); }, 0,
         "{\"description\":\"连接成功\"}\n", true},
        {"create", [](int* len) { return _createConversation_01("{}", 2, len); }, 0,
         "{\"conversationId\":\"900001\",\"description\":\"创建成功\"}\n", true},
        {"create refused",
         [&](int* len) {
             // Scripted inside the call, so the plain "create" row before it still gets the
             // double's own answer.
             platform->script("createConversation_01", Script::answer(-5, "登录已失效"));
             return _createConversation_01("{}", 2, len);
         },
         -5, "{\"conversationId\":\"\",\"description\":\"登录已失效\"}\n", true},
        {"ack", [](int* len) { return _pushMessageAck_01(1, 5, len); }, 0, "{\"description\":\"成功\"}\n", true},
        {"read mark", [](int* len) { return _flagMessageRead_01("800001", 6, 9, len); }, 0,
         "{\"description\":\"成功\"}\n", true},
        {"status", [](int* len) { return _notifyAppStatus_01(1, len); }, 0, "{\"description\":\"成功\"}\n", true},
        {"device token", [](int* len) { return _reportDeviceToken_01("tok", 3, len); }, 0,
         "{\"description\":\"成功\"}\n", true},
        {"null text with a length", [](int* len) { return _flagMessageRead_01(nullptr, 6, 9, len); },
         zb::kArgumentRefused, "{\"description\":\"\"}\n", false},
        {"negative length", [](int* len) { return _reportDeviceToken_01("tok", -1, len); }, zb::kArgumentRefused,
         "{\"description\":\"\"}\n", false},
        {"null device token", [](int* len) { return _connectIM_03("v", 1, nullptr, 4, len); },
         zb::kArgumentRefused, "{\"description\":\"\"}\n", false},
        {"null conversation", [](int* len) { return _createConversation_01(nullptr, 2, len); },
         zb::kArgumentRefused, "{\"conversationId\":\"\",\"description\":\"\"}\n", false},
        {"file that cannot be read",
         [&](int* len) { return _httpPost(missing, static_cast<int>(std::strlen(missing)), "png", 3, len); }, -1,
         "{\"description\":\"\",\"url\":\"\"}\n", false},
        {"disconnect", [](int* len) { return _disConnectIM_01(0, len); }, 0, "{\"description\":\"已断开\"}\n", true},
        {"no server list",
         [](int* len) {
             // Nothing in this test fills the list again, so this row has to stay last; the next
             // sign-in restores it.
             zb::g_serverList_im.clear();
             return _connectIM_03("v", 1, "d", 1, len);
         },
         zb::kEmptyServerList, "{\"description\":\"\"}\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = platform->requests().size();
        // No text has length -1, so an export that forgets to write the length fails the
        // comparison below.
        int length = -1;
        EXPECT_EQ(row.call(&length), row.code);
        EXPECT_EQ(zb::g_strJsonData, row.json);
        // The length counts bytes, including the final newline: an empty description alone gives
        // 19, and Chinese text counts more than its characters.
        EXPECT_EQ(length, static_cast<int>(zb::g_strJsonData.size()));
        EXPECT_EQ(platform->requests().size() > before, row.sends);
    }
}

TEST_F(ImExports, SendMsgWritesItsIdsOnlyOnSuccess)
{
    // A marker: it must survive all three calls below, the successful one included, because the
    // ids are this export's only output.
    zb::g_strJsonData = "kept";
    uint64_t first = 1;
    uint64_t second = 2;
    EXPECT_EQ(_sendMsg_01(0, "hello", 5, &first, &second), 0);
    const auto sent = server().sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].content, "hello");
    EXPECT_EQ(first, sent[0].firstId);
    EXPECT_EQ(second, sent[0].secondId);

    platform->script("sendMsg_01", Script::answer(-5, "登录已失效"));
    // The successful call has overwritten both ids, so the markers are set again before checking
    // that a refused send leaves them alone.
    first = 1;
    second = 2;
    EXPECT_EQ(_sendMsg_01(0, "hello", 5, &first, &second), -5);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);

    const size_t before = platform->requests().size();
    // A null text with a length of 5 is refused before a request is made, so the count stays the
    // same.
    EXPECT_EQ(_sendMsg_01(0, nullptr, 5, &first, &second), zb::kArgumentRefused);
    EXPECT_EQ(platform->requests().size(), before);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(zb::g_strJsonData, "kept");
}

TEST_F(ImExports, NoLogLineHoldsTheTokens)
{
    const std::string deviceToken = "device-secret-7f3a";
    // Capturing starts before the first connect, so lines written while the device token is being
    // handed over are covered too.
    testing::internal::CaptureStdout();
    int length = 0;
    EXPECT_EQ(_connectIM_03("1.0", 3, deviceToken.data(), static_cast<int>(deviceToken.size()), &length), 0);
    EXPECT_EQ(_reportDeviceToken_01(deviceToken.data(), static_cast<int>(deviceToken.size()), &length), 0);
    // A failing reconnect of the loop writes its warning.
    _waitMessage();
    // The refusal has to be in place before the link drops; otherwise the loop could reconnect at
    // once and never write its warning.
    platform->script("connectIM_03", Script::answer(-5, "登录已失效"));
    server().dropLink();
    // The third try comes after the first one's warning and the pause.
    ASSERT_TRUE(t::eventually([&] { return server().handled("connectIM_03").size() >= 3; }));
    // Waits for the link's threads to end, so their last lines are in the capture before it is
    // closed.
    stopLink();
    const std::string output = testing::internal::GetCapturedStdout();
    // Shows that the warning was really captured; without it the two checks below would also pass
    // on empty output.
    EXPECT_NE(output.find("reconnect failed"), std::string::npos);
    EXPECT_EQ(output.find(deviceToken), std::string::npos);
    EXPECT_EQ(output.find(zb::g_userState.token), std::string::npos);
}

} // namespace
