#include "ContactImport.h"

#include "myOperationDB.h"

namespace contactimport {

namespace {

// The address-book fields a contact row holds, in the order of its first
// seven values.
const std::array<const char*, 7> kFields = {"姓名", "电子邮件地址", "手机", "公司", "部门", "职位", "电话"};
constexpr int kMobileSlot = 2;

int fieldSlot(const std::string& name)
{
    for (size_t i = 0; i < kFields.size(); ++i)
        if (name == kFields[i])
            return static_cast<int>(i);
    return -1;
}

std::vector<std::string> emptyContact()
{
    return {"", "", "", "", "", "", "", "", "所有联系人", ""};
}

} // namespace

Mapping defaultMapping()
{
    return {"姓名", "电子邮件地址", "手机"};
}

int knownColumn(const std::string& header)
{
    if (header == "姓名")
        return 0;
    if (header == "电子邮件地址" || header == "邮箱地址")
        return 1;
    if (header == "手机")
        return 2;
    return -1;
}

std::string cellValue(const std::string& cell)
{
    if (cell.size() >= 2 && cell[0] == '\'') {
        const char next = cell[1];
        if (next == '=' || next == '+' || next == '-' || next == '@')
            return cell.substr(1);
    }
    return cell;
}

bool contactRows(const std::vector<csv::Record>& records, const Mapping& mapping,
                 std::vector<std::vector<std::string>>& rows)
{
    rows.clear();
    if (records.empty())
        return false;
    // For each header position, the contact slot it fills (-1: none) and
    // whether it is the mobile column mapped to itself.
    struct Target {
        size_t column;
        int slot;
        bool mobileKeepsValue;
    };
    std::vector<Target> targets;
    bool known = false;
    const std::vector<std::string>& header = records[0].fields;
    for (size_t k = 0; k < header.size(); ++k) {
        const int row = knownColumn(header[k]);
        if (row < 0)
            continue;
        known = true;
        const int slot = fieldSlot(mapping[static_cast<size_t>(row)]);
        if (slot >= 0)
            targets.push_back({k, slot, row == kMobileSlot && slot == kMobileSlot});
    }
    if (!known)
        return false;

    rows.reserve(records.size() - 1);
    for (size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& cells = records[r].fields;
        std::vector<std::string> contact = emptyContact();
        for (const Target& target : targets) {
            // A short row reads its missing cells as empty.
            const std::string value = target.column < cells.size() ? cellValue(cells[target.column]) : std::string();
            // An empty mobile cell does not undo a mobile number another
            // column of the row already gave.
            if (target.mobileKeepsValue && value.empty())
                continue;
            contact[static_cast<size_t>(target.slot)] = value;
        }
        rows.push_back(std::move(contact));
    }
    return true;
}

Result importFile(const std::string& path, const Mapping& mapping)
{
    Result result;
    csv::ReadResult read = csv::readFile(path);
    result.read = read.status;
    if (read.status != csv::ReadStatus::Ok) {
        result.outcome = Outcome::ReadFailed;
        result.line = read.line;
        return result;
    }
    std::vector<std::vector<std::string>> rows;
    if (!contactRows(read.records, mapping, rows)) {
        result.outcome = Outcome::NoKnownHeader;
        return result;
    }
    if (rows.empty())
        return result;

    myOperationDB db("database/user.db");
    size_t failed = 0;
    const int rc = db.InsertAll("contacts", rows, result.error, failed);
    if (rc != 0) {
        result.outcome = Outcome::InsertFailed;
        // Row i of the contacts is record i + 1 (the header is record 0).
        result.line = failed < rows.size() ? read.records[failed + 1].line : 0;
        return result;
    }
    result.stored = rows.size();
    return result;
}

std::string resultText(const Result& result)
{
    switch (result.outcome) {
    case Outcome::Stored:
        return "导入成功" + std::to_string(result.stored) + "条记录";
    case Outcome::NoKnownHeader:
        return "导入失败：文件的第一行没有可识别的字段名（姓名、电子邮件地址、手机）";
    case Outcome::InsertFailed:
        if (result.line)
            return "导入失败：第" + std::to_string(result.line) + "行无法保存（" + result.error + "），未导入任何记录";
        return "导入失败：" + result.error + "，未导入任何记录";
    case Outcome::ReadFailed:
        break;
    }
    switch (result.read) {
    case csv::ReadStatus::CannotOpen:
        return "导入失败：无法打开文件";
    case csv::ReadStatus::Empty:
        return "导入失败：文件是空的";
    case csv::ReadStatus::Binary:
        return "导入失败：这不是文本文件";
    case csv::ReadStatus::TooLarge:
        return "导入失败：文件太大";
    case csv::ReadStatus::RecordTooLong:
        return "导入失败：第" + std::to_string(result.line) + "行的记录太长";
    case csv::ReadStatus::BadEncoding:
        return "导入失败：文件既不是 UTF-8 也不是 GBK 编码";
    case csv::ReadStatus::Ok:
        break;
    }
    return "导入失败";
}

} // namespace contactimport
