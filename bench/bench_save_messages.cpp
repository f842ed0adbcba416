// Saving received messages: 10,000 messages in 100 single chats, as one
// received JSON text saved in one transaction (the way the unread pull saves
// a batch), against plain SQLite inserting the same 17-column rows with one
// prepared statement in one transaction, in the same run. Both start from
// empty messaging tables in every iteration.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "common/Config.h"
#include "common/Globals.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/QuerySupport.h"
#include "database/Transaction.h"
#include "message/ReceivedJson.h"
#include "message/SaveMessages.h"

#include "ScratchDatabases.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The two counts multiply to 10,000 messages per batch, and both benchmarks report that many items
// per iteration.
constexpr int kConversations = 100;
constexpr int kMessagesPerConversation = 100;
constexpr int64_t kUser = 1001;

// One message kept as text, with just the fields that differ between rows. The plain insert fills
// the other ten of its 17 columns with constants.
struct Row {
    std::string id, conversationId, toUserId, fromUserId, content, sendTime, recvTime;
};

// The shared input of both benchmarks: a scratch user database, the batch as JSON text, and the
// same messages as rows. Building both forms in one loop keeps their ids, texts and times
// identical.
class Store {
public:
    Store()
    {
        // Has to come before the first use of g_privateDatabasePath, which the connection below
        // and every later clear() open.
        createUserDatabases(folder_.path(), std::to_string(kUser));

        zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
        Json::Value batch(Json::arrayValue);
        // Runs on across conversations instead of restarting, so ids stay unique in the message
        // table: conversation 0 holds 1 to 100, conversation 1 holds 101 to 200, and the last id
        // is 10000.
        int64_t messageId = 1;
        for (int c = 0; c < kConversations; ++c) {
            const std::string partner = std::to_string(100000 + c);
            // Each chat partner gets an employee row, 100000 to 100099. clear() leaves this table
            // alone, so the rows are inserted once and serve all iterations.
            must(db.execSql("insert into t_qv_employee(id, user_id, user_name, company_id, name) values(?, ?, ?, 1, ?)",
                            {int64_t{100000 + c}, int64_t{100000 + c}, "user" + partner, "员工"}),
                 "employee");
            Json::Value conversation(Json::objectValue);
            const std::string id = std::to_string(kUser) + "_" + partner;
            conversation["conversation_id"] = id;
            conversation["chat_type"] = "0";
            conversation["msg"] = Json::Value(Json::arrayValue);
            for (int m = 0; m < kMessagesPerConversation; ++m) {
                // Direction alternates: even m goes from the partner to user 1001, odd m from 1001
                // to the partner. The literal "1001" has to stay equal to kUser, which also begins
                // the conversation id, as in "1001_100000". Times rise by one with each message,
                // so no two are equal.
                Row row{std::to_string(messageId), id, m % 2 ? partner : "1001", m % 2 ? "1001" : partner,
                        "消息内容 " + std::to_string(messageId), std::to_string(1600000000000 + messageId),
                        std::to_string(1600000000000 + messageId)};
                Json::Value message(Json::objectValue);
                message["msg_id"] = row.id;
                message["to_user_id"] = row.toUserId;
                message["from_user_id"] = row.fromUserId;
                message["msg_type"] = "0";
                message["content"] = row.content;
                message["send_time"] = row.sendTime;
                message["recv_time"] = row.recvTime;
                conversation["msg"].append(message);
                // The move empties the row's strings, so it has to follow the JSON assignments
                // that read them.
                rows.push_back(std::move(row));
                ++messageId;
            }
            batch.append(conversation);
        }
        received = zemto::business::compactJson(batch);
    }

    // Empties the three messaging tables through a connection of its own, which closes on return,
    // before the timed part opens another. Being static, it relies on store() having already
    // created the databases.
    static void clear()
    {
        zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
        must(db.execSql("delete from t_im_message; delete from t_im_conversation;"
                        " delete from t_im_conversation_members"),
             "clear");
    }

