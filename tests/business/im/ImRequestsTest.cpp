/*
 * Runs the IM request functions against the platform double and checks both directions of the
 * exchange. Going out, a call's type name, call name and fields are compared with what the double
 * decoded; coming back, scripted answers and failures show which code, message, outputs and
 * callback the caller gets. The tests share the fixture's platform and the signed-in user state,
 * so scripts and recorded completions are cleared between rows. Two smaller tests cover the
 * narrowing of the status and the fixed request sent by testIM.
 */
#include "ImFixture.h"

#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "container/Any.h"
#include "im/ImLink.h"
#include "im/ImRequests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace t = zemto::test;
namespace zb = zemto::business;
using mivat::container::Any;
using platform_double::Script;

namespace {

class ImRequests : public t::ImFixture {
protected:
    // The fields after user id and token, as the double decoded them.
    void expectFields(const platform_double::Request& request, const std::vector<Any>& expected)
    {
        // User id and token take positions 0 and 1, so expected[i] is compared with field i + 2.
        // The count is asserted first because the loop indexes request.fields without a check of
        // its own. A failed ASSERT leaves only this helper; the calling test goes on to its next
        // row.
        ASSERT_EQ(request.fields.size(), expected.size() + 2);
        EXPECT_EQ(request.get<unsigned long long>(0), zb::g_userState.userId);
        EXPECT_EQ(request.get<std::string>(1), zb::g_userState.token);
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("field " + std::to_string(i + 2));
            const Any& got = request.fields[i + 2];
            // The type is part of the layout: a short 4 and an unsigned long long 4 are different
            // fields. It is asserted before the values because the casts below rely on both sides
            // holding the same type.
            ASSERT_EQ(std::string(got.type().name()), std::string(expected[i].type().name()));
            if (got.type() == typeid(short)) {
                EXPECT_EQ(got.cast<short>(), expected[i].cast<short>());
            } else if (got.type() == typeid(unsigned long long)) {
                EXPECT_EQ(got.cast<unsigned long long>(), expected[i].cast<unsigned long long>());
            } else {
                // Whatever is neither short nor unsigned long long is read as a string, so a row
                // with another field type needs its own branch here.
                EXPECT_EQ(got.cast<std::string>(), expected[i].cast<std::string>());
            }
        }
    }
};

// Wraps the literal as a std::string, the type expectFields compares and casts to, instead of a
// char pointer.
Any text(const char* value)
{
    return Any(std::string(value));
}

