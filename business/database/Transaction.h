#pragma once

namespace zemto::DB {

class CDataBase;

// "begin" on construction; "rollback" on destruction unless commit() succeeded.
// Each statement is its own execSql call, so g_dbLock is not held in between.
// When SQLite ends the transaction by itself after a failed statement, the
// connection refuses every later statement and the commit until the
// rollback of this object runs (see CDataBase).
class Transaction {
public:
    explicit Transaction(CDataBase& db);
    ~Transaction();

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // SQLite's result code of "begin".
    int beginResult() const { return beginResult_; }

    // SQLite's result code of "commit"; after a failure the destructor rolls back.
    int commit();

    // Rolls back now (no-op once committed or rolled back); SQLite's result code.
    int rollback();

private:
    CDataBase& db_;
    int beginResult_;
    bool open_;
};

} // namespace zemto::DB
