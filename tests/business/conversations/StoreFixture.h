#pragma once

// A private and a public database of user 1001 made by the project's own
// creation code, below a temporary folder; the path globals point at them.
// Rows are seeded with plain SQL, the way the save path would leave them.

#include "common/Globals.h"
#include "database/CreateDB.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace zemto::test {

class StoreDatabases : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& config = zemto::business::config;
        config.clientPriDatabaseVersionNo = "2";
        config.clientPubDatabaseVersionNo = "6";
        config.appPriDatabaseVersionNo = "2";
        config.appPubDatabaseVersionNo = "2";
        ASSERT_EQ(zemto::business::CreatePublicDB_01(folder.path(), 0), 0);
        ASSERT_EQ(zemto::business::CreatePrivateDB_01(folder.path(), "1001", 0), 0);
        privateDb = g_privateDatabasePath;
        publicDb = g_publicDatabasePath;
    }

    // Every column of the messages, ordered, as "id|conversation_id|...".
    std::string messages(const std::string& columns = "id, conversation_id") const
    {
        return query(privateDb, "select " + columns + " from t_im_message order by conversation_id, id");
    }

    TempFolder folder;
    std::string privateDb;
    std::string publicDb;
};

} // namespace zemto::test
