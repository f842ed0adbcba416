#pragma once

#include "database/DataBase.h"
#include "getData/RowLayout.h"

#include <cstdint>
#include <string>

namespace zemto::business {

// The shared apply step of every row model, on values already read:
// a deleted row is removed by id; otherwise the row is updated when exactly
// one row has its id and inserted when none (or several) do. After a
// successful write the table's version becomes the row's data_version,
// unless noBump is set (a failing version update is ignored). Each statement
// takes g_dbLock on its own; the caller brackets a batch in a transaction.
// 0, or -1 when a statement fails or the table is not a mirrored table.
int applyServerRow(zemto::DB::CDataBase& db, const std::string& table, const std::string& versionKey,
                   const std::string& updateSql, const std::string& insertSql, int64_t id,
                   bool deleted, int64_t dataVersion, const zemto::DB::SqlParams& updateValues,
                   const zemto::DB::SqlParams& insertValues, bool noBump);

// The same for rows of the table of `layout`, whose name the caller has
// already checked: a row model applies every row of a table, and finding the
// layout by name again for each of them costs a scan of every layout.
int applyServerRow(zemto::DB::CDataBase& db, const TableLayout& layout, const std::string& versionKey,
                   const std::string& updateSql, const std::string& insertSql, int64_t id,
                   bool deleted, int64_t dataVersion, const zemto::DB::SqlParams& updateValues,
                   const zemto::DB::SqlParams& insertValues, bool noBump);

template <class Model>
int updateData(zemto::DB::CDataBase& db, const std::string& table, const std::string& versionKey,
               const std::string& updateSql, const std::string& insertSql, const Model& model,
               bool noBump)
{
    return applyServerRow(db, table, versionKey, updateSql, insertSql, model.id(),
                          model.is_deleted() != 0, model.data_version(), model.updateValues(),
                          model.insertValues(), noBump);
}

} // namespace zemto::business
