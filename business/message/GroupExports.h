#pragma once

// The C interface of the unread pull, the read mark, the group operations,
// the contact search and the unread total. Texts are NUL-terminated UTF-8
// unless given as pointer and byte count; a null text or a null count
// pointer is refused with -1005. On status 0 a function that has an answer
// replaces the process-wide result text with it and writes its byte length
// through `length` (when not null); the host copies it out with
// _getJsonData. On any other status neither the result text nor the length
// is touched.

#include "common/Export.h"

// Starts the unread pull in the background: 0, or -200 when the newest
// stored id could not be read (the pull then asks after id 0).
ZEMTO_EXPORT int _RequestUnReadMessage(short value);

// Sends the read mark of a conversation for the newest message that
// `userId` did not send; the request's code (nothing parked).
ZEMTO_EXPORT int _GetLastUnMailMessageId_01(const char* conversationId, const char* userId);

// The members' phone numbers as a JSON array.
ZEMTO_EXPORT int _GetConversationMemberPhone_01(const char* conversationId, int* length);

// Group changes from `count` bytes of request JSON (the bare conversation id
// for leaving); the server's description is parked on 0.
ZEMTO_EXPORT int _AddGroupMembers_01(const char* request, int count, int* length);
ZEMTO_EXPORT int _DeleteGroupMembers_01(const char* request, int count, int* length);
ZEMTO_EXPORT int _ExitGroup_01(const char* conversationId, int* length);
ZEMTO_EXPORT int _GroupRename_01(const char* request, int count, int* length);
ZEMTO_EXPORT int _SetConversationNotice_01(const char* request, int count, int* length);

// The group notice as JSON ("" when there is none).
ZEMTO_EXPORT int _GetConversationNotice_01(const char* conversationId, int* length);

// Employees matching `count` bytes of keyword (kind 0); other kinds park "".
ZEMTO_EXPORT int _SearchContextsAndMsg_01(const char* keyword, int count, int kind, int* length);

// Writes the number of unread messages other than mails through `count` on
// 0; parks nothing.
ZEMTO_EXPORT int _GetAllMessageUnreadNum_01(int* count);
