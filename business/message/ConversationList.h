#pragma once

#include <json/value.h>

#include <string>

namespace zemto::DB {
class CDataBase;
}

// The conversation list of a front end, and a single conversation of it, as
// JSON read from the private database with the public one attached as
// "publicDb".
//
// An entry: "conversation_id", "conversation_name" (a group's name, or the
// partner's name; g_zemtoDefalutName when empty), "to_user_id" and
// "head_img" (the partner), "msg" {"content", "recv_time", "send_status",
// "msg_id"} of the newest message, "unread_num", "chat_type" (a JSON
// integer), "top" (list) or "notice" (single conversation), and for a group
// "member_head_images" (up to 9, earliest joined first; null without
// members). A single chat whose newest message names no member as partner
// is left out.
//
// Where the data leaves a choice the answers are deterministic: among
// messages of equal recv_time the larger message id is the newer, and the
// fallback member (the one shown when there is no partner) is the member
// with the lowest user id other than the signed-in user.
namespace zemto::business {

// `conversationId` "-1" gives the whole list, any other text that one
// conversation (the empty text when it is not stored, hidden, or a single
// chat without partner). 0 or -200; `result` is written only on 0.
int GetConversations_01(std::string& result, const std::string& userId, const std::string& conversationId);

// Appends the entries of every visible conversation to `value`, pinned
// (greater top) first, then newest first. Mails and system messages are
// never the newest message here. 0 or -200.
int GetConversationsJson(zemto::DB::CDataBase& db, Json::Value& value, const std::string& userId);

// Appends the entry of one visible conversation to `value`; mails count as
// its newest message, system messages do not. 0 or -200.
int GetConversationJson(zemto::DB::CDataBase& db, Json::Value& value, const std::string& userId,
                        const std::string& conversationId);

// Sets `value` to an array of {"user_id", "head_image"} for the 9 earliest
// joined members; with no members it is left as it was. 0 or -200.
int GetConversationMemberHeadImages(zemto::DB::CDataBase& db, const std::string& conversationId,
                                    Json::Value& value);

} // namespace zemto::business
