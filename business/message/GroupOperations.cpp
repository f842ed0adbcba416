/*
 * Reads group data from the local store and carries out group changes, which go to the messaging
 * server first. A change is sent through the request function of im/ImRequests; any answer but
 * kServerAccepted is returned as it is and the store stays untouched. After acceptance most
 * changes are repeated locally from the same request text, so -200 from a change means that the
 * server accepted it but the local copy did not follow. The read functions join member and notice
 * rows with names and pictures from the public database, which must be attached before their
 * query, and return JSON text.
 */
#include "message/GroupOperations.h"

#include "common/Session.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/JsonRows.h"
#include "database/QuerySupport.h"
#include "database/Transaction.h"
#include "im/ImRequests.h"
#include "message/StoreValues.h"
#include "message/StoredIds.h"

#include <json/reader.h>
#include <json/value.h>

#include <initializer_list>
#include <memory>

namespace zemto::business {

namespace {

using zemto::DB::CDataBase;
using zemto::DB::RowList;

// The request as a JSON object; false for anything else.
bool parseObject(const std::string& text, Json::Value& object)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string ignored;
    // The reader's default settings also accept an array or a plain value at the root, so the
    // object test is needed before members are read by name.
    return reader->parse(text.data(), text.data() + text.size(), &object, &ignored) && object.isObject();
}

// The store changes only after this exact answer.
constexpr int kServerAccepted = 0;

} // namespace

int GetConversationMembers_01(const std::string& conversationId, const std::string& userId, std::string& result)
{
    CDataBase db(g_privateDatabasePath.c_str());
    // The query names its tables as publicDb.…, so it could not even be prepared without this
    // attachment.
    if (attachPublicDatabase(db) != 0)
        return DatabaseError;
    RowList rows;
    // The inner join limits the answer to visible group chats, while the left joins keep members
    // who have no stored name or picture and groups without a notice row. Members come in the
    // order in which they joined.
    if (db.execSql("SELECT m.user_id AS user_id, u.name AS nickname, h.head_image AS head_image,"
                   " c.user_id AS creator, r.notice AS notice"
                   " FROM t_im_conversation_members m"
                   " JOIN t_im_conversation c ON c.id = m.conversation_id"
                   " LEFT JOIN t_im_conversation_rel r ON r.conversation_id = m.conversation_id"
                   " LEFT JOIN publicDb.t_users u ON u.id = m.user_id"
                   " LEFT JOIN publicDb.t_head_image h ON h.id = m.user_id"
                   " WHERE m.conversation_id = ? AND c.chat_type = 1 AND c.is_deleted = 0"
                   " ORDER BY m.join_time ASC",
                   rows, {conversationId})
        != 0)
        return DatabaseError;

    Json::Value answer(Json::objectValue);
    // An unknown id, a hidden group, a single chat and a group without members all end here with
    // {"conversation_member": null}; the manager mark and the notice are then absent, so a reader
    // must not expect them.
    if (rows.empty()) {
        answer["conversation_member"] = Json::Value(Json::nullValue);
        result = JsonValueToString(answer);
        return 0;
    }
    // Creator and notice belong to the conversation and repeat in every row, so the first row is
    // enough. With creator "7", a `userId` of "7" gives is_conversation_manager 1 and "8" gives 0.
    const auto& first = *rows.front();
    answer["is_conversation_manager"] = columnText(first, "creator") == userId ? 1 : 0;
    answer["notice"] = columnText(first, "notice");
    Json::Value members(Json::arrayValue);
    for (const auto& row : rows) {
        Json::Value member(Json::objectValue);
        const std::string nickname = columnText(*row, "nickname");
        member["user_id"] = columnText(*row, "user_id");
        // A member without a stored name gets the default name, so user_name can be shown
        // directly.
        member["user_name"] = nickname.empty() ? g_zemtoDefalutName : nickname;
        member["head_image"] = columnText(*row, "head_image");
        members.append(member);
    }
    answer["conversation_member"] = members;
    result = JsonValueToString(answer);
    return 0;
}

