// Group data and group changes against the platform double's messaging
// server: the store changes only after the server's exact 0.
#include "PullFixture.h"

#include "common/CInterface.h"
#include "message/GroupExports.h"
#include "message/GroupOperations.h"
#include "message/SaveExports.h"

#include <functional>

namespace b = zemto::business;
namespace t = zemto::test;
using platform_double::Script;

namespace {

class GroupOperations : public t::PullFixture {
protected:
    void SetUp() override
    {
        PullFixture::SetUp();
        t::sql(privateDb,
               "insert into t_im_conversation(id, name, chat_type, user_id, is_deleted) values"
               "('g1', 'team', 1, 100, 0), ('g2', 'other', 1, 200, 0), ('100_200', '', 0, 100, 0),"
               "('g3', 'gone', 1, 100, 1);"
               "insert into t_im_conversation_members(conversation_id, user_id, join_time) values"
               "('g1', 100, '1'), ('g1', 200, '2'), ('g1', 300, '3'), ('g2', 100, '1'), ('g2', 200, '2'),"
               "('100_200', 100, '1'), ('100_200', 200, '1'), ('g3', 100, '1');"
               "insert into t_im_conversation_rel(conversation_id, user_id, notice, send_notice_time, top, top_time)"
               " values('g1', 100, 'old notice', '5', 1, '9'), ('g2', 200, '', NULL, 0, NULL);"
               "insert into t_im_message(id, conversation_id, msg_type, content) values"
               "(1, 'g1', 0, 'a'), (2, 'g1', 0, 'b'), (3, 'g2', 0, 'c');"
               "insert into t_qv_employee(id, user_id, name, mobile) values"
               "(1, 100, 'A', '111'), (2, 200, 'B', '111'), (3, 300, 'C', NULL)");
        t::sql(publicDb, "insert into t_users(id, name) values(100, 'Ann'), (200, '');"
                         "insert into t_head_image(id, head_image) values(100, 'a.png')");
    }
};

TEST_F(GroupOperations, MembersPhonesAndNotice)
{
    std::string out;
    ASSERT_EQ(b::GetConversationMembers_01("g1", "100", out), 0);
    EXPECT_EQ(out, "{\"conversation_member\":[{\"head_image\":\"a.png\",\"user_id\":\"100\",\"user_name\":\"Ann\"},"
                   "{\"head_image\":\"\",\"user_id\":\"200\",\"user_name\":\"Zemto会员\"},"
                   "{\"head_image\":\"\",\"user_id\":\"300\",\"user_name\":\"Zemto会员\"}],"
                   "\"is_conversation_manager\":1,\"notice\":\"old notice\"}\n");
    ASSERT_EQ(b::GetConversationMembers_01("g1", "200", out), 0);
    EXPECT_NE(out.find("\"is_conversation_manager\":0"), std::string::npos);
    for (const char* id : {"g3", "100_200", "nothing"}) {
        ASSERT_EQ(b::GetConversationMembers_01(id, "100", out), 0);
        EXPECT_EQ(out, "{\"conversation_member\":null}\n") << id;
    }

    // One element per distinct number, one for all members without one.
    ASSERT_EQ(b::GetConversationMemberPhone_01("g1", out), 0);
    EXPECT_EQ(out.size(), std::string("[{\"mobile\":\"\",\"user_id\":\"300\"},{\"mobile\":\"111\",\"user_id\":\"100\"}]\n").size());
    EXPECT_NE(out.find("{\"mobile\":\"\",\"user_id\":\"300\"}"), std::string::npos) << out;
    EXPECT_NE(out.find("{\"mobile\":\"111\",\"user_id\":\""), std::string::npos) << out;

    ASSERT_EQ(b::GetConversationNotice_01("g1", out), 0);
    EXPECT_EQ(out, "{\"head_image\":\"a.png\",\"nickname\":\"Ann\",\"notice\":\"old notice\",\"send_notice_time\":\"5\","
                   "\"user_id\":\"100\"}\n");
    for (const char* id : {"g2", "nothing"}) {
        out = "untouched";
        ASSERT_EQ(b::GetConversationNotice_01(id, out), 0);
        EXPECT_EQ(out, "") << id;
    }

    t::sql(privateDb, "drop table t_qv_employee");
    out = "untouched";
    EXPECT_EQ(b::GetConversationMemberPhone_01("g1", out), -200);
    EXPECT_EQ(out, "untouched");
}

TEST_F(GroupOperations, OnlyTheServersZeroChangesTheStore)
{
    struct Operation {
        const char* call;
        std::function<int(std::string&)> run;
    };
    const Operation operations[] = {
        {"addGroupMembers_01",
         [](std::string& d) { return b::AddGroupMembers_01(R"({"conversation_id":"g1"})", d); }},
        {"deleteGroupMembers_01",
         [](std::string& d) {
             return b::DeleteGroupMembers_01(
                 R"({"conversation_id":"g1","conversation_member":[{"member_user_id":"200"}]})", d);
         }},
        {"exitGroup_01", [](std::string& d) { return b::ExitGroup_01("g1", d); }},
        {"groupRename_01",
         [](std::string& d) { return b::GroupRename_01(R"({"conversation_id":"g1","new_name":"renamed"})", d); }},
        {"groupNotice_01",
         [](std::string& d) {
             return b::SetConversationNotice_01(R"({"conversation_id":"g1","notice":"new","send_time":"7"})", d);
         }},
    };
    const std::string before = snapshot();
    for (const Operation& operation : operations) {
        for (const short code : {short{-9}, short{1}, short{-5}}) {
            platform->script(operation.call, Script::answer(code, "said"));
            std::string description;
            EXPECT_EQ(operation.run(description), code) << operation.call;
            EXPECT_EQ(description, "said") << operation.call;
            EXPECT_EQ(snapshot(), before) << operation.call << " " << code;
        }
        platform->clearScripts();
    }

    platform->stop();
    for (const Operation& operation : operations) {
        std::string description;
        EXPECT_EQ(operation.run(description), -1001) << operation.call;
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(GroupOperations, ChangesAfterTheServersZero)
{
    std::string description;
    const std::string before = snapshot();
    ASSERT_EQ(b::AddGroupMembers_01(R"({"conversation_id":"g1","conversation_member":[{"member_user_id":"9"}]})",
                                    description),
              0);
    EXPECT_EQ(snapshot(), before);

    ASSERT_EQ(b::DeleteGroupMembers_01(
                  R"({"conversation_id":"g1","conversation_member":[{"member_user_id":"200"},{"member_user_id":300}]})",
                  description),
              0);
    EXPECT_EQ(t::query(privateDb, "select user_id from t_im_conversation_members where conversation_id = 'g1'"),
              "100");

    ASSERT_EQ(b::GroupRename_01(R"({"conversation_id":"g1","new_name":"renamed"})", description), 0);
    EXPECT_EQ(t::query(privateDb, "select name from t_im_conversation where id = 'g1'"), "renamed");

    // The signed-in user becomes the author; the pin stays.
    ASSERT_EQ(b::SetConversationNotice_01(R"({"conversation_id":"g1","notice":"new","send_time":"7"})",
                                          description),
              0);
    EXPECT_EQ(t::query(privateDb, "select * from t_im_conversation_rel where conversation_id = 'g1'"),
              "g1|" + userId() + "|new|7|1|9");
    ASSERT_EQ(b::SetConversationNotice_01(R"({"conversation_id":"g9","notice":"first","send_time":"8"})",
                                          description),
              0);
    EXPECT_EQ(t::query(privateDb, "select * from t_im_conversation_rel where conversation_id = 'g9'"),
              "g9|" + userId() + "|first|8|0|NULL");

    // Requests that are no JSON object change nothing and give 0.
    const std::string now = snapshot();
    for (const char* request : {"not json", "[1]", "\"g1\""}) {
        EXPECT_EQ(b::DeleteGroupMembers_01(request, description), 0) << request;
        EXPECT_EQ(b::GroupRename_01(request, description), 0) << request;
        EXPECT_EQ(b::SetConversationNotice_01(request, description), 0) << request;
    }
    EXPECT_EQ(snapshot(), now);
}

TEST_F(GroupOperations, ASecondDeleteFailingLeavesBothMembers)
{
    t::sql(privateDb, "create trigger refuse before delete on t_im_conversation_members"
                      " when old.user_id = 300 begin select raise(abort, 'refused'); end");
    std::string description;
    EXPECT_EQ(b::DeleteGroupMembers_01(
                  R"({"conversation_id":"g1","conversation_member":[{"member_user_id":"200"},{"member_user_id":"300"}]})",
                  description),
              -200);
    EXPECT_EQ(t::query(privateDb, "select user_id from t_im_conversation_members where conversation_id = 'g1'"
                                  " order by user_id"),
              "100;200;300");
}

TEST_F(GroupOperations, LeavingRemovesEverythingOfTheGroupOrNothing)
{
    std::string description;
    ASSERT_EQ(b::ExitGroup_01("g1", description), 0);
    EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_conversation where id = 'g1'") + "|" +
                  t::query(privateDb, "select count(*) from t_im_conversation_members where conversation_id = 'g1'") +
                  "|" + t::query(privateDb, "select count(*) from t_im_message where conversation_id = 'g1'") + "|" +
                  t::query(privateDb, "select count(*) from t_im_conversation_rel where conversation_id = 'g1'"),
              "0|0|0|0");
    EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_message where conversation_id = 'g2'"), "1");

    // A failure on the last statement keeps the conversation whole.
    t::sql(privateDb, "create trigger refuse before delete on t_im_conversation_rel"
                      " begin select raise(abort, 'refused'); end");
    const std::string before = snapshot();
    EXPECT_EQ(b::ExitGroup_01("g2", description), -200);
    EXPECT_EQ(snapshot(), before);
}

} // namespace

namespace {

TEST_F(GroupOperations, CFunctionsParkTheDescriptionOnlyOnZero)
{
    const std::string rename = R"({"conversation_id":"g1","new_name":"renamed"})";
    const int size = static_cast<int>(rename.size());
    char buffer[256];

    platform->script("groupRename_01", Script::answer(0, "done"));
    int length = -1;
    ASSERT_EQ(_GroupRename_01(rename.data(), size, &length), 0);
    ASSERT_EQ(length, 4);
    ASSERT_EQ(_getJsonData(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, 4), "done");

    // The server's -9 comes back as it is; nothing parked, the length kept.
    ASSERT_EQ(_GenerateConversationId("1", "2", &length), 0);
    platform->script("groupNotice_01", Script::answer(-9, "later"));
    length = -77;
    const std::string notice = R"({"conversation_id":"g1","notice":"n","send_time":"1"})";
    EXPECT_EQ(_SetConversationNotice_01(notice.data(), static_cast<int>(notice.size()), &length), -9);
    EXPECT_EQ(length, -77);
    ASSERT_EQ(_getJsonData(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, 3), "1_2");

    // Only the given bytes are the request: the rest of the buffer is not read.
    const std::string padded = rename + "garbage";
    platform->clearScripts();
    ASSERT_EQ(_GroupRename_01(padded.data(), size, &length), 0);
    EXPECT_EQ(t::query(privateDb, "select name from t_im_conversation where id = 'g1'"), "renamed");

    struct Refused {
        const char* what;
        std::function<int()> call;
    };
    const Refused refused[] = {
        {"add", [&] { return _AddGroupMembers_01(nullptr, 3, &length); }},
        {"delete", [&] { return _DeleteGroupMembers_01(nullptr, 3, &length); }},
        {"exit", [&] { return _ExitGroup_01(nullptr, &length); }},
        {"rename", [&] { return _GroupRename_01(rename.data(), -1, &length); }},
        {"notice", [&] { return _SetConversationNotice_01(nullptr, 1, &length); }},
        {"get notice", [&] { return _GetConversationNotice_01(nullptr, &length); }},
        {"phones", [&] { return _GetConversationMemberPhone_01(nullptr, &length); }},
        {"search", [&] { return _SearchContextsAndMsg_01(nullptr, 1, 0, &length); }},
        {"read mark", [&] { return _GetLastUnMailMessageId_01(nullptr, "1"); }},
        {"unread", [&] { return _GetAllMessageUnreadNum_01(nullptr); }},
    };
    length = -77;
    for (const Refused& r : refused)
        EXPECT_EQ(r.call(), -1005) << r.what;
    EXPECT_EQ(length, -77);
    EXPECT_TRUE(server().handled("addGroupMembers_01").empty());
}

} // namespace
