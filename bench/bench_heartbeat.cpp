// Rows applied per second by a heartbeat pass, next to a plain SQLite bulk
// insert of the same employee rows (one transaction, one prepared statement)
// in the same run.
//
//   Pass_Full/N    heart_02 as the client pays it: connect, send the request,
//                  receive and decode the reply, parse the table texts and
//                  apply every row through the row model. The reply is the
//                  platform double's own answer to a cold client, built once
//                  before timing and served as ready bytes by a loopback
//                  server whose thread may run on any core, so the figure
//                  holds the client's work and not the double's building or
//                  writing of its reply on the client's core.
//   Pass_Apply/N   the apply step alone, on a reply text built beforehand.
//   Sqlite_Bulk/N  the same N rows through one prepared INSERT.
//   Rounds_Full/N, Rounds_Apply/N
//                  the ratio of a pass to the bulk insert, from rounds of one
//                  pass and one bulk insert of the same rows taking turns at
//                  going first (RoundRatios.h): counter "ratio", the median
//                  of the rounds' ratios by CPU time of the benchmark's
//                  thread, as items_per_second is; "wall_ratio" by wall
//                  time; the lowest and highest round.

#include "account/SignIn.h"
#include "common/Globals.h"
#include "common/Init.h"
#include "common/Session.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/Transaction.h"
#include "getData/RowMode.h"
#include "getData/TableVersions.h"
#include "heartbeat/Heartbeat.h"

#include "ClientConfig.h"
#include "Exchange.h"
#include "LoopbackServer.h"
#include "MedianReporter.h"
#include "PlatformDouble.h"
#include "RoundRatios.h"
#include "buffer/Packet.h"
#include "utils/Utils.h"

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zemto::business;

namespace {

const int kCompanyId = 1;

// A folder below the system's temporary folder, removed at the end.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zemto-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void exec(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

std::string employeeRow(int id)
{
    const std::string n = std::to_string(id);
    return "{\"id\":" + n + ",\"user_id\":" + std::to_string(1000000 + id) + ",\"user_name\":\"u" + n
           + "\",\"company_id\":1,\"department_id\":" + std::to_string(1 + id % 20)
           + ",\"name\":\"员工" + n + "\",\"job\":\"工程师\",\"mobile\":\"188" + n
           + "\",\"email\":\"e" + n + "@example.com\",\"create_time\":\"2020-01-01 00:00:00\","
             "\"data_version\":" + n + ",\"is_deleted\":0}";
}

std::string employeeTable(int count)
{
    std::string text = "{\"t_qv_employee\":[";
    for (int id = 1; id <= count; ++id) {
        if (id > 1)
            text += ",";
        text += employeeRow(id);
    }
    return text + "]}";
}

// One private database of user 1 below a scratch folder.
struct Databases {
    Databases()
    {
        zemto::business::config.clientPriDatabaseVersionNo = "2";
        zemto::business::config.clientPubDatabaseVersionNo = "2";
        zemto::business::config.appPriDatabaseVersionNo = "2";
        zemto::business::config.appPubDatabaseVersionNo = "2";
        if (CreateDB_01(scratch.path(), "1", 0, 0) != 0)
            throw std::runtime_error("CreateDB_01 failed");
        privatePath = g_privateDatabasePath;
    }
    void emptyEmployees() const
    {
        exec(privatePath, "delete from t_qv_employee; update t_options set value = '0'");
    }