int GetConversationMemberPhone_01(const std::string& conversationId, std::string& result)
{
    CDataBase db(g_privateDatabasePath.c_str());
    RowList rows;
    // Grouping by number gives one row for each distinct number: a member with two employee rows
    // that hold the same mobile appears once. The left join keeps members who have no employee
    // row.
    if (db.execSql("SELECT m.user_id AS user_id, e.mobile AS mobile"
                   " FROM t_im_conversation_members m LEFT JOIN t_qv_employee e ON e.user_id = m.user_id"
                   " WHERE m.conversation_id = ? GROUP BY e.mobile",
                   rows, {conversationId})
        != 0)
        return DatabaseError;
    Json::Value phones(Json::arrayValue);
    constructJsonArrayValueHasNull(rows, phones);
    result = JsonValueToString(phones);
    return 0;
}

int GetConversationNotice_01(const std::string& conversationId, std::string& result)
{
    CDataBase db(g_privateDatabasePath.c_str());
    if (attachPublicDatabase(db) != 0)
        return DatabaseError;
    RowList rows;
    if (db.execSql("SELECT r.user_id AS user_id, h.head_image AS head_image, u.name AS nickname,"
                   " r.notice AS notice, r.send_notice_time AS send_notice_time"
                   " FROM t_im_conversation_rel r"
                   " LEFT JOIN publicDb.t_head_image h ON h.id = r.user_id"
                   " LEFT JOIN publicDb.t_users u ON u.id = r.user_id"
                   " WHERE r.conversation_id = ?",
                   rows, {conversationId})
        != 0)
        return DatabaseError;
    // A row can exist without a notice, because ConversationTop_01 inserts one when a group is
    // pinned first; it is answered like a missing row.
    if (rows.empty() || columnText(*rows.front(), "notice").empty()) {
        result.clear();
        return 0;
    }
    const auto& row = *rows.front();
    Json::Value notice(Json::objectValue);
    // Each key is both the column alias in the query and the name in the answer, so a new field
    // needs the same spelling in both places.
    for (const char* key : {"user_id", "head_image", "nickname", "notice", "send_notice_time"})
        notice[key] = columnText(row, key);
    result = JsonValueToString(notice);
    return 0;
}

int AddGroupMembers_01(const std::string& request, std::string& description)
{
    // The lower-case name is a different function, the server request, and not a recursive call.
    // Nothing is written to the store here; the new members are not added locally by this call.
    return addGroupMembers_01(request, description);
}

int DeleteGroupMember(CDataBase& db, const std::string& conversationId, const std::string& userId, bool rollback)
{
    // A user who is not a member makes this a delete of zero rows, which still gives 0.
    if (db.execSql("DELETE FROM t_im_conversation_members WHERE conversation_id = ? AND user_id = ?",
                   {conversationId, userId})
        != 0) {
        if (rollback)
            db.execSql("rollback");
        return DatabaseError;
    }
    return 0;
}

int DeleteGroupMembers_01(const std::string& request, std::string& description)
{
    const int code = deleteGroupMembers_01(request, description);
    if (code != kServerAccepted)
        return code;
    Json::Value parsed;
    // The server has already accepted the request, so a text that cannot be read here only skips
    // the local step and is not reported as a failure.
    if (!parseObject(request, parsed))
        return 0;
    const std::string conversationId = jsonMemberText(parsed, "conversation_id");
    // Asking for a missing name adds a null member to `parsed` and returns it, so a request
    // without the list passes the array test as false and commits an empty transaction. The
    // reference stays good because `parsed` is not changed afterwards.
    const Json::Value& members = parsed["conversation_member"];

    CDataBase db(g_privateDatabasePath.c_str());
    zemto::DB::Transaction transaction(db);
    if (transaction.beginResult() != 0)
        return DatabaseError;
    if (members.isArray()) {
        for (const Json::Value& member : members) {
            // The transaction object rolls back every earlier delete.
            if (DeleteGroupMember(db, conversationId, jsonMemberText(member, "member_user_id"), false) != 0)
                return DatabaseError;
        }
    }
    return MappingDatabaseReturnValue(transaction.commit());
}

