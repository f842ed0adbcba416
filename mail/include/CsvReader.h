#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads address-book CSV files as spreadsheets write them (RFC 4180): fields
// separated by commas, a field in double quotes may hold commas, line breaks
// and doubled quotes. Records end at CR LF, LF or CR. A UTF-8 byte-order
// mark is dropped; text that is not valid UTF-8 is read as GB18030 (which
// includes GBK), so files saved by Chinese spreadsheets import unchanged.
// Blank lines are skipped. Everything comes back as UTF-8.
namespace csv {

// Bounds on outside input: a whole file and one record.
constexpr size_t kMaxFileBytes = size_t{256} << 20;
constexpr size_t kMaxRecordBytes = size_t{64} << 10;

enum class ReadStatus {
    Ok,
    CannotOpen,   // missing or unreadable
    Empty,        // no record at all
    Binary,       // holds a zero byte
    TooLarge,     // the file is above kMaxFileBytes
    RecordTooLong, // a record above kMaxRecordBytes
    BadEncoding,  // neither UTF-8 nor GB18030
};

struct Record {
    std::vector<std::string> fields;
    size_t line = 0; // line of the file on which the record starts, from 1
};

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    std::vector<Record> records;
    size_t line = 0; // for RecordTooLong: where the record starts
};

// True when the bytes form valid UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(const std::string& bytes);

// The text as UTF-8: the BOM dropped; UTF-8 as it is, else GB18030
// converted. False when it is neither.
bool decodeText(const std::string& bytes, std::string& utf8);

// Splits decoded text into records. Returns RecordTooLong (with the line)
// when a record passes the cap, else Ok (Empty when nothing was found).
ReadResult parse(const std::string& utf8, size_t maxRecordBytes = kMaxRecordBytes);

// Reads and parses a file.
ReadResult readFile(const std::string& path, size_t maxRecordBytes = kMaxRecordBytes);

} // namespace csv
