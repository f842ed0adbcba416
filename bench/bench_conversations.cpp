// The message store's reads on a busy store: the conversation list over
// 200,000 messages in 2,000 conversations (1,800 single chats and 200 groups
// of 12), and a page of 20 messages. The reference is plain SQLite stepping
// one "newest message and unread count per conversation" statement, without
// row maps or JSON, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "common/Globals.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/Transaction.h"
#include "message/ConversationList.h"
#include "message/MessageQueries.h"

#include "ScratchDatabases.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using zemto::DB::CDataBase;
using zemto::DB::SqlParams;

// The counts fix ids used further down: singles get partners from 100000 upwards and groups get
// conversation ids 900000 to 900199.
constexpr int kSingles = 1800;
constexpr int kGroups = 200;
constexpr int kGroupSize = 12;
constexpr int kMessagesPerConversation = 100; // 200,000 in all
// Repeated as the literal "1001" in the list benchmarks and inside firstSingle, so these have to
// change together.
constexpr int64_t kUser = 1001;

// One data folder for the whole run, removed at exit.
class Store {
public:
    // folder_ is constructed before this body runs, so its path exists here. The databases have to
    // be created before fill, which opens them through the global paths.
    Store()
    {
        createUserDatabases(folder_.path(), std::to_string(kUser));
        fill();
    }

    // The id fill gives the single chat with i = 0: kUser, an underscore, then partner 100000 + 0.
    const std::string firstSingle = "1001_100000";

private:
    // Partners 100000.. of the single chats and members 200000.. of the
    // groups are employees with head images. Messages alternate between the
    // user and the partner (in groups, one member); of each conversation's
    // 100, 5 are mails, 4 system messages, 10 pictures and the last 5 unread.
    void fill()
    {
        CDataBase people(g_publicDatabasePath.c_str());
        CDataBase db(g_privateDatabasePath.c_str());
        // One transaction per database, because person writes to both. Without them every insert
        // would be a commit of its own, several hundred thousand in all.
        zemto::DB::Transaction publicTransaction(people);
        zemto::DB::Transaction transaction(db);
        int64_t messageId = 1;
        // Raised by 1000 after each message over all conversations, so no two messages share a
        // recv_time and ordering by it is the same as ordering by id.
        int64_t time = 1600000000000;
        // Writes the employee to the private database and the head image to the public one under
        // the same id. Called once per id, as each id belongs to one conversation.
        auto person = [&](int64_t userId) {
            must(db.execSql("insert into t_qv_employee(id, user_id, user_name, company_id, name)"
                            " values(?, ?, ?, 10, ?)",
                            SqlParams{userId, userId, "user" + std::to_string(userId), "员工"}),
                 "employee");
            must(people.execSql("insert into t_head_image(id, head_image) values(?, ?)",
                                SqlParams{userId, "http://img/" + std::to_string(userId) + ".png"}),
                 "head image");
        };
        // joined is stored as text. In a group the user gets 1 and the others 2 to 12, so join
        // times are distinct there; in a single chat both sides get 1.
        auto member = [&](const std::string& conversation, int64_t userId, int64_t joined) {
            must(db.execSql("insert into t_im_conversation_members(conversation_id, user_id, nickname, join_time)"
                            " values(?, ?, ?, ?)",
                            SqlParams{conversation, userId, "user" + std::to_string(userId), std::to_string(joined)}),
                 "member");
        };
        // (conversation, the other side of its messages)
        std::vector<std::pair<std::string, int64_t>> conversations;
        for (int64_t i = 0; i < kSingles; ++i) {
            const int64_t partner = 100000 + i;
            const std::string id = std::to_string(kUser) + "_" + std::to_string(partner);
            person(partner);
            must(db.execSql("insert into t_im_conversation(id, chat_type, user_id, is_deleted) values(?, 0, ?, 0)",
                            SqlParams{id, kUser}),
                 "single");
            member(id, kUser, 1);
            member(id, partner, 1);
            conversations.emplace_back(id, partner);
        }
        for (int64_t g = 0; g < kGroups; ++g) {
            const std::string id = std::to_string(900000 + g);
            must(db.execSql("insert into t_im_conversation(id, name, chat_type, user_id, is_deleted)"
                            " values(?, ?, 1, ?, 0)",
                            SqlParams{id, "群" + std::to_string(g), kUser}),
                 "group");
            member(id, kUser, 1);
            // Starts at 1 because the user is already the first of the 12 members, leaving 11
            // others. Group 0 takes ids 200001 to 200011 and group 1 takes 200013 to 200023, so
            // groups never share a person.
            for (int64_t m = 1; m < kGroupSize; ++m) {
                const int64_t userId = 200000 + g * kGroupSize + m;
                person(userId);
                member(id, userId, m + 1);
            }
            // The offset 1 + g % 11 stays within 1 to 11, so the sender is one of the members just
            // added. Group 100 gives 200000 + 1200 + 1 + 1 = 201202.
            conversations.emplace_back(id, 200000 + g * kGroupSize + 1 + g % (kGroupSize - 1));
        }
        // Conversations take turns in receiving, so that the messages of one
        // conversation are spread over the file as they are in a real store.
        for (int i = 0; i < kMessagesPerConversation; ++i) {
            // With 2,000 conversations per round, neighbouring messages of one conversation lie
            // 2,000 ids apart: the first single chat owns ids 1, 2001, 4001 and so on up to
            // 198001.
            for (const auto& [conversation, other] : conversations) {
                // The three conditions never meet for i below 100: type 3 falls on 7, 27, 47, 67,
                // 87, type 8 on 11, 36, 61, 86, and type 2 on 3, 13 and so on to 93. The other 81
                // messages are type 0, and 91 remain once types 3 and 8 are filtered out.
                const int64_t type = i % 20 == 7 ? 3 : i % 25 == 11 ? 8 : i % 10 == 3 ? 2 : 0;
                const bool mine = i % 2 == 0;
                must(db.execSql("insert into t_im_message(id, conversation_id, head_img_id, to_user_id, from_user_id,"
                                " email_id, msg_type, content, send_time, recv_time, voice_time, picture_type,"
                                " read_status, send_status) values(?, ?, -1, ?, ?, -1, ?, ?, ?, ?, 0, 0, ?, 1)",
                                SqlParams{messageId, conversation, mine ? other : kUser, mine ? kUser : other, type,
                                          "消息内容 " + std::to_string(messageId), time, time,
                                          int64_t{i >= kMessagesPerConversation - 5 ? 0 : 1}}),
                     "message");
                ++messageId;
                time += 1000;
            }
        }
        // time has already moved past the last message, so every conversation gets the same visit
        // time, later than all its messages.
        for (const auto& conversation : conversations)
            must(db.execSql("update t_im_conversation set last_visit_time = ? where id = ?",
                            SqlParams{time, conversation.first}),
                 "visit");
        // stepPlain reads through a connection of its own and sees only committed rows, so both
        // commits have to happen before the store is used.
        must(publicTransaction.commit(), "commit");
        must(transaction.commit(), "commit");
    }

