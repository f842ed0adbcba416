#include "getData/RowMode.h"

#include "common/Session.h"
#include "getData/UpdateData.h"
#include "message/EmployeeCleanup.h"
#include "message/InterfaceHook.h"

#include <iostream>

namespace zemto::business {

template <MirrorTable Table>
int RowMode<Table>::updateToLocal(zemto::DB::CDataBase& db, const Json::Value& row,
                                  const std::string& table, const std::string& versionKey,
                                  bool noBump)
{
    return apply(db, row, table, versionKey, noBump);
}

template <MirrorTable Table>
int RowMode<Table>::updateToLocal(zemto::DB::CDataBase& db, const RowMembers& row,
                                  const std::string& table, const std::string& versionKey,
                                  bool noBump)
{
    return apply(db, row, table, versionKey, noBump);
}

template <MirrorTable Table>
template <class Row>
int RowMode<Table>::apply(zemto::DB::CDataBase& db, const Row& row, const std::string& table,
                          const std::string& versionKey, bool noBump)
{
    // The one check of the table's name for the row: it is this model's
    // table, so the row is written through its layout.
    if (table != layout().table) {
        std::cout << "\nERROR a " << layout().table << " row cannot be applied to \"" << table
                  << "\"" << std::flush;
        return -1;
    }
    std::string error;
    if (!init(row, error)) {
        // Skipping keeps the rest of the table flowing; stopping here would
        // leave the version before this row, and every later heartbeat would
        // meet the same row again.
        std::cout << "\nWARNING a bad " << table << " row was skipped: " << error << std::flush;
        return -1;
    }

    if constexpr (Table == MirrorTable::Employee) {
        const int64_t rowUserId = integer("user_id");
        if (is_deleted() != 0) {
            // The session may change on another thread: read it under its lock.
            const int64_t self = static_cast<int64_t>(sessionSnapshot().userId);
            // Before the row goes: the clean-up finds the company through it.
            if (rowUserId == self)
                __DeleteCompanyDataByEmployeeId(db, id(), self);
        }
        const int result =
            applyServerRow(db, layout(), versionKey, updateStatement(), insertStatement(), id(),
                           is_deleted() != 0, data_version(), updateValues(), insertValues(), noBump);
        __ClearConversation(db, rowUserId, is_deleted(), true);
        return result;
    } else {
        const int result =
            applyServerRow(db, layout(), versionKey, updateStatement(), insertStatement(), id(),
                           is_deleted() != 0, data_version(), updateValues(), insertValues(), noBump);
        if constexpr (Table == MirrorTable::Applications) {
            if (result == 0)
                __CallInterfaceOtherPlantform(3);
        }
        if constexpr (Table == MirrorTable::HeadImage) {
            if (result == 0)
                __CallInterfaceOtherPlantform(0);
        }
        return result;
    }
}

template class RowMode<MirrorTable::Company>;
template class RowMode<MirrorTable::CompanyDomain>;
template class RowMode<MirrorTable::CompanyManager>;
template class RowMode<MirrorTable::Department>;
template class RowMode<MirrorTable::Employee>;
template class RowMode<MirrorTable::ApplicationTypes>;
template class RowMode<MirrorTable::Applications>;
template class RowMode<MirrorTable::Instances>;
template class RowMode<MirrorTable::InstanceAuth>;
template class RowMode<MirrorTable::AppPrivateUserList>;
template class RowMode<MirrorTable::HeadImage>;
template class RowMode<MirrorTable::Users>;
template class RowMode<MirrorTable::Areas>;
template class RowMode<MirrorTable::Citys>;
template class RowMode<MirrorTable::Provinces>;
template class RowMode<MirrorTable::TradeTypes>;

} // namespace zemto::business
