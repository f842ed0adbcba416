#pragma once

#include <string>

namespace zemto::DB {
class CDataBase;
}

// Schema versions live in each file's user-version header field.
namespace zemto::business {

// Reads a configured schema version: a whole decimal number that fits a
// 32-bit user version. Anything else is refused, so no configured text ever
// reaches SQL.
bool parseSchemaVersion(const std::string& text, int& version);

// Stamps the configured version of the terminal type on the file: which 1
// takes the private version, which 0 the public one. Types 0 and 4 load the
// configuration from "./" first when it has not been loaded yet. Other types
// or which values stamp nothing. 0, or -200 (also for a configured text
// that is empty or not a number).
int UpdateDbVersion(zemto::DB::CDataBase& db, short terminalType, int which);

// The file's user version (0 or more), or -200; after a failure runs
// "rollback" when asked.
int __GetDatabaseVersion(zemto::DB::CDataBase& db, bool rollbackOnError);

// Brings older files of the terminal type forward. Each migration runs in one
// transaction: a failure rolls it back, is logged, and is returned as -200.
int __UpdateDbVersion(short terminalType);

// Stamps the private file with `versionText` and, for types 0 and 4, clears
// the passwords remembered before the saved-login database was versioned.
int prcessPwd(short terminalType, const std::string& versionText);

// Rebuilds the company and employee tables empty (their synchronisation
// versions back to 0); private version 2.
int __PCCompanyTableAdd();

// App terminal types, private version 3: conversations and members gain
// their time columns; version 4.
int ConversationAddTimeKey_01(short terminalType);

// The two scripts on a caller's connection, without a transaction of their
// own; "rollback" after a failure when asked. 0 or -200.
int __CompanyTable_01(zemto::DB::CDataBase& db, bool rollbackOnError);
int __ConversationDatabaseProcess(zemto::DB::CDataBase& db, bool rollbackOnError);

} // namespace zemto::business
