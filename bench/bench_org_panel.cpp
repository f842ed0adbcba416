// The organisation panel's listing of one department with 100 sub-departments
// and 10,000 employees of its own (50 more in each sub-department, so that the
// head-counts count something): the panel's rows from the mirror, drawing and
// the toolkit's model excluded, against plain SQLite stepping the same
// statements into texts, in the same run. The listing should stay within 3
// times the reference.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "OrgDirectory.h"
#include "database/DataBase.h"
#include "database/Schema.h"

#include "ScratchDatabases.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The panel must return 100 + 10,000 = 10,100 rows. The 100 × 50 = 5,000 employees of the
// sub-departments are never listed; they only enter the head-counts.
constexpr int kSubDepartments = 100;
constexpr int kEmployees = 10000;
constexpr int kPerSubDepartment = 50;
// Both sides take the ids as texts. The inserts in Mirror write the same company 7 and department
// 1 as SQL literals, so a change here needs the same change there, or the listing finds no rows.
const char* const kCompany = "7";
const char* const kDepartment = "1";

class Mirror {
public:
    Mirror()
    {
        path_ = folder_.path() + "/private.db";
        zemto::DB::CDataBase db(path_.c_str());
        // The tables come from the application's own schema, so both sides query the table
        // definitions it uses.
        for (const auto& table : zemto::business::schema::privateTables())
            must(db.execSql(table.sql), table.table);
        // One transaction holds all 15,101 inserts; without it SQLite would commit each insert
        // separately, which makes the filling far slower.
        must(db.execSql("begin"), "begin");
        must(db.execSql("INSERT INTO t_qv_department(id,name,company_id,parent_id) VALUES(1,'总部',7,-1)"),
             "department");
        // Sub-departments get the ids 100 to 199, clear of the parent's id 1, which they name as
        // parent_id.
        for (int d = 0; d < kSubDepartments; ++d)
            must(db.execSql("INSERT INTO t_qv_department(id,name,company_id,parent_id) VALUES(?,?,7,1)",
                            {int64_t(100 + d), std::string("部门") + std::to_string(d)}),
                 "sub-department");
        // The counter runs on through both employee loops, so ids and user ids go from 1 to 15,000
        // without a repeat.
        int64_t id = 1;
        const auto employee = [&](int64_t department) {
            must(db.execSql("INSERT INTO t_qv_employee(id,user_id,company_id,department_id,name) VALUES(?,?,7,?,?)",
                            {id, id, department, std::string("员工") + std::to_string(id)}),
                 "employee");
            ++id;
        };
        for (int e = 0; e < kEmployees; ++e)
            employee(1);
        for (int d = 0; d < kSubDepartments; ++d)
            for (int e = 0; e < kPerSubDepartment; ++e)
                employee(100 + d);
        must(db.execSql("commit"), "commit");
    }
    const std::string& path() const { return path_; }

private:
    ScratchFolder folder_;
    std::string path_;
};

// Built at the first call and shared by both benchmarks. Each calls it ahead of its timing loop,
// so the filling is not measured.
const Mirror& mirror()
{
    static const Mirror instance;
    return instance;
}

void BM_PanelRowsFromDatabase(benchmark::State& state)
{
    // The connection is opened once, outside the loop, as in the reference; only the listing is
    // timed.
    zemto::DB::CDataBase db(mirror().path().c_str());
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto listed = zemto::mail::panelRowsFromDatabase(db, kCompany, kDepartment);
        rows = listed.size();
        benchmark::DoNotOptimize(listed.data());
    }
    if (rows != kSubDepartments + kEmployees)
        state.SkipWithError("wrong number of rows");
}

// Copies the column, because SQLite's pointer is valid only until the statement is stepped, reset
// or finalized. A NULL column becomes an empty string.
std::string text(sqlite3_stmt* stmt, int column)
{
    const auto* value = sqlite3_column_text(stmt, column);
    return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
}

// The same three statements stepped with the C interface: departments, one
// count per department, employees; names and counts kept as texts.
void BM_PlainSqlite(benchmark::State& state)
{
    sqlite3* db = nullptr;
    must(sqlite3_open(mirror().path().c_str(), &db), "open");
    sqlite3_stmt* departments = nullptr;
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* employees = nullptr;
    // All three statements are prepared once, so the loop pays for binding and stepping but not
    // for parsing SQL.
    must(sqlite3_prepare_v2(db, "SELECT id, name FROM t_qv_department WHERE company_id = ? AND parent_id = ?", -1,
                            &departments, nullptr),
         "prepare");
    must(sqlite3_prepare_v2(db,
                            "SELECT count(*) AS count FROM t_qv_employee WHERE company_id = ? AND department_id = ?",
                            -1, &count, nullptr),
         "prepare");
    must(sqlite3_prepare_v2(db, "SELECT name FROM t_qv_employee WHERE company_id = ? AND department_id = ?", -1,
                            &employees, nullptr),
         "prepare");
    std::size_t rows = 0;
    for (auto _ : state) {
        std::vector<std::string> texts;
        // A statement that has been stepped must be reset before SQLite accepts new bindings,
        // hence the reset ahead of each group of binds.
        sqlite3_reset(departments);
        sqlite3_bind_text(departments, 1, kCompany, -1, SQLITE_STATIC);
        sqlite3_bind_text(departments, 2, kDepartment, -1, SQLITE_STATIC);
        while (sqlite3_step(departments) == SQLITE_ROW) {
            const std::string id = text(departments, 0);
            texts.push_back(text(departments, 1));
            sqlite3_reset(count);
            sqlite3_bind_text(count, 1, kCompany, -1, SQLITE_STATIC);
            // SQLITE_TRANSIENT makes SQLite copy the id, since the string dies at the end of this
            // pass while the binding stays. The two constants outlive the statement and can be
            // bound as SQLITE_STATIC.
            sqlite3_bind_text(count, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            // A count without GROUP BY gives one row even for an empty department, so each
            // department adds two texts.
            if (sqlite3_step(count) == SQLITE_ROW)
                texts.push_back(text(count, 0));
        }
        sqlite3_reset(employees);
        sqlite3_bind_text(employees, 1, kCompany, -1, SQLITE_STATIC);
        sqlite3_bind_text(employees, 2, kDepartment, -1, SQLITE_STATIC);
        while (sqlite3_step(employees) == SQLITE_ROW)
            texts.push_back(text(employees, 0));
        rows = texts.size();
        benchmark::DoNotOptimize(texts.data());
    }
    sqlite3_finalize(departments);
    sqlite3_finalize(count);
    sqlite3_finalize(employees);
    sqlite3_close(db);
    // Here the counts are entries of their own: 2 × 100 + 10,000 = 10,200, against the panel's
    // 10,100 rows.
    if (rows != 2 * kSubDepartments + kEmployees)
        state.SkipWithError("wrong number of rows");
}

} // namespace

BENCHMARK(BM_PanelRowsFromDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqlite)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
