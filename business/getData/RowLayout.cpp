/*
 * Describes the columns of each mirrored table once and derives from them the SQL that applies a
 * server row. buildLayouts() lists the columns, the TableLayout constructor hands them to
 * statementsFor(), and layouts() keeps the finished map from its first use on. Lookups by
 * enumerator or by table name return references or pointers into that one map, so they stay valid
 * until the process ends. Column order ties it all together: parameter numbers follow it, so
 * values must be bound in the same order.
 */
#include "getData/RowLayout.h"

#include <map>
#include <utility>

namespace zemto::business {

namespace {

// Short forms for the column lists below. Only id columns use u, the kind whose value is required.
constexpr FieldKind u = FieldKind::Id;
constexpr FieldKind l = FieldKind::Int64;
constexpr FieldKind i = FieldKind::Int32;
constexpr FieldKind s = FieldKind::Text;

// Quoting is needed because "order", a column of two tables here, is an SQL keyword. A quote
// inside the identifier is not doubled, so names must not contain one; those below are plain
// literals.
std::string quoted(const char* identifier)
{
    return std::string("\"") + identifier + "\"";
}

// Builds the SQL texts in one pass over the columns. It needs id first and at least one more
// column, or the SET lists would be empty. For t_users, with id, name and data_version, the update
// reads SET "name" = ?2, "data_version" = ?3 WHERE "id" = ?1, and the insert takes ?1, ?2, ?3, so
// one binding order serves both.
RowStatements statementsFor(const char* table, const std::vector<RowField>& columns, bool keyed)
{
    const std::string name = quoted(table);
    RowStatements statements;
    statements.deleteById = "DELETE FROM " + name + " WHERE \"id\" = ?1";
    statements.countById = "SELECT count(*) count FROM " + name + " WHERE \"id\" = ?1";

    std::string sets;
    std::string takeNew;
    std::string names;
    std::string marks;
    for (size_t c = 0; c < columns.size(); ++c) {
        const std::string column = quoted(columns[c].column);
        // SQLite numbers parameters from 1, so column 0, the id, is ?1 in every statement.
        const std::string mark = "?" + std::to_string(c + 1);
        const char* separator = c > 0 ? ", " : "";
        names += separator + column;
        marks += separator + mark;
        // The id selects the row and is not assigned. The first assigned column is therefore
        // number 1, which is why the comma starts at c > 1 here but at c > 0 in the lists above.
        if (c > 0) {
            sets += (c > 1 ? ", " : "") + column + " = " + mark;
            // In an upsert, SQLite's "excluded" names the row the insert tried to add, so the new
            // values need no second binding.
            takeNew += (c > 1 ? ", " : "") + column + " = excluded." + column;
        }
    }
    statements.update = "UPDATE " + name + " SET " + sets + " WHERE \"id\" = ?1";
    statements.insert = "INSERT INTO " + name + "(" + names + ") VALUES(" + marks + ")";
    // SQLite refuses ON CONFLICT("id") when no primary key or unique index covers that column, so
    // a table without one keeps an empty upsert.
    if (keyed)
        statements.upsert = statements.insert + " ON CONFLICT(\"id\") DO UPDATE SET " + takeNew;
    return statements;
}

// Each entry gives the table name, its columns, whether rows may be deletions, and optionally
// whether id is a key, which defaults to true. Moving a column renumbers the parameters of the
// statements built from it, so code that binds values by position has to follow.
std::map<MirrorTable, TableLayout> buildLayouts()
{
    std::map<MirrorTable, TableLayout> all = {
        {MirrorTable::Company,
         {"t_qv_company",
          {{"id", u}, {"user_id", l}, {"tax_number", s}, {"review_status", i},
           {"company_name", s}, {"trade_type_id", i}, {"province_id", i}, {"city_id", i},
           {"area_id", i}, {"create_time", s}, {"data_version", l}},
          true}},
        {MirrorTable::CompanyDomain,
         {"t_qv_company_domain",
          {{"id", u}, {"company_id", l}, {"company_domain", s}, {"data_version", l}},
          true}},
        {MirrorTable::CompanyManager,
         {"t_qv_company_manager",
          {{"id", u}, {"company_id", l}, {"manager_employee_id", l}, {"create_time", s},
           {"data_version", l}},
          true}},
        {MirrorTable::Department,
         {"t_qv_department",
          {{"id", u}, {"name", s}, {"company_id", l}, {"parent_id", l}, {"create_time", s},
           {"data_version", l}},
          true}},
        {MirrorTable::Employee,
         {"t_qv_employee",
          {{"id", u}, {"user_id", l}, {"user_name", s}, {"company_id", l}, {"department_id", l},
           {"name", s}, {"job", s}, {"mobile", s}, {"email", s}, {"create_time", s},
           {"data_version", l}},
          true}},
        {MirrorTable::ApplicationTypes,
         {"t_application_types",
          {{"id", u}, {"parent_id", i}, {"name", s}, {"code", s}, {"description", s},
           {"order", i}, {"is_use", i}, {"data_version", l}},
          true}},
        // The catalogue never loses an application through the heartbeat.
        {MirrorTable::Applications,
         {"t_applications",
          {{"id", u}, {"name", s}, {"create_time", s}, {"application_type_id", i},
           {"trade_type_id", i}, {"brief_description", s}, {"version", s}, {"icon", s},
           {"user_id", l}, {"company_name", s}, {"state", i}, {"application_url", s},
           {"receive_url", s}, {"is_system", i}, {"is_private", i}, {"is_auto_install", i},
           {"url_target_new", i}, {"is_show_on_desk", i}, {"install_count", i},
           {"all_user_count", i}, {"data_version", l}},
          false}},
        {MirrorTable::Instances,
         {"t_instances",
          {{"id", u}, {"application_id", i}, {"create_time", s}, {"user_id", l},
           {"data_version", l}},
          true}},
        {MirrorTable::InstanceAuth,
         {"t_instance_auth",
          {{"id", u}, {"instance_id", l}, {"user_id", l}, {"is_auto_install", i},
           {"create_time", s}, {"data_version", l}},
          true}},
        // The one mirrored table without a key on id: several rows may share
        // an id, and a row is inserted unless exactly one has it.
        {MirrorTable::AppPrivateUserList,
         {"t_app_private_user_id_list",
          {{"id", u}, {"application_id", l}, {"user_id", l}, {"optioner_id", l},
           {"create_time", s}, {"data_version", l}},
          true, false}},
        {MirrorTable::HeadImage,
         {"t_head_image", {{"id", u}, {"head_image", s}, {"data_version", l}}, true}},
        {MirrorTable::Users, {"t_users", {{"id", u}, {"name", s}, {"data_version", l}}, true}},
        {MirrorTable::Areas,
         {"t_areas", {{"id", u}, {"city_id", i}, {"name", s}, {"data_version", l}}, true}},
        {MirrorTable::Citys,
         {"t_citys", {{"id", u}, {"province_id", i}, {"name", s}, {"data_version", l}}, true}},
        {MirrorTable::Provinces,
         {"t_provinces", {{"id", u}, {"name", s}, {"data_version", l}}, true}},
        {MirrorTable::TradeTypes,
         {"t_trade_types",
          {{"id", u}, {"parent_id", i}, {"name", s}, {"code", s}, {"description", s},
           {"order", i}, {"data_version", l}},
          true}},
    };
    return all;
}

// The local static is initialised once even if several threads arrive together, and the map is
// only read afterwards, so lookups take no lock.
const std::map<MirrorTable, TableLayout>& layouts()
{
    // Never destroyed: the heartbeat thread applies rows with it until the
    // process is gone.
    static const auto& all = *new std::map<MirrorTable, TableLayout>(buildLayouts());
    return all;
}

} // namespace

// Members are initialised in the order the class declares them, so columns is already filled when
// statements is built. The SQL must come from columns, because fields has been moved from by then.
// The table name is kept as a pointer, so it must outlive the layout, as a string literal does.
TableLayout::TableLayout(const char* name, std::vector<RowField> fields, bool deletions, bool keyed)
    : table(name), columns(std::move(fields)), readsDeleted(deletions),
      statements(statementsFor(name, columns, keyed))
{
}

const TableLayout& layoutOf(MirrorTable table)
{
    // at() throws std::out_of_range for an enumerator without an entry, so a new MirrorTable value
    // needs its layout added in buildLayouts().
    return layouts().at(table);
}

const TableLayout* findLayout(const std::string& table)
{
    // The map is keyed by enumerator, so a name is found by scanning. The comparison is on
    // contents and is case-sensitive: "T_USERS" finds nothing, although SQLite would take it for
    // t_users.
    for (const auto& entry : layouts()) {
        if (table == entry.second.table)
            return &entry.second;
    }
    return nullptr;
}

bool isMirroredTable(const std::string& table)
{
    return findLayout(table) != nullptr;
}

} // namespace zemto::business
