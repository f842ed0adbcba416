#pragma once

#include "database/DataBase.h"

#include <json/value.h>

#include <string>

// The two application lists that the application centre builds its page
// from. Both read the user's private database with the public catalogue
// attached, because instances and authorisations live in the private file.
namespace zemto::business {

// The lists of GetApplicationsJson_01.
enum ApplicationListKind {
    kAuthorisedApplications = 0, // "author"
    kInstalledApplications = 1,  // "install"
    kAutoInstallApplications = 2 // "defaultInstall"
};

// {"author":..., "defaultInstall":..., "install":...}, each an array of
// {"app_type_name","application_id","icon","instance_id","name","owner_id"}
// (NULL columns left out) or null; the text has no final line feed. 0, or
// -200 with `out` untouched.
int GetApplicationLists_01(const std::string& userId, std::string& out);

// Appends one element per row of the kind's statement to `target` (a
// connection with the public database attached). 0, or -200 with the
// target unchanged (also for an unknown kind).
int GetApplicationsJson_01(zemto::DB::CDataBase& db, const std::string& userId, Json::Value& target,
                           int kind);

// The live catalogue applications shown on the desk that the user neither
// installed nor is authorised for: the public ones, then the private ones
// offered to the user; an array of {"icon","id","name"} ended by a line
// feed, or "" when none qualifies. 0, or -200 with `out` untouched.
int GetUninstalledAppLists_01(const std::string& userId, std::string& out);

// The database work of GetUninstalledAppLists_01. A failure of the public
// statement only leaves its rows out; -200 when the private one fails.
int GetUninstalledAppListsJson_01(zemto::DB::CDataBase& db, const std::string& userId,
                                  Json::Value& target);

} // namespace zemto::business
