/*
 * Sets the global database paths and brings the SQLite files behind them into being, with their
 * tables and version stamps. _CreateDB_01 checks the raw arguments and hands over to CreateDB_01,
 * which runs the public step, the private step and then __UpdateDbVersion. The steps share the
 * path globals: the public step fills g_basePath and the private step builds on it, so it has to
 * come first in a process.
 */
#include "database/CreateDB.h"

#include "common/BundlePaths.h"
#include "common/PrivateFiles.h"
#include "common/ResultCodes.h"
#include "database/DataBase.h"
#include "database/Schema.h"
#include "databaseVersion/DbVersion.h"
#include "io/IO.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>
#include <vector>

std::string g_basePath;
std::string g_publicDatabasePath;
std::string g_passwordDatabasePath;
std::string g_privateMessagePath;
std::string g_privateDatabasePath;

namespace zemto::business {

namespace {

bool keepsSavedLogins(short terminalType)
{
    return terminalType == 0 || terminalType == 4;
}

// A user id names a folder, so it must be a plain decimal number.
bool isDecimalId(const std::string& userId)
{
    if (userId.empty())
        return false;
    // Digits are compared as text, with no limit on length and no folding of leading zeros: "7"
    // and "007" both pass and name different folders, while "-7" and "7a" fail.
    for (char c : userId) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Stops at the first script that fails; the ones before it stay applied, as no transaction is
// opened here. The callers run it over existing files too, so a script must also succeed when its
// table is already there.
int runScripts(zemto::DB::CDataBase& db, const std::vector<schema::TableScript>& scripts)
{
    for (const schema::TableScript& script : scripts) {
        if (db.execSql(script.sql) != 0)
            return DatabaseError;
    }
    return 0;
}

// The data folder must name a folder: an empty text would put the databases
// in the file system's root, and a NUL byte would cut the path short where
// the system reads it, so the files would land in another folder.
bool isUsableFolder(const std::string& folder)
{
    return !folder.empty() && folder.find('\0') == std::string::npos;
}

// Reads all of `in` into `out`; false on any read or write error.
bool copyBytes(int in, int out)
{
    char block[2048];
    for (;;) {
        const ssize_t got = ::read(in, block, sizeof block);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write() may take fewer bytes than offered. With got = 2048 and a first write of 1500,
        // done becomes 1500 and the next call offers the remaining 548.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, block + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += put;
        }
    }
}

} // namespace

void copyPublicDatabase(const std::string& target, const std::string& source)
{
    if (mivat::io::fileExists(target))
        return;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    // Without a readable template nothing is copied, and CreateTablePublicCommon later builds
    // public.db from the table scripts alone.
    if (in < 0)
        return;

    std::string temporary = target + ".XXXXXX";
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (out < 0) {
        ::close(in);
        return;
    }
    const bool copied = copyBytes(in, out) && ::fsync(out) == 0;
    ::close(in);
    // close() stands on the left so that it runs even after a failed copy; its own error counts
    // too, since a file system may report a late write failure there.
    if (::close(out) != 0 || !copied) {
        ::unlink(temporary.c_str());
        return;
    }
    // link() refuses to replace a target that appeared meanwhile; file
    // systems without hard links fall back to rename().
    if (::link(temporary.c_str(), target.c_str()) != 0 && errno != EEXIST)
        ::rename(temporary.c_str(), target.c_str());
    ::unlink(temporary.c_str());
}

int CreateTablePublicCommon(bool /*existed: the public version is stamped at every start*/,
                            short terminalType)
{
    createPrivateFile(g_publicDatabasePath);
    zemto::DB::CDataBase db(g_publicDatabasePath.c_str());
    if (runScripts(db, schema::publicTables()) != 0)
        return DatabaseError;
    return UpdateDbVersion(db, terminalType, 0);
}

int CreateTableLoginInfoTable(bool existed, short terminalType)
{
    if (!keepsSavedLogins(terminalType))
        return 0;
    createPrivateFile(g_passwordDatabasePath);
    zemto::DB::CDataBase db(g_passwordDatabasePath.c_str());
    if (db.execSql(schema::loginInfoTable().sql) != 0)
        return DatabaseError;
    return existed ? 0 : UpdateDbVersion(db, terminalType, 0);
}

int CreateTablePrivateCommon(bool existed, short terminalType)
{
    createPrivateFile(g_privateDatabasePath);
    zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
    if (runScripts(db, schema::privateTables()) != 0)
        return DatabaseError;
    return existed ? 0 : UpdateDbVersion(db, terminalType, 1);
}

// Runs the first two private table scripts as one text on the caller's connection, so
// privateTables() must hold at least two entries and their order matters. If the second fails, the
// first stays applied unless the caller rolls back a transaction of its own.
int CreateCompanyTablePrivateCommon(zemto::DB::CDataBase& db, short /*terminalType*/)
{
    const std::vector<schema::TableScript>& tables = schema::privateTables();
    const std::string both = std::string(tables[0].sql) + ";" + tables[1].sql + ";";
    return MappingDatabaseReturnValue(db.execSql(both.c_str()));
}

int CreatePublicDB_01(const std::string& folder, short terminalType)
{
    if (!isUsableFolder(folder)) {
        std::cout << "\nERROR CreatePublicDB_01: no data folder or one holding a NUL byte" << std::flush;
        return DatabaseError;
    }
    g_basePath = folder;
    // Every missing parent too: a data folder below a fresh home has none yet.
    if (makePrivateDirectories(g_basePath) != 0)
        std::cout << "\nERROR CreatePublicDB_01: the data folder cannot be created: " << g_basePath
                  << std::flush;
    g_publicDatabasePath = g_basePath + "/public.db";
    g_privateMessagePath = g_basePath + "/storage/msgs";
    g_passwordDatabasePath = g_basePath + "/publicPwd.db";

    // Seeding must come before CreateTablePublicCommon: that call creates a missing public.db
    // itself, and the template would then be skipped because a present target is left alone.
    if (!mivat::io::fileExists(g_publicDatabasePath))
        copyPublicDatabase(g_publicDatabasePath,
                           GetCurrentAppContentsPath() + "/Resources/template/public.db");

    const int status = CreateTablePublicCommon(true, terminalType);
    if (status == 0 && keepsSavedLogins(terminalType)) {
        // Tested before the call, which creates the file; tested afterwards, a new file would look
        // old and miss its version stamp. A failure here gives a warning and leaves the public
        // status as the result.
        const bool existed = mivat::io::fileExists(g_passwordDatabasePath);
        if (CreateTableLoginInfoTable(existed, terminalType) != 0)
            std::cout << "\nWARNING the saved-login database could not be created" << std::flush;
    }
    return status;
}

int CreatePrivateDB_01(const std::string& /*folder: the data folder is g_basePath*/,
                       const std::string& userId, short terminalType)
{
    // g_basePath is empty until CreatePublicDB_01 has set it, so kind 2 needs an earlier public
    // step in the same process. User id "42" then leads to g_basePath + "/42/private.db".
    if (g_basePath.empty() || !isDecimalId(userId)) {
        std::cout << "\nERROR CreatePrivateDB_01: no data folder or no valid user id" << std::flush;
        return DatabaseError;
    }
    const std::string userFolder = g_basePath + "/" + userId;
    makePrivateDirectory(userFolder);
    g_privateDatabasePath = userFolder + "/private.db";
    const bool existed = mivat::io::fileExists(g_privateDatabasePath);
    return CreateTablePrivateCommon(existed, terminalType);
}

int CreateDB_01(const std::string& folder, const std::string& userId, short terminalType, short kind)
{
    switch (kind) {
    case 1:
        return CreatePublicDB_01(folder, terminalType);
    case 2: {
        const int status = CreatePrivateDB_01(folder, userId, terminalType);
        return status != 0 ? status : __UpdateDbVersion(terminalType);
    }
    case 0: {
        int status = CreatePublicDB_01(folder, terminalType);
        if (status == 0)
            status = CreatePrivateDB_01(folder, userId, terminalType);
        return status != 0 ? status : __UpdateDbVersion(terminalType);
    }
    default:
        return __UpdateDbVersion(terminalType);
    }
}

} // namespace zemto::business

int _CreateDB_01(const char* folder, int folderLength, const char* userId, int terminalType)
{
    try {
        // The folder is taken by length and needs no terminator, while userId must end in a NUL
        // byte. A length of 0 passes this check and comes back as -200 from CreatePublicDB_01, not
        // as -1005.
        if (!folder || folderLength < 0 || !userId)
            return zemto::business::kArgumentRefused;
        return zemto::business::CreateDB_01(std::string(folder, static_cast<size_t>(folderLength)),
                                            userId, static_cast<short>(terminalType), 0);
    } catch (...) {
        // Exceptions such as std::bad_alloc end here as a status, because a C caller cannot handle
        // them.
        return zemto::business::DatabaseError;
    }
}
