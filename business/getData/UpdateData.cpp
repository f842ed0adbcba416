#include "getData/UpdateData.h"

#include <sqlite3.h>

#include <iostream>

namespace zemto::business {

int applyServerRow(zemto::DB::CDataBase& db, const std::string& table, const std::string& versionKey,
                   const std::string& updateSql, const std::string& insertSql, int64_t id,
                   bool deleted, int64_t dataVersion, const zemto::DB::SqlParams& updateValues,
                   const zemto::DB::SqlParams& insertValues, bool noBump)
{
    // The table name becomes part of the SQL text, so only known names pass;
    // their statements are built once.
    const TableLayout* layout = findLayout(table);
    if (!layout) {
        std::cout << "\nERROR rows cannot be applied to the unknown table \"" << table << "\""
                  << std::flush;
        return -1;
    }
    return applyServerRow(db, *layout, versionKey, updateSql, insertSql, id, deleted, dataVersion,
                          updateValues, insertValues, noBump);
}

int applyServerRow(zemto::DB::CDataBase& db, const TableLayout& layout, const std::string& versionKey,
                   const std::string& updateSql, const std::string& insertSql, int64_t id,
                   bool deleted, int64_t dataVersion, const zemto::DB::SqlParams& updateValues,
                   const zemto::DB::SqlParams& insertValues, bool noBump)
{
    if (deleted) {
        if (db.execSql(layout.statements.deleteById.c_str(), {id}) != 0)
            return -1;
    } else {
        // A keyed table has at most one row per id, so inserting with an
        // update on a clash of ids writes what counting and then updating or
        // inserting writes, in one statement. SQLITE_ERROR means the upsert
        // could not even be prepared (a file whose table lacks the key):
        // such a row takes the counting way, which decides as before.
        int rc = SQLITE_ERROR;
        if (!layout.statements.upsert.empty())
            rc = db.execSql(layout.statements.upsert.c_str(), insertValues);
        if (rc == SQLITE_ERROR) {
            zemto::DB::RowList rows;
            if (db.execSql(layout.statements.countById.c_str(), rows, {id}) != 0)
                return -1;
            const bool exists = !rows.empty() && (*rows.front())["count"] == "1";
            rc = exists ? db.execSql(updateSql.c_str(), updateValues)
                        : db.execSql(insertSql.c_str(), insertValues);
        }
        if (rc != 0)
            return -1;
    }

    if (!noBump)
        db.execSql("UPDATE t_options SET value = ? WHERE key = ?",
                   {std::to_string(dataVersion), versionKey});
    return 0;
}

} // namespace zemto::business
