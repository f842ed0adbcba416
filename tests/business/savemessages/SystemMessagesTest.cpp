// System messages change groups before they are stored.
#include "SaveFixture.h"

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

using t::conversation;
using t::list;
using t::message;

// The id is a Json::Value so that a test can pass a text, a number or, for the refusal test, an
// array.
Json::Value member(const Json::Value& id, const char* joinTime = "9")
{
    Json::Value m(Json::objectValue);
    m["member_user_id"] = id;
    m["join_time"] = joinTime;
    return m;
}

// Builds a message of type 8 whose content is itself JSON written as text. The group id is set on
// the copy in json_data, so the caller's data stays as it was and may be null, which JsonCpp turns
// into an object. The tests use kind 0 for removed members, 1 for added ones, 2 for leaving, 3 for
// a new name, 4 for a notice and 5 for a pin.
Json::Value system(const std::string& id, int kind, const Json::Value& data)
{
    Json::Value content(Json::objectValue);
    content["system_msg_type"] = kind;
    content["json_data"] = data;
    content["json_data"]["conversation_id"] = "g1";
    return message(id, "100", "g1", b::compactJson(content), 8);
}

class SystemMessages : public t::SaveDatabases {
protected:
    void SetUp() override
    {
        SaveDatabases::SetUp();
        // Group g1 of owner 100 with members 100, 200 (joined later) and 30
        // (joined first after the owner), and one chat message.
        t::sql(privateDb,
               "insert into t_im_conversation(id, name, chat_type, user_id, is_deleted) values('g1', 'team', 1, 100, 0);"
               "insert into t_im_conversation_members(conversation_id, user_id, join_time) values"
               "('g1', 100, '1'), ('g1', 200, '3'), ('g1', 30, '2');"
               "insert into t_im_message(id, conversation_id, msg_type, content) values(1, 'g1', 0, 'hi')");
    }

    // The read status is passed as false here, so a read_status of 1 on a stored report comes from
    // the save itself.
    int saveSystem(const Json::Value& msg) { return save(conversation("g1", "1", msg)); }

    std::string groupMembers() const
    {
        return t::query(privateDb, "select user_id from t_im_conversation_members where conversation_id = 'g1'"
                                   " order by join_time");
    }
};

TEST_F(SystemMessages, RemovingTheSignedInUserRemovesTheGroupAndStopsThere)
{
    Json::Value data;
    // The signed-in user 1001 stands third, after two ordinary members and before the owner.
    // Reaching it drops the group with its members, notice and messages, so the owner behind it
    // must not be handled against a group that is gone.
    data["members"] = list({member("200"), member(30), member(1001), member("100")});
    t::sql(privateDb, "insert into t_im_conversation_rel(conversation_id, notice) values('g1', 'n')");
    ASSERT_EQ(saveSystem(system("2", 0, data)), 0);
    EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_conversation"), "0");
    EXPECT_EQ(groupMembers(), "");
    EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_conversation_rel"), "0");
    // The report itself is stored, read, without a conversation row.
    EXPECT_EQ(messages("id, read_status"), "2|1");
}

TEST_F(SystemMessages, MembersAreRemovedAndAdded)
{
    Json::Value removed;
    removed["members"] = list({member("200")});
    ASSERT_EQ(saveSystem(system("2", 0, removed)), 0);
    EXPECT_EQ(groupMembers(), "100;30");

    Json::Value added;
    // User 30 is still a member and keeps the join time 2 instead of getting 7, and its nickname
    // stays null. User 40 is new and gets its nickname from the employee table.
    added["members"] = list({member("30", "7"), member(40, "8")});
    ASSERT_EQ(saveSystem(system("3", 1, added)), 0);
    EXPECT_EQ(t::query(privateDb, "select user_id, nickname, join_time from t_im_conversation_members"
                                  " where conversation_id = 'g1' order by user_id"),
              "30|NULL|2;40|forty|8;100|NULL|1");
}

TEST_F(SystemMessages, AnOwnerLeavingHandsTheGroupOnWithItsHistory)
{
    Json::Value data;
    data["user_id"] = "100";
    ASSERT_EQ(saveSystem(system("2", 2, data)), 0);
    // The group passes to the remaining member who joined first: 30 with join time 2, ahead of 200
    // with 3. Only the member row of 100 goes, and the chat message stays beside the report.
    EXPECT_EQ(t::query(privateDb, "select user_id from t_im_conversation"), "30");
    EXPECT_EQ(groupMembers(), "30;200");
    EXPECT_EQ(messages("id"), "1;2");

    // A member who is not the owner only loses the member row.
    data["user_id"] = "200";
    ASSERT_EQ(saveSystem(system("3", 2, data)), 0);
    EXPECT_EQ(groupMembers(), "30");
    EXPECT_EQ(messages("id"), "1;2;3");

    // The last one leaving takes the group and its messages along; the
    // report is stored without a conversation row.
    data["user_id"] = "30";
    ASSERT_EQ(saveSystem(system("4", 2, data)), 0);
    EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_conversation"), "0");
    EXPECT_EQ(groupMembers(), "");
    EXPECT_EQ(messages("id"), "4");
}

