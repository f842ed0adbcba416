// The address-book CSV import and export against plain references in the
// same run: importing 100,000 rows (a UTF-8 and a GBK file) against SQLite's
// own prepared insert of the same rows in one transaction, and exporting
// 100,000 rows against one buffered write of the same bytes. The table
// printed at the end gives the reference's time divided by ours (1.0 = as
// fast; the import aims at 0.6 or more, the export at 0.5 or more).
//
// Ours_ImportOneCharRows imports 32 MB of one-character rows and reports the
// process's peak resident size against the file's size: the rows are
// streamed into the insert, so the peak stays a small multiple of the file.
// Run it alone (--benchmark_filter) so that no earlier benchmark set the peak.

#include "CCodeConverter.h"
#include "ContactImport.h"
#include "CsvWriter.h"
#include "myOperationDB.h"

#include "database/CreateDB.h"

#include "OursRatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;

const std::string& folder()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zemto-bench-csv-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return path;
}

// ID, name, e-mail, mobile: the rows the export writes and the import reads.
const std::vector<std::vector<std::string>>& contacts()
{
    static const std::vector<std::vector<std::string>> rows = [] {
        std::vector<std::vector<std::string>> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            out.push_back({n, "联系人" + n + (i % 10 == 0 ? ", 销售部" : ""), "user" + n + "@example.com",
                           "138" + std::string(8 - std::min<size_t>(8, n.size()), '0') + n});
        }
        return out;
    }();
    return rows;
}

const std::string& utf8File()
{
    static const std::string path = [] {
        const std::string p = folder() + "/utf8.csv";
        std::ofstream(p, std::ios::binary) << csvexport::fileText(contacts());
        return p;
    }();
    return path;
}

const std::string& gbkFile()
{
    static const std::string path = [] {
        const std::string p = folder() + "/gbk.csv";
        std::ofstream(p, std::ios::binary) << CCodeConverter::Utf8ToGbk(csvexport::fileText(contacts()));
        return p;
    }();
    return path;
}

void prepareDatabase()
{
    g_privateDatabasePath = folder() + "/private.db";
    myOperationDB db("database/user.db");
    db.CreatTable();
}

void emptyContacts()
{
    myOperationDB db("database/user.db");
    db.execuSql(std::string("DELETE FROM contacts"));
}

void importFile(benchmark::State& state, const std::string& path)
{
    prepareDatabase();
    for (auto _ : state) {
        const auto result = contactimport::importFile(path, contactimport::defaultMapping());
        if (result.stored != static_cast<size_t>(kRows))
            state.SkipWithError("import failed");
        state.PauseTiming();
        emptyContacts();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}

void Ours_ImportUtf8(benchmark::State& state)
{
    importFile(state, utf8File());
}

void Ours_ImportGbk(benchmark::State& state)
{
    importFile(state, gbkFile());
}

// SQLite alone: the same ten values per row, bound to one prepared insert in
// one transaction.
void referenceInsert(benchmark::State& state)
{
    prepareDatabase();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(g_privateDatabasePath.c_str(), &db);
        sqlite3_exec(db, "BEGIN EXCLUSIVE TRANSACTION", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO contacts(NAME,MAILACCOUNT,PHONENUMBER,COMPANY,DEPARTMENT,POSITION,PHONE,"
                           "TIME,MYGROUP,ACCOUNTID) VALUES(?,?,?,?,?,?,?,?,?,?)",
                           -1, &stmt, nullptr);
        for (const auto& row : contacts()) {
            for (int i = 0; i < 3; ++i)
                sqlite3_bind_text(stmt, i + 1, row[i + 1].data(), static_cast<int>(row[i + 1].size()),
                                  SQLITE_STATIC);
            for (int i = 4; i <= 10; ++i)
                sqlite3_bind_null(stmt, i);
            sqlite3_bind_text(stmt, 9, "所有联系人", -1, SQLITE_STATIC);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        state.PauseTiming();
        emptyContacts();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}

void Reference_ImportUtf8(benchmark::State& state)
{
    referenceInsert(state);
}

void Reference_ImportGbk(benchmark::State& state)
{
    referenceInsert(state);
}

void Ours_Export(benchmark::State& state)
{
    const std::string path = folder() + "/export.csv";
    std::string error;
    for (auto _ : state) {
        if (!csvexport::writeFile(path, csvexport::fileText(contacts()), error))
            state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}

// The same bytes, already built, in one buffered write; synced as the
// export is, so both pay for reaching the disk.
long peakResidentKb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Ours_ImportOneCharRows(benchmark::State& state)
{
    constexpr size_t kFileBytes = 32u << 20;
    const std::string path = folder() + "/one-char.csv";
    {
        std::string text = "姓名\n";
        text.reserve(kFileBytes);
        while (text.size() < kFileBytes)
            text += "a\n";
        std::ofstream(path, std::ios::binary) << text;
    }
    prepareDatabase();
    const long before = peakResidentKb();
    for (auto _ : state) {
        const auto result = contactimport::importFile(path, contactimport::defaultMapping());
        if (result.outcome != contactimport::Outcome::Stored)
            state.SkipWithError("import failed");
        state.PauseTiming();
        emptyContacts();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(kFileBytes) / (1 << 20);
    state.counters["peak_rss_MB"] = static_cast<double>(peakResidentKb()) / 1024;
    state.counters["peak_rise_MB"] = static_cast<double>(peakResidentKb() - before) / 1024;
}

void Reference_Export(benchmark::State& state)
{
    const std::string path = folder() + "/reference.csv";
    const std::string bytes = csvexport::fileText(contacts());
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fflush(out);
        ::fsync(::fileno(out));
        std::fclose(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}

BENCHMARK(Reference_ImportUtf8)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Ours_ImportUtf8)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Reference_ImportGbk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Ours_ImportGbk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Ours_ImportOneCharRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Reference_Export)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(Ours_Export)->Unit(benchmark::kMillisecond)->Iterations(10);


} // namespace

int main(int argc, char** argv)
{
    OursRatioReporter reporter("Reference_", "reference");
    const int status = runBenchmarks(argc, argv, reporter);
    if (status == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    }
    return status;
}
