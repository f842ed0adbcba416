#pragma once

#include "common/Export.h"

// The signed address of an application's page for C hosts. The four ids are
// (bytes, count) pairs, ukey a NUL-terminated text. Stores {"appUrl": the
// address} for _getJsonData, writes its length through `len` and returns 0.
// An id or ukey holding a control character gives -1005 and an empty
// "appUrl"; without a configured signing key, -1007 and
// an empty "appUrl". An argument that cannot be made into a text (negative
// count, null bytes with a non-zero count, null ukey) gives -1005 and stores
// nothing.
ZEMTO_EXPORT int _getApplicationURL(const char* applicationId, int applicationIdLength, const char* instanceId,
                                    int instanceIdLength, const char* userId, int userIdLength,
                                    const char* ownerId, int ownerIdLength, int* len, const char* ukey);