    Scratch scratch;
    std::string privatePath;
};

// The apply step of a pass on the employee table of `files`, emptied first
// (not timed when the caller pauses around it).
class ApplyPass {
public:
    explicit ApplyPass(int count) : json_(employeeTable(count)), db_(files_.privatePath.c_str())
    {
        addTableVersion(db_, "qv_employee_version", 4);
    }
    void reset() const { files_.emptyEmployees(); }
    bool run()
    {
        zemto::DB::Transaction transaction(db_);
        synDataToLocal<EmployeeMode>(db_, json_, "t_qv_employee", "qv_employee_version", false);
        return transaction.commit() == 0;
    }

private:
    const Databases files_;
    const std::string json_;
    zemto::DB::CDataBase db_;
};

// `count` employee rows through one prepared INSERT in one transaction, on
// a database of its own, emptied first.
class BulkInsert {
public:
    explicit BulkInsert(int count) : count_(count) { sqlite3_open(files_.privatePath.c_str(), &db_); }
    ~BulkInsert() { sqlite3_close(db_); }
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    void reset() const { sqlite3_exec(db_, "delete from t_qv_employee", nullptr, nullptr, nullptr); }
    void run() const
    {
        sqlite3_exec(db_, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db_,
                           "INSERT INTO t_qv_employee(id, user_id, user_name, company_id, department_id, "
                           "name, job, mobile, email, create_time, data_version) "
                           "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        for (int id = 1; id <= count_; ++id) {
            const std::string n = std::to_string(id);
            const std::string userName = "u" + n;
            const std::string name = "员工" + n;
            const std::string mobile = "188" + n;
            const std::string email = "e" + n + "@example.com";
            sqlite3_bind_int64(insert, 1, id);
            sqlite3_bind_int64(insert, 2, 1000000 + id);
            sqlite3_bind_text(insert, 3, userName.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 4, kCompanyId);
            sqlite3_bind_int64(insert, 5, 1 + id % 20);
            sqlite3_bind_text(insert, 6, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, "工程师", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 8, mobile.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 9, email.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 10, "2020-01-01 00:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 11, id);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db_, "commit", nullptr, nullptr, nullptr);
    }

private:
    const Databases files_;
    const int count_;
    sqlite3* db_ = nullptr;
};

void Pass_Apply(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ApplyPass pass(count);
    for (auto _ : state) {
        state.PauseTiming();
        pass.reset();
        state.ResumeTiming();
        if (!pass.run())
            state.SkipWithError("commit failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void Sqlite_Bulk(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const BulkInsert bulk(count);
    for (auto _ : state) {
        state.PauseTiming();
        bulk.reset();
        state.ResumeTiming();
        bulk.run();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

std::string demoPublicKey()
{
    std::ifstream in(std::string(ZEMTO_SOURCE_DIR) + "/tools/platform-double/demo/public.key");
    std::string text;
    std::getline(in, text);
    return mivat::utils::trim(text);
}

// The full heartbeat reply the double gives a client that holds nothing:
// every table since version 0, the login counts of the signed-in user.
std::vector<uint8_t> coldReply(platform_double::PlatformDouble& platform)
{
    return platform.withState([](platform_double::PlatformState& s) {
        const std::vector<std::string>& names = platform_double::Company::tableNames();
        std::vector<std::string> t;
        for (const std::string& name : names)
            t.push_back(s.company.changesSince(name, 0));
        const std::string count = std::to_string(s.user.loginCount);
        const std::string loginInfo = "{\"login_count\":" + count
                                      + ",\"login_count_pad\":0,\"login_count_phone\":0,"
                                        "\"login_count_wexla\":" + count + "}";
        std::vector<uint8_t> packet;
        mivat::buffer::Packet::build(packet, platform_double::PlatformDouble::Options().magic,
                                     mivat::buffer::CryptType::None, std::string(), nullptr,
                                     std::string("HeartResponse_08"), std::string("heart_08"),
                                     short{0}, std::string("成功"), loginInfo, std::string(), t[0],
                                     t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10],
                                     t[11]);
        return packet;
    });
}

// Lets the calling thread leave the core the benchmark is pinned to. The
// server that writes the reply stands for a remote host: its side of the
// transfer is not the client's work and should not take turns with the
// client on the client's core.
void runAnywhere()
{
    cpu_set_t every;
    CPU_ZERO(&every);
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    for (long core = 0; core < cores && core < CPU_SETSIZE; ++core)
        CPU_SET(static_cast<int>(core), &every);
    ::pthread_setaffinity_np(::pthread_self(), sizeof every, &every);
}

// The double with `count` more employees for the sign-in, a cloud server
// that answers every request with the double's cold reply, prepared once, a
// client configured for both and signed in, and the user's databases.
struct SignedIn {
    explicit SignedIn(int count)
        : platform(platform_double::PlatformDouble::Options()),
          cloud([this](platform_double::Connection& connection, const std::vector<uint8_t>&) {
              runAnywhere();
              connection.send(reply);
          })
    {
        if (!platform.start())
            throw std::runtime_error("the platform double did not start");
        platform.withState([count](platform_double::PlatformState& s) {
            s.company.addEmployees(count);
            return 0;
        });
        if (!cloud.start(0))
            throw std::runtime_error("the replay server did not start");
        platform_double::ClientConfig conf;
        conf.authPort = platform.authPort();
        conf.cloudPort = cloud.port();
        conf.imPort = platform.imPort();
        conf.publicKey = demoPublicKey();
        std::ofstream(scratch.path() + "/zemto.client.conf") << platform_double::clientConfigText(conf);
        init(scratch.path());
        std::string json;
        std::string message;
        if (login_01("18800000001", "demo-Passw0rd", "", 0, json, message) != 0)
            throw std::runtime_error("sign-in failed");
        if (CreateDB_01(scratch.path() + "/data", "100001", 0, 0) != 0)
            throw std::runtime_error("CreateDB_01 failed");
        reply = coldReply(platform);
    }
    ~SignedIn() { cloud.stop(); }
    void emptyMirror() const
    {
        exec(g_privateDatabasePath, "delete from t_qv_employee; update t_options set value = '0'");
    }

    Scratch scratch;
    platform_double::PlatformDouble platform;
    std::vector<uint8_t> reply;
    platform_double::LoopbackServer cloud;
};

void Pass_Full(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const SignedIn session(count);
    for (auto _ : state) {
        state.PauseTiming();
        session.emptyMirror();
        state.ResumeTiming();
        if (heart_02(0, false) != 0)
            state.SkipWithError("the pass failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The full pass in the form the rounds take.
class FullPass {
public:
    explicit FullPass(int count) : session_(count) {}
    void reset() const { session_.emptyMirror(); }
    bool run() const { return heart_02(0, false) == 0; }

private:
    const SignedIn session_;
};

// Rounds of one pass and one bulk insert of the same rows (RoundRatios.h);
// both are emptied before the round, untimed. The ratio of a round is the
// pass's rows per second over the bulk insert's, that is the bulk insert's
// time over the pass's. The benchmark's own time columns hold whole rounds;
// its counters hold the ratios.
template <class Pass>
void alternateWithBulk(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // The bulk insert's databases first: the pass's sign-in then sets the
    // database paths that a full pass writes to.
    const BulkInsert bulk(count);
    Pass pass(count);
    // One round first, not counted: the first pass touches its heap and the
    // database pages for the first time.
    pass.reset();
    if (!pass.run()) {
        state.SkipWithError("the pass failed");
        return;
    }
    bulk.reset();
    bulk.run();
    RoundRatios ratios;
    for (auto _ : state) {
        // Both emptied first, so that the two timed halves follow each
        // other closely.
        state.PauseTiming();
        pass.reset();
        bulk.reset();
        state.ResumeTiming();
        bool passed = true;
        ratios.round([&] { passed = pass.run(); }, [&] { bulk.run(); });
        if (!passed) {
            state.SkipWithError("the pass failed");
            break;
        }
    }
    ratios.report(state);
}

void Rounds_Full(benchmark::State& state)
{
    alternateWithBulk<FullPass>(state);
}

void Rounds_Apply(benchmark::State& state)
{
    alternateWithBulk<ApplyPass>(state);
}

// Rounds enough for a median that one disturbed round does not move.
const int kRounds = 25;

BENCHMARK(Pass_Full)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Pass_Apply)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_Bulk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Rounds_Full)->Arg(10000)->Arg(100000)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(Rounds_Apply)->Arg(10000)->Arg(100000)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

// Console output as usual, then one line per pass: the median ratio of its
// rounds against the bulk insert, by CPU time (the lowest and highest round
// beside it) and by wall time. In a full pass the wall time also holds the
// waits for the reply to arrive: the client reads it through 64 KiB socket
// buffers, one turn of the writing thread at a time.
class RatioReporter : public MedianReporter {
public:
    void printRatios() const { printRoundRatios(runs_, "Pass_", "bulk insert"); }
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return runBenchmarks(argc, argv, reporter);
}