    std::string received;
    std::vector<Row> rows;

private:
    ScratchFolder folder_;
};

// Built on first use and then shared. Both benchmarks call it ahead of their loop, so the setup
// cost stays out of the measured time.
Store& store()
{
    static Store instance;
    return instance;
}

void BM_SaveReceivedMessages(benchmark::State& state)
{
    const std::string& received = store().received;
    for (auto _ : state) {
        state.PauseTiming();
        Store::clear();
        state.ResumeTiming();

        // Parsing, opening the connection and attaching the public database all lie inside the
        // timed part, together with the saving itself.
        Json::Value conversations;
        if (!zemto::business::parseReceivedJson(received, conversations))
            state.SkipWithError("parse");
        zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
        must(zemto::business::attachPublicDatabase(db), "attach");
        // Declared after db, so it is destroyed first, while the connection still exists. One
        // context serves all 100 conversations of the batch and is fresh in each iteration.
        zemto::DB::Transaction transaction(db);
        zemto::business::SaveContext context;
        for (const Json::Value& conversation : conversations) {
            if (zemto::business::SaveMessgeJson(db, conversation, context) != 0)
                state.SkipWithError("save failed");
        }
        must(transaction.commit(), "commit");
    }
    state.SetItemsProcessed(state.iterations() * kConversations * kMessagesPerConversation);
}

// The baseline: no JSON and no lookups, just opening, one prepared insert run 10,000 times, and
// the commit.
void BM_PlainSqliteInsert(benchmark::State& state)
{
    const std::vector<Row>& rows = store().rows;
    for (auto _ : state) {
        state.PauseTiming();
        Store::clear();
        state.ResumeTiming();

        sqlite3* db = nullptr;
        sqlite3_open(g_privateDatabasePath.c_str(), &db);
        // Without an explicit transaction SQLite would commit after each insert, and the commits
        // would dominate the time.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into t_im_message(id, conversation_id, head_img_id, to_user_id, from_user_id,"
                           " email_id, msg_type, content, send_time, recv_time, voice_time, picture_type,"
                           " msg_height, msg_width, cell_height, read_status, send_status)"
                           " values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &stmt, nullptr);
        for (const Row& row : rows) {
            const std::string* texts[] = {&row.id, &row.conversationId};
            // Parameters count from 1, and index++ walks them in the column order of the insert,
            // so the order of the bind calls below must match that list.
            int index = 1;
            for (const std::string* text : texts)
                sqlite3_bind_text(stmt, index++, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
            // SQLITE_STATIC makes SQLite keep the pointer without copying. That holds here because
            // the literals and the strings in rows outlive the statement.
            sqlite3_bind_text(stmt, index++, "-1", 2, SQLITE_STATIC);
            sqlite3_bind_text(stmt, index++, row.toUserId.data(), static_cast<int>(row.toUserId.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, index++, row.fromUserId.data(), static_cast<int>(row.fromUserId.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(stmt, index++, "-1", 2, SQLITE_STATIC);
            sqlite3_bind_text(stmt, index++, "0", 1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, index++, row.content.data(), static_cast<int>(row.content.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, index++, row.sendTime.data(), static_cast<int>(row.sendTime.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, index++, row.recvTime.data(), static_cast<int>(row.recvTime.size()), SQLITE_STATIC);
            // Parameters 11 to 15, voice_time through cell_height; the two integers after them are
            // read_status and send_status, 16 and 17.
            for (int i = 0; i < 5; ++i)
                sqlite3_bind_text(stmt, index++, "0", 1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, index++, 0);
            sqlite3_bind_int(stmt, index++, 0);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            // A stepped statement must be reset before it can be bound again. Reset keeps the old
            // bindings, which the next row overwrites in full.
            sqlite3_reset(stmt);
        }
        // Finalized before the close, since sqlite3_close refuses a connection that still has open
        // statements.
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}

} // namespace

BENCHMARK(BM_SaveReceivedMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteInsert)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
