/*
 * Checks the creation of the public, saved-login and private database files below a data folder,
 * through CreateDB_01, its C entry and copyPublicDatabase. The last argument of CreateDB_01 picks
 * the work: 1 makes the public files, 2 the private file of the given user. Each successful
 * creation leaves its paths in globals, which later calls and the checks here read. The version
 * numbers stamped into the files as user_version come from the shared configuration, which the
 * fixture sets before each test.
 */
#include "common/Globals.h"
#include "database/CreateDB.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace t = zemto::test;
using zemto::business::CreateDB_01;

namespace {

// The four versions all differ, so a stamp tells which setting it came from: 3 can only be the
// client's public version, 5 only the app's.
class CreateDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& config = zemto::business::config;
        config.clientPriDatabaseVersionNo = "2";
        config.clientPubDatabaseVersionNo = "3";
        config.appPriDatabaseVersionNo = "4";
        config.appPubDatabaseVersionNo = "5";
    }

    t::TempFolder folder;
    // Declared after folder because it is built from it. It names a folder that does not exist
    // yet, so the code under test has to create it.
    std::string data = folder / "database";
};

TEST_F(CreateDBTest, FirstStartSeedsCreatesAndStampsThePublicFiles)
{
    ASSERT_EQ(CreateDB_01(data, "", 0, 1), 0);

    EXPECT_EQ(g_basePath, data);
    EXPECT_EQ(g_publicDatabasePath, data + "/public.db");
    EXPECT_EQ(g_passwordDatabasePath, data + "/publicPwd.db");
    EXPECT_EQ(g_privateMessagePath, data + "/storage/msgs");
    // 0700 on the folder and 0600 on the files give rights to the owner alone.
    EXPECT_EQ(t::permissions(data), 0700u);
    // Nothing else is left behind, not even the copy's temporary file.
    EXPECT_EQ(t::folderEntries(data), (std::vector<std::string>{"public.db", "publicPwd.db"}));
    EXPECT_EQ(t::permissions(g_publicDatabasePath), 0600u);
    EXPECT_EQ(t::permissions(g_passwordDatabasePath), 0600u);

    // The template's region rows came along.
    EXPECT_NE(t::query(g_publicDatabasePath, "select count(*) from t_provinces"), "0");
    EXPECT_EQ(t::userVersion(g_publicDatabasePath), 3);
    EXPECT_EQ(t::query(g_passwordDatabasePath, "select count(*) from t_qv_login_infos"), "0");
    EXPECT_EQ(t::userVersion(g_passwordDatabasePath), 3);
}

TEST_F(CreateDBTest, LaterStartsStampThePublicFileOnlyAndKeepItsRows)
{
    ASSERT_EQ(CreateDB_01(data, "", 0, 1), 0);
    // 9 differs from the configured 3. The public file returns to 3, so it is stamped at each
    // start, even downwards; the login file keeps 9, so it is stamped only when it is made.
    t::sql(g_publicDatabasePath, "insert into t_users(id, name) values(5, 'kept'); PRAGMA user_version = 9");
    t::sql(g_passwordDatabasePath, "PRAGMA user_version = 9");

    ASSERT_EQ(CreateDB_01(data, "", 0, 1), 0);
    EXPECT_EQ(t::userVersion(g_publicDatabasePath), 3);
    EXPECT_EQ(t::userVersion(g_passwordDatabasePath), 9);
    EXPECT_EQ(t::query(g_publicDatabasePath, "select name from t_users"), "kept");
}

