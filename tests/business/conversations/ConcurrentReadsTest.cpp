// The conversation list and the message pages read while received messages
// are being saved on other threads, each save a transaction of several
// messages on its own connection: a read gives a whole result, one that
// holds every message of a save or none of them, or -200 with the caller's
// text untouched.
#include "database/DataBase.h"
#include "database/Transaction.h"
#include "message/ConversationList.h"
#include "message/MessageQueries.h"

#include "StoreFixture.h"

#include <json/reader.h>
#include <json/value.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

constexpr int kConversations = 4;
constexpr int kMessagesPerSave = 5;
constexpr int kSavesPerWriter = 25;
constexpr int kWriters = 2;
constexpr int kReaders = 2;

std::string conversationId(int index)
{
    return "1001_" + std::to_string(2001 + index);
}

bool parseArray(const std::string& text, Json::Value& value)
{
    if (text.empty()) {
        value = Json::Value(Json::arrayValue);
        return true;
    }
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string error;
    return text.back() == '\n' && reader->parse(text.data(), text.data() + text.size(), &value, &error) &&
           value.isArray();
}

// One save as the save path makes it: the messages, then the conversation's
// last visit time, in one transaction. False when the database was busy.
bool save(int writer, int number)
{
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    zemto::DB::Transaction transaction(db);
    if (transaction.beginResult() != 0)
        return false;
    const std::string conversation = conversationId(number % kConversations);
    for (int i = 0; i < kMessagesPerSave; ++i) {
        const int64_t id = (int64_t{writer} * 1000000) + number * 100 + i + 1;
        const int64_t time = 1000 + number;
        if (db.execSql("insert into t_im_message(id, conversation_id, to_user_id, from_user_id, msg_type, content,"
                       " recv_time, read_status, send_status) values(?, ?, 1001, ?, 0, 'm', ?, 0, 0)",
                       {id, conversation, int64_t{2001 + number % kConversations}, time}) != 0)
            return false;
    }
    if (db.execSql("update t_im_conversation set last_visit_time = ? where id = ?",
                   {int64_t{1000 + number}, conversation}) != 0)
        return false;
    return transaction.commit() == 0;
}

class ConcurrentReads : public t::StoreDatabases {
protected:
    void SetUp() override
    {
        StoreDatabases::SetUp();
        std::string sql;
        for (int i = 0; i < kConversations; ++i) {
            const std::string id = conversationId(i);
            const std::string partner = std::to_string(2001 + i);
            sql += "insert into t_im_conversation(id, chat_type, is_deleted) values ('" + id + "', 0, 0);"
                   "insert into t_im_conversation_members(conversation_id, user_id) values ('" + id + "', 1001), ('" +
                   id + "', " + partner + ");"
                   "insert into t_im_message(id, conversation_id, to_user_id, from_user_id, msg_type, content,"
                   " recv_time, read_status) values (" + std::to_string(900000 + i) + ", '" + id + "', 1001, " + partner +
                   ", 0, 'first', 1, 1);";
        }
        t::sql(privateDb, sql);
    }
};

TEST_F(ConcurrentReads, ReadsSeeWholeSavesOrFail)
{
    std::atomic<int> writersLeft{kWriters};
    std::atomic<int> committed{0};
    std::atomic<int> wholeReads{0};
    std::atomic<int> partialReads{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (int number = 0; number < kSavesPerWriter; ++number) {
                // Nothing waits on a busy database: a save that found the
                // other writer's transaction open is tried again.
                for (int attempt = 0; attempt < 10000; ++attempt) {
                    if (save(w, number)) {
                        ++committed;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            --writersLeft;
        });
    }
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            int round = 0;
            while (writersLeft > 0 || round < 10) {
                ++round;
                std::string out = "previous";
                const int status = (round + r) % 2 == 0
                                       ? b::GetConversations_01(out, "1001", "-1")
                                       : b::GetMessages_01(conversationId(round % kConversations), "0", -1, out,
                                                           false, false);
                Json::Value value;
                if (status != 0) {
                    // A failed read is allowed; a failed read that wrote is not.
                    if (out != "previous")
                        ++partialReads;
                    continue;
                }
                if (!parseArray(out, value)) {
                    ++partialReads;
                    continue;
                }
                // Every save adds kMessagesPerSave unread messages to one
                // conversation; a page also holds its first, read message.
                bool whole = true;
                for (const Json::Value& item : value) {
                    if (item.isMember("unread_num"))
                        whole = whole && std::stoi(item["unread_num"].asString()) % kMessagesPerSave == 0;
                }
                if (!value.empty() && !value[0].isMember("unread_num"))
                    whole = (value.size() - 1) % kMessagesPerSave == 0;
                (whole ? wholeReads : partialReads)++;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(partialReads.load(), 0);
    EXPECT_GT(wholeReads.load(), 0);
    // Saves are not lost either: the list ends with every unread message.
    EXPECT_EQ(committed.load(), kWriters * kSavesPerWriter);
    std::string out;
    ASSERT_EQ(b::GetConversations_01(out, "1001", "-1"), 0);
    Json::Value value;
    ASSERT_TRUE(parseArray(out, value));
    int unread = 0;
    for (const Json::Value& item : value)
        unread += std::stoi(item["unread_num"].asString());
    EXPECT_EQ(unread, committed.load() * kMessagesPerSave);
}

} // namespace
