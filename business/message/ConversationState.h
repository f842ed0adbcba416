#pragma once

#include <string>

namespace zemto::DB {
class CDataBase;
}

// Changes to the state of a conversation in the local store: hiding and
// deleting, pinning, marking read, the visibility test and renaming its id.
// None of them talks to the messaging server. Functions ending in _01 open
// the private database themselves; the others work on the caller's
// connection. 0, or -200 for any failed statement.
namespace zemto::business {

// Hides the conversation (is_deleted 1); members, messages, notice and pin
// stay, and the next message saved for it shows it again.
int DeleteConversation_01(const std::string& conversationId);
int DeleteConversationVirtulJson(zemto::DB::CDataBase& db, const std::string& conversationId);

// Deletes the conversation's members, its messages and its row, one
// statement after another, stopping at the first failure (no transaction of
// its own). The notice and pin row stays.
int DeleteConversationJson(zemto::DB::CDataBase& db, const std::string& conversationId);

// Pins from a JSON object {"conversation_id", "top", "top_time",
// "user_id"}: the first pin of a conversation inserts its notice-and-pin
// row, a later one sets top and top_time and keeps the rest. A text that is
// not a JSON object changes nothing and gives 0. `unused` is not touched.
int ConversationTop_01(const std::string& pinJson, std::string& unused);

// Marks every unread message of the conversation read.
int MessageReadStatus_01(const std::string& conversationId);
int MessageReadStatusJson(zemto::DB::CDataBase& db, const std::string& conversationId);

// 0 when the conversation is stored and visible, 1 when not, -200 on
// failure. `unused` is not touched.
int IsExistedConversation_01(const std::string& conversationId, std::string& unused);

// Gives a conversation a new id in one transaction: its members, its row,
// its messages and its notice-and-pin row all move, or nothing does.
int UpdateConversationId_01(const std::string& oldId, const std::string& newId);

// The members' part of the rename. On failure, "rollback" is sent when
// `rollback` is set.
int UpdateConversationIdForMember(zemto::DB::CDataBase& db, const std::string& oldId, const std::string& newId,
                                  bool rollback);

// The conversation row, its messages and its notice-and-pin row; on the
// caller's transaction, so that the history moves with the row. On failure,
// "rollback" is sent when `rollback` is set.
int UpdateConversationId(zemto::DB::CDataBase& db, const std::string& oldId, const std::string& newId,
                         bool rollback);

} // namespace zemto::business
