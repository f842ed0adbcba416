#pragma once

// The C interface of saving received messages and recording conversations.
// Texts given as pointer and byte count are taken as exactly those bytes (no
// NUL needed); a null pointer with a non-zero count, a negative count or a
// null C text is refused with -1005. On status 0 a function that has an
// answer replaces the process-wide result text with it and writes its byte
// length through `length` (when not null); on any other status neither is
// touched. Int flags are true when not 0.

#include "common/Export.h"

// Saves one received conversation; the answer is the single chat a mail
// was filed into ("" when none or several). -205 (stored already) leaves the
// result text alone.
ZEMTO_EXPORT int _SaveMessge_01(const char* json, int count, int readStatus, int sendStatus, int* length,
                                int saveFiles);

// Records a conversation described by the front end; no answer.
ZEMTO_EXPORT int _CreateConv_01(const char* json, int count);

// The single-chat id of two user ids; always written, always 0 (-1005 for
// a null text).
ZEMTO_EXPORT int _GenerateConversationId(const char* a, const char* b, int* length);
