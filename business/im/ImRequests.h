#pragma once

// The messaging server's one-shot calls. Each opens a connection of its own
// to a host of g_serverList_im on the messaging port, sends one request,
// reads one reply and closes the connection; none touches the persistent
// link. Common rules:
//   - the result is the server's code (0 or more, or -9, counts as success),
//     or the client's own failure: -10002 empty server list, -1001 no host
//     connects, -1002 send failed, -1003 no reply, -1004 undecodable reply;
//   - `message` starts empty and holds the reply's description whenever a
//     reply was decoded;
//   - outputs other than the message are written only on success (0 or
//     more, or -9); otherwise they keep what the caller put there;
//   - `done`, when given, is called once with the call name, the code and
//     the message after the connection is closed, except when no host could
//     be reached (-10002, -1001): then nothing was asked.

#include "common/CallCompleted.h"

#include <cstdint>
#include <string>

namespace zemto::business {

int16_t createConversation_01(const std::string& conversation, std::string& conversationId,
                              std::string& message, CallCompleted done = nullptr);

int16_t getConversationInfo_01(const std::string& conversationId, unsigned long long value,
                               std::string& information, std::string& message,
                               CallCompleted done = nullptr);

int16_t sendMsg_01(short kind, const std::string& content, unsigned long long& firstId,
                   unsigned long long& secondId, std::string& message, CallCompleted done = nullptr);

int16_t pushMessageAck_01(short kind, unsigned long long value, std::string& message,
                          CallCompleted done = nullptr);

// Sends g_employeeId with the caller's short and the last message id held locally.
int16_t pullUnReadMsgs_01(short kind, std::string& messages, unsigned long long lastMessageId,
                          std::string& message, CallCompleted done = nullptr);

int16_t flagMessageRead_01(const std::string& conversationId, unsigned long long messageId,
                           std::string& message, CallCompleted done = nullptr);

// The status travels as a short: its low 16 bits.
int16_t notifyAppStatus_01(int status, std::string& message, CallCompleted done = nullptr);

int16_t reportDeviceToken_01(const std::string& deviceToken, std::string& message,
                             CallCompleted done = nullptr);

int16_t addGroupMembers_01(const std::string& request, std::string& message, CallCompleted done = nullptr);
int16_t deleteGroupMembers_01(const std::string& request, std::string& message,
                              CallCompleted done = nullptr);
// `conversationId` is the group's conversation id.
int16_t exitGroup_01(const std::string& conversationId, std::string& message, CallCompleted done = nullptr);
int16_t groupRename_01(const std::string& request, std::string& message, CallCompleted done = nullptr);
int16_t groupNotice_01(const std::string& request, std::string& message, CallCompleted done = nullptr);
int16_t conversationTop_01(const std::string& request, std::string& message, CallCompleted done = nullptr);

// A manual check against a live server: renames a fixed conversation to
// "testName2" and returns the code. Nothing in the library calls it.
int16_t testIM();

} // namespace zemto::business
