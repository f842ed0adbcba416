/*
 * Ties a transaction to a scope through open_, which a successful begin sets and a successful
 * commit or any rollback clears.
 */
#include "database/Transaction.h"

#include "database/DataBase.h"

namespace zemto::DB {

Transaction::Transaction(CDataBase& db)
    : db_(db), beginResult_(db.execSql("begin")), open_(beginResult_ == 0)
{
}

Transaction::~Transaction()
{
    rollback();
}

int Transaction::commit()
{
    // A failed begin is reported again here; a transaction that has already ended gives 1.
    if (!open_)
        return beginResult_ != 0 ? beginResult_ : 1;
    const int rc = db_.execSql("commit");
    if (rc == 0)
        open_ = false;
    return rc;
}

int Transaction::rollback()
{
    if (!open_)
        return 0;
    // Cleared before the statement runs, so the destructor does not repeat a rollback that failed.
    open_ = false;
    return db_.execSql("rollback");
}

} // namespace zemto::DB
