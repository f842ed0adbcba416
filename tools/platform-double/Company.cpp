/*
 * Keeps the demo company's tables in memory and turns their changes into the JSON text of a
 * heartbeat. Each write through put, change or remove takes the next number of one counter shared
 * by all tables and stamps the row with it. changesSince compares those stamps with the version a
 * client sends and writes out the newer rows, tombstones included. seed has to run first, as it
 * empties the tables and creates the company and departments that addEmployees refers to. There is
 * no locking here, so callers that share a Company must provide it.
 */
#include "Company.h"

#include "DemoPictures.h"
#include "PlatformState.h"

#include "encode/Base64.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace platform_double {

namespace {

// Characters that a JSON string holds as they are.
bool plain(char c)
{
    // The cast matters where char is signed: the bytes of Chinese UTF-8 text would be negative
    // there, fall below 0x20 and be escaped one by one.
    return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
}

// Alternates between copying a run of plain characters and escaping the one character that ended
// it. An empty text gives just the two quotes.
void appendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    size_t start = 0;
    while (start < text.size()) {
        // Runs of plain characters go in one piece.
        size_t end = start;
        while (end < text.size() && plain(text[end]))
            ++end;
        out.append(text, start, end - start);
        // The run reached the end of the text, so no character is left to escape.
        if (end == text.size())
            break;
        const char c = text[end];
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        }
        }
        start = end + 1;
    }
    out += '"';
}

// The longest long long has 20 characters with its minus sign, so 24 are enough and the conversion
// can't fail. to_chars writes no terminating null, hence the append up to result.ptr.
void appendNumber(std::string& out, long long number)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, result.ptr);
}

// Writes the id first, then the columns in stored order, then version and deletion mark, such as
// {"id":1,"company_id":1,"company_domain":"example.com","data_version":9,"is_deleted":0}. A
// deleted row is written with all its columns too.
void appendRow(std::string& out, const Company::Row& row)
{
    out += "{\"id\":";
    appendNumber(out, row.id);
    for (const auto& [column, value] : row.fields) {
        out += ',';
        appendQuoted(out, column);
        out += ':';
        // Value has just two alternatives, so whatever is not a number is a string and std::get
        // can't throw.
        if (const auto* number = std::get_if<long long>(&value))
            appendNumber(out, *number);
        else
            appendQuoted(out, std::get<std::string>(value));
    }
    out += ",\"data_version\":";
    appendNumber(out, row.dataVersion);
    out += ",\"is_deleted\":";
    out += row.deleted ? "1}" : "0}";
}

const std::string kCreated = "2020-03-01 09:00:00";

} // namespace

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. put does not check names against it: a table missing here can still be filled.
const std::vector<std::string>& Company::tableNames()
{
    static const std::vector<std::string> names = {
        "t_applications", "t_application_types", "t_instances",          "t_instance_auth",
        "t_app_private_user_id_list", "t_qv_company", "t_qv_company_domain", "t_qv_company_manager",
        "t_qv_department", "t_qv_employee",      "t_head_image",         "t_users",
    };
    return names;
}

long long Company::put(const std::string& table, long long id, Fields fields)
{
    // Creates the table and the row when they don't exist yet. Putting over a tombstone brings the
    // row back to life, and the old fields are replaced as a whole, not merged.
    Row& row = tables_[table][id];
    row.id = id;
    // The counter is raised before use, so the first row ever stored has version 1 and a client
    // that sends 0 gets the whole table.
    row.dataVersion = ++version_;
    row.deleted = false;
    row.fields = std::move(fields);
    return row.dataVersion;
}

// Only a column the row already has can be changed; an unknown one is not added and uses up no
// version. Setting the value a column already holds still counts as a change and is reported.
std::optional<long long> Company::change(const std::string& table, long long id,
                                         const std::string& column, Value value)
{
    auto& rows = tables_[table];
    const auto it = rows.find(id);
    if (it == rows.end() || it->second.deleted)
        return std::nullopt;
    for (auto& field : it->second.fields) {
        if (field.first == column) {
            field.second = std::move(value);
            it->second.dataVersion = ++version_;
            return it->second.dataVersion;
        }
    }
    return std::nullopt;
}

