/*
 * Checks the lookup of a user's head image address in the public database file. A table of cases
 * shows which ids overwrite the caller's text and which leave it alone, and a path that cannot be
 * opened shows the error status.
 */
#include "database/CreateDB.h"
#include "message/HeadImage.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

namespace t = zemto::test;
using zemto::business::GetHeadImage_01;

namespace {

TEST(HeadImage, TheAddressOfAUserIdComesFromThePublicFile)
{
    const t::TempFolder folder;
    // The lookup takes no path; it goes by this global, which must be set before the call.
    g_publicDatabasePath = folder / "public.db";
    t::sql(g_publicDatabasePath, "create table t_head_image(id int(20) PRIMARY KEY NOT NULL, head_image text,"
                                 " data_version timestamp);"
                                 "insert into t_head_image values(7, 'http://img/7.png', 1), (8, NULL, 1)");
    struct Case {
        const char* userId;
        const char* passedIn;
        const char* out;
    };
    const Case cases[] = {
        {"7", "", "http://img/7.png"},
        {"8", "previous", ""},        // NULL becomes the empty text
        {"9", "", ""},                // no row: the caller's text stays
        {"9", "previous", "previous"},
        {"", "previous", "previous"},
        {"7 or 1=1", "previous", "previous"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userId);
        // The text starts as the case gives it, so an untouched text can be told from one
        // overwritten with nothing.
        std::string out = c.passedIn;
        EXPECT_EQ(GetHeadImage_01(c.userId, out), 0);
        EXPECT_EQ(out, c.out);
    }

    // SQLite creates no folders, so a file below a missing one cannot be opened.
    g_publicDatabasePath = folder / "missing/public.db";
    std::string out = "previous";
    EXPECT_EQ(GetHeadImage_01("7", out), -200);
    EXPECT_EQ(out, "previous");
}

} // namespace
