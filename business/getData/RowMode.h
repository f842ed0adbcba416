#pragma once

#include "getData/RowLayout.h"
#include "getData/RowMembers.h"
#include "getData/ServerRow.h"

#include <json/value.h>

#include <string>

namespace zemto::DB {
class CDataBase;
}

namespace zemto::business {

// The row model of one mirrored table: reads a server row and applies it.
template <MirrorTable Table>
class RowMode : public ServerRow {
public:
    RowMode() : ServerRow(layoutOf(Table)) {}

    // Applies one server row to `table` and advances `versionKey` (unless
    // noBump). A bad row (see ServerRow::init) is skipped with a warning on
    // standard output and never advances the version; the caller goes on with
    // the next row. Employee rows also clean up after a removed employee;
    // application and head-image rows notify the host. 0, or -1.
    int updateToLocal(zemto::DB::CDataBase& db, const Json::Value& row, const std::string& table,
                      const std::string& versionKey, bool noBump);
    // The same for a row read without a document (see RowMembers).
    int updateToLocal(zemto::DB::CDataBase& db, const RowMembers& row, const std::string& table,
                      const std::string& versionKey, bool noBump);

private:
    template <class Row>
    int apply(zemto::DB::CDataBase& db, const Row& row, const std::string& table,
              const std::string& versionKey, bool noBump);
};

using CompanyMode = RowMode<MirrorTable::Company>;
using CompanyDomainMode = RowMode<MirrorTable::CompanyDomain>;
using CompanyManagerMode = RowMode<MirrorTable::CompanyManager>;
using DepartmentMode = RowMode<MirrorTable::Department>;
using EmployeeMode = RowMode<MirrorTable::Employee>;
using ApplicationTypesMode = RowMode<MirrorTable::ApplicationTypes>;
using ApplicationsMode = RowMode<MirrorTable::Applications>;
using InstancesMode = RowMode<MirrorTable::Instances>;
using InstanceAuthMode = RowMode<MirrorTable::InstanceAuth>;
using AppPrivateUserList = RowMode<MirrorTable::AppPrivateUserList>;
using HeadImageMode = RowMode<MirrorTable::HeadImage>;
using UsersMode = RowMode<MirrorTable::Users>;
using AreasMode = RowMode<MirrorTable::Areas>;
using CitysMode = RowMode<MirrorTable::Citys>;
using ProvincesMode = RowMode<MirrorTable::Provinces>;
using TradeTypesMode = RowMode<MirrorTable::TradeTypes>;

extern template class RowMode<MirrorTable::Company>;
extern template class RowMode<MirrorTable::CompanyDomain>;
extern template class RowMode<MirrorTable::CompanyManager>;
extern template class RowMode<MirrorTable::Department>;
extern template class RowMode<MirrorTable::Employee>;
extern template class RowMode<MirrorTable::ApplicationTypes>;
extern template class RowMode<MirrorTable::Applications>;
extern template class RowMode<MirrorTable::Instances>;
extern template class RowMode<MirrorTable::InstanceAuth>;
extern template class RowMode<MirrorTable::AppPrivateUserList>;
extern template class RowMode<MirrorTable::HeadImage>;
extern template class RowMode<MirrorTable::Users>;
extern template class RowMode<MirrorTable::Areas>;
extern template class RowMode<MirrorTable::Citys>;
extern template class RowMode<MirrorTable::Provinces>;
extern template class RowMode<MirrorTable::TradeTypes>;

} // namespace zemto::business
