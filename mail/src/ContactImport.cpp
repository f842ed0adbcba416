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

namespace {

std::string trimmedBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// For each header position, the contact slot it fills and whether it is
// the mobile column mapped to itself.
struct Target {
    size_t column;
    int slot;
    bool mobileKeepsValue;
};

// The targets of a header; false when it names none of the known columns.
bool targetsOf(const std::vector<std::string>& header, const Mapping& mapping, std::vector<Target>& targets)
{
    targets.clear();
    bool known = false;
    for (size_t k = 0; k < header.size(); ++k) {
        const int row = knownColumn(header[k]);
        if (row < 0)
            continue;
        known = true;
        const int slot = fieldSlot(mapping[static_cast<size_t>(row)]);
        if (slot >= 0)
            targets.push_back({k, slot, row == kMobileSlot && slot == kMobileSlot});
    }
    return known;
}

bool allEmpty(const std::vector<std::string>& cells)
{
    for (const std::string& cell : cells)
        if (!cell.empty())
            return false;
    return true;
}

// The contact of one data record into `contact`; false for a record of
// empty cells, which is no contact.
bool contactOf(const std::vector<Target>& targets, const std::vector<std::string>& cells,
               std::vector<std::string>& contact)
{
    if (allEmpty(cells))
        return false;
    contact = emptyContact();
    for (const Target& target : targets) {
        // A short row reads its missing cells as empty.
        std::string value = target.column < cells.size() ? cellValue(cells[target.column]) : std::string();
        // An empty mobile cell does not undo a mobile number another column
        // of the row already gave.
        if (target.mobileKeepsValue && value.empty())
            continue;
        contact[static_cast<size_t>(target.slot)] = std::move(value);
    }
    return true;
}

} // namespace

int knownColumn(const std::string& header)
{
    const std::string name = trimmedBlanks(header);
    if (name == "姓名")
        return 0;
    if (name == "电子邮件地址" || name == "邮箱地址")
        return 1;
    if (name == "手机")
        return 2;
    return -1;
}

std::string cellValue(const std::string& cell)
{
    if (cell.size() >= 2 && cell[0] == '\'') {
        const char next = cell[1];
        if (next == '=' || next == '+' || next == '-' || next == '@' || next == '\t' || next == '\r' ||
            next == '\'')
            return cell.substr(1);
    }
    return cell;
}

bool contactRows(const std::vector<csv::Record>& records, const Mapping& mapping,
                 std::vector<std::vector<std::string>>& rows)
{
    rows.clear();
    std::vector<Target> targets;
    if (records.empty() || !targetsOf(records[0].fields, mapping, targets))
        return false;
    std::vector<std::string> contact;
    for (size_t r = 1; r < records.size(); ++r)
        if (contactOf(targets, records[r].fields, contact))
            rows.push_back(contact);
    return true;
}

Result importFile(const std::string& path, const Mapping& mapping)
{
    Result result;
    std::string text;
    result.read = csv::loadFile(path, text);
    if (result.read != csv::ReadStatus::Ok) {
        result.outcome = Outcome::ReadFailed;
        return result;
    }
    csv::Reader reader(text);
    csv::Record record;
    std::vector<Target> targets;
    if (!reader.next(record)) {
        result.outcome = Outcome::ReadFailed;
        result.read = reader.status() == csv::ReadStatus::Ok ? csv::ReadStatus::Empty : reader.status();
        result.line = reader.errorLine();
        return result;
    }
    if (!targetsOf(record.fields, mapping, targets)) {
        result.outcome = Outcome::NoKnownHeader;
        return result;
    }

    // The records are read while the insert runs; a fault further down the
    // file stops it, and the transaction takes back every row stored.
    size_t handed = 0;
    size_t lastLine = 0;
    const myOperationDB::RowSource nextRow = [&](std::vector<std::string>& row) {
        while (reader.next(record)) {
            if (contactOf(targets, record.fields, row)) {
                ++handed;
                lastLine = record.line;
                return myOperationDB::RowStep::Row;
            }
        }
        return reader.status() == csv::ReadStatus::Ok ? myOperationDB::RowStep::End : myOperationDB::RowStep::Stop;
    };
    myOperationDB db("database/user.db");
    size_t failed = 0;
    std::string error;
    const int rc = db.InsertAll("contacts", nextRow, error, failed);
    if (reader.status() != csv::ReadStatus::Ok) {
        result.outcome = Outcome::ReadFailed;
        result.read = reader.status();
        result.line = reader.errorLine();
        return result;
    }
    if (rc != 0) {
        result.outcome = Outcome::InsertFailed;
        result.error = error;
        // The row that failed is the last one handed over.
        result.line = failed != myOperationDB::kNoRow && failed + 1 == handed ? lastLine : 0;
        return result;
    }
    result.stored = handed;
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
    case csv::ReadStatus::UnterminatedQuote:
        return "导入失败：第" + std::to_string(result.line) + "行开始的引号没有结束，未导入任何记录";
    case csv::ReadStatus::Ok:
        break;
    }
    return "导入失败";
}

} // namespace contactimport