// The fields stay in place for the heartbeat to send. Removing a row twice succeeds twice and
// stamps it anew each time.
std::optional<long long> Company::remove(const std::string& table, long long id)
{
    auto& rows = tables_[table];
    const auto it = rows.find(id);
    if (it == rows.end())
        return std::nullopt;
    it->second.deleted = true;
    it->second.dataVersion = ++version_;
    return it->second.dataVersion;
}

// Returns deleted rows as well, so callers test `deleted` themselves. The pointer stays valid
// while other rows are added, since map nodes don't move, but not after seed has cleared the
// tables.
const Company::Row* Company::find(const std::string& table, long long id) const
{
    const auto t = tables_.find(table);
    if (t == tables_.end())
        return nullptr;
    const auto r = t->second.find(id);
    return r == t->second.end() ? nullptr : &r->second;
}

// A const method can't create the table on demand, so an unknown name gets a reference to one
// shared empty map.
const std::map<long long, Company::Row>& Company::rows(const std::string& table) const
{
    static const std::map<long long, Row> none;
    const auto t = tables_.find(table);
    return t == tables_.end() ? none : t->second;
}

// Collects pointers to the newer rows, orders them and writes them out. With rows at versions 3, 7
// and 9, a client that sends 7 gets only the one at 9, and one that sends 9 gets "".
std::string Company::changesSince(const std::string& table, unsigned long long version) const
{
    std::vector<const Row*> changed;
    for (const auto& entry : rows(table)) {
        // The sign is tested before the cast, because a negative version would turn into a huge
        // unsigned one and look newer than anything.
        if (entry.second.dataVersion > 0
            && static_cast<unsigned long long>(entry.second.dataVersion) > version)
            changed.push_back(&entry.second);
    }
    if (changed.empty())
        return "";
    // The map yields rows by id, but the reply runs by version. No two rows share a version, so
    // the order is definite.
    std::sort(changed.begin(), changed.end(),
              [](const Row* a, const Row* b) { return a->dataVersion < b->dataVersion; });
    std::string text = "{";
    appendQuoted(text, table);
    text += ":[";
    const size_t head = text.size();
    for (size_t i = 0; i < changed.size(); ++i) {
        if (i > 0)
            text += ',';
        appendRow(text, *changed[i]);
        // Rows of one table are of a like size: room for all of them at
        // once, rather than copying a large text each time it outgrows its room.
        if (i == 0)
            text.reserve(head + (text.size() - head + 1) * changed.size() * 5 / 4 + 2);
    }
    text += "]}";
    return text;
}