TEST_F(CreateDBTest, TheTerminalTypeChoosesTheStampAndTheSavedLoginFile)
{
    struct Case {
        short type;
        int publicVersion;
        bool savedLogins;
    };
    // Types 0 and 4 take the client's version and get a saved-login file; 1 and 2 take the app's
    // version and get none. Type 7 belongs to neither group, so its public file is made but keeps
    // SQLite's initial version of 0.
    const Case cases[] = {{0, 3, true}, {4, 3, true}, {1, 5, false}, {2, 5, false}, {7, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each type gets its own folder, or a login file left by an earlier type would hide that
        // this one makes none.
        const std::string typeFolder = folder / ("type" + std::to_string(c.type));
        ASSERT_EQ(CreateDB_01(typeFolder, "", c.type, 1), 0);
        EXPECT_EQ(t::userVersion(g_publicDatabasePath), c.publicVersion);
        EXPECT_EQ(t::exists(typeFolder + "/publicPwd.db"), c.savedLogins);
    }
}

TEST_F(CreateDBTest, ALoginCreatesThePrivateFileOnceAndStampsItOnce)
{
    ASSERT_EQ(CreateDB_01(data, "", 0, 1), 0);
    ASSERT_EQ(CreateDB_01(data, "4242", 0, 2), 0);
    EXPECT_EQ(g_privateDatabasePath, data + "/4242/private.db");
    EXPECT_EQ(t::permissions(data + "/4242"), 0700u);
    EXPECT_EQ(t::permissions(g_privateDatabasePath), 0600u);
    // Names starting with sqlite_ belong to SQLite's own tables and are not counted.
    EXPECT_EQ(t::query(g_privateDatabasePath,
                       "select count(*) from sqlite_master where type = 'table' and name not like 'sqlite_%'"),
              "13");
    EXPECT_EQ(t::userVersion(g_privateDatabasePath), 2);

    // A second login that stamped again would turn 7 back into 2, and one that made the file anew
    // would lose the row.
    t::sql(g_privateDatabasePath, "insert into t_qv_department(id) values(1); PRAGMA user_version = 7");
    ASSERT_EQ(CreateDB_01(data, "4242", 0, 2), 0);
    EXPECT_EQ(t::userVersion(g_privateDatabasePath), 7);
    EXPECT_EQ(t::query(g_privateDatabasePath, "select id from t_qv_department"), "1");
}

TEST_F(CreateDBTest, AUserIdThatIsNotANumberNamesNoFolder)
{
    ASSERT_EQ(CreateDB_01(data, "", 0, 1), 0);
    // The id becomes a folder name below data, so "../escape" would land beside data, at the path
    // checked last.
    for (const char* userId : {"", "../escape", "12a", "/tmp", "1 2"}) {
        SCOPED_TRACE(userId);
        EXPECT_EQ(CreateDB_01(data, userId, 0, 2), -200);
    }
    EXPECT_EQ(t::folderEntries(data), (std::vector<std::string>{"public.db", "publicPwd.db"}));
    EXPECT_FALSE(t::exists(folder / "escape"));
}

TEST_F(CreateDBTest, OtherKindsRunOnlyTheMigrations)
{
    // A configured private version of 1 makes the migrations run.
    ASSERT_EQ(CreateDB_01(data, "9", 0, 0), 0);
    // The file was stamped 2 when made; it is set back to 0 so that the migrations have a visible
    // effect.
    t::sql(g_privateDatabasePath, "PRAGMA user_version = 0");
    zemto::business::config.clientPriDatabaseVersionNo = "1";

    // Nothing may appear in this folder: the migrations work on the file that
    // g_privateDatabasePath still names, not on the path passed in.
    const t::TempFolder other;
    EXPECT_EQ(CreateDB_01(other.path(), "", 0, 3), 0);
    EXPECT_TRUE(t::folderEntries(other.path()).empty());
    // 2 is neither the 0 set above nor the configured 1, so the migrations themselves wrote it.
    EXPECT_EQ(t::userVersion(g_privateDatabasePath), 2);
}

TEST_F(CreateDBTest, AFolderWhoseParentsAreMissingIsCreatedWholeAndPrivate)
{
    const std::string deep = folder / "missing/parents/database";
    EXPECT_EQ(CreateDB_01(deep, "", 0, 1), 0);
    EXPECT_TRUE(t::exists(deep + "/public.db"));
    // Each level made on the way needs the tight mode, not just the last one.
    EXPECT_EQ(t::permissions(folder / "missing"), 0700u);
    EXPECT_EQ(t::permissions(folder / "missing/parents"), 0700u);
    EXPECT_EQ(t::permissions(deep), 0700u);
}

TEST_F(CreateDBTest, AFolderThatCannotBeCreatedFailsWithALineNamingIt)
{
    // No folder can be made below a plain file, whatever rights the test runs with.
    t::writeText(folder / "plain", "a file where a folder should be");
    const std::string blocked = folder / "plain/database";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(CreateDB_01(blocked, "", 0, 1), -200);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ERROR CreatePublicDB_01: the data folder cannot be created: " + blocked), std::string::npos)
        << log;
}

TEST_F(CreateDBTest, TheCEntryCreatesAllThreeFiles)
{
    // The path ends where the length says, not at a terminator: the buffer runs on, and the files
    // must still land in data.
    const std::string path = data + "/ignored tail";
    EXPECT_EQ(_CreateDB_01(path.c_str(), static_cast<int>(data.size()), "31", 0), 0);
    EXPECT_TRUE(t::exists(data + "/public.db"));
    EXPECT_TRUE(t::exists(data + "/publicPwd.db"));
    EXPECT_TRUE(t::exists(data + "/31/private.db"));

    // Arguments that are no texts are refused as by every other export.
    EXPECT_EQ(_CreateDB_01(nullptr, 3, "31", 0), -1005);
    EXPECT_EQ(_CreateDB_01(data.c_str(), -1, "31", 0), -1005);
    EXPECT_EQ(_CreateDB_01(data.c_str(), static_cast<int>(data.size()), nullptr, 0), -1005);
}

// Removes, when the test ends, the files that a wrongly accepted empty folder
// would have made in the file system's root; files that were there before
// are left alone.
class RootFilesGuard {
public:
    // Entry i of before_ belongs to name i, so both lists keep the same order.
    RootFilesGuard()
    {
        for (const std::string& name : names_)
            before_.push_back(t::exists(name));
    }
    // Unlinking a name that never appeared just fails, so no check for its existence is needed.
    ~RootFilesGuard()
    {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (!before_[i])
                ::unlink(names_[i].c_str());
        }
    }
    // A copy would run the clean-up a second time, at the end of its own life.
    RootFilesGuard(const RootFilesGuard&) = delete;
    RootFilesGuard& operator=(const RootFilesGuard&) = delete;

    // True when one of the files appeared since the guard was made.
    bool anyAppeared() const
    {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (!before_[i] && t::exists(names_[i]))
                return true;
        }
        return false;
    }

