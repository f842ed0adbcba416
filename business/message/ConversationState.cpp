/*
 * Changes the locally stored state of conversations with parameterised SQL on four tables: the
 * conversation row, its members, its messages and its notice-and-pin row. The variants that take
 * only ids open a connection and pass it to the worker that runs the SQL. Changes over several
 * statements go through runInOrder, which stops at a failure but gives no atomicity itself; only
 * the full rename wraps its steps in a Transaction. Message rows are matched through
 * ZEMTO_STORED_ID while the other tables compare the id as given, so a new statement must follow
 * the form of its table.
 */
#include "message/ConversationState.h"

#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/QuerySupport.h"
#include "database/Transaction.h"
#include "message/StoreValues.h"
#include "message/StoredIds.h"

#include <json/reader.h>
#include <json/value.h>

#include <memory>

namespace zemto::business {

namespace {

using zemto::DB::CDataBase;
using zemto::DB::RowList;

// Runs the statements in order on `db`, stopping at the first failure;
// sends "rollback" then when asked to. 0 or -200.
int runInOrder(CDataBase& db, std::initializer_list<const char*> statements, const zemto::DB::SqlParams& params,
               bool rollback)
{
    // Every statement receives the same parameter list, so each must fit that one list; statements
    // with two values use ?1 and ?2 to stay independent of the order in the text.
    for (const char* sql : statements) {
        if (db.execSql(sql, params) != 0) {
            // This undoes the caller's whole open transaction, including work done before this
            // call, so the caller must not go on as if it were still open.
            if (rollback)
                db.execSql("rollback");
            return DatabaseError;
        }
    }
    return 0;
}

} // namespace

int DeleteConversationVirtulJson(CDataBase& db, const std::string& conversationId)
{
    // An id that matches no row still counts as success, because an UPDATE of zero rows is not an
    // error.
    return MappingDatabaseReturnValue(
        db.execSql("UPDATE t_im_conversation SET is_deleted = 1 WHERE id = ?", {conversationId}));
}

int DeleteConversation_01(const std::string& conversationId)
{
    CDataBase db(g_privateDatabasePath.c_str());
    return DeleteConversationVirtulJson(db, conversationId);
}

int DeleteConversationJson(CDataBase& db, const std::string& conversationId)
{
    // The single bound value serves all three statements, as ? and as ?1. With `rollback` false,
    // rows deleted before a failure stay deleted unless the caller's transaction undoes them.
    return runInOrder(db,
                      {"DELETE FROM t_im_conversation_members WHERE conversation_id = ?",
                       "DELETE FROM t_im_message WHERE conversation_id = " ZEMTO_STORED_ID("?1"),
                       "DELETE FROM t_im_conversation WHERE id = ?"},
                      {conversationId}, false);
}

int ConversationTop_01(const std::string& pinJson, std::string& /*unused*/)
{
    Json::Value pin;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string ignored;
    // This check comes before the database is opened, so a text that cannot be used costs no
    // connection.
    if (!reader->parse(pinJson.data(), pinJson.data() + pinJson.size(), &pin, &ignored) || !pin.isObject())
        return 0;

    // "top" is a whole number, or its decimal text; anything else unpins.
    int64_t top = 0;
    parseDecimal(jsonMemberText(pin, "top"), top);

    // One statement inserts the first pin or updates top and top_time of an
    // existing row, leaving its owner and notice as they are; a count
    // followed by an insert could race with another writer.
    CDataBase db(g_privateDatabasePath.c_str());
    // ON CONFLICT needs a unique index on conversation_id. The user id of the request counts only
    // for the insert: if user 5 owns the row and user 9 pins with top 1, the row gets top 1 and
    // still names 5.
    return MappingDatabaseReturnValue(
        db.execSql("INSERT INTO t_im_conversation_rel(conversation_id, user_id, top, top_time)"
                   " VALUES(?, ?, ?, ?) ON CONFLICT(conversation_id)"
                   " DO UPDATE SET top = excluded.top, top_time = excluded.top_time",
                   {jsonMemberText(pin, "conversation_id"), jsonMemberText(pin, "user_id"), top,
                    jsonMemberText(pin, "top_time")}));
}

int MessageReadStatusJson(CDataBase& db, const std::string& conversationId)
{
    return MappingDatabaseReturnValue(db.execSql(
        "UPDATE t_im_message SET read_status = 1 WHERE conversation_id = " ZEMTO_STORED_ID("?1") " AND read_status = 0",
        {conversationId}));
}

int MessageReadStatus_01(const std::string& conversationId)
{
    CDataBase db(g_privateDatabasePath.c_str());
    return MessageReadStatusJson(db, conversationId);
}

int IsExistedConversation_01(const std::string& conversationId, std::string& /*unused*/)
{
    CDataBase db(g_privateDatabasePath.c_str());
    RowList rows;
    if (db.execSql("SELECT count(*) AS count FROM t_im_conversation WHERE id = ? AND is_deleted = 0", rows,
                   {conversationId}) != 0)
        return DatabaseError;
    // count(*) gives one row even when nothing matches, so the number decides: a hidden
    // conversation counts 0 and gives 1. The empty test guards front().
    return !rows.empty() && columnCount(*rows.front(), "count") > 0 ? 0 : 1;
}

int UpdateConversationIdForMember(CDataBase& db, const std::string& oldId, const std::string& newId, bool rollback)
{
    return runInOrder(db, {"UPDATE t_im_conversation_members SET conversation_id = ?1 WHERE conversation_id = ?2"},
                      {newId, oldId}, rollback);
}

int UpdateConversationId(CDataBase& db, const std::string& oldId, const std::string& newId, bool rollback)
{
    // The values are bound new id first, the reverse of the arguments: renaming "a" to "b" binds
    // {"b", "a"}, so ?1 is "b" in SET and ?2 is "a" in WHERE. The member rows are not covered
    // here.
    return runInOrder(db,
                      {"UPDATE t_im_conversation SET id = ?1 WHERE id = ?2",
                       "UPDATE t_im_message SET conversation_id = " ZEMTO_STORED_ID("?1")
                       " WHERE conversation_id = " ZEMTO_STORED_ID("?2"),
                       "UPDATE t_im_conversation_rel SET conversation_id = ?1 WHERE conversation_id = ?2"},
                      {newId, oldId}, rollback);
}

int UpdateConversationId_01(const std::string& oldId, const std::string& newId)
{
    CDataBase db(g_privateDatabasePath.c_str());
    zemto::DB::Transaction transaction(db);
    // Without an open transaction each UPDATE would take effect alone, and a later failure would
    // leave the members under the new id and the conversation under the old one.
    if (transaction.beginResult() != 0)
        return DatabaseError;
    // The transaction object rolls back when a step fails.
    int status = UpdateConversationIdForMember(db, oldId, newId, false);
    // Both steps get `rollback` false because the Transaction object owns the rollback; a
    // "rollback" sent from inside would end the transaction behind its back.
    if (status == 0)
        status = UpdateConversationId(db, oldId, newId, false);
    if (status != 0)
        return status;
    return MappingDatabaseReturnValue(transaction.commit());
}

} // namespace zemto::business
