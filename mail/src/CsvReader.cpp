/*
 * Turns the bytes of a delimited text file into records of UTF-8 fields. Loading reads the whole
 * file under a size limit, decoding settles the encoding and rewrites the buffer in place, and the
 * reader then walks the decoded text one record per call. The reader keeps its position, line
 * number and status between calls, so a caller must look at the status after the last record to
 * tell a fault from the end of the text. parse and readFile make that check themselves and give
 * back all the records or none.
 */
#include "CsvReader.h"

#include "CCodeConverter.h"

#include <fstream>

namespace csv {

namespace {

// The separator of a text: a tab when its first line holds tabs and no
// comma outside quotes, else a comma.
char separatorOf(const std::string& text)
{
    bool inQuotes = false;
    bool content = false; // blank lines before the first record do not count
    bool tab = false;
    for (const char c : text) {
        // A doubled quote inside a quoted cell flips the flag twice and leaves it as it was, so
        // this scan needs no look-ahead.
        if (c == '"')
            inQuotes = !inQuotes;
        else if (inQuotes)
            continue;
        else if (c == ',')
            return ',';
        else if (c == '\t')
            tab = true;
        else if (c == '\n' || c == '\r') {
            if (content || tab)
                break;
            continue;
        }
        content = true;
    }
    return tab ? '\t' : ',';
}

// A UTF-16 text after its byte-order mark, converted; false for a zero
// character (not text) or a text that does not convert.
ReadStatus fromUtf16(std::string& bytes, bool littleEndian)
{
    // UTF-16 is made of two-byte units, so an odd length means a cut-off text; the loop below can
    // then read whole pairs.
    if (bytes.size() % 2)
        return ReadStatus::BadEncoding;
    // Starts behind the mark and tests whole units, because a single zero byte is normal here: the
    // letter A is 41 00 in little-endian order.
    for (size_t i = 2; i < bytes.size(); i += 2)
        if (bytes[i] == '\0' && bytes[i + 1] == '\0')
            return ReadStatus::Binary;
    bytes.erase(0, 2);
    std::string utf8;
    if (!CCodeConverter::convert(littleEndian ? "UTF-16LE" : "UTF-16BE", "UTF-8", bytes, utf8))
        return ReadStatus::BadEncoding;
    bytes = std::move(utf8);
    return ReadStatus::Ok;
}

} // namespace

bool isValidUtf8(const std::string& bytes)
{
    return CCodeConverter::isWellFormedUtf8(bytes.data(), bytes.size());
}

ReadStatus decodeInPlace(std::string& bytes)
{
    // The UTF-16 marks are tested before the search for zero bytes, which would take nearly every
    // UTF-16 text for binary.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0)
        return fromUtf16(bytes, true);
    if (bytes.compare(0, 2, "\xFE\xFF") == 0)
        return fromUtf16(bytes, false);
    if (bytes.find('\0') != std::string::npos)
        return ReadStatus::Binary;
    // A mark promises UTF-8: what follows it must be UTF-8.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
        return isValidUtf8(bytes) ? ReadStatus::Ok : ReadStatus::BadEncoding;
    }
    // Tried before GB18030, because many UTF-8 byte runs are also valid there and would turn into
    // other characters.
    if (isValidUtf8(bytes))
        return ReadStatus::Ok;
    std::string utf8;
    if (!CCodeConverter::convert("GB18030", "UTF-8", bytes, utf8))
        return ReadStatus::BadEncoding;
    bytes = std::move(utf8);
    return ReadStatus::Ok;
}

bool decodeText(const std::string& bytes, std::string& utf8)
{
    // Decodes a copy, so that utf8 keeps its old content on failure.
    std::string text = bytes;
    if (decodeInPlace(text) != ReadStatus::Ok)
        return false;
    utf8 = std::move(text);
    return true;
}

