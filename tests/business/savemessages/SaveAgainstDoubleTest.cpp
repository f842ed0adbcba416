// Groups the store lacks are fetched from the messaging server of the
// platform double before the save's transaction begins.
#include "../im/ImFixture.h"
#include "../support/UserDatabases.h"

#include "message/FrontEndConversations.h"
#include "message/ReceivedJson.h"
#include "message/SaveMessages.h"

namespace t = zemto::test;
namespace b = zemto::business;
using platform_double::Script;

namespace {

// One member id is text and the other a number; both forms must be stored.
const char* const kGroupInfo =
    R"({"conversation_name":"team","chat_type":1,"create_user_id":"100",)"
    R"("conversation_member":[{"member_user_id":"100","join_time":"1"},{"member_user_id":200,"join_time":"2"}]})";

std::string received(const std::string& conversationId, const std::string& messageId)
{
    return R"({"conversation_id":")" + conversationId + R"(","chat_type":"1","msg":{"msg_id":")" + messageId +
           R"(","from_user_id":"100","msg_type":"0","content":"hi","recv_time":"5"}})";
}

class SaveAgainstDouble : public t::ImFixture {
protected:
    void SetUp() override
    {
        ImFixture::SetUp();
        databases.create("1001");
    }

    int save(const std::string& json)
    {
        std::string out;
        return b::SaveMessge_01(json, "", "", "", false, 0, out, false);
    }

    std::string stored() const
    {
        // Joins conversation, member ids and message ids with bars: g7|team|100|100;200|1 is group
        // g7 named team with creator 100, members 100 and 200, and message 1. Empty tables give
        // "||".
        return t::query(g_privateDatabasePath, "select id, name, user_id from t_im_conversation") + "|" +
               t::query(g_privateDatabasePath, "select user_id from t_im_conversation_members order by user_id") +
               "|" + t::query(g_privateDatabasePath, "select id from t_im_message");
    }

    t::UserDatabases databases;
};

TEST_F(SaveAgainstDouble, AGroupTheStoreLacksIsFetchedOnce)
{
    server().seedGroup("g7", kGroupInfo);
    ASSERT_EQ(save(received("g7", "1")), 0);
    EXPECT_EQ(stored(), "g7|team|100|100;200|1");
    ASSERT_EQ(save(received("g7", "2")), 0);
    // One request for two saves: the second finds g7 stored and does not ask the server.
    EXPECT_EQ(server().handled("getConversationInfo_01").size(), 1u);

    // A front end recording a group the store lacks fetches it as well.
    server().seedGroup("g8", kGroupInfo);
    // The description lists no members, so the two stored ones come from the server's information.
    ASSERT_EQ(b::CreateConv_01(R"({"conversation_id":"g8","chat_type":"1","create_user_id":"100"})"), 0);
    EXPECT_EQ(t::query(g_privateDatabasePath, "select count(*) from t_im_conversation_members"
                                              " where conversation_id = 'g8'"),
              "2");
}

TEST_F(SaveAgainstDouble, WhatTheServerAnswersDecides)
{
    server().seedGroup("g7", kGroupInfo);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int code;
        const char* stored;
    };
    // A code above 0 and -9 let the save go on with the group's information, while -5 is handed to
    // the caller as it is. Stopping the platform comes last because nothing in the test starts it
    // again.
    const Case cases[] = {
        {"an unknown group", [] {}, -12, "||"},
        {"a positive code is success", [&] { platform->script("getConversationInfo_01", Script::answer(3, "ok")); },
         0, "g7|team|100|100;200|1"},
        {"-9 is success", [&] { platform->script("getConversationInfo_01", Script::answer(-9, "again")); }, 0,
         "g7|team|100|100;200|1"},
        {"a refusal", [&] { platform->script("getConversationInfo_01", Script::answer(-5, "no")); }, -5, "||"},
        {"no server answers", [&] { platform->stop(); }, -1001, "||"},
    };
    for (const Case& c : cases) {
        c.arrange();
        // The label picks the group: the one containing "unknown" uses g9, which was not seeded.
        // Rewording a label can change what its case tests.
        const std::string id = std::string(c.what).find("unknown") != std::string::npos ? "g9" : "g7";
        EXPECT_EQ(save(received(id, "1")), c.code) << c.what;
        EXPECT_EQ(stored(), c.stored) << c.what;
        // The tables are emptied because a stored g7 would be found by the next case, which would
        // then not reach the server.
        t::sql(g_privateDatabasePath, "delete from t_im_conversation; delete from t_im_conversation_members;"
                                      "delete from t_im_message");
    }
}

TEST_F(SaveAgainstDouble, InformationThatIsNoObjectStoresNothing)
{
    for (const char* info : {"", "[]", "not json", R"({"conversation_member":[{"member_user_id":[1]}]})"}) {
        // Seeds g7 anew with each text. Since a failed save stores nothing, the group is still
        // lacking and gets fetched in the next round. The last text is an object, but its member
        // id is an array.
        server().seedGroup("g7", info);
        EXPECT_EQ(save(received("g7", "1")), -1004) << info;
        EXPECT_EQ(stored(), "||") << info;
    }
}

} // namespace
