#pragma once

// The C interface of the message store's conversation and message
// operations. Texts are NUL-terminated UTF-8 unless given as pointer and
// byte count; a null text is refused with -1005. On status 0 a function
// that has an answer replaces the process-wide result text with it and
// writes its byte length through `length` (when not null); the host copies
// it out with _getJsonData. On any other status neither the result text nor
// the length is touched. Int arguments that stand for flags are true when
// not 0.

#include "common/Export.h"

// The conversation list ("-1") or one conversation as JSON text.
ZEMTO_EXPORT int _GetConversations_01(int* length, const char* userId, const char* conversationId);

// Hides a conversation.
ZEMTO_EXPORT int _DeleteConversation_01(const char* conversationId);

// Pins a conversation from `count` bytes of JSON; parks the empty text.
ZEMTO_EXPORT int _ConversationTop_01(const char* pin, int count, int* length);

// A page of a conversation's messages, newest first, without system messages.
ZEMTO_EXPORT int _GetMessages_01(const char* conversationId, const char* offset, int pageSize, int* length);

// Deletes the messages of a comma-separated id list, all or none.
ZEMTO_EXPORT int _DelMessages_01(const char* messageIds);

// Deletes every message of a conversation.
ZEMTO_EXPORT int _DelConversationMessages_01(const char* conversationId);

// One message, whatever its type, as a JSON array.
ZEMTO_EXPORT int _GetMessage_01(const char* messageId, int* length);

// The head-image address of a user ("" when none is stored).
ZEMTO_EXPORT int _GetHeadImage_01(const char* userId, int* length);

// Marks a conversation's messages read.
ZEMTO_EXPORT int _MessageReadStatus_01(const char* conversationId);

// Gives a message its new id and send status.
ZEMTO_EXPORT int _UpdateMessageSendStatus_01(const char* oldId, const char* newId, int sendStatus);

// 0 (and the empty text parked) when the conversation is stored and
// visible; 1, with the result text untouched, when not.
ZEMTO_EXPORT int _IsExistedConversation_01(const char* conversationId, int* length);
