/*
 * Wraps the page address for C callers: it turns the raw arguments into texts, has the address
 * built and signed, and leaves it as JSON in the shared g_strJsonData, where a later call that
 * gets this far replaces it.
 */
#include "applications/AppUrlExports.h"

#include "applications/AppUrl.h"
#include "common/CInterface.h"
#include "database/JsonRows.h"
#include "utils/Utf8.h"

#include <json/value.h>

#include <string>

using namespace zemto::business;

ZEMTO_EXPORT int _getApplicationURL(const char* applicationId, int applicationIdLength, const char* instanceId,
                                    int instanceIdLength, const char* userId, int userIdLength,
                                    const char* ownerId, int ownerIdLength, int* len, const char* ukey)
{
    return guardExport("_getApplicationURL", [&] {
        std::string application, instance, user, owner;
        // ukey is tested for null because the call below converts it to a std::string, which must
        // not be built from null.
        if (ukey == nullptr || !textFromC(applicationId, applicationIdLength, application) ||
            !textFromC(instanceId, instanceIdLength, instance) || !textFromC(userId, userIdLength, user) ||
            !textFromC(ownerId, ownerIdLength, owner)) {
            return static_cast<int>(kArgumentRefused);
        }
        std::string address;
        const int16_t code = getApplicationURL(address, application, instance, user, owner, ukey);
        // Refusals by getApplicationURL come through here too, with the address emptied; the
        // length counts the bytes left after toValidUtf8.
        Json::Value result(Json::objectValue);
        result["appUrl"] = address;
        g_strJsonData = mivat::utils::toValidUtf8(JsonValueToString(result));
        if (len != nullptr) {
            *len = static_cast<int>(g_strJsonData.size());
        }
        return static_cast<int>(code);
    });
}
