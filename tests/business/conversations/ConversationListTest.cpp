#include "message/ConversationList.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace t = zemto::test;
using zemto::business::GetConversations_01;

namespace {

// The store of user 1001 (times are small numbers to keep the texts short):
//   1001_2001 single; newest plain message: the picture 12 (ties at 200 with
//             11, the larger id wins); a mail at 300 and a system message at
//             400 are newer; unread: 10, the mail and the system message.
//             2001 has two employee rows: the lower row id names him.
//   1001_2003 single, pinned (top 1) with a notice; 2003 is no employee.
//   1001_2004 single with only a mail and a system message: no partner
//             in the list, where mails do not count.
//   1001_2002 single; 2002's employee row has an empty user_name.
//   1001_2007 single, hidden.
//   5000      group "项目组" of 12 (1001 and 3001..3011), joined in the
//             order 3011, 3010, ..., 3001, 1001; newest message of kind 9.
//   5001      group without a name and without messages (last visit 120).
//   odd       chat type 2 with one text message.
const char* const kSeed =
    "insert into t_qv_employee(id, user_id, user_name, name) values"
    " (1, 2001, 'lisi', '李四'), (2, 2001, 'lisi2', '李四'), (3, 2002, '', '王五');"
    "insert into t_im_conversation(id, name, chat_type, user_id, nickname, last_visit_time, is_deleted) values"
    " ('1001_2001', NULL, 0, 1001, NULL, 1, 0), ('1001_2003', NULL, 0, 1001, NULL, 2, 0),"
    " ('1001_2004', NULL, 0, 1001, NULL, 3, 0), ('1001_2002', NULL, 0, 1001, NULL, 4, 0),"
    " ('1001_2007', NULL, 0, 1001, NULL, 5, 1), ('5000', '项目组', 1, 3001, NULL, 6, 0),"
    " ('5001', '', 1, 3001, NULL, 120, 0), ('odd', 'x', 2, 1001, NULL, 7, 0);"
    "insert into t_im_conversation_members(conversation_id, user_id, nickname, join_time) values"
    " ('1001_2001', 1001, 'zhangsan', '1'), ('1001_2001', 2001, 'lisi', '1'),"
    " ('1001_2003', 1001, NULL, '1'), ('1001_2003', 2003, NULL, '1'),"
    " ('1001_2004', 1001, NULL, '1'), ('1001_2004', 2004, NULL, '1'),"
    " ('1001_2002', 1001, NULL, '1'), ('1001_2002', 2002, NULL, '1'),"
    " ('1001_2007', 1001, NULL, '1'), ('1001_2007', 2007, NULL, '1'),"
    " ('5001', 3002, '阿二', '10'), ('5001', 1001, NULL, '11'), ('5001', 3001, '阿一', '12'),"
    " ('odd', 1001, NULL, '1'), ('odd', 2001, NULL, '1');"
    "insert into t_im_conversation_rel(conversation_id, user_id, notice, top) values"
    " ('1001_2003', 1001, '公告', 1), ('1001_2001', 1001, '旧公告', NULL);"
    "insert into t_im_message(id, conversation_id, to_user_id, from_user_id, msg_type, content, recv_time,"
    " read_status, send_status) values"
    " (10, '1001_2001', 1001, 2001, 0, '你好', 100, 0, 0),"
    " (11, '1001_2001', 2001, 1001, 0, '旧', 200, 1, 1),"
    " (12, '1001_2001', 2001, 1001, 2, 'storage/ab/cd/x.jpg', 200, 1, 1),"
    " (13, '1001_2001', 1001, 2001, 3, '季度报告', 300, 0, 0),"
    " (14, '1001_2001', 1001, 2001, 8, '{}', 400, 0, 0),"
    " (20, '1001_2003', 1001, 2003, 0, '在吗', 50, 1, 0),"
    " (30, '1001_2004', 1001, 2004, 3, '邮件', 70, 1, 0),"
    " (31, '1001_2004', 1001, 2004, 8, '{}', 71, 1, 0),"
    " (40, '1001_2002', 1001, 2002, 5, 'f.pdf', 80, 1, 0),"
    " (50, '1001_2007', 1001, 2007, 0, '藏', 999, 0, 0),"
    " (60, '5000', 0, 3005, 9, '?', 150, 0, 0),"
    " (70, 'odd', 1001, 2001, 0, 'hi', 60, 1, 0);";

const char* const kHeadImages =
    "insert into t_head_image(id, head_image) values (2001, 'http://img/2001.png'), (2002, NULL),"
    " (3001, 'h1'), (3005, 'h5'), (3011, 'h11');";

// The group of 12: 3011 joined first, 1001 last.
std::string groupOfTwelve()
{
    std::string sql = "insert into t_im_conversation_members(conversation_id, user_id, join_time) values";
    for (int user = 3011, time = 100; user >= 3001; --user, ++time)
        sql += " ('5000', " + std::to_string(user) + ", '" + std::to_string(time) + "'),";
    return sql + " ('5000', 1001, '200')";
}

class ConversationList : public t::StoreDatabases {
protected:
    void SetUp() override
    {
        StoreDatabases::SetUp();
        t::sql(privateDb, kSeed);
        t::sql(privateDb, groupOfTwelve());
        t::sql(publicDb, kHeadImages);
    }
};

// Entries as the queries write them (keys in byte order).
const std::string kPinned =
    R"({"chat_type":0,"conversation_id":"1001_2003","conversation_name":"Zemto会员","head_img":"",)"
    R"("msg":{"content":"在吗","msg_id":"20","recv_time":"50","send_status":"0"},)";
const std::string kLisi =
    R"({"chat_type":0,"conversation_id":"1001_2001","conversation_name":"lisi",)"
    R"("head_img":"http://img/2001.png",)";
const std::string kTwelvePictures =
    R"("member_head_images":[{"head_image":"h11","user_id":"3011"},{"head_image":"","user_id":"3010"},)"
    R"({"head_image":"","user_id":"3009"},{"head_image":"","user_id":"3008"},)"
    R"({"head_image":"","user_id":"3007"},{"head_image":"","user_id":"3006"},)"
    R"({"head_image":"h5","user_id":"3005"},{"head_image":"","user_id":"3004"},)"
    R"({"head_image":"","user_id":"3003"}],)";
const std::string kGroup =
    R"({"chat_type":1,"conversation_id":"5000","conversation_name":"项目组","head_img":"h5",)" + kTwelvePictures +
    R"("msg":{"content":"[其他]","msg_id":"60","recv_time":"150","send_status":"0"},)";
const std::string kNameless =
    R"({"chat_type":1,"conversation_id":"5001","conversation_name":"Zemto会员","head_img":"",)"
    R"("member_head_images":[{"head_image":"","user_id":"3002"},{"head_image":"","user_id":"1001"},)"
    R"({"head_image":"h1","user_id":"3001"}],)"
    R"("msg":{"content":"","msg_id":"0","recv_time":"120","send_status":"0"},)";
const std::string kFiles =
    R"({"chat_type":0,"conversation_id":"1001_2002","conversation_name":"Zemto会员","head_img":"",)"
    R"("msg":{"content":"[文件]","msg_id":"40","recv_time":"80","send_status":"0"},"to_user_id":"2002",)";
const std::string kOdd =
    R"({"chat_type":2,"conversation_id":"","conversation_name":"Zemto会员","head_img":"http://img/2001.png",)"
    R"("msg":{"content":"hi","msg_id":"70","recv_time":"60","send_status":"0"},"to_user_id":"2001",)";

TEST_F(ConversationList, ListAndSingleConversationAreExactTexts)
{
    const std::string list =
        "[" + kPinned + R"("to_user_id":"2003","top":"1","unread_num":"0"},)" +
        kLisi + R"("msg":{"content":"[图片]","msg_id":"12","recv_time":"200","send_status":"1"},)"
                R"("to_user_id":"2001","top":"0","unread_num":"3"},)" +
        kGroup + R"("to_user_id":"3005","top":"0","unread_num":"1"},)" +
        kNameless + R"("to_user_id":"3001","top":"0","unread_num":"0"},)" +
        kFiles + R"("top":"0","unread_num":"0"},)" +
        kOdd + R"("top":"0","unread_num":"0"}])" + "\n";

    struct Case {
        const char* conversationId;
        std::string expected;
    };
    const Case cases[] = {
        {"-1", list},
        // A mail counts as the newest message of a single conversation.
        {"1001_2001", "[" + kLisi + R"("msg":{"content":"[邮件]季度报告","msg_id":"13","recv_time":"300",)"
                                    R"("send_status":"0"},"notice":"旧公告","to_user_id":"2001","unread_num":"3"}])"
                                    "\n"},
        {"1001_2003", "[" + kPinned + R"("notice":"公告","to_user_id":"2003","unread_num":"0"}])" + "\n"},
        // The employee's name stands in for an empty user name.
        {"1001_2002", std::string("[") + R"({"chat_type":0,"conversation_id":"1001_2002","conversation_name":"王五",)"
                                R"("head_img":"",)"
                                R"("msg":{"content":"[文件]","msg_id":"40","recv_time":"80","send_status":"0"},)"
                                R"("notice":"","to_user_id":"2002","unread_num":"0"}])" + "\n"},
        {"5000", "[" + kGroup + R"("notice":"","to_user_id":"3005","unread_num":"1"}])" + "\n"},
        // No fallback for time and partner in the single query.
        {"5001", "[" + std::string(R"({"chat_type":1,"conversation_id":"5001","conversation_name":"Zemto会员",)"
                                   R"("head_img":"",)"
                                   R"("member_head_images":[{"head_image":"","user_id":"3002"},)"
                                   R"({"head_image":"","user_id":"1001"},{"head_image":"h1","user_id":"3001"}],)"
                                   R"("msg":{"content":"","msg_id":"0","recv_time":"","send_status":"0"},)"
                                   R"("notice":"","to_user_id":"","unread_num":"0"}])") + "\n"},
        // Left out of the list (no partner without the mail), shown here.
        {"1001_2004", std::string("[") +
                          R"({"chat_type":0,"conversation_id":"1001_2004","conversation_name":"Zemto会员",)"
                          R"("head_img":"","msg":{"content":"[邮件]邮件","msg_id":"30","recv_time":"70",)"
                          R"("send_status":"0"},"notice":"","to_user_id":"2004","unread_num":"0"}])" + "\n"},
        {"1001_2007", ""}, // hidden
        {"-2", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conversationId);
        std::string out = "previous";
        ASSERT_EQ(GetConversations_01(out, "1001", c.conversationId), 0);
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(ConversationList, APinOutranksNewerMessagesAndGreaterPinsComeFirst)
{
    t::sql(privateDb, "insert into t_im_conversation_rel(conversation_id, top) values ('1001_2002', 5);"
                      "update t_im_message set recv_time = 100000 where id = 70");
    std::string out;
    ASSERT_EQ(GetConversations_01(out, "1001", "-1"), 0);
    const size_t five = out.find("\"1001_2002\"");
    const size_t one = out.find("\"1001_2003\"");
    const size_t newest = out.find("\"msg_id\":\"70\"");
    ASSERT_NE(five, std::string::npos);
    EXPECT_LT(five, one);
    EXPECT_LT(one, newest);
}

TEST_F(ConversationList, EmptyOrHiddenStoreGivesTheEmptyText)
{
    t::sql(privateDb, "update t_im_conversation set is_deleted = 1");
    std::string out = "previous";
    ASSERT_EQ(GetConversations_01(out, "1001", "-1"), 0);
    EXPECT_EQ(out, "");
}

TEST_F(ConversationList, FailuresLeaveTheResultUntouched)
{
    // The public table that every statement reads is gone.
    t::sql(publicDb, "drop table t_head_image");
    std::string out = "previous";
    EXPECT_EQ(GetConversations_01(out, "1001", "-1"), -200);
    EXPECT_EQ(out, "previous");
    EXPECT_EQ(GetConversations_01(out, "1001", "5000"), -200);
    EXPECT_EQ(out, "previous");

    g_publicDatabasePath = folder / "missing/public.db";
    EXPECT_EQ(GetConversations_01(out, "1001", "-1"), -200);
    EXPECT_EQ(out, "previous");
}

} // namespace
