#pragma once

#include <json/value.h>

#include <string>

namespace zemto::DB {
class CDataBase;
}

// Small reads of the message store for a front end: the contact search over
// the mirrored employees, the company-mail test and the unread total.
namespace zemto::business {

// Kind 0 searches the employees; any other kind finds nothing and gives the
// empty text. The answer is {"employee":[...]} (null when nothing matches)
// as one line ending in a line feed. 0 or -200; `result` is written only on 0.
int SearchContextsAndMsg_01(const std::string& keyword, int kind, std::string& result);

// As above on a connection with the public database attached as "publicDb",
// filling `result` (kind 0 only); after a failure "rollback" is sent when
// `rollback` is set.
int SearchContextsAndMsgJson_01(zemto::DB::CDataBase& db, const std::string& keyword, int kind,
                                Json::Value& result, bool rollback);

// The employees whose name, user name, mobile number or user id contains the
// keyword as a LIKE pattern (ASCII letters match in either case, "%" and "_"
// in the keyword are wildcards), except user id -1, one element per
// employee row: "id", "user_id", "name", "departmentlists" (department and
// job joined by "-", or whichever of them there is) and "head_image".
int SearchEmployeeJson_01(zemto::DB::CDataBase& db, const std::string& keyword, Json::Value& result,
                          bool rollback);

// True when an employee row of the user holds the address, compared with
// ASCII letters in lower case. A failure answers false.
bool IsCompanyMail(const std::string& userId, const std::string& email);

// The number of unread messages that are not mails. 0 or -200; `count` is
// written only on 0.
int GetAllMessageUnreadNum_01(int& count);
int GetAllMessageUnreadNum(zemto::DB::CDataBase& db, int& count);

} // namespace zemto::business