    ScratchFolder folder_;
};

// Built on the first call, by whichever benchmark runs first, and shared from then on. Filtered
// runs therefore still get a filled store, and repeated calls of a benchmark function don't fill
// it again.
Store& store()
{
    static Store instance;
    return instance;
}

void BM_ConversationList(benchmark::State& state)
{
    // Called before the loop so that filling is not timed. The result is not needed, as the query
    // takes no store and the database paths are global.
    store();
    std::string out;
    for (auto _ : state) {
        // "-1" in place of a conversation id asks for the whole list.
        if (zemto::business::GetConversations_01(out, "1001", "-1") != 0)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(out);
    }
    // The size of the last reply, not a sum over the iterations.
    state.counters["bytes"] = static_cast<double>(out.size());
}

// Opens the store as the operations do, steps one statement and reads every
// column as text.
size_t stepPlain(const char* sql, const char* conversationId)
{
    // Opening, attaching and preparing happen on each call, so they are part of every timed
    // iteration.
    sqlite3* db = nullptr;
    sqlite3_open(g_privateDatabasePath.c_str(), &db);
    // Neither plain statement reads a table of publicDb; it is attached so that the reference
    // bears the same opening cost.
    const std::string attach = "ATTACH DATABASE '" + g_publicDatabasePath + "' AS publicDb";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // Null means the statement has no parameter. SQLITE_STATIC makes no copy, so the caller's
    // string has to live until the statement is finalized.
    if (conversationId)
        sqlite3_bind_text(stmt, 1, conversationId, -1, SQLITE_STATIC);
    size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            // The text has to be requested first: that converts numbers, and the byte count below
            // then refers to the converted text. A NULL column adds 0.
            sqlite3_column_text(stmt, i);
            bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, i));
        }
    }
    // Finalized before closing, since sqlite3_close refuses a connection that still has
    // statements.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return bytes;
}

void BM_ConversationListPlainSqlite(benchmark::State& state)
{
    store();
    // Yields one row for each of the 2,000 conversations. The newest message, i = 99, is of type
    // 0, so the filter on types 3 and 8 does not push it out, and the unread count is 5.
    static const char* const sql =
        "SELECT c.id,"
        " (SELECT m.content FROM t_im_message AS m WHERE m.conversation_id = c.id AND m.msg_type NOT IN (3, 8)"
        "   ORDER BY m.recv_time DESC LIMIT 1),"
        " (SELECT count(*) FROM t_im_message AS m WHERE m.conversation_id = c.id AND m.read_status = 0)"
        " FROM t_im_conversation AS c WHERE c.is_deleted = 0";
    for (auto _ : state)
        benchmark::DoNotOptimize(stepPlain(sql, nullptr));
}

// One group after a message arrived: the single-conversation query and the
// group's member pictures.
void BM_OneConversation(benchmark::State& state)
{
    store();
    std::string out;
    for (auto _ : state) {
        // Group 100 of the 200, so the id exists as long as kGroups stays above 100.
        if (zemto::business::GetConversations_01(out, "1001", "900100") != 0)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

void BM_MessagePage(benchmark::State& state)
{
    const std::string conversation = store().firstSingle;
    // Taken from the registered arguments, 0 and 60. Even without types 3 and 8 the conversation
    // has 91 messages, so 60 + 20 still fits and both runs can fill a page.
    const std::string offset = std::to_string(state.range(0));
    std::string out;
    for (auto _ : state) {
        if (zemto::business::GetMessages_01(conversation, offset, 20, out, false, false) != 0)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

// Has no OFFSET, so it is the counterpart of BM_MessagePage at argument 0 only.
void BM_MessagePagePlainSqlite(benchmark::State& state)
{
    const std::string conversation = store().firstSingle;
    static const char* const sql =
        "SELECT * FROM t_im_message WHERE conversation_id = ? AND msg_type NOT IN (3, 8)"
        " ORDER BY recv_time DESC LIMIT 20";
    for (auto _ : state)
        benchmark::DoNotOptimize(stepPlain(sql, conversation.c_str()));
}

} // namespace

BENCHMARK(BM_ConversationList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConversationListPlainSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneConversation)->Unit(benchmark::kMillisecond);
// Runs as two separate benchmarks, the newest page and one further back.
BENCHMARK(BM_MessagePage)->Arg(0)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagePagePlainSqlite)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
