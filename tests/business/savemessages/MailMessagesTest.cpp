// Mail messages filed into the single chats of the people they went between.
#include "SaveFixture.h"

#include "message/MailMessages.h"

#include <string>

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

using t::conversation;
using t::list;
using t::message;

Json::Value addresses(std::initializer_list<const char*> mails)
{
    Json::Value array(Json::arrayValue);
    for (const char* mail : mails) {
        Json::Value entry(Json::objectValue);
        entry["mail"] = mail;
        array.append(entry);
    }
    return array;
}

// A mail from 100 to the given addresses, with no recipient user id.
Json::Value fanOut(const std::string& id, std::initializer_list<const char*> to)
{
    Json::Value m = message(id, "100", "", "subject", 3);
    m["to_user_name"] = addresses(to);
    return m;
}

TEST(MailIds, TheCounterTakesThreeDigitsAndGoesOnWithinASecond)
{
    // The id is the seconds followed by the counter modulo 1000 in three digits, so 1005 ends in
    // 005 and the id stays 13 digits long.
    EXPECT_EQ(b::__TimeStamp(1700000000, 0), "1700000000000");
    EXPECT_EQ(b::__TimeStamp(1700000000, 1005), "1700000000005");
    EXPECT_EQ(b::__TimeStamp(1700000000, 42), "1700000000042");

    // A call reserves a run of numbers and returns the first: three from 0 leave 3 for the next
    // call in second 10, and second 11 starts at 0 again. The checks depend on this order because
    // the counter is kept between calls.
    EXPECT_EQ(b::reserveMailCounters(10, 3), 0u);
    EXPECT_EQ(b::reserveMailCounters(10, 2), 3u);
    EXPECT_EQ(b::reserveMailCounters(11, 1), 0u);
}

class MailMessages : public t::SaveDatabases {
protected:
    // The generated ids' last three digits, in order of the chats.
    std::string suffixes() const
    {
        return t::query(privateDb, "select conversation_id, substr(id, -3), to_user_id, from_user_id"
                                   " from t_im_message order by conversation_id");
    }
};

TEST_F(MailMessages, AFanOutFilesOneCopyPerEmployeeWithBothPeopleAsMembers)
{
    // Addresses differ from the stored ones in letter case only; the third
    // employee row has no user and uses up its number all the same.
    ASSERT_EQ(save(conversation("", "0", fanOut("1", {"THIRTY@example.com", "Forty@Example.COM",
                                                      "nobody@example.com", "stranger@example.com"}))),
              0);
    const auto rows = t::rows(privateDb, "select conversation_id, id, to_user_id, from_user_id"
                                         " from t_im_message order by id");
    // A row reads like 100_30|1700000000000|30|100: 7 characters of chat id and bar, 13 digits of
    // message id, and the user ids from position 20. The ASSERT keeps the indexing below in range.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(0, 7), "100_30|");
    EXPECT_EQ(rows[1].substr(0, 7), "100_40|");
    const int64_t first = std::stoll(rows[0].substr(7, 13));
    const int64_t second = std::stoll(rows[1].substr(7, 13));
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(rows[0].substr(20), "|30|100");
    EXPECT_EQ(rows[1].substr(20), "|40|100");

    // The creator's name stays empty for chats made by a fan-out.
    EXPECT_EQ(conversations(), "100_30|0|100||0;100_40|0|100||0");
    EXPECT_EQ(members("100_30"), "30|thirty;100|hundred");
    EXPECT_EQ(members("100_40"), "40|forty;100|hundred");
    // Two chats: no single one to hand back.
    EXPECT_EQ(out, "untouched");
}

TEST_F(MailMessages, TwoMailsOfOneSecondKeepTheirCopiesApart)
{
    // Both copies go into 100_30 in one call, so ids made from the second alone would collide; the
    // running counter tells them apart.
    const Json::Value both = list({fanOut("1", {"thirty@example.com"}), fanOut("2", {"thirty@example.com"})});
    ASSERT_EQ(save(conversation("", "0", both)), 0);
    EXPECT_EQ(t::query(privateDb, "select count(*) from t_im_message where conversation_id = '100_30'"), "2");
}

TEST_F(MailMessages, AOneRecipientMailGoesToTheSenderFoundByAddress)
{
    // The sender's address wins over the user id: 999 is replaced by 100, whose address matches
    // without regard to case. As the recipient id is given, the mail keeps its own id 51.
    Json::Value m = message("51", "999", "200", "subject", 3);
    m["from_user_name"] = addresses({"hundred@EXAMPLE.com"});
    ASSERT_EQ(save(conversation("", "0", m)), 0);
    EXPECT_EQ(out, "100_200");
    EXPECT_EQ(conversations(), "100_200|0|100|Hundred|0");
    EXPECT_EQ(members("100_200"), "100|hundred;200|two hundred");
    EXPECT_EQ(messages("id, conversation_id, to_user_id, from_user_id"), "51|100_200|200|100");

    // A hidden chat is shown again by the next mail.
    t::sql(privateDb, "update t_im_conversation set is_deleted = 1");
    // A new id is needed here, since a message already stored in the chat is refused with -205.
    m["msg_id"] = "52";
    ASSERT_EQ(save(conversation("", "0", m)), 0);
    EXPECT_EQ(t::query(privateDb, "select is_deleted from t_im_conversation"), "0");
}

TEST_F(MailMessages, MailsThatCannotBeFiled)
{
    struct Case {
        const char* what;
        Json::Value mail;
        int code;
    };
    // The sender id 100 is valid, but an address that matches no employee fails the save instead
    // of falling back to the id.
    Json::Value unknownSender = message("61", "100", "200", "s", 3);
    unknownSender["from_user_name"] = addresses({"who@example.com"});
    Json::Value noSender = message("62", "", "200", "s", 3);
    Json::Value noRecipients = fanOut("63", {"stranger@example.com"});
    Json::Value badAddress = message("64", "100", "200", "s", 3);
    badAddress["from_user_name"] = list({Json::Value(5)});
    const Case cases[] = {
        {"sender address of no employee, user id set", unknownSender, -204},
        {"no sender at all", noSender, 0},
        {"no recipient among the employees", noRecipients, 0},
        {"address list of numbers", badAddress, -1004},
    };
    // Mails without a sender or a known recipient are passed over with 0. The cases share one
    // database, so each relies on the ones before it having stored nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(save(conversation("", "0", c.mail)), c.code) << c.what;
        EXPECT_EQ(snapshot(), "\n\n\n") << c.what;
    }
}

TEST_F(MailMessages, AMailInAConversationIsStoredThereOnce)
{
    ASSERT_EQ(save(conversation("100_200", "0", message("1", "100", "200"))), 0);
    // The address still makes the chat 100_30, but the mail is stored in the given conversation
    // alone and under its own id 70.
    Json::Value m = fanOut("70", {"thirty@example.com"});
    ASSERT_EQ(save(conversation("100_200", "0", m)), 0);
    EXPECT_EQ(messages("id, conversation_id"), "1|100_200;70|100_200");
    EXPECT_EQ(conversations(), "100_200|0|100|hundred|0;100_30|0|100||0");
    // Delivered again, it is not filed again.
    EXPECT_EQ(save(conversation("100_200", "0", m)), -205);
}

} // namespace
