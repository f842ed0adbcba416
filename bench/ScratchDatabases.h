#pragma once

// Scratch storage of the database benchmarks: a private folder (the tests'
// temporary folder) removed with everything in it when the object goes, and
// the public and private databases of a user made in it by the project's
// own creation code.

#include "common/Globals.h"
#include "database/CreateDB.h"

#include "../tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// Fixture steps report failure by a non-zero code; a benchmark cannot run
// on a half-built fixture.
inline void must(int rc, const char* what)
{
    if (rc != 0)
        throw std::runtime_error(what);
}

// The scratch folder of one fixture.
class ScratchFolder : public zemto::test::TempFolder {
public:
    ScratchFolder() : TempFolder("zemto-bench") {}
};

// Both databases of `userId` in `folder`, with the schema versions the
// current client stamps; the path globals point at them.
inline void createUserDatabases(const std::string& folder, const std::string& userId)
{
    auto& config = zemto::business::config;
    config.clientPriDatabaseVersionNo = "2";
    config.clientPubDatabaseVersionNo = "6";
    config.appPriDatabaseVersionNo = "2";
    config.appPubDatabaseVersionNo = "2";
    must(zemto::business::CreatePublicDB_01(folder, 0), "public database");
    must(zemto::business::CreatePrivateDB_01(folder, userId, 0), "private database");
}
