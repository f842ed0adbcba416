// Address-book CSV from the input: decoding, parsing, the column mapping of
// the import, and the export read back. Decoded text must be UTF-8 without
// a zero byte; records must come in line order; every contact row has its
// ten values; and any text exported and imported again comes back exactly.
#include "CCodeConverter.h"
#include "ContactImport.h"
#include "CsvReader.h"
#include "CsvWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Exports the rows (ID, name, e-mail, mobile) and reads the file back as the
// import does: each cell must come back as it went out.
void roundTrip(const std::vector<std::vector<std::string>>& rows)
{
    std::string text = csvexport::fileText(rows);
    check(csv::decodeInPlace(text) == csv::ReadStatus::Ok);
    csv::Reader reader(text, text.size() + 1);
    csv::Record record;
    check(reader.next(record));
    check(record.fields == std::vector<std::string>({"姓名", "邮箱地址", "手机"}));
    for (const auto& row : rows) {
        check(reader.next(record));
        check(record.fields.size() == 3);
        for (size_t i = 0; i < 3; ++i)
            check(contactimport::cellValue(record.fields[i]) == row[i + 1]);
    }
    check(!reader.next(record));
    check(reader.status() == csv::ReadStatus::Ok);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::string text = bytes;
    if (csv::decodeInPlace(text) != csv::ReadStatus::Ok)
        return 0;
    check(CCodeConverter::isWellFormedUtf8(text.data(), text.size()));
    check(text.find('\0') == std::string::npos);

    // A small cap, so that long records are refused too.
    for (const size_t cap : {size_t{64}, csv::kMaxRecordBytes}) {
        const csv::ReadResult result = csv::parse(text, cap);
        size_t line = 1;
        for (const csv::Record& record : result.records) {
            check(record.line >= line);
            check(!record.fields.empty());
            line = record.line;
        }
        if (result.status != csv::ReadStatus::Ok)
            check(result.records.empty() && (result.status == csv::ReadStatus::Empty || result.line >= 1));
    }

    const csv::ReadResult result = csv::parse(text);
    if (result.status != csv::ReadStatus::Ok)
        return 0;

    // The mapping: each known column to a field chosen by the input.
    static const char* const fields[] = {"姓名", "电子邮件地址", "手机", "公司", "部门", "职位", "电话", "分组"};
    contactimport::Mapping mapping;
    for (size_t i = 0; i < mapping.size(); ++i)
        mapping[i] = fields[(size > i ? data[i] : 0) % 8];
    std::vector<std::vector<std::string>> contacts;
    if (contactimport::contactRows(result.records, mapping, contacts)) {
        check(contacts.size() < result.records.size());
        for (const auto& contact : contacts) {
            check(contact.size() == 10);
            check(contact[8] == "所有联系人");
        }
    }

    // The parsed cells, three to a row, and the decoded text as one cell.
    std::vector<std::vector<std::string>> rows;
    for (const csv::Record& record : result.records) {
        std::vector<std::string> row = {"0"};
        for (size_t i = 0; i < 3; ++i)
            row.push_back(i < record.fields.size() ? record.fields[i] : std::string());
        rows.push_back(std::move(row));
    }
    rows.push_back({"0", text, "", text});
    roundTrip(rows);
    return 0;
}
