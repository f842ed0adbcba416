/*
 * Reads pages of messages or a single one as JSON text, and deletes or updates stored messages.
 * Most functions ending in _01 open the private database and hand the work to a counterpart that
 * runs on the caller's connection. The reading statements also take the sender's picture from
 * publicDb, so the public database must be attached to the connection before they run. Message ids
 * pass through storedId before they are bound, while conversation ids are bound as text and
 * converted inside the statement.
 */
#include "message/MessageQueries.h"

#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/JsonRows.h"
#include "database/QuerySupport.h"
#include "database/TextHelpers.h"
#include "database/Transaction.h"
#include "message/StoreValues.h"
#include "message/StoredIds.h"

namespace zemto::business {

namespace {

using zemto::DB::CDataBase;
using zemto::DB::RowList;

// The columns of a message and its sender's head image. The picture is a
// scalar subquery on a unique key, so a message never repeats.
#define ZEMTO_MESSAGE_COLUMNS                                                                       \
    "SELECT " ZEMTO_ID_TEXT("m.id") " AS msg_id,"                                                   \
    " m.to_user_id AS to_user_id, m.from_user_id AS from_user_id,"                                  \
    " m.msg_type AS msg_type, m.content AS content, m.email_id AS email_id,"                        \
    " m.send_time AS send_time, m.recv_time AS recv_time, m.voice_time AS voice_time,"              \
    " m.picture_type AS picture_type, m.msg_height AS msg_height, m.msg_width AS msg_width,"        \
    " m.cell_height AS cell_height, m.send_status AS send_status,"                                  \
    " (SELECT h.head_image FROM publicDb.t_head_image AS h WHERE h.id = m.from_user_id) AS head_image" \
    " FROM t_im_message AS m "

// Mails (3) never; system messages (8) when ?2 is 1. Ties of recv_time go by
// message id in unsigned order (a negative stored id is one at or above
// 2^63), so pages neither repeat nor skip a message.
#define ZEMTO_PAGE_FILTER                                                                           \
    "WHERE m.conversation_id = " ZEMTO_STORED_ID("?1")                                              \
    " AND m.msg_type IS NOT 3 AND (?2 = 1 OR m.msg_type IS NOT 8) "

// Among equal recv_time the sign is sorted before the id, because a plain signed order would put
// ids from 2^63 up below the small ones. Stored ids 5, -2 and -1 come out as -1, -2, 5.
const char* const kNewestFirstSql = ZEMTO_MESSAGE_COLUMNS ZEMTO_PAGE_FILTER
    "ORDER BY m.recv_time DESC, m.id < 0 DESC, m.id DESC LIMIT ?3 OFFSET ?4";
// Each of the three sort keys is reversed, which makes this the exact mirror of the other order:
// 5, -2, -1 for the same ties.
const char* const kOldestFirstSql = ZEMTO_MESSAGE_COLUMNS ZEMTO_PAGE_FILTER
    "ORDER BY m.recv_time ASC, m.id < 0 ASC, m.id ASC LIMIT ?3 OFFSET ?4";
// No type filter here, so a mail or system message can be fetched by its id. Should an id occur in
// more than one row, the lowest rowid is taken.
const char* const kOneMessageSql = ZEMTO_MESSAGE_COLUMNS "WHERE m.id = ? ORDER BY m.rowid LIMIT 1";

#undef ZEMTO_MESSAGE_COLUMNS
#undef ZEMTO_PAGE_FILTER

} // namespace

int GetMessagesJson_mail(CDataBase& db, const std::string& conversationId, int64_t offset, int pageSize,
                         bool newestFirst, Json::Value& value, bool withSystem)
{
    RowList rows;
    // The values follow the numbers ?1 to ?4: conversation, system flag, page size, offset. A
    // negative offset is raised to 0. SQLite reads a negative LIMIT as no limit, so such a page
    // size returns everything from the offset on.
    const int rc = db.execSql(newestFirst ? kNewestFirstSql : kOldestFirstSql, rows,
                              {conversationId, int64_t{withSystem ? 1 : 0}, int64_t{pageSize},
                               offset < 0 ? int64_t{0} : offset});
    if (rc != 0)
        return DatabaseError;
    constructJsonArrayValueHasNull(rows, value);
    return 0;
}

// The offset counts messages, not pages, from the newest back: "40" with a page size of 20 gives
// the 41st to 60th newest of those the filter lets through.
int GetMessages_01(const std::string& conversationId, const std::string& offsetText, int pageSize,
                   std::string& result, bool /*unused*/, bool withSystem)
{
    int64_t offset = 0; // a text that is not a whole number counts as 0
    parseDecimal(offsetText, offset);
    CDataBase db(g_privateDatabasePath.c_str());
    if (attachPublicDatabase(db) != 0)
        return DatabaseError;
    Json::Value page;
    if (GetMessagesJson_mail(db, conversationId, offset, pageSize, true, page, withSystem) != 0)
        return DatabaseError;
    // Assigned only after the query succeeded, so on a failure the caller's text stays as it was.
    result = JsonValueToString(page);
    return 0;
}

int GetMessageJson(CDataBase& db, const std::string& messageId, Json::Value& value)
{
    RowList rows;
    if (db.execSql(kOneMessageSql, rows, {storedId(messageId)}) != 0)
        return DatabaseError;
    constructJsonArrayValueHasNull(rows, value);
    return 0;
}

int GetMessage_01(const std::string& messageId, std::string& result)
{
    CDataBase db(g_privateDatabasePath.c_str());
    if (attachPublicDatabase(db) != 0)
        return DatabaseError;
    Json::Value message;
    if (GetMessageJson(db, messageId, message) != 0)
        return DatabaseError;
    result = JsonValueToString(message);
    return 0;
}

// Deletes a comma-separated list of ids, all or none. With "12,15,18" a failure at 15 returns
// early, and the transaction's destructor brings 12 back. An id without a row deletes nothing and
// does not stop the rest.
int DelMessages(CDataBase& db, const std::string& messageIds)
{
    const std::vector<std::string> ids = splitStr(messageIds, ",");
    zemto::DB::Transaction transaction(db); // rolls back unless committed
    if (transaction.beginResult() != 0)
        return DatabaseError;
    for (const std::string& id : ids) {
        if (db.execSql("DELETE FROM t_im_message WHERE id = ?", {storedId(id)}) != 0)
            return DatabaseError;
    }
    // The commit's own code is returned, since the deletions last only once it succeeds.
    return MappingDatabaseReturnValue(transaction.commit());
}

int DelMessages_01(const std::string& messageIds)
{
    CDataBase db(g_privateDatabasePath.c_str());
    return DelMessages(db, messageIds);
}

// A single statement is atomic by itself, so no transaction is opened. It removes messages of
// every type, including the mails that the pages leave out; the conversation's row is not touched.
int DelConversationMessages(CDataBase& db, const std::string& conversationId)
{
    return MappingDatabaseReturnValue(
        db.execSql("DELETE FROM t_im_message WHERE conversation_id = " ZEMTO_STORED_ID("?1"), {conversationId}));
}

int DelConversationMessages_01(const std::string& conversationId)
{
    CDataBase db(g_privateDatabasePath.c_str());
    return DelConversationMessages(db, conversationId);
}

// The id and the status change in one statement, so no reader sees the new id with the old status.
// Passing the same id twice changes the status alone. An old id without a row updates nothing,
// which SQLite does not treat as an error.
int UpdateMessageSendStatus(CDataBase& db, const std::string& oldId, const std::string& newId, int sendStatus)
{
    return MappingDatabaseReturnValue(db.execSql("UPDATE t_im_message SET id = ?, send_status = ? WHERE id = ?",
                                                 {storedId(newId), int64_t{sendStatus}, storedId(oldId)}));
}

int UpdateMessageSendStatus_01(const std::string& oldId, const std::string& newId, int sendStatus)
{
    CDataBase db(g_privateDatabasePath.c_str());
    return UpdateMessageSendStatus(db, oldId, newId, sendStatus);
}

int UpdateMessageWAndH_01(const std::string& messageId, const std::string& width, const std::string& height,
                          const std::string& cellHeight)
{
    CDataBase db(g_privateDatabasePath.c_str());
    // The statement sets the height before the width, the reverse of the parameter order, so the
    // bound values must keep this sequence or the two would be swapped.
    return MappingDatabaseReturnValue(
        db.execSql("UPDATE t_im_message SET msg_height = ?, msg_width = ?, cell_height = ? WHERE id = ?",
                   {height, width, cellHeight, storedId(messageId)}));
}

} // namespace zemto::business
