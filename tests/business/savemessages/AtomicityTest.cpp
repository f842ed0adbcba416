// A call stores everything or nothing: a failure injected into each write
// of a call in turn leaves every table as it was and gives -200.
#include "SaveFixture.h"
#include "../support/FullDiskVfs.h"

#include "message/FrontEndConversations.h"

#include <functional>

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

using t::conversation;
using t::list;
using t::message;

class Atomicity : public t::SaveDatabases {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first: a trigger can be created only on a table that exists.
        SaveDatabases::SetUp();
        // Every write to a messaging table counts; the write numbered
        // fail_at.n fails as a failing statement does.
        std::string triggers = "create table fail_at(n integer); insert into fail_at values(0);"
                               "create table writes(c integer); insert into writes values(0);";
        for (const char* table :
             {"t_im_conversation", "t_im_conversation_members", "t_im_conversation_rel", "t_im_message"}) {
            for (const char* event : {"insert", "update", "delete"}) {
                // The trigger adds 1 before it compares, so with fail_at.n at 0 nothing fails and
                // a test can insert its own rows first. raise(abort) takes back the failing
                // statement with the trigger's own update, so the count drops to n - 1 and a
                // further write in the same call would meet the failure as well.
                triggers += std::string("create trigger fail_") + event + "_" + table + " before " + event + " on " +
                            table +
                            " begin update writes set c = c + 1;"
                            " select raise(abort, 'injected') where (select c from writes) = (select n from fail_at);"
                            " end;";
            }
        }
        t::sql(privateDb, triggers);
    }

    // Runs `call` with a failure at write 1, 2, ... until it gets through.
    void failEachWrite(const std::function<int()>& call, int success)
    {
        const std::string before = snapshot();
        int n = 1;
        // A call with 7 writes fails for n = 1 to 7 and gets through at n = 8, which ends the
        // loop. The bound of 200 ends it for a call that does not succeed at all.
        for (; n < 200; ++n) {
            t::sql(privateDb, "update fail_at set n = " + std::to_string(n) + "; update writes set c = 0");
            const int result = call();
            if (result == success)
                break;
            EXPECT_EQ(result, -200) << "write " << n;
            EXPECT_EQ(snapshot(), before) << "write " << n;
            EXPECT_EQ(out, "untouched");
        }
        // n is one more than the number of failed writes, so at least three must have been hit.
        // Without this check a call that writes nothing would pass at n = 1.
        EXPECT_GT(n, 3) << "the call made fewer writes than it should";
        EXPECT_LT(n, 200);
    }
};

TEST_F(Atomicity, ASaveWithChatMailAndSystemMessages)
{
    // The fourth message names g1, a group other than the 100_200 being saved, so g1 is stored
    // with its members before the first snapshot.
    t::sql(privateDb, "insert into t_im_conversation(id, chat_type, user_id, is_deleted) values('g1', 1, 100, 0);"
                      "insert into t_im_conversation_members(conversation_id, user_id, join_time)"
                      " values('g1', 100, '1'), ('g1', 200, '2')");
    Json::Value mail = message("3", "100", "", "subject", 3);
    mail["to_user_name"] = t::list({Json::Value(Json::objectValue)});
    mail["to_user_name"][0]["mail"] = "thirty@example.com";
    Json::Value content;
    content["system_msg_type"] = 2;
    content["json_data"]["conversation_id"] = "g1";
    content["json_data"]["user_id"] = "100";
    const Json::Value all = list({message("1", "100", "200"), message("2", "200", "100"), mail,
                                  message("4", "100", "200", b::compactJson(content), 8)});
    failEachWrite([&] { return save(conversation("100_200", "0", all)); }, 0);
    EXPECT_EQ(messages("id"), "1;2;3;4");
}

TEST_F(Atomicity, AFanOutMail)
{
    // No recipient id, two addresses and an empty conversation id make two copies. A failure while
    // the second is written must take the first back too.
    Json::Value mail = message("3", "100", "", "subject", 3);
    mail["to_user_name"] = t::list({Json::Value(Json::objectValue), Json::Value(Json::objectValue)});
    mail["to_user_name"][0]["mail"] = "thirty@example.com";
    mail["to_user_name"][1]["mail"] = "forty@example.com";
    failEachWrite([&] { return save(conversation("", "0", mail)); }, 0);
    EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_message"), "2");
}

TEST_F(Atomicity, ARecordedConversation)
{
    // The creator 100 is missing from the member list and no names are given, yet the stored
    // members include 100 and carry names.
    const std::string description = R"({"conversation_id":"100_200","chat_type":"0","create_user_id":"100",)"
                                    R"("conversation_member":[{"member_user_id":"200"},{"member_user_id":"30"}]})";
    failEachWrite([&] { return b::CreateConv_01(description); }, 0);
    EXPECT_EQ(members("100_200"), "30|thirty;100|hundred;200|two hundred");
}

// The disk fills up while a long conversation is stored: SQLite takes back
// the whole transaction, and the save stores nothing more on its own, so
// the same call, once there is room, stores every message.
using SaveOnAFullDisk = t::SaveDatabases;

TEST_F(SaveOnAFullDisk, AMidSaveFailureStoresNothingUntilThereIsRoom)
{
    t::FullDisk::install();
    Json::Value earlier(Json::arrayValue);
    Json::Value later(Json::arrayValue);
    // Ids run from 1001 to 1300, the first 150 saved while there is room. The other 150 carry 150
    // * 200 = 30000 characters of content, more than the 16 * 1024 that limit() is given.
    for (int i = 1; i <= 300; ++i) {
        const std::string id = std::to_string(1000 + i);
        (i <= 150 ? earlier : later).append(message(id, i % 2 ? "100" : "200", i % 2 ? "200" : "100",
                                                      std::string(200, static_cast<char>('a' + i % 26))));
    }
    ASSERT_EQ(save(conversation("100_200", "0", earlier)), 0);

    for (const int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
        SCOPED_TRACE(code);
        const std::string before = snapshot();
        t::FullDisk::limit(16 * 1024, code);
        const int result = save(conversation("100_200", "0", later));
        // Lifted before the checks, because a failing ASSERT returns from the test at once and
        // would leave the limit in force.
        t::FullDisk::lift();
        ASSERT_GT(t::FullDisk::refused(), 0) << "the disk never filled up";
        EXPECT_EQ(result, -200);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(save(conversation("100_200", "0", later)), 0);
    EXPECT_EQ(t::query(privateDb, "select count(*), min(id), max(id) from t_im_message"), "300|1001|1300");
    EXPECT_EQ(t::query(privateDb, "select last_visit_time from t_im_conversation"), "1700000000300");
}

} // namespace
