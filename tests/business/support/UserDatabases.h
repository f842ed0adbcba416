#pragma once

// The private and public databases of one user, made by the project's own
// creation code below a temporary folder with the schema versions the
// current client stamps; the path globals point at them. A fixture holds
// one and calls create() from its SetUp.

#include "common/Globals.h"
#include "database/CreateDB.h"

#include "../../support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace zemto::test {

struct UserDatabases {
    void create(const std::string& userId)
    {
        auto& config = zemto::business::config;
        config.clientPriDatabaseVersionNo = "2";
        config.clientPubDatabaseVersionNo = "6";
        config.appPriDatabaseVersionNo = "2";
        config.appPubDatabaseVersionNo = "2";
        ASSERT_EQ(zemto::business::CreatePublicDB_01(folder.path(), 0), 0);
        ASSERT_EQ(zemto::business::CreatePrivateDB_01(folder.path(), userId, 0), 0);
        privateDb = g_privateDatabasePath;
        publicDb = g_publicDatabasePath;
    }

    TempFolder folder;
    std::string privateDb;
    std::string publicDb;
};

} // namespace zemto::test
