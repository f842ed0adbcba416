#pragma once

#include "common/Export.h"

#include <string>

// Where the database files lie; set by the creation functions below.
extern std::string g_basePath;             // the data folder
extern std::string g_publicDatabasePath;   // g_basePath + "/public.db"
extern std::string g_passwordDatabasePath; // g_basePath + "/publicPwd.db"
extern std::string g_privateMessagePath;   // g_basePath + "/storage/msgs"
extern std::string g_privateDatabasePath;  // g_basePath + "/" + user id + "/private.db"

namespace zemto::DB {
class CDataBase;
}

namespace zemto::business {

// kind 1: public and saved-login databases; kind 2: the user's private
// database, then the migrations; kind 0: all three steps; any other kind:
// only the migrations. Each step runs only when the one before returned 0.
// Returns the status of the last step run: 0 or -200.
int CreateDB_01(const std::string& folder, const std::string& userId, short terminalType, short kind);

// Sets the path globals, creates the data folder, seeds public.db from the
// bundle's template on first start, creates the public tables and stamps the
// public version; for terminal types 0 and 4 also the saved-login database.
// The status is that of the public database. An empty folder, or one holding
// a NUL byte, is refused with -200 before anything is set or created.
int CreatePublicDB_01(const std::string& folder, short terminalType);

// Creates the folder and private.db of the user (a decimal id) below
// g_basePath and sets g_privateDatabasePath; a new file is stamped.
int CreatePrivateDB_01(const std::string& folder, const std::string& userId, short terminalType);

// Copies `source` to `target` when nothing exists at `target`. The copy is
// written under a temporary name in the target's folder and then moved into
// place, so an interrupted copy never leaves a partial target behind.
void copyPublicDatabase(const std::string& target, const std::string& source);

int CreateTablePublicCommon(bool existed, short terminalType);
int CreateTableLoginInfoTable(bool existed, short terminalType);
int CreateTablePrivateCommon(bool existed, short terminalType);
int CreateCompanyTablePrivateCommon(zemto::DB::CDataBase& db, short terminalType);

} // namespace zemto::business

// C entry: public, private, then migrations; folder as pointer and byte length.
// A null folder or user id, or a negative length, is refused with -1005.
ZEMTO_EXPORT int _CreateDB_01(const char* folder, int folderLength, const char* userId, int terminalType);
