#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads address-book CSV files as spreadsheets write them (RFC 4180): fields
// separated by commas, a field in double quotes may hold commas, line breaks
// and doubled quotes. Records end at CR LF, LF or CR. A UTF-8 byte-order
// mark is dropped; a UTF-16 file with its byte-order mark (a spreadsheet's
// "Unicode text") is converted; text that is not valid UTF-8 is read as
// GB18030 (which includes GBK), so files saved by Chinese spreadsheets
// import unchanged. Blank lines are skipped. Everything comes back as UTF-8.
//
// A file whose first line holds tabs and no comma (outside quotes) is read
// with tabs between the fields: that is how spreadsheets write "Unicode
// text".
namespace csv {

// Bounds on outside input: a whole file and one record.
constexpr size_t kMaxFileBytes = size_t{256} << 20;
constexpr size_t kMaxRecordBytes = size_t{64} << 10;

enum class ReadStatus {
    Ok,
    CannotOpen,        // missing or unreadable
    Empty,             // no record at all
    Binary,            // holds a zero byte (a zero character in UTF-16)
    TooLarge,          // the file is above kMaxFileBytes
    RecordTooLong,     // a record above kMaxRecordBytes
    BadEncoding,       // neither UTF-8, UTF-16 with its mark, nor GB18030
    UnterminatedQuote, // a quoted field still open at the end of the file
};

struct Record {
    std::vector<std::string> fields;
    size_t line = 0; // line of the file on which the record starts, from 1
};

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    std::vector<Record> records;
    // For RecordTooLong: where the record starts; for UnterminatedQuote:
    // where the quote opened.
    size_t line = 0;
};

// True when the bytes form valid UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(const std::string& bytes);

// Replaces the file's bytes by their text in UTF-8 (see above): Ok,
// Binary or BadEncoding, the bytes then unspecified.
ReadStatus decodeInPlace(std::string& bytes);

// The text as UTF-8, as decodeInPlace makes it; false when it is not text.
bool decodeText(const std::string& bytes, std::string& utf8);

// Reads a file (at most kMaxFileBytes) and decodes it into `text`.
ReadStatus loadFile(const std::string& path, std::string& text);

// Hands out the records of a decoded text one at a time, so that a caller
// can use each before the next is read: only one record is held at once.
// The text must outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& text, size_t maxRecordBytes = kMaxRecordBytes);

    // The next record into `record`; false at the end of the text or on a
    // fault, which status() then names.
    bool next(Record& record);

    // Ok, RecordTooLong or UnterminatedQuote, with errorLine().
    ReadStatus status() const { return m_status; }
    size_t errorLine() const { return m_errorLine; }
    char separator() const { return m_separator; }

private:
    bool fail(ReadStatus status, size_t line);

    const std::string& m_text;
    size_t m_max;
    size_t m_pos = 0;
    size_t m_line = 1;
    char m_separator = ',';
    ReadStatus m_status = ReadStatus::Ok;
    size_t m_errorLine = 0;
};

// All records of a decoded text. Returns RecordTooLong or UnterminatedQuote
// (with the line, no records) on a fault, else Ok (Empty when nothing was
// found).
ReadResult parse(const std::string& utf8, size_t maxRecordBytes = kMaxRecordBytes);

// Reads and parses a file.
ReadResult readFile(const std::string& path, size_t maxRecordBytes = kMaxRecordBytes);

} // namespace csv
