#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace zemto::DB {
class CDataBase;
}

// Applying a received system message (msg_type 8), which reports a change
// of a group made elsewhere, to the local store inside the save call's
// transaction. The message's "content" is an object, or a text holding one,
// with "system_msg_type" and "json_data"; the conversation changed is
// json_data's "conversation_id".
namespace zemto::business {

// The content of a system message as an object: an object as it is, a text
// parsed (a text that is not a JSON object gives an empty object: kind 0
// without members, which changes nothing).
Json::Value systemMessageContent(const Json::Value& message);

// 0 for a message that is not a system message and for every applied
// change; -12 or -200 on failure; -1004 for members of the wrong shape.
int processSystemMsg(zemto::DB::CDataBase& db, const Json::Value& message, bool rollback);

// A member leaves a group: a member who is not the owner only loses the
// member row; an owner hands the group to the earliest-joined other member,
// or, with nobody left, the conversation row and its messages go. 0, -12
// when the store has no such conversation, -200.
int ExitGroupJson(zemto::DB::CDataBase& db, const std::string& conversationId, const std::string& userId,
                  bool rollback);

// Sets the conversation's name; 0 or -200.
int RenameGroupJson(zemto::DB::CDataBase& db, const std::string& conversationId, const std::string& newName,
                    bool rollback);

} // namespace zemto::business
