/*
 * Fetches one user's picture address with a single bound query on a connection opened just for
 * this call.
 */
#include "message/HeadImage.h"

#include "database/CreateDB.h"
#include "database/DataBase.h"

namespace zemto::business {

int GetHeadImage_01(const std::string& userId, std::string& headImage)
{
    zemto::DB::CDataBase db(g_publicDatabasePath.c_str());
    zemto::DB::RowList rows;
    if (db.execSql("SELECT head_image FROM t_head_image WHERE id = ?", rows, {userId}) != 0)
        return DatabaseError;
    if (!rows.empty()) {
        const std::string& value = (*rows.front())["head_image"];
        // Even a NULL column arrives as a std::string, so isNull must test it first.
        headImage = zemto::DB::isNull(value) ? std::string() : value;
    }
    return 0;
}

} // namespace zemto::business
