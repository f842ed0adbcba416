#pragma once

#include <string>

// Accounts remembered by the login window, in t_qv_login_infos of the
// saved-login database (g_passwordDatabasePath). Each call opens its own
// connection; every value is bound.
namespace zemto::business {

// With a row id: updates that row (user id, name and phone only when given;
// a given password is stored with remember and cleared to NULL without it;
// is_auto_login follows remember). Without one: inserts a new row, which
// needs a user id. The user id goes in as the text it is. 0, or -200.
int SetLoginInfos(const std::string& rowId, const std::string& userId, const std::string& name,
                  const std::string& phone, const std::string& password, bool remember);

// All rows as a JSON array text (NULL columns left out, "" for no rows).
// 0, or -200 with `out` unchanged.
int GetLoginInfos(std::string& out);

std::string int2Str(int value);

} // namespace zemto::business
