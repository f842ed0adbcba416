// The read queries of the local database on a realistic mirror: the two
// application lists over a catalogue of 500 applications, and the department
// drill-down over 10,000 employees in 1,000 departments six levels deep. The
// reference is plain SQLite stepping the three list statements without row
// maps or JSON, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "common/Globals.h"
#include "database/AppQueries.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/DeptDrillDown.h"
#include "database/Transaction.h"

#include "MedianReporter.h"
#include "ScratchDatabases.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using zemto::DB::CDataBase;
using zemto::DB::SqlParams;

constexpr int kApplications = 500;
constexpr int kDepartments = 1000;
constexpr int kEmployees = 10000;
// Departments per level, top level first: 1,000 in six levels.
const int kLevelSizes[] = {4, 12, 36, 108, 320, 520};

// One data folder with a filled public and private database, removed at
// exit. Every benchmark case has its own, so that what one case adds to its
// files (an index, a page cache of another shape) never reaches another,
// whatever order the cases run in.
class Mirror {
public:
    Mirror()
    {
        createUserDatabases(folder_.path(), "1001");
        publicPath_ = g_publicDatabasePath;
        privatePath_ = g_privateDatabasePath;
        fillApplications();
        fillOrganisation();
    }

    // Points the queries at this mirror's files.
    void use() const
    {
        g_basePath = folder_.path();
        g_publicDatabasePath = publicPath_;
        g_privateDatabasePath = privatePath_;
    }

    // A department of the deepest level.
    std::string deepDepartment;

private:
    // 500 live applications with 2 KiB icons; the user installed the first
    // 250 and is authorised for the other 250 through instances of another
    // user, every fourth of them installed automatically.
    void fillApplications()
    {
        const std::string icon(2048, 'A');
        {
            CDataBase db(g_publicDatabasePath.c_str());
            zemto::DB::Transaction transaction(db);
            must(db.execSql("insert into t_application_types(id, name) values(1, '办公')"), "type");
            for (int64_t id = 1; id <= kApplications; ++id)
                must(db.execSql("insert into t_applications(id, name, application_type_id, user_id, icon, state,"
                                " is_private, is_show_on_desk) values(?, ?, 1, 900, ?, 1, 0, 1)",
                                SqlParams{id, "应用" + std::to_string(id), icon}),
                     "application");
            must(transaction.commit(), "commit");
        }
        CDataBase db(g_privateDatabasePath.c_str());
        zemto::DB::Transaction transaction(db);
        for (int64_t id = 1; id <= kApplications; ++id) {
            const bool installed = id <= kApplications / 2;
            must(db.execSql("insert into t_instances(id, application_id, user_id) values(?, ?, ?)",
                            SqlParams{id + 10000, id, int64_t{installed ? 1001 : 2000}}),
                 "instance");
            if (!installed)
                must(db.execSql("insert into t_instance_auth(id, instance_id, user_id, is_auto_install)"
                                " values(?, ?, 1001, ?)",
                                SqlParams{id + 20000, id + 10000, int64_t{id % 4 == 0 ? 1 : 0}}),
                     "authorisation");
        }
        must(transaction.commit(), "commit");
    }

    // Department ids 1..1000 level by level, each below a department of the
    // level above; ten employees per department.
    void fillOrganisation()
    {
        CDataBase db(g_privateDatabasePath.c_str());
        zemto::DB::Transaction transaction(db);
        must(db.execSql("insert into t_qv_company(id, user_id, tax_number, company_name)"
                        " values(10, 1001, 'T', '云端科技')"),
             "company");
        int64_t next = 1;
        int64_t previousStart = 0;
        int previousSize = 0;
        for (const int size : kLevelSizes) {
            const int64_t start = next;
            for (int i = 0; i < size; ++i, ++next) {
                const int64_t parent = previousSize == 0 ? -1 : previousStart + i % previousSize;
                must(db.execSql("insert into t_qv_department(id, name, company_id, parent_id) values(?, ?, 10, ?)",
                                SqlParams{next, "部门" + std::to_string(next), parent}),
                     "department");
            }
            previousStart = start;
            previousSize = size;
        }
        deepDepartment = std::to_string(next - 1);
        for (int64_t id = 1; id <= kEmployees; ++id)
            must(db.execSql("insert into t_qv_employee(id, user_id, user_name, company_id, department_id, name)"
                            " values(?, ?, ?, 10, ?, ?)",
                            SqlParams{id, id + 100000, "user" + std::to_string(id), (id - 1) % kDepartments + 1,
                                      "员工" + std::to_string(id)}),
                 "employee");
        must(transaction.commit(), "commit");
    }

    ScratchFolder folder_;
    std::string publicPath_;
    std::string privatePath_;
};

// The mirror of the benchmark case `owner`, built at its first run and made
// the one the queries read.
Mirror& mirror(const std::string& owner)
{
    static std::map<std::string, std::unique_ptr<Mirror>> mirrors;
    std::unique_ptr<Mirror>& mirror = mirrors[owner];
    if (!mirror)
        mirror = std::make_unique<Mirror>();
    mirror->use();
    return *mirror;
}

