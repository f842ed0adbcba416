#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace zemto::DB {
class CDataBase;
}

// Reading and changing stored messages for a front end; nothing here talks
// to the messaging server. Functions ending in _01 open the private
// database themselves; the others work on the caller's connection. 0, or
// -200 for any failed statement; result texts are written only on 0.
//
// A message is a JSON object of strings (NULL as ""): "msg_id",
// "to_user_id", "from_user_id", "msg_type", "content", "email_id",
// "send_time", "recv_time", "voice_time", "picture_type", "msg_height",
// "msg_width", "cell_height", "send_status" and the sender's "head_image".
// A result is an array of them as compact JSON text, "" when empty.
namespace zemto::business {

// A page of the conversation's messages, newest first: mails never, system
// messages only with `withSystem`. `offsetText` is a decimal integer; any
// other text counts as 0, and a negative offset skips nothing. A negative
// page size means no limit. `unused` has no effect.
int GetMessages_01(const std::string& conversationId, const std::string& offsetText, int pageSize,
                   std::string& result, bool unused, bool withSystem);

// The page on a connection with "publicDb" attached, appended to `value`;
// ordered by recv_time (then message id), newest or oldest first.
int GetMessagesJson_mail(zemto::DB::CDataBase& db, const std::string& conversationId, int64_t offset,
                         int pageSize, bool newestFirst, Json::Value& value, bool withSystem);

// The message with that id, whatever its type, as an array of zero or one
// object. An id stored in several conversations gives the one stored first.
int GetMessage_01(const std::string& messageId, std::string& result);
int GetMessageJson(zemto::DB::CDataBase& db, const std::string& messageId, Json::Value& value);

// Deletes the messages of a comma-separated id list (blanks around ids and
// empty pieces ignored) in one transaction: all of them, or on a failure
// none.
int DelMessages_01(const std::string& messageIds);
int DelMessages(zemto::DB::CDataBase& db, const std::string& messageIds);

// Deletes every message of the conversation; members and its row stay.
int DelConversationMessages_01(const std::string& conversationId);
int DelConversationMessages(zemto::DB::CDataBase& db, const std::string& conversationId);

// Gives the message the id the server assigned and its send status, in
// every conversation that holds the old id.
int UpdateMessageSendStatus_01(const std::string& oldId, const std::string& newId, int sendStatus);
int UpdateMessageSendStatus(zemto::DB::CDataBase& db, const std::string& oldId, const std::string& newId,
                            int sendStatus);

// Stores the display size of a message (width before height).
int UpdateMessageWAndH_01(const std::string& messageId, const std::string& width, const std::string& height,
                          const std::string& cellHeight);

} // namespace zemto::business
