#pragma once

// Group data for a front end (members, their phone numbers, the notice) and
// the group changes. A change asks the messaging server first and changes
// the local store only when the server answered exactly 0; any other code,
// -9 and positive ones included, is returned as it came, with the store
// unchanged. `description` receives the reply's description.

#include <string>

namespace zemto::DB {
class CDataBase;
}

namespace zemto::business {

// {"conversation_member":[{"head_image","user_id","user_name"}...],
//  "is_conversation_manager":1|0,"notice":...} of a visible group, ordered
// by join time; {"conversation_member":null} when there is none. 0 or -200.
int GetConversationMembers_01(const std::string& conversationId, const std::string& userId,
                              std::string& result);

// [{"mobile","user_id"}...]: one element per distinct mobile number and one
// for all members without one. 0 or -200 (result untouched).
int GetConversationMemberPhone_01(const std::string& conversationId, std::string& result);

// {"head_image","nickname","notice","send_notice_time","user_id"} of the
// conversation's notice; the empty text when it has none. 0 or -200.
int GetConversationNotice_01(const std::string& conversationId, std::string& result);

// The server's code; nothing changes locally.
int AddGroupMembers_01(const std::string& request, std::string& description);

// Removes the members named in "conversation_member" ([{"member_user_id"}])
// of "conversation_id", all or none. A request that is not a JSON object
// changes nothing and gives 0.
int DeleteGroupMembers_01(const std::string& request, std::string& description);

// Leaves the group: its conversation row, members, messages and notice row
// go in one transaction.
int ExitGroup_01(const std::string& conversationId, std::string& description);

// Renames "conversation_id" to "new_name".
int GroupRename_01(const std::string& request, std::string& description);

// Records "notice" and "send_time" of "conversation_id" with the signed-in
// user as author; a pin of the conversation stays.
int SetConversationNotice_01(const std::string& request, std::string& description);

// On the caller's connection; "rollback" after a failure when asked. 0 or -200.
int DeleteGroupMember(zemto::DB::CDataBase& db, const std::string& conversationId, const std::string& userId,
                      bool rollback);
int ExitGroup(zemto::DB::CDataBase& db, const std::string& conversationId, unsigned long long unused,
              bool rollback);

} // namespace zemto::business
