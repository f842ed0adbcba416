#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Writes the address-book CSV file: UTF-8 without a byte-order mark, lines
// ended by LF, the header "姓名,邮箱地址,手机", one line per contact. Fields
// are quoted as RFC 4180 asks. A text that a spreadsheet would run as a
// formula (starting with =, @, tab or CR, or with + or - when it is not a
// plain number such as +8613800000000 or -1) gets a "'" before it, and so
// does a text that starts with "'"; the import takes exactly that "'" off
// again, so every text makes the round trip unchanged.
namespace csvexport {

// One field as written.
std::string field(const std::string& text);

// The whole file: the header, then name, e-mail and mobile of each contact.
// Each row holds the contact's ID, name, e-mail and mobile number (items 0
// to 3); item 0 is not written, missing items are empty.
std::string fileText(const std::vector<std::vector<std::string>>& rows);

// The contacts of the private database as the export takes them (ID, name,
// e-mail, mobile; NULL as empty), in ID order. False when they could not be
// read.
bool storedContacts(std::vector<std::vector<std::string>>& rows);

// Writes the text to a temporary file in the target's folder and renames it
// into place, so a failed write leaves an existing file as it was. A new
// file gets the usual mode under the process's umask, a replaced file keeps
// its mode. False with the reason in `error`.
bool writeFile(const std::string& path, const std::string& text, std::string& error);

// The default name in `folder`: "Zemto云邮通讯录_" with the date (year,
// month without a leading zero, two-digit day) and ".csv"; when taken, the
// same with "(1)", "(2)"... before ".csv", the first one that is free.
std::string defaultName(const std::string& folder, const std::tm& date,
                        const std::function<bool(const std::string&)>& exists);

} // namespace csvexport