TEST_F(SystemMessages, ALeaveFromAnUnknownGroupStoresNothing)
{
    // Both the group and its member rows have to go, so that g1 is unknown when the report
    // arrives.
    t::sql(privateDb, "delete from t_im_conversation; delete from t_im_conversation_members");
    const std::string before = snapshot();
    Json::Value data;
    data["user_id"] = "100";
    Json::Value msg = system("2", 2, data);
    // Message 5 is valid and comes first, but the -12 of the second message undoes the whole call,
    // including the chat 100_200 that message 5 would have made.
    EXPECT_EQ(save(conversation("100_200", "0", list({message("5", "100", "200"), msg}))), -12);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SystemMessages, NoticeAndPinChangeTheStoreButAreNotMessages)
{
    Json::Value notice;
    notice["notice"] = "first";
    notice["send_time"] = "11";
    notice["user_id"] = 100;
    ASSERT_EQ(saveSystem(system("2", 4, notice)), 0);
    // Only the text and the user change; send_time stays 11, which is why the row below still
    // shows 11.
    notice["notice"] = "second";
    notice["user_id"] = 200;
    ASSERT_EQ(saveSystem(system("3", 4, notice)), 0);
    Json::Value pin;
    pin["top"] = 1;
    pin["top_time"] = "12";
    ASSERT_EQ(saveSystem(system("4", 5, pin)), 0);
    // The three reports share one row: the first makes it, the second replaces its notice, and the
    // pin fills top and top_time without touching the notice.
    EXPECT_EQ(t::query(privateDb, "select conversation_id, user_id, notice, send_notice_time, top, top_time"
                                  " from t_im_conversation_rel"),
              "g1|200|second|11|1|12");
    EXPECT_EQ(messages("id"), "1");
}

TEST_F(SystemMessages, ContentIsStoredAsReceivedAndReadStatusIsOne)
{
    Json::Value data;
    data["new_name"] = "renamed";
    Json::Value asObject = system("2", 3, data);
    Json::Value content;
    content["system_msg_type"] = 3;
    content["json_data"]["conversation_id"] = "g1";
    content["json_data"]["new_name"] = "名字";
    // This replaces the content text made by system(), so "renamed" is never saved. Content that
    // arrives as an object is stored as compact JSON text, with the keys in JsonCpp's sorted
    // order.
    asObject["content"] = content;
    ASSERT_EQ(saveSystem(asObject), 0);
    EXPECT_EQ(t::query(privateDb, "select name from t_im_conversation"), "名字");

    // Content that is no JSON changes nothing and is stored as it came.
    ASSERT_EQ(saveSystem(message("3", "100", "g1", "not json", 8)), 0);
    // Message 1 shows NULL because SetUp inserted it without a read status; both system messages
    // have 1, even the one that could not be parsed.
    EXPECT_EQ(messages("id, content, read_status"),
              "1|hi|NULL;2|{\"json_data\":{\"conversation_id\":\"g1\",\"new_name\":\"名字\"},\"system_msg_type\":3}|1;"
              "3|not json|1");

    // The same report again changes nothing: the group keeps its later name.
    ASSERT_EQ(saveSystem(system("4", 3, Json::Value())), 0);
    t::sql(privateDb, "update t_im_conversation set name = 'later'");
    // The duplicate has to be noticed before the report is applied, or the old name would
    // overwrite the later one.
    EXPECT_EQ(saveSystem(asObject), -205);
    EXPECT_EQ(t::query(privateDb, "select name from t_im_conversation"), "later");
}

TEST_F(SystemMessages, MembersOfTheWrongShapeAreRefused)
{
    const std::string before = snapshot();
    Json::Value data;
    // The first entry is valid in both lists and the second is not: once its id is an array, once
    // it is a bare text instead of an object. The unchanged snapshot shows that 200 was not
    // removed on the way to the bad entry.
    data["members"] = list({member("200"), member(Json::Value(Json::arrayValue))});
    EXPECT_EQ(saveSystem(system("2", 0, data)), -1004);
    data["members"] = list({member("200"), Json::Value("30")});
    EXPECT_EQ(saveSystem(system("2", 1, data)), -1004);
    EXPECT_EQ(snapshot(), before);
}

} // namespace
