#pragma once

#include "message/StoreTypes.h"

#include <json/value.h>

#include <string>

namespace zemto::DB {
class CDataBase;
}

// Saving a received conversation (as the messaging server delivers it in
// JSON) into the messaging tables of the private database: the conversation
// and its members are made sure of, then each message is stored, system
// messages applied, mail filed into single chats and received voice and
// picture files moved into the media store.
//
// One call of SaveMessge_01 is one transaction: everything it stored is
// committed (result 0 or -205) or nothing is. Groups the store lacks are
// fetched from the messaging server before the transaction begins, so no
// database lock is held across the network. A database that another
// connection holds is waited for a few seconds, by discarding the attempt
// and making it again, before the call gives -200. Voice and picture files
// are copied into the media store during the attempt and their sources
// removed only after the commit: a failed call leaves every source in place.
//
// Functions without the _01 ending work on the caller's connection inside
// its open transaction; after a failed statement they send "rollback" when
// the context (or flag) asks for it. JSON of the wrong type gives -1004 from
// SaveMessgeJson, SaveMessageJson and GroupConversationIsExist; the steps
// below them (CreateConversation, SaveMessageContentJson and the mail and
// system steps) throw BadReceivedJson for it, which those three catch.
namespace zemto::business {

// The single-chat id of two user ids: the text that sorts first byte-wise,
// "_", the other one (equal texts: b, "_", a). 9 and 10 give "10_9".
std::string GenerateConversationId(const std::string& a, const std::string& b);

// Saves the received conversation in `json`. The three size texts, the read
// status (as 0 or 1) and the send status go into every inserted message;
// `conversationId` receives the single chat a mail was filed into when the
// call filed into exactly one, and is left alone otherwise. `saveFiles`
// moves received voice and picture files into the media store.
// 0 when something new was stored, -205 when every message was stored
// already, -1 without a conversation id (and nothing to file), -12, -204,
// -200, -1004 for JSON that is not a conversation as the server sends it,
// or the group fetch's failure code (-1001 when no server answers).
int SaveMessge_01(const std::string& json, const std::string& msgHeight, const std::string& msgWidth,
                  const std::string& cellHeight, bool readStatus, int sendStatus, std::string& conversationId,
                  bool saveFiles);

// Fetches, from the messaging server, the information of every group of
// `conversations` (one received conversation or an array of them) that the
// store does not hold, into `groups`. Runs outside any transaction. 0, the
// call's failure code, or -1004 when the answer is not a JSON object. On a
// failed fetch `failedGroup`, when given, receives the id of the group asked
// for.
int FetchUnknownGroups(zemto::DB::CDataBase& db, const Json::Value& conversations, GroupInformation& groups,
                       std::string* failedGroup = nullptr);

// One received conversation on an open transaction (group information
// fetched beforehand into context.groups). Duplicate messages are skipped
// and the others stored; the result is 0 when a message returned 0, -205
// when all were duplicates, the first failure otherwise. With
// context.skipRefusedMessages a message refused for itself is skipped (see
// SaveContext) and counts like a duplicate.
int SaveMessgeJson(zemto::DB::CDataBase& db, const Json::Value& conversation, SaveContext& context);

// Makes sure the conversation exists and hands back its id, name, chat type
// and head image. -1 without an id; a single chat that is new gets its two
// members (split at the first "_") and its row.
int CreateConversation(zemto::DB::CDataBase& db, const Json::Value& conversation, SaveContext& context,
                       std::string& id, std::string& name, std::string& chatType, std::string& headImage);

// "0": ConversationIsExist with revive; "1": GroupConversationIsExist; any
// other chat type: 0.
int RequestConversationMembers(zemto::DB::CDataBase& db, const std::string& conversationId,
                               const std::string& chatType, const SaveContext& context);

// 1 when the conversation row exists (with `revive` it is shown again
// first), 0 when not, -200 on error.
int ConversationIsExist(zemto::DB::CDataBase& db, const std::string& conversationId, bool revive, bool rollback);

// 1 when the group exists (shown again) or was created from its fetched
// information; -200 when it is neither stored nor fetched, -1004 for
// information of the wrong shape.
int GroupConversationIsExist(zemto::DB::CDataBase& db, const std::string& conversationId,
                             const GroupInformation* groups, bool rollback);

// Adds one member with join_time now; 0 also when the member is there.
int SaveConversationMembers(zemto::DB::CDataBase& db, const std::string& conversationId, const std::string& userId,
                            bool rollback);

// Inserts a conversation row with last_visit_time now: 0, 1 when a row with
// that id exists already, -200 on error.
int InsertIntoConversation(zemto::DB::CDataBase& db, const std::string& id, const std::string& name,
                           int64_t chatType, const std::string& owner, const std::string& nickname,
                           int64_t isDeleted, bool rollback);

// head_img_id of a message: "-1" (no head-image store exists); 0.
int SaveHeadImage(zemto::DB::CDataBase& db, const std::string& headImage, std::string& headImageId, bool rollback);

// Stores one message of a conversation (head image id through SaveHeadImage).
int SaveMessageJson(zemto::DB::CDataBase& db, const Json::Value& message, const std::string& conversationId,
                    const std::string& headImage, SaveContext& context);

// Stores one message: media file, system change or mail filing first, then
// the row (or the mail's copies when the conversation id is empty).
int SaveMessageContentJson(zemto::DB::CDataBase& db, const Json::Value& message, const std::string& conversationId,
                           const std::string& headImageId, SaveContext& context);

// A member row with its nickname from the employee mirror; 0 also when the
// member is there already, -200 on error (after "rollback" when asked).
int insertMember(zemto::DB::CDataBase& db, const std::string& conversationId, const std::string& userId,
                 const std::string& joinTime, bool rollback);

// Sends "rollback" when asked to; returns DatabaseError.
int failStatement(zemto::DB::CDataBase& db, bool rollback);

} // namespace zemto::business