// The rows run in order on shared state and cannot be shuffled freely. connectIM_02 stores the
// employee id 200002, which the pull, keep-alive and disconnect rows expect later; the
// connectIM_03 rows in between carry no id and leave it alone. The disconnect stands last because
// it ends the link and the keep-alive started just before it.
TEST_F(ImRequests, EveryRequestClassAsTheDoubleDecodesIt)
{
    std::string message;
    std::string out;
    unsigned long long first = 0;
    unsigned long long second = 0;
    struct Row {
        const char* typeName;
        const char* callName;
        std::function<void()> call;
        std::vector<Any> fields; // after user id and token
    };
    // Declared as short, not int, because expectFields compares the field's type as well as its
    // value.
    const short clientType = 4;
    // The lambdas hold the locals above by reference and run only in the loop below. In the last
    // row 65543 is 65536 + 7, so the short that is sent is 7.
    const std::vector<Row> rows = {
        {"ConnectIMRequest_01", "connectIM_01", [&] { zb::connectIM_01(200001, message); },
         {Any(200001ULL), Any(clientType)}},
        {"ConnectIMRequest_02", "connectIM_02", [&] { zb::connectIM_02(200002, "extra", message); },
         {Any(200002ULL), Any(clientType), text("extra")}},
        {"ConnectIMRequest_03", "connectIM_03", [&] { zb::connectIM_03("2.1.0", "device-a", message); },
         {text("2.1.0"), Any(clientType), text("device-a")}},
        {"ConnectIMRequest_03", "connectIM_03", [&] { zb::connectIM("2.1.1", "device-b", message); },
         {text("2.1.1"), Any(clientType), text("device-b")}},
        {"CreateConversationRequest_01", "createConversation_01",
         [&] { zb::createConversation_01("{\"members\":[1,2]}", out, message); }, {text("{\"members\":[1,2]}")}},
        {"GetConversationInfoRequest_01", "getConversationInfo_01",
         [&] { zb::getConversationInfo_01("800001", 0, out, message); }, {text("800001"), Any(0ULL)}},
        {"SendMsgRequest_01", "sendMsg_01", [&] { zb::sendMsg_01(3, "hi", first, second, message); },
         {Any(short{3}), text("hi")}},
        {"PushMessageAckRequest_01", "pushMessageAck_01", [&] { zb::pushMessageAck_01(2, 77, message); },
         {Any(short{2}), Any(77ULL)}},
        // The employee id is the one the last connect stored.
        {"PullUnReadMsgsRequest_01", "pullUnReadMsgs_01", [&] { zb::pullUnReadMsgs_01(1, out, 42, message); },
         {Any(200002ULL), Any(short{1}), Any(42ULL)}},
        {"FlagMessageReadRequest_01", "flagMessageRead_01",
         [&] { zb::flagMessageRead_01("100001_100002", 99, message); }, {text("100001_100002"), Any(99ULL)}},
        {"NotifyAppStatusRequest_01", "notifyAppStatus_01", [&] { zb::notifyAppStatus_01(2, message); },
         {Any(clientType), Any(short{2})}},
        {"ReportDeviceTokenRequest_01", "reportDeviceToken_01",
         [&] { zb::reportDeviceToken_01("device-c", message); }, {Any(clientType), text("device-c")}},
        {"AddGroupMembersRequest_01", "addGroupMembers_01", [&] { zb::addGroupMembers_01("add", message); },
         {text("add")}},
        {"DeleteGroupMembersRequest_01", "deleteGroupMembers_01",
         [&] { zb::deleteGroupMembers_01("delete", message); }, {text("delete")}},
        {"ExitGroupRequest_01", "exitGroup_01", [&] { zb::exitGroup_01("800001", message); }, {text("800001")}},
        {"GroupRenameRequest_01", "groupRename_01", [&] { zb::groupRename_01("rename", message); },
         {text("rename")}},
        {"GroupNoticeRequest_01", "groupNotice_01", [&] { zb::groupNotice_01("notice", message); },
         {text("notice")}},
        {"ConversationTopRequest_01", "conversationTop_01", [&] { zb::conversationTop_01("top", message); },
         {text("top")}},
        {"KeepAliveRequest_01", "keepAlive_01",
         [&] {
             zb::detail::KeepAliveTiming timing;
             // The timing is set before the start so that the new thread picks it up. With a
             // period of 1 the first request goes out without waiting for a tick, and later ones
             // follow about 5 ms apart.
             timing.tick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
             timing.period = 1;
             zb::detail::setKeepAliveTiming(timing);
             zb::keepAlive_01();
             // The request is sent from the keep-alive's own thread, so the row waits until the
             // double has one; otherwise the lookup after row.call() could come too early.
             ASSERT_TRUE(platform->waitForRequests("keepAlive_01", 1));
         },
         {Any(200002ULL), Any(clientType)}},
        {"DisConnectIMRequest_01", "disConnectIM_01", [&] { zb::disConnectIM_01(65543, message); },
         {Any(200002ULL), Any(clientType), Any(short{7})}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typeName + std::string(" by ") + row.callName);
        const size_t before = platform->requests().size();
        row.call();
        // Looked up by call name, not as the latest request overall, because the keep-alive thread
        // may still be sending while the disconnect row is checked.
        const auto request = platform->lastRequest(row.callName);
        ASSERT_TRUE(request);
        EXPECT_GT(platform->requests().size(), before);
        EXPECT_EQ(request->server, platform_double::Server::Messaging);
        EXPECT_EQ(request->typeName, row.typeName);
        expectFields(*request, row.fields);
        // The double found the layout it expects and answered 0.
        ASSERT_TRUE(t::eventually([&] { return !server().handled(row.callName).empty(); }));
        EXPECT_EQ(server().handled(row.callName).back().code, 0);
    }
}

// sendMsg_01 stands for the request functions here, as it has two number outputs, a message and a
// callback. The rows fall into three groups. If no connection is made, the caller gets a local
// code, an empty message and no callback. If the request went out but no usable reply came, the
// callback runs with the local code and an empty message. If a reply was decoded, its code and
// text reach both caller and callback, and the ids are written for -9, 0 and 3 but not for -5.
TEST_F(ImRequests, OutputsAndCallbackFollowTheCode)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
        int16_t code;
        bool called;        // the callback ran
        const char* message;
        bool written;       // the outputs were written
    };
    // The row that stops the platform comes last, so that no other row has to run against a
    // stopped one.
    const std::vector<Row> rows = {
        {"empty server list", [] { zb::g_serverList_im.clear(); }, zb::kEmptyServerList, false, "", false},
        {"link closed before a reply", [&] { platform->script("sendMsg_01", Script::with(Script::Action::Close)); },
         zb::kReceiveFailed, true, "", false},
        {"reply of another class",
         [&] { platform->script("sendMsg_01", Script::with(Script::Action::WrongClass)); }, zb::kUndecodableReply,
         true, "", false},
        {"reply cut short", [&] { platform->script("sendMsg_01", Script::with(Script::Action::Truncate)); },
         zb::kReceiveFailed, true, "", false},
        {"refused", [&] { platform->script("sendMsg_01", Script::answer(-5, "登录已失效")); }, -5, true,
         "登录已失效", false},
        {"-9 counts as success", [&] { platform->script("sendMsg_01", Script::answer(-9, "重复")); }, -9, true,
         "重复", true},
        {"positive", [&] { platform->script("sendMsg_01", Script::answer(3, "注意")); }, 3, true, "注意", true},
        {"zero", [] {}, 0, true, "发送成功", true},
        {"no server listens", [&] { platform->stop(); }, zb::kConnectFailed, false, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes what the previous row arranged, such as the emptied server list or a script. It
        // has to come before arrange(), since clearing the scripts afterwards would remove the one
        // this row needs.
        signIn();
        platform->clearScripts();
        t::completions().clear();
        row.arrange();
        // 11 and 22 mark the ids as unwritten, so a row that writes them must bring other values.
        unsigned long long first = 11;
        unsigned long long second = 22;
        // Starts non-empty to show that the message is replaced even when the call fails before
        // sending: those rows expect an empty text, not "stale".
        std::string message = "stale";
        EXPECT_EQ(zb::sendMsg_01(0, "hello", first, second, message, t::recordCompletion), row.code);
        EXPECT_EQ(message, row.message);
        EXPECT_EQ(first != 11 && second != 22, row.written);
        if (row.called) {
            // The completion is read without waiting, so the callback must have run by the time
            // sendMsg_01 returns. The size is asserted because the next lines index element 0.
            ASSERT_EQ(t::completions().size(), 1u);
            EXPECT_EQ(t::completions()[0].command, "sendMsg_01");
            EXPECT_EQ(t::completions()[0].code, row.code);
            EXPECT_EQ(t::completions()[0].message, row.message);
        } else {
            EXPECT_TRUE(t::completions().empty());
        }
    }
}

