/*
 * Turns C arguments into strings, refuses unusable ones before the message store is reached, then
 * passes the call on: through parkAnswer where a text goes back, through guardExport where only a
 * status does.
 */
#include "message/SaveExports.h"

#include "common/CInterface.h"
#include "database/DataBase.h"
#include "database/DbExports.h"
#include "message/FrontEndConversations.h"
#include "message/SaveMessages.h"

#include <string>

using namespace zemto::business;

ZEMTO_EXPORT int _SaveMessge_01(const char* json, int count, int readStatus, int sendStatus, int* length,
                                int saveFiles)
{
    std::string text;
    if (!textFromC(json, count, text))
        return kArgumentRefused;
    return parkAnswer("_SaveMessge_01", length, [&](std::string& conversationId) {
        // The empty texts are message height, width and cell height, so rows saved here hold ""
        // for them.
        return SaveMessge_01(text, "", "", "", readStatus != 0, sendStatus, conversationId, saveFiles != 0);
    });
}

ZEMTO_EXPORT int _CreateConv_01(const char* json, int count)
{
    std::string text;
    if (!textFromC(json, count, text))
        return kArgumentRefused;
    return guardExport("_CreateConv_01", [&] { return CreateConv_01(text); });
}

ZEMTO_EXPORT int _GenerateConversationId(const char* a, const char* b, int* length)
{
    if (a == nullptr || b == nullptr)
        return kArgumentRefused;
    return parkAnswer("_GenerateConversationId", length, [&](std::string& answer) {
        // Argument order does not matter: the byte-wise smaller id goes first, so "7" and "12"
        // give "12_7" either way.
        answer = GenerateConversationId(a, b);
        return 0;
    });
}
