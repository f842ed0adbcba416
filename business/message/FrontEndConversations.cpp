/*
 * Turns a JSON description of a conversation into member rows and a conversation row.
 * CreateConv_01 parses the text, fetches information on unknown groups, then opens a transaction
 * and hands all of it to CreateConverJson, which looks for an existing conversation before it
 * writes. The step reports each failure as a code, and the transaction is committed only when that
 * code is 0.
 */
#include "message/FrontEndConversations.h"

#include "common/ResultCodes.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/Transaction.h"
#include "message/ReceivedJson.h"
#include "message/SaveMessages.h"
#include "message/StoreTypes.h"

namespace zemto::business {

int CreateConverJson(zemto::DB::CDataBase& db, const Json::Value& description, bool revive, bool rollback,
                     const GroupInformation* groups)
{
    // The received... helpers report a wrong shape by throwing BadReceivedJson, so one handler
    // covers the whole description, even a bad member met after others were saved.
    try {
        requireObject(description, "conversation");
        const std::string id = receivedText(description, "conversation_id");
        if (id.empty())
            return NoConversationId;
        const std::string chatType = receivedText(description, "chat_type");
        // A chat type other than "0" or "1" skips the lookup and leaves this at 0.
        int found = 0;
        if (chatType == "0")
            found = ConversationIsExist(db, id, revive, rollback);
        else if (chatType == "1")
            found = GroupConversationIsExist(db, id, groups, rollback);
        if (found == ConversationExists)
            return 0;
        if (found < 0)
            return found;

        const std::string creator = receivedText(description, "create_user_id");
        // The creator is saved as a member first, whether or not the list names them; a creator
        // who is also listed is passed to SaveConversationMembers twice.
        const int added = SaveConversationMembers(db, id, creator, rollback);
        if (added != 0)
            return added;
        const Json::Value& members = receivedMember(description, "conversation_member");
        if (members.isArray()) {
            for (const Json::Value& member : members) {
                requireObject(member, "conversation_member");
                const int result = SaveConversationMembers(db, id, receivedText(member, "member_user_id"), rollback);
                if (result != 0)
                    return result;
            }
        }
        const int64_t type = receivedInteger(description, "chat_type", 0);
        // A single chat stays hidden until its first message arrives.
        const int inserted =
            InsertIntoConversation(db, id, receivedText(description, "conversation_name"), type, creator,
                                   receivedText(description, "create_user_name"), type == 0 ? 1 : 0, rollback);
        // An insert that finds the conversation already stored counts as success, like the earlier
        // lookup.
        return inserted == ConversationExists ? 0 : inserted;
    } catch (const BadReceivedJson&) {
        if (rollback)
            db.execSql("rollback");
        return kUndecodableReply;
    }
}

int CreateConv_01(const std::string& json)
{
    Json::Value description;
    if (!parseReceivedJson(json, description) || !description.isObject())
        return kUndecodableReply;

    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    GroupInformation groups;
    // The fetch has to finish before the transaction begins, so that none stays open while the
    // server is answering.
    const int fetched = FetchUnknownGroups(db, description, groups);
    if (fetched != 0)
        return fetched;

    zemto::DB::Transaction transaction(db);
    if (transaction.beginResult() != 0)
        return DatabaseError;
    // `groups` was filled from the same description, so the step can look up a new group without a
    // request of its own.
    const int result = CreateConverJson(db, description, false, true, &groups);
    if (result != 0)
        return result;
    return transaction.commit() == 0 ? 0 : static_cast<int>(DatabaseError);
}

} // namespace zemto::business