private:
    // An empty folder joined with "/public.db" is a path in the root. The -journal names are those
    // SQLite uses beside a file during a transaction.
    const std::vector<std::string> names_ = {"/public.db", "/publicPwd.db", "/public.db-journal",
                                             "/publicPwd.db-journal"};
    std::vector<bool> before_;
};

TEST_F(CreateDBTest, AFolderThatIsEmptyOrHoldsANulIsRefusedBeforeAnythingIsMade)
{
    // Gives the globals known values, which the refused calls must leave alone.
    ASSERT_EQ(_CreateDB_01(data.c_str(), static_cast<int>(data.size()), "31", 0), 0);
    const RootFilesGuard rootFiles;
    const std::string cut = folder / "cut";
    // Read as a C string this ends at "cut" and would create that folder; only the full length
    // reveals the NUL. The one-character string is needed because appending the literal "\0" adds
    // nothing.
    const std::string withNul = cut + std::string(1, '\0') + "/tail";
    for (const std::string& bad : {std::string(), withNul}) {
        SCOPED_TRACE(bad.size());
        ::testing::internal::CaptureStdout();
        // The same refusal as a user id that names no folder.
        EXPECT_EQ(_CreateDB_01(bad.data(), static_cast<int>(bad.size()), "32", 0), -200);
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("ERROR CreatePublicDB_01"), std::string::npos) << log;
        // The earlier folder stays in use, and nothing new was made.
        EXPECT_EQ(g_basePath, data);
        EXPECT_EQ(g_publicDatabasePath, data + "/public.db");
        EXPECT_EQ(g_privateDatabasePath, data + "/31/private.db");
        EXPECT_FALSE(t::exists(data + "/32"));
    }
    EXPECT_FALSE(t::exists(cut));
    EXPECT_FALSE(rootFiles.anyAppeared());
}

