/*
 * Puts the message store's operations behind a C interface. Each function checks its texts before
 * anything else, because the lambdas hand the raw pointers on to C++ calls, and then runs the
 * operation inside a wrapper: parkAnswer where the host collects an answer, guardExport where the
 * status is the whole result. Answers share one process-wide text, so the host has to copy one out
 * before the next call that parks another.
 */
#include "message/StoreExports.h"

#include "common/CInterface.h"
#include "database/DataBase.h"
#include "database/DbExports.h"
#include "message/ConversationList.h"
#include "message/ConversationState.h"
#include "message/HeadImage.h"
#include "message/MessageQueries.h"

#include <string>

using namespace zemto::business;

// `length` comes first here but last in the other exports that have an answer. C callers bind
// arguments by position, so the order has to stay.
ZEMTO_EXPORT int _GetConversations_01(int* length, const char* userId, const char* conversationId)
{
    if (!allTexts({userId, conversationId}))
        return kArgumentRefused;
    return parkAnswer("_GetConversations_01", length, [&](std::string& answer) {
        return GetConversations_01(answer, userId, conversationId);
    });
}

ZEMTO_EXPORT int _DeleteConversation_01(const char* conversationId)
{
    if (!allTexts({conversationId}))
        return kArgumentRefused;
    return guardExport("_DeleteConversation_01", [&] { return DeleteConversation_01(conversationId); });
}

ZEMTO_EXPORT int _ConversationTop_01(const char* pin, int count, int* length)
{
    // The pin text is taken by byte count and needs no terminating NUL, which is why textFromC
    // stands here in place of allTexts.
    std::string text;
    if (!textFromC(pin, count, text))
        return kArgumentRefused;
    return parkAnswer("_ConversationTop_01", length,
                      [&](std::string& answer) { return ConversationTop_01(text, answer); });
}

ZEMTO_EXPORT int _GetMessages_01(const char* conversationId, const char* offset, int pageSize, int* length)
{
    if (!allTexts({conversationId, offset}))
        return kArgumentRefused;
    // Both trailing flags are fixed to false, so a host cannot choose other values for them
    // through this export.
    return parkAnswer("_GetMessages_01", length, [&](std::string& answer) {
        return GetMessages_01(conversationId, offset, pageSize, answer, false, false);
    });
}

ZEMTO_EXPORT int _DelMessages_01(const char* messageIds)
{
    if (!allTexts({messageIds}))
        return kArgumentRefused;
    return guardExport("_DelMessages_01", [&] { return DelMessages_01(messageIds); });
}

ZEMTO_EXPORT int _DelConversationMessages_01(const char* conversationId)
{
    if (!allTexts({conversationId}))
        return kArgumentRefused;
    return guardExport("_DelConversationMessages_01",
                       [&] { return DelConversationMessages_01(conversationId); });
}

ZEMTO_EXPORT int _GetMessage_01(const char* messageId, int* length)
{
    if (!allTexts({messageId}))
        return kArgumentRefused;
    return parkAnswer("_GetMessage_01", length,
                      [&](std::string& answer) { return GetMessage_01(messageId, answer); });
}

ZEMTO_EXPORT int _GetHeadImage_01(const char* userId, int* length)
{
    if (!allTexts({userId}))
        return kArgumentRefused;
    return parkAnswer("_GetHeadImage_01", length,
                      [&](std::string& answer) { return GetHeadImage_01(userId, answer); });
}

ZEMTO_EXPORT int _MessageReadStatus_01(const char* conversationId)
{
    if (!allTexts({conversationId}))
        return kArgumentRefused;
    return guardExport("_MessageReadStatus_01", [&] { return MessageReadStatus_01(conversationId); });
}

// Both ids are plain texts, so swapping them would still compile; the old id goes first, here and
// in the call below.
ZEMTO_EXPORT int _UpdateMessageSendStatus_01(const char* oldId, const char* newId, int sendStatus)
{
    if (!allTexts({oldId, newId}))
        return kArgumentRefused;
    return guardExport("_UpdateMessageSendStatus_01",
                       [&] { return UpdateMessageSendStatus_01(oldId, newId, sendStatus); });
}

// Status 1 is an ordinary answer here, not an error: a host that treats every nonzero status as a
// failure would misread a conversation that is merely absent or hidden.
ZEMTO_EXPORT int _IsExistedConversation_01(const char* conversationId, int* length)
{
    if (!allTexts({conversationId}))
        return kArgumentRefused;
    return parkAnswer("_IsExistedConversation_01", length,
                      [&](std::string& answer) { return IsExistedConversation_01(conversationId, answer); });
}