void BM_ApplicationLists(benchmark::State& state)
{
    mirror(__func__);
    std::string out;
    for (auto _ : state) {
        if (zemto::business::GetApplicationLists_01("1001", out) != 0)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

// The same three statements stepped with plain SQLite, columns read as text.
void BM_ApplicationListsPlainSqlite(benchmark::State& state)
{
    mirror(__func__);
    static const char* const statements[] = {
        "SELECT t1.instance_id, t2.application_id, t3.name, t4.name, t3.user_id, t3.icon FROM t_instance_auth AS t1"
        " INNER JOIN t_instances AS t2 ON t1.instance_id = t2.id LEFT JOIN publicDb.t_applications AS t3"
        " ON t2.application_id = t3.id LEFT JOIN publicDb.t_application_types AS t4"
        " ON t3.application_type_id = t4.id WHERE t1.user_id = '1001' AND t3.state = 1",
        "SELECT t1.id, t1.application_id, t2.name, t3.name, t2.user_id, t2.icon FROM t_instances AS t1"
        " LEFT JOIN publicDb.t_applications AS t2 ON t1.application_id = t2.id"
        " LEFT JOIN publicDb.t_application_types AS t3 ON t2.application_type_id = t3.id"
        " WHERE t1.user_id = '1001' AND t2.state = 1",
        "SELECT t1.instance_id, t2.application_id, t3.name, t4.name, t3.user_id, t3.icon FROM t_instance_auth AS t1"
        " INNER JOIN t_instances AS t2 ON t1.instance_id = t2.id LEFT JOIN publicDb.t_applications AS t3"
        " ON t2.application_id = t3.id LEFT JOIN publicDb.t_application_types AS t4"
        " ON t3.application_type_id = t4.id WHERE t1.is_auto_install = 1 AND t3.state = 1",
    };
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(g_privateDatabasePath.c_str(), &db);
        const std::string attach = "ATTACH DATABASE '" + g_publicDatabasePath + "' AS publicDb";
        sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
        size_t bytes = 0;
        for (const char* sql : statements) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int i = 0; i < 6; ++i) {
                    sqlite3_column_text(stmt, i);
                    bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, i));
                }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
    }
}

void drillDown(benchmark::State& state, const std::string& department)
{
    std::string out;
    for (auto _ : state) {
        if (zemto::business::GetOrganizaDepartments_01("10", department, "5000", out) != 0)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

// The top level with its first department opened: 4 + 3 items, each with a
// head-count over its whole subtree and a membership walk.
void BM_DrillDownTopLevel(benchmark::State& state)
{
    mirror(__func__);
    drillDown(state, "-1");
}

// A department of the sixth level: its children (none) and five ancestors.
void BM_DrillDownDeepest(benchmark::State& state)
{
    drillDown(state, mirror(__func__).deepDepartment);
}

// A department of the fourth level with its children and three ancestors.
void BM_DrillDownFourthLevel(benchmark::State& state)
{
    mirror(__func__);
    drillDown(state, "53");
}

// The same three drill-downs on a mirror without the indexes the schema
// gives the two columns the walks search by: what the indexes buy.
void dropIndexes()
{
    CDataBase db(g_privateDatabasePath.c_str());
    must(db.execSql("DROP INDEX IF EXISTS i_qv_department_parent;"
                    "DROP INDEX IF EXISTS i_qv_employee_department"),
         "indexes");
}

void BM_DrillDownTopLevelUnindexed(benchmark::State& state)
{
    mirror(__func__);
    dropIndexes();
    drillDown(state, "-1");
}

void BM_DrillDownFourthLevelUnindexed(benchmark::State& state)
{
    mirror(__func__);
    dropIndexes();
    drillDown(state, "53");
}

void BM_DrillDownDeepestUnindexed(benchmark::State& state)
{
    const std::string department = mirror(__func__).deepDepartment;
    dropIndexes();
    drillDown(state, department);
}

// Prints the usual table, then the median time of every case and that of
// the application lists as a multiple of plain SQLite's.
class RatioReporter : public MedianReporter {
public:
    void printRatios() const
    {
        // Wall and CPU time: on a busy machine the wall time also counts
        // the waits for a core, the CPU time only the query's own work.
        std::printf("\n%-34s %12s %12s\n", "", "wall", "cpu");
        const char* const lists = "BM_ApplicationLists";
        const char* const plain = "BM_ApplicationListsPlainSqlite";
        for (const std::string& name : runs_.names())
            std::printf("%-34s %9.3f ms %9.3f ms\n", name.c_str() + 3, runs_.realSeconds(name) * 1e3,
                        runs_.cpuSeconds(name) * 1e3);
        if (runs_.realSeconds(plain) > 0 && runs_.cpuSeconds(plain) > 0)
            std::printf("application lists: %.2fx plain SQLite's wall time, %.2fx its CPU time\n",
                        runs_.realSeconds(lists) / runs_.realSeconds(plain),
                        runs_.cpuSeconds(lists) / runs_.cpuSeconds(plain));
    }
};

} // namespace

BENCHMARK(BM_ApplicationLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplicationListsPlainSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrillDownTopLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrillDownFourthLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrillDownDeepest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrillDownTopLevelUnindexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrillDownFourthLevelUnindexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrillDownDeepestUnindexed)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter);
}
