#pragma once

// A private and a public database of user 1001 made by the project's own
// creation code, below a temporary folder; the path globals point at them.
// Rows are seeded with plain SQL, the way the save path would leave them.

#include "../support/DbTestSupport.h"
#include "../support/UserDatabases.h"

#include <gtest/gtest.h>

#include <string>

namespace zemto::test {

class StoreDatabases : public ::testing::Test, protected UserDatabases {
protected:
    void SetUp() override
    {
        create("1001");
    }

    // Every column of the messages, ordered, as "id|conversation_id|...".
    std::string messages(const std::string& columns = "id, conversation_id") const
    {
        return query(privateDb, "select " + columns + " from t_im_message order by conversation_id, id");
    }
};

} // namespace zemto::test
