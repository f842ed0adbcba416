#pragma once

// The message store of user 1001 in a scratch folder made once per fuzz run.

#include "common/Config.h"
#include "common/Globals.h"
#include "database/CreateDB.h"

#include <cstdlib>
#include <string>

namespace fuzzing {

// Creates the public and private databases below a new folder whose name
// starts with `prefix` (a path ending in "XXXXXX"); false on any failure.
inline bool prepareMessageStore(std::string prefix)
{
    if (!::mkdtemp(prefix.data()))
        return false;
    auto& config = zemto::business::config;
    config.clientPriDatabaseVersionNo = "2";
    config.clientPubDatabaseVersionNo = "6";
    config.appPriDatabaseVersionNo = "2";
    config.appPubDatabaseVersionNo = "2";
    zemto::business::g_userState.userId = 1001;
    return zemto::business::CreatePublicDB_01(prefix, 0) == 0 &&
           zemto::business::CreatePrivateDB_01(prefix, "1001", 0) == 0;
}

} // namespace fuzzing
