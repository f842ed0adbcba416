#include "CsvReader.h"

#include "CCodeConverter.h"

#include <fstream>
#include <iterator>

namespace csv {

bool isValidUtf8(const std::string& bytes)
{
    return CCodeConverter::isWellFormedUtf8(bytes.data(), bytes.size());
}

bool decodeText(const std::string& bytes, std::string& utf8)
{
    static const std::string bom = "\xEF\xBB\xBF";
    if (bytes.compare(0, bom.size(), bom) == 0) {
        utf8 = bytes.substr(bom.size());
        return isValidUtf8(utf8);
    }
    if (isValidUtf8(bytes)) {
        utf8 = bytes;
        return true;
    }
    return CCodeConverter::convert("GB18030", "UTF-8", bytes, utf8);
}

ReadResult parse(const std::string& text, size_t maxRecordBytes)
{
    ReadResult result;
    std::vector<std::string> fields;
    std::string field;
    bool inQuotes = false;
    bool quotedRecord = false; // a quote anywhere keeps a record from being blank
    size_t line = 1;
    size_t recordStart = 1;
    size_t recordBytes = 0;

    auto endRecord = [&] {
        fields.push_back(std::move(field));
        field.clear();
        const bool blank = fields.size() == 1 && fields[0].empty() && !quotedRecord;
        if (!blank)
            result.records.push_back({std::move(fields), recordStart});
        fields.clear();
        quotedRecord = false;
        recordBytes = 0;
    };

    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (++recordBytes > maxRecordBytes) {
            result.status = ReadStatus::RecordTooLong;
            result.line = recordStart;
            result.records.clear();
            return result;
        }
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                // Line breaks inside quotes belong to the field as written.
                if (c == '\n' || (c == '\r' && !(i + 1 < n && text[i + 1] == '\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == '"' && field.empty()) {
            inQuotes = true;
            quotedRecord = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                ++i;
            endRecord();
            ++line;
            recordStart = line;
        } else {
            // A quote inside an unquoted field, or after a closing quote, is
            // kept as an ordinary character: spreadsheets write such files.
            field += c;
        }
    }
    if (!field.empty() || !fields.empty() || quotedRecord)
        endRecord();
    if (result.records.empty())
        result.status = ReadStatus::Empty;
    return result;
}

ReadResult readFile(const std::string& path, size_t maxRecordBytes)
{
    ReadResult result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.status = ReadStatus::CannotOpen;
        return result;
    }
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        if (bytes.size() + static_cast<size_t>(in.gcount()) > kMaxFileBytes) {
            result.status = ReadStatus::TooLarge;
            return result;
        }
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
        result.status = ReadStatus::CannotOpen;
        return result;
    }
    if (bytes.find('\0') != std::string::npos) {
        result.status = ReadStatus::Binary;
        return result;
    }
    std::string text;
    if (!decodeText(bytes, text)) {
        result.status = ReadStatus::BadEncoding;
        return result;
    }
    return parse(text, maxRecordBytes);
}

} // namespace csv
