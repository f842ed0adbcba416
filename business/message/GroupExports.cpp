/*
 * Exposes the message functions to a C host as thin wrappers. Each one that takes pointers checks
 * them first, turns counted bytes into a string where needed, and then runs the C++ function in a
 * lambda. Calls that only report a status go through guardExport; calls with an answer go through
 * parkAnswer, which receives the text the lambda fills and the host's length pointer. The name
 * passed along repeats the export's own name and must be kept in step with it.
 */
#include "message/GroupExports.h"

#include "common/CInterface.h"
#include "database/DataBase.h"
#include "database/DbExports.h"
#include "message/ContactSearch.h"
#include "message/GroupOperations.h"
#include "message/UnreadPull.h"

#include <string>

using namespace zemto::business;

ZEMTO_EXPORT int _RequestUnReadMessage(short value)
{
    return guardExport("_RequestUnReadMessage", [&] { return RequestUnReadMessage(value); });
}

ZEMTO_EXPORT int _GetLastUnMailMessageId_01(const char* conversationId, const char* userId)
{
    // The test must come before the call, because building a std::string from a null pointer is
    // undefined behaviour.
    if (conversationId == nullptr || userId == nullptr)
        return kArgumentRefused;
    return guardExport("_GetLastUnMailMessageId_01", [&] {
        std::string id;
        // The id found is kept only in this local string; the host learns just the status.
        return GetLastUnMailMessageId_01(conversationId, userId, id);
    });
}

ZEMTO_EXPORT int _GetConversationMemberPhone_01(const char* conversationId, int* length)
{
    if (conversationId == nullptr)
        return kArgumentRefused;
    // `length` is passed on unchecked because a null there is allowed and only means that the host
    // does not want the size.
    return parkAnswer("_GetConversationMemberPhone_01", length,
                      [&](std::string& answer) { return GetConversationMemberPhone_01(conversationId, answer); });
}

ZEMTO_EXPORT int _AddGroupMembers_01(const char* request, int count, int* length)
{
    std::string text;
    // The bytes are copied into `text` first, so the request needs no terminating NUL; a refused
    // request never reaches the server.
    if (!textFromC(request, count, text))
        return kArgumentRefused;
    // The lambda holds `text` by reference, so it must run before this function returns and must
    // not be stored for later.
    return parkAnswer("_AddGroupMembers_01", length,
                      [&](std::string& description) { return AddGroupMembers_01(text, description); });
}

ZEMTO_EXPORT int _DeleteGroupMembers_01(const char* request, int count, int* length)
{
    std::string text;
    if (!textFromC(request, count, text))
        return kArgumentRefused;
    return parkAnswer("_DeleteGroupMembers_01", length,
                      [&](std::string& description) { return DeleteGroupMembers_01(text, description); });
}

ZEMTO_EXPORT int _ExitGroup_01(const char* conversationId, int* length)
{
    if (conversationId == nullptr)
        return kArgumentRefused;
    // Leaving needs only the id, so a NUL-terminated string is taken and no JSON is built here.
    return parkAnswer("_ExitGroup_01", length,
                      [&](std::string& description) { return ExitGroup_01(conversationId, description); });
}

ZEMTO_EXPORT int _GroupRename_01(const char* request, int count, int* length)
{
    std::string text;
    if (!textFromC(request, count, text))
        return kArgumentRefused;
    return parkAnswer("_GroupRename_01", length,
                      [&](std::string& description) { return GroupRename_01(text, description); });
}

ZEMTO_EXPORT int _SetConversationNotice_01(const char* request, int count, int* length)
{
    std::string text;
    if (!textFromC(request, count, text))
        return kArgumentRefused;
    return parkAnswer("_SetConversationNotice_01", length,
                      [&](std::string& description) { return SetConversationNotice_01(text, description); });
}

ZEMTO_EXPORT int _GetConversationNotice_01(const char* conversationId, int* length)
{
    if (conversationId == nullptr)
        return kArgumentRefused;
    return parkAnswer("_GetConversationNotice_01", length,
                      [&](std::string& answer) { return GetConversationNotice_01(conversationId, answer); });
}

ZEMTO_EXPORT int _SearchContextsAndMsg_01(const char* keyword, int count, int kind, int* length)
{
    std::string text;
    if (!textFromC(keyword, count, text))
        return kArgumentRefused;
    // `kind` is passed through unchecked; the search function decides what an unknown kind gives.
    return parkAnswer("_SearchContextsAndMsg_01", length,
                      [&](std::string& answer) { return SearchContextsAndMsg_01(text, kind, answer); });
}

ZEMTO_EXPORT int _GetAllMessageUnreadNum_01(int* count)
{
    if (count == nullptr)
        return kArgumentRefused;
    // The total is written straight into the host's integer, which is why a null pointer is
    // refused before the lambda dereferences it.
    return guardExport("_GetAllMessageUnreadNum_01", [&] { return GetAllMessageUnreadNum_01(*count); });
}
