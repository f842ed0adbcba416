#pragma once

// One heartbeat pass: ask a cloud server for the rows that changed since the
// versions the client holds and apply them to the local mirror. heart_02 and
// heart_03 run a pass on a fresh connection and fresh database connections;
// the heartbeat thread runs heart_08 and heart_09 on its long-lived ones.
//
// Results: the server's status (0 or more, or -9, which counts as success)
// when the rows were applied; -1001, -1002, -1003, -1004 or -10002 when no
// usable reply came; a negative server status (nothing applied); -200 when a
// database's rows could not be committed (its transaction is rolled back and
// its versions stay, so the same rows come again on the next pass).
//
// Passes may wait for their replies side by side, but apply them one at a
// time under the process-wide pass lock, which is never held while waiting
// for the network. Under the lock a pass reads the stored versions again:
// where another pass moved a table beyond the version this one asked from,
// only the rows above the stored version are applied, so an older reply
// never takes a table back and no row is lost.

#include "common/CallCompleted.h"
#include "common/UserState.h"
#include "getData/RowMembers.h"
#include "getData/TableVersions.h"
#include "heartbeat/PassLock.h"
#include "net/Client.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace Json {
class Value;
}

namespace zemto::DB {
class CDataBase;
}

namespace zemto::business {

// Full heartbeat (twelve tables) with sequence number `sequence`. With
// `keepVersions` the rows are applied but no table version moves (after an
// application install or uninstall). Makes sure the version keys exist first.
int16_t heart_02(uint64_t sequence, bool keepVersions);

// Light heartbeat (the five application tables), otherwise as heart_02.
int16_t heart_03(uint64_t sequence, bool keepVersions);

// One full exchange on `client` and the application of its reply.
// `publicVersions` and `privateVersions` are the versions the request
// carries; the pass lock is taken only to apply the reply. `message`
// receives the server's text; `done` (may be null) is called once with
// ("heart_08", result, message) before the return.
int16_t heart_08(mivat::net::Client& client, uint64_t sequence, bool keepVersions,
                 zemto::DB::CDataBase& publicDb, zemto::DB::CDataBase& privateDb,
                 const PubVersions& publicVersions, const PriVersions& privateVersions,
                 uint64_t platform, std::string& message, CallCompleted done);

// The light exchange ("heart_09"): applications, application types,
// instances, instance authorisations and private user lists.
int16_t heart_09(mivat::net::Client& client, uint64_t sequence, bool keepVersions,
                 zemto::DB::CDataBase& publicDb, zemto::DB::CDataBase& privateDb,
                 const PubVersions& publicVersions, const PriVersions& privateVersions,
                 uint64_t platform, std::string& message, CallCompleted done);

// Serialises the local work of heartbeat passes across threads (see above).
PassLock& heartbeatPassLock();

// Leaves no row out (see applyTableRows).
constexpr int64_t kEveryRow = std::numeric_limits<int64_t>::min();

// Applies one row of a table's reply text; 0, or -1 when the row was skipped.
using RowApplier = std::function<int(zemto::DB::CDataBase&, const Json::Value& row,
                                     const std::string& table, const std::string& versionKey)>;
// The same for a row read without a document (see RowMembers).
using MemberRowApplier =
    std::function<int(zemto::DB::CDataBase&, const RowMembers& row, const std::string& table,
                      const std::string& versionKey)>;

// Applies one table's reply text `json` (an object whose member named `table`
// is an array of rows; "" means no rows) to `db`, row by row through `apply`,
// which must not advance the version itself. A text that is not JSON applies
// nothing; a text of another shape writes the JSON error to standard output
// and ends the table after the rows before the bad element.
//
// With `applyMembers`, the rows that can be read without a document go
// through it instead, which gives the same result at a fraction of the cost;
// it must do what `apply` does.
//
// Rows whose integer data_version is `newerThan` or less are left out: they
// are in the table already (see above).
//
// Unless `keepVersions`, the table's version then becomes the data_version
// of the last row applied before the first row that was skipped, so that a
// skipped row is asked for again; rows after it are applied now and again
// then. A failed row that lost the transaction of `db` (see CDataBase) ends
// the table at once and moves no version: the rows before it are gone too.
// 0 when every row was applied, -1 otherwise.
int applyTableRows(zemto::DB::CDataBase& db, const std::string& json, const std::string& table,
                   const std::string& versionKey, bool keepVersions, const RowApplier& apply,
                   const MemberRowApplier& applyMembers = nullptr, int64_t newerThan = kEveryRow);

// applyTableRows through the row model `Model` (one object for the table).
template <class Model>
int synDataToLocal(zemto::DB::CDataBase& db, const std::string& json, const std::string& table,
                   const std::string& versionKey, bool keepVersions, int64_t newerThan = kEveryRow)
{
    Model model;
    // The versions move once for the table (see applyTableRows), not per row.
    auto apply = [&model](zemto::DB::CDataBase& target, const auto& row, const std::string& name,
                          const std::string& key) {
        return model.updateToLocal(target, row, name, key, true);
    };
    return applyTableRows(db, json, table, versionKey, keepVersions, apply, apply, newerThan);
}

namespace detail {

enum class HeartKind { Full, Light };

// The exchange behind heart_08 and heart_09 for the session `session`: the
// request carries its user id, token and login count, and a changed login
// count ends the session only while `session` is still the open one.
int16_t heartPass(HeartKind kind, mivat::net::Client& client, const UserState& session,
                  uint64_t sequence, bool keepVersions, zemto::DB::CDataBase& publicDb,
                  zemto::DB::CDataBase& privateDb, const PubVersions& publicVersions,
                  const PriVersions& privateVersions, uint64_t platform, std::string& message,
                  CallCompleted done);

} // namespace detail

} // namespace zemto::business
