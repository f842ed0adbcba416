#pragma once

#include "message/StoreTypes.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zemto::DB {
class CDataBase;
}

// Filing a received mail message (msg_type 3) into the single chats of the
// people it went between, inside the save call's transaction. A mail with a
// recipient user id goes into the chat of that recipient and the sender,
// found by the sender's address; one without goes, one copy each, into the
// chats of the sender and every employee among the recipients' addresses.
// Addresses are compared lower-cased (ASCII letters).
namespace zemto::business {

// Where the step filed one mail message: one entry per single chat, in
// order. `messageIds` is filled only for the copies of a fan-out.
struct MailFiling {
    std::vector<std::string> conversationIds;
    std::vector<std::string> partnerIds;
    std::vector<std::string> messageIds;
};

// Chooses the kind by "to_user_id" and files the message; the chats it
// filed into are also appended to context.mailConversationIds. 0, -204 when
// the sender's address belongs to no employee, -200, -1004.
int SaveMessageMailJson(zemto::DB::CDataBase& db, const Json::Value& message, SaveContext& context,
                        MailFiling& filing);

// The two kinds of filing (`oneRecipient` picks).
int SaveMailConversationMembers(zemto::DB::CDataBase& db, const Json::Value& message, SaveContext& context,
                                MailFiling& filing, bool oneRecipient);

// `conversationId` = the single chat of a and b; when it does not exist yet,
// both become its members (the row is inserted by the caller). 0 or -200.
int CommbineConverIdAndCreate(zemto::DB::CDataBase& db, const std::string& a, const std::string& b,
                              std::string& conversationId, bool rollback);

// The generated id of a fan-out copy: the seconds since 1970 as decimal text,
// then `counter` modulo 1000 in exactly three digits.
std::string __TimeStamp(int64_t seconds, uint64_t counter);

// The first of `count` consecutive counters for the copies of one mail that
// are generated in `seconds`. The numbers go on across the mails of the same
// second (in this process), so that two mails of one second do not give
// their copies in one chat the same id; a new second starts at 0.
uint64_t reserveMailCounters(int64_t seconds, uint64_t count);

} // namespace zemto::business
