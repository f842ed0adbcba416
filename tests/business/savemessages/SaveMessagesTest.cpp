// Saving received conversations: single chats made from their ids, groups
// from fetched information, messages with their defaults, duplicates, and
// input that is no conversation as the server sends it.
#include "SaveFixture.h"

#include "message/SaveMessages.h"

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

using t::conversation;
using t::list;
using t::message;

// Ids compare character by character, not by value: "10" comes before "9" because '1' sorts before
// '9', so their chat is "10_9" whichever id is passed first. A text that begins the other one
// sorts first, as "12" before "123", and an empty id sorts before "7", which leaves "_7".
TEST(ConversationIds, UserIdsAreOrderedAsTexts)
{
    struct Case {
        const char* a;
        const char* b;
        const char* id;
    };
    const Case cases[] = {
        {"9", "10", "10_9"}, {"10", "9", "10_9"}, {"5", "5", "5_5"},
        {"100", "200", "100_200"}, {"12", "123", "12_123"}, {"", "7", "_7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b::GenerateConversationId(c.a, c.b), c.id) << c.a << " " << c.b;
}

class SaveMessages : public t::SaveDatabases {};

TEST_F(SaveMessages, ANewSingleChatGetsItsMembersRowAndMessage)
{
    // User 200 is the sender and 100 the receiver, yet the members come out the same as the two
    // halves of the id. Both nicknames are the user_name values that the fixture put in
    // t_qv_employee.
    ASSERT_EQ(save(conversation("100_200", "0", message("11", "200", "100"))), 0);
    EXPECT_EQ(conversations(), "100_200|0|100|hundred|0");
    EXPECT_EQ(members("100_200"), "100|hundred;200|two hundred");
    // A single chat has no name. Its last_visit_time is the recv_time of the message, which the
    // helper builds from 1700000000 and at most the last three characters of the id, here "11".
    EXPECT_EQ(t::query(privateDb, "select name, last_visit_time from t_im_conversation"), "NULL|170000000011");
    EXPECT_EQ(messages("id, conversation_id, head_img_id, to_user_id, from_user_id, email_id, msg_type, content,"
                       " voice_time, picture_type, read_status, send_status"),
              "11|100_200|-1|100|200|-1|0|hello|0|0|0|0");
    EXPECT_EQ(out, "untouched");

    // The same call again stores nothing new.
    const std::string before = snapshot();
    // -205 means that the call held no message that was new. The snapshot covers all four
    // messaging tables, so it also shows that the chat and member rows were left alone.
    EXPECT_EQ(save(conversation("100_200", "0", message("11", "200", "100"))), -205);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SaveMessages, AHiddenChatIsShownByItsNextMessage)
{
    ASSERT_EQ(save(conversation("100_200", "0", message("11", "200", "100"))), 0);
    t::sql(privateDb, "update t_im_conversation set is_deleted = 1");
    // The id has to be a new one: message 11 is already stored, so sending it again would be
    // answered with -205 as a duplicate.
    ASSERT_EQ(save(conversation("100_200", "0", message("12", "200", "100"))), 0);
    EXPECT_EQ(t::query(privateDb, "select is_deleted from t_im_conversation"), "0");
}

TEST_F(SaveMessages, ADuplicateIsSkippedAndTheRestStored)
{
    ASSERT_EQ(save(conversation("100_200", "0", message("12", "200", "100"))), 0);
    // The known message 12 lies between two new ones, so the save has to go on past it to reach
    // 13. One new message is enough for 0; the second call, with all three known, gets -205.
    const Json::Value three = list({message("11", "200", "100"), message("12", "200", "100"),
                                    message("13", "100", "200")});
    EXPECT_EQ(save(conversation("100_200", "0", three)), 0);
    EXPECT_EQ(messages("id"), "11;12;13");
    EXPECT_EQ(save(conversation("100_200", "0", three)), -205);
    EXPECT_EQ(messages("id"), "11;12;13");
}

TEST_F(SaveMessages, EmptyFieldsGetTheirDefaultsAndFlagsAreStoredAsPassed)
{
    Json::Value m = message("21", "200", "100");
    m["email_id"] = "";
    m["voice_time"] = "";
    m["picture_type"] = "";
    // The three size texts land in msg_height, msg_width and cell_height in that order, then true
    // is stored as read_status 1 and 3 as send_status. The fields set to "" above get the same -1,
    // 0 and 0 as fields that are left out altogether.
    ASSERT_EQ(b::SaveMessge_01(b::compactJson(conversation("100_200", "0", m)), "10", "20", "30", true, 3, out,
                               false),
              0);
    EXPECT_EQ(messages("email_id, voice_time, picture_type, msg_height, msg_width, cell_height, read_status,"
                       " send_status"),
              "-1|0|0|10|20|30|1|3");
}

TEST_F(SaveMessages, NumbersAndTextsOfIdsReadBackAsTheColumnsHoldThem)
{
    // id and conversation_id are whole-number columns: a leading zero goes,
    // a numeric group id comes back as the same number.
    b::GroupInformation groups;
    groups["777"] = Json::Value(Json::objectValue);
    groups["777"]["conversation_name"] = "team";
    groups["777"]["chat_type"] = 1;
    groups["777"]["create_user_id"] = 100;

    // SaveMessgeJson works on the connection it is given and leaves the transaction to its caller,
    // so the test begins and commits by itself. The commit has to come before the checks, because
    // they query by database path and not through db.
    b::SaveContext context;
    context.groups = &groups;
    zemto::DB::CDataBase db(privateDb.c_str());
    Json::Value received = conversation("777", "1", message("0123", "100", "777"));
    received["conversation_id"] = 777;
    ASSERT_EQ(db.execSql("begin"), 0);
    ASSERT_EQ(b::SaveMessgeJson(db, received, context), 0);
    ASSERT_EQ(db.execSql("commit"), 0);
    EXPECT_EQ(t::query(privateDb, "select id, typeof(id), conversation_id from t_im_message"), "123|integer|777");
    // The nickname of a group is an empty text and not null, which the helper would show as NULL.
    // The owner 100 comes from create_user_id.
    EXPECT_EQ(conversations(), "777|1|100||0");

    // The same message with its id written as a number is the same message.
    received["msg"]["msg_id"] = 123;
    ASSERT_EQ(db.execSql("begin"), 0);
    // 123 and the earlier "0123" are the same value in the id column, so duplicates have to be
    // found by the stored number and not by the received text.
    EXPECT_EQ(b::SaveMessgeJson(db, received, context), -205);
    db.execSql("rollback");
}

TEST_F(SaveMessages, AGroupIsMadeFromItsInformationWithMembersAndNotice)
{
    Json::Value info(Json::objectValue);
    info["conversation_name"] = "team";
    info["chat_type"] = "1";
    info["create_user_id"] = "100";
    Json::Value first(Json::objectValue);
    first["member_user_id"] = "100";
    first["join_time"] = "5";
    Json::Value second(Json::objectValue);
    second["member_user_id"] = 200; // a number is as good as its text
    second["join_time"] = "6";
    info["conversation_member"] = list({first, second});
    // This id must not win: the notice row has to be filed under the conversation being saved, g1,
    // as the last check of the test shows.
    info["conversation_rel"]["conversation_id"] = "other";
    info["conversation_rel"]["notice"] = "read me";
    info["conversation_rel"]["top"] = 1;
    // A notice row left behind by a deleted conversation is replaced.
    t::sql(privateDb, "insert into t_im_conversation_rel(conversation_id, notice, top) values('g1', 'old', 0)");

    // The key of the map is the conversation id as text, and it has to match the id in the
    // received conversation for the information to be found.
    b::GroupInformation groups{{"g1", info}};
    b::SaveContext context;
    context.groups = &groups;
    zemto::DB::CDataBase db(privateDb.c_str());
    ASSERT_EQ(db.execSql("begin"), 0);
    ASSERT_EQ(b::SaveMessgeJson(db, conversation("g1", "1", message("31", "100", "g1")), context), 0);
    ASSERT_EQ(db.execSql("commit"), 0);
    EXPECT_EQ(t::query(privateDb, "select id, name, chat_type, user_id, nickname, is_deleted from t_im_conversation"),
              "g1|team|1|100||0");
    // The join times come from the fetched information, the nicknames from the employee table.
    // Member 200, given as a number, finds its employee just as the text "100" does.
    EXPECT_EQ(t::query(privateDb, "select user_id, nickname, join_time from t_im_conversation_members"
                                  " order by user_id"),
              "100|hundred|5;200|two hundred|6");
    EXPECT_EQ(t::query(privateDb, "select conversation_id, notice, top from t_im_conversation_rel"), "g1|read me|1");
}

TEST_F(SaveMessages, AGroupNeitherStoredNorFetchedIsNotMadeUp)
{
    // The context is left without a groups map and the table has no g1. Unlike a single chat, a
    // group cannot be made from its id alone, so the save ends with -200.
    b::SaveContext context;
    zemto::DB::CDataBase db(privateDb.c_str());
    ASSERT_EQ(db.execSql("begin"), 0);
    EXPECT_EQ(b::SaveMessgeJson(db, conversation("g1", "1", message("31", "100", "g1")), context), -200);
    db.execSql("rollback");
    EXPECT_EQ(conversations(), "");
}

TEST_F(SaveMessages, WithoutConversationIdNothingButMailIsFiled)
{
    // An empty id makes the helper leave the key out. An ordinary message then counts as handled,
    // with 0, though no row is written; an empty message list gives -1.
    EXPECT_EQ(save(conversation("", "0", message("41", "100", "200"))), 0);
    EXPECT_EQ(save(conversation("", "0", Json::Value(Json::arrayValue))), -1);
    // Four empty table results joined by three line breaks: the snapshot of a store with no rows.
    EXPECT_EQ(snapshot(), "\n\n\n");
}

TEST_F(SaveMessages, InputThatIsNoReceivedConversationIsRefusedWhole)
{
    // A first message that is fine, so that a bad second one would have
    // left something behind if the call were not all or nothing.
    const std::string good = R"({"msg_id":"1","from_user_id":"100","to_user_id":"200","msg_type":"0","content":"a"})";
    struct Case {
        const char* what;
        std::string text;
        int code;
    };
    // -1004 stands for input of the wrong shape, -200 for a well-formed conversation whose id does
    // not split into two user ids that are both filled. The last case has chat type 7 and still
    // ends with -200. The deeply nested text has to come back as an error code too, not as an
    // exception or an overflowing stack.
    const Case cases[] = {
        {"not JSON", "{\"conversation_id\": ", -1004},
        {"empty text", "", -1004},
        {"top-level array", "[{\"conversation_id\":\"100_200\",\"chat_type\":\"0\",\"msg\":" + good + "}]", -1004},
        {"msg a number", R"({"conversation_id":"100_200","chat_type":"0","msg":5})", -1004},
        {"msg missing", R"({"conversation_id":"100_200","chat_type":"0"})", -1004},
        {"id an object", R"({"conversation_id":{"a":1},"chat_type":"0","msg":)" + good + "}", -1004},
        {"chat type an array", R"({"conversation_id":"100_200","chat_type":[0],"msg":)" + good + "}", -1004},
        {"message not an object", R"({"conversation_id":"100_200","chat_type":"0","msg":[)" + good + ",7]}", -1004},
        {"content an object", R"({"conversation_id":"100_200","chat_type":"0","msg":[)" + good +
                                  R"(,{"msg_id":"2","msg_type":"0","content":{"x":1}}]})",
         -1004},
        {"msg id an array", R"({"conversation_id":"100_200","chat_type":"0","msg":[)" + good +
                                R"(,{"msg_id":[2],"msg_type":"0"}]})",
         -1004},
        {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), -1004},
        {"single id without _", R"({"conversation_id":"100200","chat_type":"0","msg":)" + good + "}", -200},
        {"single id with empty half", R"({"conversation_id":"100_","chat_type":"0","msg":)" + good + "}", -200},
        {"empty first half", R"({"conversation_id":"_200","chat_type":"7","msg":)" + good + "}", -200},
    };
    // All cases run on one database, so the tables are compared after each of them; a row left by
    // one case would otherwise be blamed on a later one.
    for (const Case& c : cases) {
        EXPECT_EQ(saveText(c.text), c.code) << c.what;
        EXPECT_EQ(snapshot(), "\n\n\n") << c.what;
        EXPECT_EQ(out, "untouched") << c.what;
    }
}

} // namespace
