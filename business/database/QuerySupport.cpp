/*
 * Attaches the public database to an open connection and reads columns from row maps; the number
 * reader builds on the text reader, so NULL and absent columns reach it as "".
 */
#include "database/QuerySupport.h"

#include "database/CreateDB.h"

#include <cerrno>
#include <cstdlib>

namespace zemto::business {

int attachPublicDatabase(zemto::DB::CDataBase& db)
{
    return MappingDatabaseReturnValue(
        db.execSql("ATTACH DATABASE ? AS publicDb", {g_publicDatabasePath}));
}

std::string columnText(const zemto::DB::RowMap& row, const std::string& column)
{
    const auto found = row.find(column);
    if (found == row.end() || zemto::DB::isNull(found->second))
        return "";
    return found->second;
}

int64_t columnCount(const zemto::DB::RowMap& row, const std::string& column)
{
    const std::string text = columnText(row, column);
    if (text.empty())
        return 0;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale error would turn a valid
    // count into 0.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0')
        return 0;
    return value;
}

} // namespace zemto::business
