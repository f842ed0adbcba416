// Conversations recorded by a front end.
#include "SaveFixture.h"

#include "message/FrontEndConversations.h"

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

// Builds the description a front end sends, with 100 as creator, and records it. Member ids are
// passed as JSON values so that a test can give them as text or as numbers.
class FrontEndConversations : public t::SaveDatabases {
protected:
    int create(const std::string& id, const std::string& chatType, std::initializer_list<Json::Value> memberIds)
    {
        Json::Value d(Json::objectValue);
        d["conversation_id"] = id;
        d["conversation_name"] = "name";
        d["chat_type"] = chatType;
        d["create_user_id"] = "100";
        d["create_user_name"] = "Hundred";
        d["conversation_member"] = Json::Value(Json::arrayValue);
        for (const Json::Value& memberId : memberIds) {
            Json::Value m(Json::objectValue);
            m["member_user_id"] = memberId;
            d["conversation_member"].append(m);
        }
        return b::CreateConv_01(b::compactJson(d));
    }
};

TEST_F(FrontEndConversations, ASingleChatStaysHiddenUntilItsFirstMessage)
{
    // The creator named again among the members is no error.
    ASSERT_EQ(create("100_200", "0", {"200", 100}), 0);
    // 100 came in twice, as the creator and as the number 100 in the list, and is stored as one
    // member.
    EXPECT_EQ(members("100_200"), "100|hundred;200|two hundred");
    // The last column is is_deleted: 1 keeps the chat hidden until a message is saved into it.
    EXPECT_EQ(conversations(), "100_200|0|100|Hundred|1");

    // Recording it again changes nothing, and leaves it hidden.
    const std::string before = snapshot();
    ASSERT_EQ(create("100_200", "0", {"30"}), 0);
    EXPECT_EQ(snapshot(), before);

    ASSERT_EQ(save(t::conversation("100_200", "0", t::message("1", "200", "100"))), 0);
    EXPECT_EQ(t::query(privateDb, "select is_deleted from t_im_conversation"), "0");
}

TEST_F(FrontEndConversations, AStoredGroupIsLeftAsItIs)
{
    // The stored group has creator 30 and no members, while the description says 100 and 200. The
    // call still succeeds and merges nothing.
    t::sql(privateDb, "insert into t_im_conversation(id, chat_type, user_id, is_deleted) values('g1', 1, 30, 0)");
    const std::string before = snapshot();
    ASSERT_EQ(create("g1", "1", {"200"}), 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FrontEndConversations, ADescriptionOfTheWrongShapeRecordsNothing)
{
    struct Case {
        const char* what;
        std::string text;
        int code;
    };
    // Where a member id is an object, the first member is valid, so the whole list has to be
    // accepted before any row is kept. A missing conversation id gives -1, a wrong shape -1004.
    const Case cases[] = {
        {"not JSON", "{", -1004},
        {"an array", "[]", -1004},
        {"no id", R"({"chat_type":"0","create_user_id":"100"})", -1},
        {"member id an object",
         R"({"conversation_id":"100_200","chat_type":"0","create_user_id":"100",)"
         R"("conversation_member":[{"member_user_id":"200"},{"member_user_id":{}}]})",
         -1004},
        {"member not an object",
         R"({"conversation_id":"100_200","chat_type":"0","create_user_id":"100","conversation_member":["200"]})",
         -1004},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b::CreateConv_01(c.text), c.code) << c.what;
        EXPECT_EQ(snapshot(), "\n\n\n") << c.what;
    }
}

} // namespace
