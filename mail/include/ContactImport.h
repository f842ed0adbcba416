#pragma once

#include "CsvReader.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// Turns an address-book CSV file into rows of the table "contacts". The
// header names the columns; the three columns the import knows ("姓名",
// "电子邮件地址" and "手机", plus "邮箱地址", the export's name for the
// e-mail column, each with any blanks around it) each go to the
// address-book field the user mapped them to. A data record whose cells are
// all empty (a line of commas) is no contact and is skipped.
namespace contactimport {

// The mapping of the three known columns, in the order name, e-mail,
// mobile: each the address-book field name it fills ("姓名", "电子邮件地址",
// "手机", "公司", "部门", "职位", "电话"; anything else fills nothing).
using Mapping = std::array<std::string, 3>;
Mapping defaultMapping();

enum class Outcome {
    Stored,        // every data row stored
    ReadFailed,    // see `read`; nothing stored
    NoKnownHeader, // the header names none of the known columns
    InsertFailed,  // nothing stored; `line` names the row that failed
};

struct Result {
    Outcome outcome = Outcome::Stored;
    csv::ReadStatus read = csv::ReadStatus::Ok;
    size_t stored = 0; // rows stored
    // The file line of the failing record, when known; for an unterminated
    // quote, the line where it opened.
    size_t line = 0;
    std::string error; // SQLite's message on InsertFailed
};

// The mapping row a header cell picks (0 name, 1 e-mail, 2 mobile), -1 for
// a column the import does not know.
int knownColumn(const std::string& header);

// A cell as stored: the "'" that the export puts before a text that a
// spreadsheet would run as a formula, or that itself starts with "'", is
// removed (one "'" before =, +, -, @, tab, CR or "'"), so every text comes
// back from an export as it was.
std::string cellValue(const std::string& cell);

// The ten values of one contact row from a data record. Returns false when
// the header names none of the known columns.
bool contactRows(const std::vector<csv::Record>& records, const Mapping& mapping,
                 std::vector<std::vector<std::string>>& rows);

// Reads the file and stores its rows into "contacts" of the private
// database in one transaction: all rows or none. The rows go into the
// insert as they are read, so memory stays near the file's size.
Result importFile(const std::string& path, const Mapping& mapping);

// The text of the result box.
std::string resultText(const Result& result);

} // namespace contactimport
