/*
 * Runs the application queries against a private and a public database file and compares the whole
 * answer texts. GetApplicationLists_01 gives three lists in one JSON object,
 * GetUninstalledAppLists_01 gives the applications a user could still add, and
 * GetApplicationsJson_01 fills one list as a value tree. The first two find their files through
 * the global paths, which the CreatePublicDB_01 and CreatePrivateDB_01 calls point at the files
 * they make, so creating a database in a test also redirects the queries after it.
 */
#include "database/AppQueries.h"

#include "QueryFixture.h"

#include "database/JsonRows.h"

#include <utility>

namespace t = zemto::test;
using namespace zemto::business;

namespace {

class AppQueries : public t::QueryDatabases {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the application rows need the database files it
        // prepares.
        QueryDatabases::SetUp();
        fillApplications();
    }
};

TEST_F(AppQueries, ListsHoldOnlyLiveApplicationsWithMembersInKeyOrder)
{
    // The instance of app 3 (not live) and of the missing app 99 are in no
    // list; app 2 has no icon, so its elements carry none.
    const std::string author =
        R"([{"app_type_name":"办公","application_id":"2","instance_id":"53","name":"考勤","owner_id":"900"}])";
    // Instance 53 is both authorised for the user and installed automatically, so the same list
    // text stands under two keys.
    const std::string expected =
        R"({"author":)" + author + R"(,"defaultInstall":)" + author +
        R"(,"install":[{"app_type_name":"办公","application_id":"1","icon":"iVBORw0KGgo=","instance_id":"50",)"
        R"("name":"审批","owner_id":"900"}]})";
    std::string out = "previous";
    ASSERT_EQ(GetApplicationLists_01("1001", out), 0);
    EXPECT_EQ(out, expected);
}

TEST_F(AppQueries, AutomaticInstallsAreListedForEveryUserOfTheFile)
{
    // User 4000 has neither an installation nor an authorisation, yet instance 53 is listed: the
    // automatic list does not depend on the user.
    std::string out;
    ASSERT_EQ(GetApplicationLists_01("4000", out), 0);
    EXPECT_EQ(out, R"({"author":null,"defaultInstall":[{"app_type_name":"办公","application_id":"2",)"
                   R"("instance_id":"53","name":"考勤","owner_id":"900"}],"install":null})");
}

TEST_F(AppQueries, AUserWithoutApplicationsGetsThreeNullLists)
{
    // A fresh private file is needed here: in the fixture's own file instance 53 would fill
    // "defaultInstall" for this user as well.
    ASSERT_EQ(CreatePrivateDB_01(folder.path(), "4242", 0), 0);
    std::string out;
    ASSERT_EQ(GetApplicationLists_01("4242", out), 0);
    EXPECT_EQ(out, R"({"author":null,"defaultInstall":null,"install":null})");
}

