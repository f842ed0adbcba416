#pragma once

// The platform double with its user signed in (see ImFixture.h) and that
// user's private and public databases below a temporary folder, plus helpers
// that read the messaging tables back with plain SQLite.

#include "../im/ImFixture.h"

#include "../support/DbTestSupport.h"
#include "../support/UserDatabases.h"

#include <string>

namespace zemto::test {

class PullFixture : public ImFixture, protected UserDatabases {
protected:
    // The databases' folder, not the platform double's.
    using UserDatabases::folder;

    void SetUp() override
    {
        ImFixture::SetUp();
        create(userId());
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
};

} // namespace zemto::test
