// A heartbeat table text from the input applied to a temporary private
// database, once through the fast row reader and once, with a leading
// comment that only the document reader takes, through the document path.
// Both must end alike: the same result, the same rows, the same version.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "common/Globals.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "getData/RowMode.h"
#include "getData/TableVersions.h"
#include "heartbeat/Heartbeat.h"

using zemto::DB::CDataBase;
using namespace zemto::business;

namespace {

CDataBase* database = nullptr;

struct Outcome {
    int result = 0;
    std::string rows;
    std::string version;

    bool operator==(const Outcome& other) const
    {
        return result == other.result && rows == other.rows && version == other.version;
    }
};

std::string dump(const char* sql)
{
    zemto::DB::RowList rows;
    database->execSql(sql, rows);
    std::string text;
    for (const auto& row : rows) {
        for (const auto& [column, value] : *row)
            text += column + "=" + value + ";";
        text += "\n";
    }
    return text;
}

Outcome applyTable(const std::string& json, bool domains)
{
    database->execSql("delete from t_qv_department; delete from t_qv_company_domain; "
                      "update t_options set value = '0'");
    Outcome outcome;
    outcome.result = domains ? synDataToLocal<CompanyDomainMode>(*database, json, "t_qv_company_domain",
                                                                 "qv_company_domain_version", false)
                             : synDataToLocal<DepartmentMode>(*database, json, "t_qv_department",
                                                              "qv_department_version", false);
    outcome.rows = dump(domains ? "select * from t_qv_company_domain order by id"
                                : "select * from t_qv_department order by id");
    outcome.version = dump("select key, value from t_options order by key");
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The row apply reports bad tables on standard output; keep the run quiet.
    std::cout.setstate(std::ios::badbit);
    char folder[] = "/tmp/fuzz_row_apply.XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        std::abort();
    config.clientPriDatabaseVersionNo = "2";
    config.clientPubDatabaseVersionNo = "2";
    g_userState.userId = 1;
    if (CreateDB_01(folder, "1", 0, 0) != 0)
        std::abort();
    database = new CDataBase(g_privateDatabasePath.c_str());
    // A scratch file: durability would only slow the run down.
    database->execSql("PRAGMA synchronous = OFF");
    database->execSql("PRAGMA journal_mode = MEMORY");
    if (addTableVersion(*database, "qv_department_version", 1) != 0 ||
        addTableVersion(*database, "qv_company_domain_version", 2) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const bool domains = (data[0] & 1) != 0;
    const std::string json(reinterpret_cast<const char*>(data + 1), size - 1);
    // An empty text means "no rows"; with the comment in front it would be a
    // text that is not JSON, so the two paths are not asked the same thing.
    if (json.empty())
        return 0;
    const Outcome fast = applyTable(json, domains);
    const Outcome document = applyTable("/* read whole */" + json, domains);
    if (!(fast == document)) {
        std::cerr.clear();
        std::cerr << "fast and document readers differ on: " << json << "\n"
                  << fast.result << "\n" << fast.rows << fast.version << "--\n"
                  << document.result << "\n" << document.rows << document.version << std::endl;
        __builtin_trap();
    }
    return 0;
}