ReadStatus loadFile(const std::string& path, std::string& text)
{
    text.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadStatus::CannotOpen;
    // One allocation of the file's size where it has one (not a pipe).
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        if (static_cast<uint64_t>(size) > kMaxFileBytes)
            return ReadStatus::TooLarge;
        text.reserve(static_cast<size_t>(size));
    }
    // A failed seek leaves the stream in a state where every read fails; clearing it lets a pipe
    // be read.
    in.clear();
    char buffer[65536];
    // The last read usually comes up short and reports failure, yet its bytes count: 70000 bytes
    // arrive as 65536 and then 4464, and the round after that gets none.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        // Checked again while reading, since the size may have been unknown above or the file may
        // have grown.
        if (text.size() + static_cast<size_t>(in.gcount()) > kMaxFileBytes) {
            text.clear();
            return ReadStatus::TooLarge;
        }
        text.append(buffer, static_cast<size_t>(in.gcount()));
    }
    if (in.bad())
        return ReadStatus::CannotOpen;
    const ReadStatus status = decodeInPlace(text);
    if (status != ReadStatus::Ok)
        text.clear();
    return status;
}

Reader::Reader(const std::string& text, size_t maxRecordBytes)
    : m_text(text), m_max(maxRecordBytes), m_separator(separatorOf(text))
{
}

// Returns false so that next can leave with it directly. The status stays set, so later calls of
// next yield nothing more.
bool Reader::fail(ReadStatus status, size_t line)
{
    m_status = status;
    m_errorLine = line;
    m_pos = m_text.size();
    return false;
}

// Builds one record in a single pass; the outer loop goes round again only for blank lines. The
// line stored is the one the record starts on, even when quoted fields carry it over several.
bool Reader::next(Record& record)
{
    const std::string& text = m_text;
    const size_t n = text.size();
    for (;;) {
        if (m_status != ReadStatus::Ok || m_pos >= n)
            return false;
        record.fields.clear();
        record.line = m_line;
        std::string field;
        bool inQuotes = false;
        bool quoted = false; // a quote anywhere keeps a record from being blank
        size_t quoteLine = 0;
        const size_t start = m_pos;
        size_t i = m_pos;
        bool ended = false;
        for (; i < n && !ended; ++i) {
            // The limit stops an unclosed quote from gathering the rest of a large file into one
            // field.
            if (i - start >= m_max)
                return fail(ReadStatus::RecordTooLong, record.line);
            const char c = text[i];
            if (inQuotes) {
                if (c == '"') {
                    // Two quotes inside a quoted field stand for one, so the second is skipped
                    // here and cannot close the field.
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        inQuotes = false;
                    }
                } else {
                    // Line breaks inside quotes belong to the field as written.
                    if (c == '\n' || (c == '\r' && !(i + 1 < n && text[i + 1] == '\n')))
                        ++m_line;
                    field += c;
                }
                continue;
            }
            if (c == '"' && field.empty()) {
                inQuotes = true;
                quoted = true;
                quoteLine = m_line;
            } else if (c == m_separator) {
                record.fields.push_back(std::move(field));
                field.clear();
            } else if (c == '\r' || c == '\n') {
                // Takes CRLF as one break; otherwise its LF would count as a line of its own.
                if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                    ++i;
                ++m_line;
                ended = true;
            } else {
                // A quote inside an unquoted field, or after a closing quote,
                // is kept as an ordinary character: spreadsheets write such
                // files.
                field += c;
            }
        }
        m_pos = i;
        if (inQuotes)
            return fail(ReadStatus::UnterminatedQuote, quoteLine);
        // No separator follows the last field, so it is added here: "a,b," gives three fields, the
        // third empty.
        record.fields.push_back(std::move(field));
        const bool blank = record.fields.size() == 1 && record.fields[0].empty() && !quoted;
        if (!blank)
            return true;
    }
}

ReadResult parse(const std::string& text, size_t maxRecordBytes)
{
    ReadResult result;
    Reader reader(text, maxRecordBytes);
    Record record;
    while (reader.next(record))
        result.records.push_back(std::move(record));
    // A fault drops the records read before it, so that a half-read file cannot pass for a whole
    // one.
    if (reader.status() != ReadStatus::Ok) {
        result.status = reader.status();
        result.line = reader.errorLine();
        result.records.clear();
    } else if (result.records.empty()) {
        result.status = ReadStatus::Empty;
    }
    return result;
}

ReadResult readFile(const std::string& path, size_t maxRecordBytes)
{
    std::string text;
    const ReadStatus status = loadFile(path, text);
    if (status != ReadStatus::Ok) {
        ReadResult result;
        result.status = status;
        return result;
    }
    return parse(text, maxRecordBytes);
}

} // namespace csv