TEST_F(ImRequests, TextOutputsAreWrittenOnTheSuccessPathOnly)
{
    // Gives the pull row a known text to return; its first, unscripted call is the one that
    // expects this batch.
    server().queuePullBatch("[{\"conversation_id\":\"800001\"}]");
    struct Row {
        const char* callName;
        // Brings three different signatures down to one text output and the returned code, so the
        // same checks serve them all.
        std::function<int16_t(std::string&)> call;
        const char* answered; // by the double when nothing is scripted
    };
    const std::vector<Row> rows = {
        {"createConversation_01",
         [](std::string& out) {
             std::string message;
             return zb::createConversation_01("{}", out, message);
         },
         "900001"},
        {"getConversationInfo_01",
         [](std::string& out) {
             std::string message;
             return zb::getConversationInfo_01("800001", 0, out, message);
         },
         nullptr},
        {"pullUnReadMsgs_01",
         [](std::string& out) {
             std::string message;
             return zb::pullUnReadMsgs_01(0, out, 5, message);
         },
         "[{\"conversation_id\":\"800001\"}]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.callName);
        platform->clearScripts();
        std::string out = "untouched";
        EXPECT_EQ(row.call(out), 0);
        if (row.answered != nullptr) {
            EXPECT_EQ(out, row.answered);
        } else {
            // The double composes this text itself, so only the presence of one key is checked,
            // not the whole content.
            EXPECT_NE(out.find("\"conversation_name\""), std::string::npos);
        }
        // Both -9 and positive codes take the success path, so the output must change. Its new
        // content is left open, as the scripted answer names only a code and a message.
        for (const short code : {short{-9}, short{4}}) {
            platform->script(row.callName, Script::answer(code, "scripted"));
            out = "untouched";
            EXPECT_EQ(row.call(out), code);
            EXPECT_NE(out, "untouched");
        }
        // A negative code other than -9 is a refusal: the caller's text must stay exactly as it
        // was.
        platform->script(row.callName, Script::answer(-5, "scripted"));
        out = "untouched";
        EXPECT_EQ(row.call(out), -5);
        EXPECT_EQ(out, "untouched");
    }
    // A group the double does not know is refused with its own code.
    platform->clearScripts();
    std::string out = "untouched";
    std::string message;
    // Only the sign of the code is checked, while the message must be the double's own, which
    // shows that the refusal came from its reply and not from a local failure.
    EXPECT_LT(zb::getConversationInfo_01("unknown", 0, out, message), 0);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(message, "会话不存在");
}

TEST_F(ImRequests, TheStatusTravelsAsItsLowSixteenBits)
{
    // Pairs of the status passed in and the short expected on the wire. 65537 is 65536 + 1 and
    // leaves 1; 0x18000 leaves 0x8000, which reads as -32768 in a signed short; -1 and 2 fit and
    // stay the same. Out-of-range values are cut down, not refused: the call returns 0 for them
    // too.
    const std::vector<std::pair<int, short>> cases = {{65537, 1}, {-1, -1}, {0x18000, -32768}, {2, 2}};
    for (const auto& [status, sent] : cases) {
        SCOPED_TRACE(status);
        std::string message;
        EXPECT_EQ(zb::notifyAppStatus_01(status, message), 0);
        // Position 3 is the status: user id, token and client type come before it.
        EXPECT_EQ(platform->lastRequest("notifyAppStatus_01")->get<short>(3), sent);
    }
}

TEST_F(ImRequests, TheManualCheckRenamesAFixedConversation)
{
    EXPECT_EQ(zb::testIM(), 0);
    const auto request = platform->lastRequest("groupRename_01");
    ASSERT_TRUE(request);
    // Position 2 is the first field after user id and token. The JSON is compared as plain text,
    // so a change in key order or spacing fails here too.
    EXPECT_EQ(request->get<std::string>(2), "{\"conversation_id\":\"100001_100002\",\"new_name\":\"testName2\"}");
}

} // namespace
