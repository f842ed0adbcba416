#pragma once

#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Values and codes shared by the save path of received messages, the mail
// and system message steps and the conversations a front end records.
namespace zemto::business {

class MediaSource;

enum class ChatType { Single = 0, Group = 1 };

enum class MessageType {
    Text = 0,
    Voice = 1,
    Picture = 2,
    Mail = 3,
    Video = 4,
    File = 5,
    Location = 6,
    ContactCard = 7,
    System = 8,
};

enum class SystemMessageType {
    MembersRemoved = 0,
    MembersAdded = 1,
    MemberLeft = 2,
    GroupNameChanged = 3,
    NoticeSet = 4,
    PinChanged = 5,
};

// Results of the message store besides 0 and DatabaseError (-200).
enum StoreResult : int {
    // A conversation exists, or a conversation row was there already; never
    // returned by an entry point.
    ConversationExists = 1,
    NoConversationId = -1,
    ConversationNotFound = -12,
    UnknownMailAddress = -204,
    // The message is stored already; callers count it as success.
    DuplicateMessage = -205,
};

// Information of groups the store did not hold, fetched from the messaging
// server before the transaction that stores them began, by conversation id.
using GroupInformation = std::map<std::string, Json::Value>;

// What one save call passes down to every message it stores.
struct SaveContext {
    std::string msgHeight;
    std::string msgWidth;
    std::string cellHeight;
    bool readStatus = false;
    int sendStatus = 0;
    // Copy voice and picture files into the media store; their sources are
    // collected in copiedSources and removed by the caller once the
    // transaction is committed.
    bool saveFiles = false;
    // Send "rollback" after a failed statement (every caller sets it).
    bool rollback = true;
    // Groups fetched before "begin" (see FetchUnknownGroups).
    const GroupInformation* groups = nullptr;
    // The single chats the mail step filed messages into, over the whole call.
    std::vector<std::string> mailConversationIds;
    std::vector<std::shared_ptr<MediaSource>> copiedSources;

    // For a caller that stores what it can and asks again for the rest (the
    // unread pull): a message refused for what it is itself (a mail nobody
    // can be found for, a change of a conversation that is not there, a
    // malformed message) is undone alone, on a savepoint, and noted here by
    // id and code; the other messages of its conversation are stored.
    bool skipRefusedMessages = false;
    std::vector<std::pair<std::string, int>> skippedMessages;
    // Set when the conversation's id can never make a conversation (a
    // single chat whose id is not two user ids joined by "_"); the call
    // gives -200 as for any failed statement.
    bool unusableConversationId = false;
};

} // namespace zemto::business
