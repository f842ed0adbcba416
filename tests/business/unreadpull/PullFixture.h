#pragma once

// The platform double with its user signed in (see ImFixture.h) and that
// user's private and public databases below a temporary folder, plus helpers
// that read the messaging tables back with plain SQLite.

#include "../im/ImFixture.h"

#include "common/Config.h"
#include "common/Globals.h"
#include "database/CreateDB.h"

#include "../support/DbTestSupport.h"

#include <string>

namespace zemto::test {

class PullFixture : public ImFixture {
protected:
    void SetUp() override
    {
        ImFixture::SetUp();
        auto& config = zemto::business::config;
        config.clientPriDatabaseVersionNo = "2";
        config.clientPubDatabaseVersionNo = "6";
        config.appPriDatabaseVersionNo = "2";
        config.appPubDatabaseVersionNo = "2";
        ASSERT_EQ(zemto::business::CreatePublicDB_01(folder.path(), 0), 0);
        ASSERT_EQ(zemto::business::CreatePrivateDB_01(folder.path(), userId(), 0), 0);
        privateDb = g_privateDatabasePath;
        publicDb = g_publicDatabasePath;
    }

    std::string userId() const { return std::to_string(zemto::business::g_userState.userId); }

    // Every row of the four messaging tables: the store's whole state.
    std::string snapshot() const
    {
        return query(privateDb, "select * from t_im_conversation order by id") + "\n" +
               query(privateDb, "select * from t_im_conversation_members order by conversation_id, user_id") +
               "\n" + query(privateDb, "select * from t_im_conversation_rel order by conversation_id") + "\n" +
               query(privateDb, "select * from t_im_message order by conversation_id, id");
    }

    TempFolder folder;
    std::string privateDb;
    std::string publicDb;
};

} // namespace zemto::test