TEST_F(AppQueries, NotInstalledListsPublicThenOfferedPrivateApplications)
{
    struct Case {
        const char* user;
        std::string text;
    };
    // In SQL a NOT IN over a set that holds NULL is never true, so user 3001 gets no rows. An
    // answer without rows is the empty text, without the line feed that ends a list. The last id
    // matches no user and so gets the same list as 4000.
    const Case cases[] = {
        // Installed 1 and 3, authorised for 2; 4 is offered privately, 8 to nobody.
        {"1001", R"([{"icon":"cHVi","id":"6","name":"公开未装"},{"icon":"cHJpdg==","id":"4","name":"私有应用"}])"
                 "\n"},
        // Nothing installed: every public live application on the desk.
        {"4000", R"([{"icon":"iVBORw0KGgo=","id":"1","name":"审批"},{"id":"2","name":"考勤"},)"
                 R"({"icon":"cHVi","id":"6","name":"公开未装"}])"
                 "\n"},
        // An instance without application puts NULL into the NOT IN sets.
        {"3001", ""},
        // Bound, never pasted into the statement.
        {"1001) or (1=1", R"([{"icon":"iVBORw0KGgo=","id":"1","name":"审批"},{"id":"2","name":"考勤"},)"
                          R"({"icon":"cHVi","id":"6","name":"公开未装"}])"
                          "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        std::string out = "previous";
        ASSERT_EQ(GetUninstalledAppLists_01(c.user, out), 0);
        EXPECT_EQ(out, c.text);
    }
}

TEST_F(AppQueries, FailuresReturnTheDatabaseErrorAndLeaveTheTextAlone)
{
    struct Case {
        const char* name;
        std::string privateSql; // run on the private file first
        bool publicMissing;
        int lists;
        int notInstalled;
    };
    // The last two columns are the expected statuses of the two queries. The three lists do not
    // read the private offers, so dropping that table fails only the second query.
    const Case cases[] = {
        {"public file cannot be attached", "", true, -200, -200},
        {"authorisations missing", "drop table t_instance_auth", false, -200, -200},
        {"private offers missing", "drop table t_app_private_user_id_list", false, 0, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const t::TempFolder other;
        // Each case gets its own pair of files, so a table dropped in one case is still there in
        // the next. From here on the global paths name this pair.
        ASSERT_EQ(CreatePublicDB_01(other.path(), 0), 0);
        ASSERT_EQ(CreatePrivateDB_01(other.path(), "1001", 0), 0);
        if (!c.privateSql.empty())
            t::sql(g_privateDatabasePath, c.privateSql);
        if (c.publicMissing)
            g_publicDatabasePath = other / "missing/public.db";

        std::string lists = "previous";
        EXPECT_EQ(GetApplicationLists_01("1001", lists), c.lists);
        // Only a failure keeps the caller's text; where the lists succeed, "previous" is rightly
        // replaced.
        if (c.lists != 0) {
            EXPECT_EQ(lists, "previous");
        }
        std::string notInstalled = "previous";
        EXPECT_EQ(GetUninstalledAppLists_01("1001", notInstalled), c.notInstalled);
        EXPECT_EQ(notInstalled, "previous");
    }
}

// The list text is written straight from the rows; it must be the text the
// value tree of GetApplicationsJson_01 gives, whatever the catalogue holds.
TEST_F(AppQueries, ListTextIsWhatTheListValuesWrite)
{
    // Application 20 carries quotes, a backslash, control characters, a zero byte and invalid
    // UTF-8; 21 has no type and a long icon. The zero byte is added as a string of its own,
    // because a conversion from a literal would stop at it.
    t::insertRows(publicDb,
               "insert into t_applications(id, name, application_type_id, user_id, icon, state) values(?, ?, ?, ?, ?, 1)",
               {{int64_t{20}, std::string("引号\"反斜\\控制\x01\x1f换行\n零") + std::string(1, '\0') + "尾", int64_t{1},
                 t::kNullValue,
                 std::string("\xff\xfe broken UTF-8")},
                {int64_t{21}, zemto::DB::nullStr, t::kNullValue, int64_t{7}, std::string(4096, 'A')}});
    // Both new instances belong to user 1001; 61 is also authorised and installed automatically,
    // so the odd rows reach all three lists.
    t::insertRows(privateDb, "insert into t_instances(id, application_id, user_id) values(?, ?, ?)",
               {{int64_t{60}, int64_t{20}, int64_t{1001}}, {int64_t{61}, int64_t{21}, int64_t{1001}}});
    t::insertRows(privateDb, "insert into t_instance_auth(id, instance_id, user_id, is_auto_install) values(?, ?, ?, ?)",
               {{int64_t{70}, int64_t{61}, int64_t{1001}, int64_t{1}}});

    for (const char* user : {"1001", "2000", "4242"}) {
        SCOPED_TRACE(user);
        zemto::DB::CDataBase db(privateDb.c_str());
        // GetApplicationsJson_01 works on the caller's connection, so the public file has to be
        // attached here under the name publicDb. GetApplicationLists_01 gets only the user and
        // does this for itself.
        ASSERT_EQ(db.execSql("ATTACH DATABASE ? AS publicDb", {publicDb}), 0);
        Json::Value expected;
        // The order of these pairs does not matter: a Json::Value object keeps its members sorted
        // by key.
        for (const auto& [kind, key] : {std::pair{kAuthorisedApplications, "author"},
                                        std::pair{kInstalledApplications, "install"},
                                        std::pair{kAutoInstallApplications, "defaultInstall"}}) {
            Json::Value list;
            ASSERT_EQ(GetApplicationsJson_01(db, user, list, kind), 0);
            // A list without rows is still a null value here and is written as null, as in the
            // direct text.
            expected[key] = list;
        }
        std::string expectedText = JsonValueToString(expected);
        // The tree's text goes through RemoveSpecialChar before the two are compared byte for
        // byte; the answer with the three lists has no line feed at its end.
        RemoveSpecialChar(expectedText);

        std::string out;
        ASSERT_EQ(GetApplicationLists_01(user, out), 0);
        EXPECT_EQ(out, expectedText);
    }
}

TEST_F(AppQueries, TheListKindSelectsTheStatement)
{
    zemto::DB::CDataBase db(privateDb.c_str());
    ASSERT_EQ(db.execSql("ATTACH DATABASE ? AS publicDb", {publicDb}), 0);
    Json::Value target;
    // 3 is none of the list kinds. The call fails and leaves the target null instead of turning it
    // into an empty array.
    EXPECT_EQ(GetApplicationsJson_01(db, "1001", target, 3), -200);
    EXPECT_TRUE(target.isNull());
    // Appends to what the target already holds.
    ASSERT_EQ(GetApplicationsJson_01(db, "1001", target, kInstalledApplications), 0);
    ASSERT_EQ(GetApplicationsJson_01(db, "1001", target, kAuthorisedApplications), 0);
    // One element from each call, in call order: 50 from the installed list, then 53 from the
    // authorised one.
    ASSERT_EQ(target.size(), 2u);
    EXPECT_EQ(target[0]["instance_id"].asString(), "50");
    EXPECT_EQ(target[1]["instance_id"].asString(), "53");
}

} // namespace