// The version counter is not reset along with the tables. The new rows therefore carry higher
// versions than any handed out before, and a client that synchronised earlier receives them all.
void Company::seed(const SeedUser& user)
{
    tables_.clear();
    const long long owner = static_cast<long long>(user.userId);
    const long long self = static_cast<long long>(user.employeeId);
    // The colleague takes the ids right after the user's own, so neither the user nor the employee
    // rows of the two can collide.
    const long long colleague = self + 1;
    const long long colleagueUser = owner + 1;

    put("t_application_types", 1, {{"parent_id", -1LL}, {"name", "办公"}, {"code", "OA"},
                                    {"description", "日常办公"}, {"order", 1LL}, {"is_use", 1LL}});
    put("t_application_types", 2, {{"parent_id", -1LL}, {"name", "协作"}, {"code", "CO"},
                                    {"description", "团队协作"}, {"order", 2LL}, {"is_use", 1LL}});

    // Each application has an icon of its own colour, as the catalogue sends
    // icons: the Base64 text of a PNG picture.
    struct App {
        long long id;
        const char* name;
        long long type;
        long long autoInstall;
        uint8_t red, green, blue;
    };
    const App apps[] = {{1, "日程", 1, 1, 52, 120, 246},
                        {2, "审批", 1, 0, 240, 140, 30},
                        {3, "考勤", 2, 0, 46, 170, 90},
                        {4, "报表", 2, 0, 140, 80, 200}};
    for (const App& app : apps) {
        const std::string icon = squarePng(48, app.red, app.green, app.blue);
        // The figures have to agree with the rows further down: application 1 has an install_count
        // of 1 for the user's instance 300001, and application 4 is the private one that row
        // 500001 refers to.
        put("t_applications", app.id,
            {{"name", app.name},
             {"create_time", kCreated},
             {"application_type_id", app.type},
             {"trade_type_id", 2LL},
             {"brief_description", std::string(app.name) + "应用"},
             {"version", "1.0"},
             {"icon", mivat::encode::Base64::encode(icon.data(), icon.size())},
             {"user_id", 0LL},
             {"company_name", "示例软件"},
             {"state", 1LL},
             {"application_url", "http://127.0.0.1/app/" + std::to_string(app.id)},
             {"receive_url", "http://127.0.0.1/receive/" + std::to_string(app.id)},
             {"is_system", 0LL},
             {"is_private", app.id == 4 ? 1LL : 0LL},
             {"is_auto_install", app.autoInstall},
             {"url_target_new", 0LL},
             {"is_show_on_desk", 1LL},
             {"install_count", app.id == 1 ? 1LL : 0LL},
             {"all_user_count", 2LL}});
    }

    put("t_head_image", owner, {{"head_image", user.headImg}});
    put("t_users", owner, {{"name", user.name}});
    put("t_users", colleagueUser, {{"name", "李四"}});

    put("t_qv_company", 1,
        {{"user_id", owner}, {"tax_number", "91330100MA0000001X"}, {"review_status", 1LL},
         {"company_name", "青岚示例科技有限公司"}, {"trade_type_id", 2LL}, {"province_id", 1LL},
         {"city_id", 101LL}, {"area_id", 10101LL}, {"create_time", kCreated}});
    put("t_qv_company_domain", 1, {{"company_id", 1LL}, {"company_domain", "example.com"}});
    put("t_qv_company_manager", 1,
        {{"company_id", 1LL}, {"manager_employee_id", self}, {"create_time", kCreated}});
    // Department 1 is the root with parent 0, and 2 and 3 hang below it. The employees here and in
    // addEmployees refer to these ids.
    put("t_qv_department", 1,
        {{"name", "总经办"}, {"company_id", 1LL}, {"parent_id", 0LL}, {"create_time", kCreated}});
    put("t_qv_department", 2,
        {{"name", "研发部"}, {"company_id", 1LL}, {"parent_id", 1LL}, {"create_time", kCreated}});
    put("t_qv_department", 3,
        {{"name", "市场部"}, {"company_id", 1LL}, {"parent_id", 1LL}, {"create_time", kCreated}});
    put("t_qv_employee", self,
        {{"user_id", owner}, {"user_name", user.account}, {"company_id", 1LL},
         {"department_id", 1LL}, {"name", user.name}, {"job", "总经理"}, {"mobile", user.mobile},
         {"email", "zhangsan@example.com"}, {"create_time", kCreated}});
    put("t_qv_employee", colleague,
        {{"user_id", colleagueUser}, {"user_name", "18800000002"}, {"company_id", 1LL},
         {"department_id", 2LL}, {"name", "李四"}, {"job", "工程师"}, {"mobile", "18800000002"},
         {"email", "lisi@example.com"}, {"create_time", kCreated}});

    // The user has installed 日程 and is authorised for the colleague's 考勤,
    // so each shows once among the user's applications.
    put("t_instances", 300001, {{"application_id", 1LL}, {"create_time", kCreated}, {"user_id", owner}});
    put("t_instances", 300002,
        {{"application_id", 3LL}, {"create_time", kCreated}, {"user_id", colleagueUser}});
    put("t_instance_auth", 400001, {{"instance_id", 300002LL}, {"user_id", owner},
                                    {"is_auto_install", 0LL}, {"create_time", kCreated}});
    put("t_app_private_user_id_list", 500001, {{"application_id", 4LL}, {"user_id", owner},
                                               {"optioner_id", owner}, {"create_time", kCreated}});
}

// Call it after seed, which would wipe these rows. The ids depend only on `i`, so a second call
// replaces the same employees under new versions instead of adding more. They are spread over the
// three departments by i % 3: employee 1 goes to department 2, 2 to 3 and 3 to 1. A count of zero
// or less adds nobody.
void Company::addEmployees(int count)
{
    for (int i = 1; i <= count; ++i) {
        const long long id = 900000 + i;
        const std::string n = std::to_string(i);
        put("t_qv_employee", id,
            {{"user_id", 5000000LL + i}, {"user_name", "u" + n}, {"company_id", 1LL},
             {"department_id", 1LL + i % 3}, {"name", "员工" + n}, {"job", "工程师"},
             {"mobile", "188" + n}, {"email", "e" + n + "@example.com"}, {"create_time", kCreated}});
    }
}

} // namespace platform_double