TEST_F(CreateDBTest, TheStampLoadsTheConfigurationWhenItIsNotLoadedYet)
{
    // An empty configuration stands for one not loaded yet. The file is looked up in the working
    // directory, hence the change of folder below.
    zemto::business::config = zemto::Config();
    const t::TempFolder workingFolder;
    t::writeText(workingFolder / "zemto.client.conf",
                 "sys.name=zemto\nsys.versionNo=1\n"
                 "sys.security.publicKey=AAAAgK3s6t3wdF653b6WDyWq2PasuNsXTByFDUcqM7AvRqSDGatW0/1aiLStlzorwoD/3ZRNj1nQ2sTfbBj4ie0+dv8vdinxsD7A/uJjtdQlZdXU8Ovz1uQMp/iIRm/njOCSI4VkqKhHmIe1atSnU9gc3DxooGApNmFjxOpg4+z2Rb3rAQAB\n"
                 "sys.protocol.magic=1\nsys.protocol.crypt=0\n"
                 "sys.protocal.keepAlive=1\nserver.host.authentication=127.0.0.1\n"
                 "server.port.authentication=1\nserver.port.cloud=2\nserver.port.im=3\n"
                 "server.port.file=4\nisv.gateway.url=http://127.0.0.1/\nclient.isnormal=1\n"
                 "client.productId=1\nclinet.synchrodata.interval=1000\n"
                 "client.security.publicKey=key\nclient.pridatabase.versionNo=2\n"
                 "client.pubdatabase.versionNo=6\napp.pridatabase.versionNo=2\n"
                 "app.pubdatabase.versionNo=2\nclient.platformId=1\n");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(workingFolder.path().c_str()), 0);
    // The status is only kept here and checked later, so that the working directory, which the
    // whole process shares, is restored first.
    const int status = CreateDB_01(data, "", 0, 1);
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_EQ(status, 0);
    // Only client.pubdatabase.versionNo is 6 in the file above, so the stamp proves that this
    // setting was read.
    EXPECT_EQ(t::userVersion(g_publicDatabasePath), 6);
}

TEST_F(CreateDBTest, APublicVersionThatIsNotANumberFailsWithoutRunningIt)
{
    zemto::business::config.clientPubDatabaseVersionNo = "3; DROP TABLE t_users";
    EXPECT_EQ(CreateDB_01(data, "", 0, 1), -200);
    // The refusal comes after the file was made: its tables are there, and the version is still 0.
    EXPECT_EQ(t::query(g_publicDatabasePath, "select count(*) from sqlite_master where name = 't_users'"), "1");
    EXPECT_EQ(t::userVersion(g_publicDatabasePath), 0);
}

TEST(CopyPublicDatabase, CopiesOnlyOntoNothingAndNeverLeavesAPartialFile)
{
    const t::TempFolder folder;
    const std::string source = folder / "source.db";
    // Multiplying by 7 and cutting to a byte runs through all 256 values, zero included, so a copy
    // that treats the data as text would differ.
    std::string bytes(5000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    t::writeText(source, bytes);

    zemto::business::copyPublicDatabase(folder / "copy.db", source);
    EXPECT_EQ(t::readText(folder / "copy.db"), bytes);
    EXPECT_EQ(t::permissions(folder / "copy.db"), 0600u);

    t::writeText(folder / "existing.db", "mine");
    zemto::business::copyPublicDatabase(folder / "existing.db", source);
    EXPECT_EQ(t::readText(folder / "existing.db"), "mine");

    zemto::business::copyPublicDatabase(folder / "none.db", folder / "missing.db");
    EXPECT_FALSE(t::exists(folder / "none.db"));

    // The full listing also shows that neither the skipped nor the failed copy left a temporary
    // file.
    EXPECT_EQ(t::folderEntries(folder.path()),
              (std::vector<std::string>{"copy.db", "existing.db", "source.db"}));
}

} // namespace
