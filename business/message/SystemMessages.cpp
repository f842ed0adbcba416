/*
 * Applies a received system message to the stored group: processSystemMsg unpacks the content,
 * picks a step by its kind and hands on the group id and the fields that step needs. The steps
 * work inside the caller's open transaction and neither begin nor commit one. A failure may
 * already have been answered with a rollback, so its code is returned at once and no further
 * statement runs.
 */
#include "message/SystemMessages.h"

#include "common/Globals.h"
#include "database/DataBase.h"
#include "database/QuerySupport.h"
#include "message/ReceivedJson.h"
#include "message/SaveMessages.h"
#include "message/StoreTypes.h"
#include "message/StoredIds.h"

#include <initializer_list>

namespace zemto::business {

namespace {

using zemto::DB::CDataBase;
using zemto::DB::RowList;
using zemto::DB::SqlParams;

// Runs the statements one by one on the call's transaction; the first
// failure ends them. 0 or -200.
int runEach(CDataBase& db, std::initializer_list<const char*> statements, const SqlParams& params, bool rollback)
{
    // The same `params` are bound to each statement, so the statements of one list must take the
    // same parameters. Stopping at the first failure matters: after a rollback no transaction is
    // open, and a further statement would commit on its own.
    for (const char* sql : statements) {
        if (db.execSql(sql, params) != 0)
            return failStatement(db, rollback);
    }
    return 0;
}

// True when the member id (a number, or its decimal text) is the signed-in user.
bool isSignedInUser(const Json::Value& member)
{
    const std::string id = receivedText(member, "member_user_id");
    return !id.empty() && id == std::to_string(g_userState.userId);
}

// Deletes the listed members one at a time until the signed-in user turns up; that entry drops the
// whole group and ends the loop. With user 7 signed in, the list 5, 7, 9 deletes member 5, then
// the group, and never reaches 9. Only the delete on t_im_message converts the id with
// ZEMTO_STORED_ID, because the other tables keep conversation ids as texts.
int removeMembers(CDataBase& db, const std::string& conversationId, const Json::Value& data, bool rollback)
{
    const Json::Value& members = receivedMember(data, "members");
    if (!members.isArray())
        return 0;
    for (const Json::Value& member : members) {
        // An entry of the wrong type ends the step by exception, possibly after earlier members
        // were deleted; only undoing the transaction brings those back.
        requireObject(member, "members");
        if (isSignedInUser(member)) {
            // The signed-in user was removed: the group leaves the store.
            return runEach(db,
                           {"DELETE FROM t_im_conversation WHERE id = ?",
                            "DELETE FROM t_im_conversation_members WHERE conversation_id = ?",
                            "DELETE FROM t_im_message WHERE conversation_id = " ZEMTO_STORED_ID("?1"),
                            "DELETE FROM t_im_conversation_rel WHERE conversation_id = ?"},
                           {conversationId}, rollback);
        }
        if (db.execSql("DELETE FROM t_im_conversation_members WHERE conversation_id = ? AND user_id = ?",
                       {conversationId, receivedText(member, "member_user_id")}) != 0)
            return failStatement(db, rollback);
    }
    return 0;
}

int addMembers(CDataBase& db, const std::string& conversationId, const Json::Value& data, bool rollback)
{
    const Json::Value& members = receivedMember(data, "members");
    if (!members.isArray())
        return 0;
    for (const Json::Value& member : members) {
        requireObject(member, "members");
        // Someone who is a member already gives 0, so a repeated message passes. insertMember
        // sends the rollback itself when asked, which is why its code is returned without
        // failStatement.
        const int added = insertMember(db, conversationId, receivedText(member, "member_user_id"),
                                       receivedText(member, "join_time"), rollback);
        if (added != 0)
            return added;
    }
    return 0;
}

} // namespace

// Accepts the content either as an object or as a text that holds one. Anything else becomes an
// empty object, so the caller can look up members without testing the type again.
Json::Value systemMessageContent(const Json::Value& message)
{
    // find takes the key as begin and end pointers; 7 is the length of "content", so the two must
    // change together.
    const Json::Value* content = message.isObject() ? message.find("content", "content" + 7) : nullptr;
    if (content && content->isObject())
        return *content;
    Json::Value parsed;
    if (content && content->isString() && parseReceivedJson(content->asString(), parsed) && parsed.isObject())
        return parsed;
    return Json::Value(Json::objectValue);
}

int processSystemMsg(CDataBase& db, const Json::Value& message, bool rollback)
{
    // The fallback -1 matches no MessageType, so a message without a msg_type changes nothing
    // here.
    if (receivedInteger(message, "msg_type", -1) != static_cast<int64_t>(MessageType::System))
        return 0;
    const Json::Value content = systemMessageContent(message);
    const int64_t kind = receivedInteger(content, "system_msg_type", 0);
    const Json::Value& data = receivedMember(content, "json_data");
    // A json_data that is not an object is replaced by JSON null, so the steps never look up
    // fields in an array or a text.
    const Json::Value& fields = data.isObject() ? data : Json::Value::nullSingleton();
    const std::string conversationId = receivedText(fields, "conversation_id");

    const auto is = [kind](SystemMessageType type) { return kind == static_cast<int64_t>(type); };
    if (is(SystemMessageType::MembersRemoved))
        return removeMembers(db, conversationId, fields, rollback);
    if (is(SystemMessageType::MembersAdded))
        return addMembers(db, conversationId, fields, rollback);
    if (is(SystemMessageType::MemberLeft))
        return ExitGroupJson(db, conversationId, receivedText(fields, "user_id"), rollback);
    if (is(SystemMessageType::GroupNameChanged))
        return RenameGroupJson(db, conversationId, receivedText(fields, "new_name"), rollback);
    // Notice and pin share one row per conversation. Each upsert sets only its own columns, so a
    // new notice leaves the pin as it was and the reverse. ON CONFLICT needs a unique key on
    // conversation_id.
    if (is(SystemMessageType::NoticeSet))
        return runEach(db,
                       {"INSERT INTO t_im_conversation_rel(conversation_id, user_id, notice, send_notice_time)"
                        " VALUES(?, ?, ?, ?) ON CONFLICT(conversation_id) DO UPDATE SET user_id = excluded.user_id,"
                        " notice = excluded.notice, send_notice_time = excluded.send_notice_time"},
                       {conversationId, receivedText(fields, "user_id"), receivedText(fields, "notice"),
                        receivedText(fields, "send_time")},
                       rollback);
    if (is(SystemMessageType::PinChanged))
        return runEach(db,
                       {"INSERT INTO t_im_conversation_rel(conversation_id, top, top_time) VALUES(?, ?, ?)"
                        " ON CONFLICT(conversation_id) DO UPDATE SET top = excluded.top, top_time = excluded.top_time"},
                       {conversationId, receivedInteger(fields, "top", 0), receivedText(fields, "top_time")},
                       rollback);
    // A kind outside the six handled above changes nothing and counts as success.
    return 0;
}

// Takes one user out of a group, in one of three ways. Say 7 owns a group that 9 and then 12
// joined: when 9 leaves, only that member row goes; when 7 leaves, 9 becomes owner as the other
// member with the earliest join_time; when 7 is the last member, the group is deleted with its
// messages.
int ExitGroupJson(CDataBase& db, const std::string& conversationId, const std::string& userId, bool rollback)
{
    RowList rows;
    if (db.execSql("SELECT c.user_id AS owner, (SELECT m.user_id FROM t_im_conversation_members AS m"
                   " WHERE m.conversation_id = c.id AND m.user_id <> ?2 ORDER BY m.join_time LIMIT 1) AS successor"
                   " FROM t_im_conversation AS c WHERE c.id = ?1",
                   rows, {conversationId, userId}) != 0)
        return failStatement(db, rollback);
    // Without a conversation row there is no owner to compare, and rows.front() below needs at
    // least one row. No statement failed here, so the rollback is sent directly and the result is
    // -12 instead of -200.
    if (rows.empty()) {
        if (rollback)
            db.execSql("rollback");
        return ConversationNotFound;
    }
    const std::string owner = columnText(*rows.front(), "owner");
    const std::string successor = columnText(*rows.front(), "successor");
    const SqlParams leaver = {conversationId, userId};
    if (owner != userId)
        return runEach(db, {"DELETE FROM t_im_conversation_members WHERE conversation_id = ?1 AND user_id = ?2"},
                       leaver, rollback);
    if (!successor.empty()) {
        // The group goes on under the successor, with its history.
        const int handed = runEach(db, {"UPDATE t_im_conversation SET user_id = ? WHERE id = ?"},
                                   {successor, conversationId}, rollback);
        // The handover has to succeed before the old owner's member row is deleted; otherwise the
        // group could be left with an owner who is no longer a member.
        if (handed != 0)
            return handed;
        return runEach(db, {"DELETE FROM t_im_conversation_members WHERE conversation_id = ?1 AND user_id = ?2"},
                       leaver, rollback);
    }
    // Nobody is left: the group and its history go.
    if (db.execSql("DELETE FROM t_im_conversation WHERE id = ?", {conversationId}) != 0 ||
        db.execSql("DELETE FROM t_im_conversation_members WHERE conversation_id = ?1 AND user_id = ?2", leaver) != 0 ||
        db.execSql("DELETE FROM t_im_message WHERE conversation_id = " ZEMTO_STORED_ID("?1"), {conversationId}) != 0)
        return failStatement(db, rollback);
    return 0;
}

// The number of changed rows is not looked at: an unknown group id updates nothing and still gives
// 0, whereas ExitGroupJson answers it with -12.
int RenameGroupJson(CDataBase& db, const std::string& conversationId, const std::string& newName, bool rollback)
{
    if (db.execSql("UPDATE t_im_conversation SET name = ? WHERE id = ?", {newName, conversationId}) != 0)
        return failStatement(db, rollback);
    return 0;
}

} // namespace zemto::business
