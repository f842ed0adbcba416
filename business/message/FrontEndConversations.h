#pragma once

#include <json/value.h>

#include <map>

#include <string>

namespace zemto::DB {
class CDataBase;
}

// Conversations that a front end records in the local store. A single chat
// recorded this way stays hidden from the conversation list until its first
// message is saved; a group the store does not hold is taken from the
// messaging server's information (fetched before the transaction).
namespace zemto::business {

// From the JSON object {"conversation_id", "conversation_name", "chat_type",
// "create_user_id", "create_user_name", "conversation_member": [{
// "member_user_id"}...]}. One transaction, committed only on 0. 0, -1
// without a conversation id, -200, -1004 for JSON of the wrong shape, or the
// group fetch's failure code.
int CreateConv_01(const std::string& json);

// The step on an open transaction. `revive` shows an existing single chat
// again; information of groups comes from `groups`.
int CreateConverJson(zemto::DB::CDataBase& db, const Json::Value& description, bool revive, bool rollback,
                     const std::map<std::string, Json::Value>* groups);

} // namespace zemto::business