int ExitGroup(CDataBase& db, const std::string& conversationId, unsigned long long /*unused*/, bool rollback)
{
    // Unlike DeleteConversationJson, this also removes the notice-and-pin row, so nothing of the
    // group is left in these four tables. The conversation row goes first, so without a
    // surrounding transaction a later failure would leave members and messages without it.
    for (const char* sql : {"DELETE FROM t_im_conversation WHERE id = ?",
                            "DELETE FROM t_im_conversation_members WHERE conversation_id = ?",
                            "DELETE FROM t_im_message WHERE conversation_id = " ZEMTO_STORED_ID("?1"),
                            "DELETE FROM t_im_conversation_rel WHERE conversation_id = ?"}) {
        if (db.execSql(sql, {conversationId}) != 0) {
            if (rollback)
                db.execSql("rollback");
            return DatabaseError;
        }
    }
    return 0;
}

int ExitGroup_01(const std::string& conversationId, std::string& description)
{
    const int code = exitGroup_01(conversationId, description);
    if (code != kServerAccepted)
        return code;
    CDataBase db(g_privateDatabasePath.c_str());
    zemto::DB::Transaction transaction(db);
    if (transaction.beginResult() != 0)
        return DatabaseError;
    // `rollback` is false because returning early lets the Transaction object undo the deletes;
    // the 0 fills a parameter that is not read.
    if (ExitGroup(db, conversationId, 0, false) != 0)
        return DatabaseError;
    return MappingDatabaseReturnValue(transaction.commit());
}

int GroupRename_01(const std::string& request, std::string& description)
{
    const int code = groupRename_01(request, description);
    if (code != kServerAccepted)
        return code;
    Json::Value parsed;
    if (!parseObject(request, parsed))
        return 0;
    CDataBase db(g_privateDatabasePath.c_str());
    // A single statement is atomic by itself, so no Transaction is opened. A group that is not
    // stored changes no row and still gives 0.
    return MappingDatabaseReturnValue(db.execSql("UPDATE t_im_conversation SET name = ? WHERE id = ?",
                                                 {jsonMemberText(parsed, "new_name"),
                                                  jsonMemberText(parsed, "conversation_id")}));
}

int SetConversationNotice_01(const std::string& request, std::string& description)
{
    const int code = groupNotice_01(request, description);
    if (code != kServerAccepted)
        return code;
    Json::Value parsed;
    if (!parseObject(request, parsed))
        return 0;
    // The author is the user of the current session and not a field of the request, so a user id
    // in the JSON has no effect on the stored row.
    const int64_t author = static_cast<int64_t>(sessionSnapshot().userId);
    // One statement inserts the first notice row or replaces author, notice
    // and time of the existing one, leaving its pin as it is.
    CDataBase db(g_privateDatabasePath.c_str());
    // Here the user id of an existing row is replaced, while a pin keeps it: if user 5 pinned the
    // group and user 9 sets a notice, the row names 9 and keeps the top value from 5. The conflict
    // clause relies on the same unique conversation_id as the pin.
    return MappingDatabaseReturnValue(
        db.execSql("INSERT INTO t_im_conversation_rel(conversation_id, user_id, notice, send_notice_time)"
                   " VALUES(?, ?, ?, ?) ON CONFLICT(conversation_id) DO UPDATE SET user_id = excluded.user_id,"
                   " notice = excluded.notice, send_notice_time = excluded.send_notice_time",
                   {jsonMemberText(parsed, "conversation_id"), author, jsonMemberText(parsed, "notice"),
                    jsonMemberText(parsed, "send_time")}));
}

} // namespace zemto::business
