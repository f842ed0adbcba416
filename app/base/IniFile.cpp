#include "IniFile.h"

#include "FileLock.h"
#include "ReplaceFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <locale.h>
#include <sys/stat.h>

int CFG_section_line_no = 0;
int CFG_key_line_no = 0;
int CFG_key_lines = 0;

namespace {

// Lines are read whole up to this length; a longer line makes the file
// malformed rather than being split into pieces that a rewrite would tear.
constexpr size_t kMaxLine = size_t(1) << 20;
// Settings files are small; anything beyond this is not one.
constexpr size_t kMaxFile = size_t(16) << 20;
// A value joined from continuation lines holds at most this many characters.
constexpr size_t kMaxJoined = 2048;

// The six ASCII white-space characters; bytes of UTF-8 sequences never are.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view rightTrimmed(std::string_view text)
{
    size_t end = text.size();
    while (end > 0 && isSpace(text[end - 1]))
        --end;
    return text.substr(0, end);
}

std::string_view trimmed(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && isSpace(text[start]))
        ++start;
    return rightTrimmed(text.substr(start));
}

bool blankOrComment(std::string_view line)
{
    const std::string_view text = trimmed(line);
    return text.empty() || text[0] == ';';
}

// Reaching the end of a file is traced on standard output, as the line
// reader has always done.
void noteEndOfFile()
{
    std::fputs("buffer:", stdout);
}

int readBytes(const char* file, std::string& bytes)
{
    FILE* in = std::fopen(file, "rb");
    if (!in)
        return kIniCannotRead;
    char chunk[8192];
    size_t count;
    bool tooBig = false;
    while ((count = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        if (bytes.size() + count > kMaxFile) {
            tooBig = true;
            break;
        }
        bytes.append(chunk, count);
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed)
        return kIniReadFailed;
    return tooBig ? kIniMalformed : kIniOk;
}

// Editors on Windows start UTF-8 files with this mark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A file's text. A byte-order mark at its start belongs to no line, so the
// first section is found behind it; a rewrite puts it back.
struct IniText {
    bool byteOrderMark = false;
    std::string bytes; // the text after the mark

    std::string_view view() const { return bytes; }
    std::string rewritten(const std::string& body) const
    {
        return byteOrderMark ? std::string(kByteOrderMark) + body : body;
    }
};

// One line of a text: it runs to its "\n" (not part of `text`; a carriage
// return before it is) or to the end. `end` is where the next line starts.
// Lines are walked in place, never copied out, so that a file of many short
// lines costs no more memory than its bytes.
struct Line {
    std::string_view text;
    size_t start = 0;
    size_t end = 0;
};

bool nextLine(std::string_view bytes, size_t& at, Line& line)
{
    if (at >= bytes.size())
        return false;
    const size_t feed = bytes.find('\n', at);
    const size_t stop = feed == std::string_view::npos ? bytes.size() : feed;
    line.text = bytes.substr(at, stop - at);
    line.start = at;
    line.end = feed == std::string_view::npos ? bytes.size() : feed + 1;
    at = line.end;
    return true;
}

// Where the line before the one starting at `start` (> 0) starts.
size_t previousLineStart(std::string_view bytes, size_t start)
{
    if (start < 2)
        return 0;
    const size_t feed = bytes.rfind('\n', start - 2);
    return feed == std::string_view::npos ? 0 : feed + 1;
}

int loadText(const char* file, IniText& text)
{
    if (const int code = readBytes(file, text.bytes); code != kIniOk)
        return code;
    if (text.view().substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.byteOrderMark = true;
        text.bytes.erase(0, kByteOrderMark.size());
    }
    size_t at = 0;
    Line line;
    while (nextLine(text.view(), at, line))
        if (line.text.size() > kMaxLine)
            return kIniMalformed;
    return kIniOk;
}

// The bytes [from, to) of whole lines, the last one ended by "\n" if the
// file's last line had none.
void appendLines(std::string& out, std::string_view bytes, size_t from, size_t to)
{
    if (to <= from)
        return;
    out.append(bytes.substr(from, to - from));
    if (bytes[to - 1] != '\n')
        out += '\n';
}

int writeText(const char* file, const std::string& content)
{
    switch (zemto::files::replaceFile(file, content)) {
    case zemto::files::ReplaceResult::Ok:
        return kIniOk;
    case zemto::files::ReplaceResult::WriteFailed:
        return kIniWriteFailed;
    case zemto::files::ReplaceResult::CannotCreate:
    case zemto::files::ReplaceResult::RenameFailed:
        break;
    }
    return kIniCannotWrite;
}

// Rewrites the file without the lines [from, to), together with the comment
// and empty lines directly above `from`: they belong to what is removed. The
// file's first line is the last one the walk can take.
int writeWithout(const char* file, const IniText& text, size_t from, size_t to)
{
    const std::string_view bytes = text.view();
    while (from > 0) {
        const size_t above = previousLineStart(bytes, from);
        if (!blankOrComment(bytes.substr(above, from - 1 - above)))
            break;
        from = above;
    }
    std::string body;
    appendLines(body, bytes, 0, from);
    appendLines(body, bytes, to, bytes.size());
    return writeText(file, text.rewritten(body));
}

// The result of one key lookup; line numbers count from 1, offsets are into
// the text after any byte-order mark.
struct Lookup {
    int code = kIniOk;
    int sectionLine = 0;
    int keyLine = 0;
    int keyLines = 0;
    size_t sectionEnd = 0; // where the line after the section's header starts
    size_t keyStart = 0;   // where the key's first line starts
    size_t keyEnd = 0;     // where the line after its last continuation starts
    std::string value;
};

Lookup lookUp(std::string_view bytes, const std::string& section, const std::string& key)
{
    Lookup found;
    size_t at = 0;
    int number = 0;
    Line line;
    // The first header that names the section; a header line that does not
    // end with "]" makes the file malformed.
    for (;;) {
        if (!nextLine(bytes, at, line)) {
            noteEndOfFile();
            found.code = kIniNoSection;
            return found;
        }
        ++number;
        const std::string_view text = trimmed(line.text);
        if (text.empty() || text[0] != '[')
            continue;
        if (text.size() > 2 && text.back() != ']') {
            found.code = kIniMalformed;
            return found;
        }
        if ((text.size() > 2 ? text.substr(1, text.size() - 2) : std::string_view()) == section) {
            found.sectionLine = number;
            found.sectionEnd = line.end;
            break;
        }
    }
    // The key lines of the section, up to the next header.
    for (;;) {
        if (!nextLine(bytes, at, line)) {
            noteEndOfFile();
            found.code = kIniNoKey;
            return found;
        }
        found.keyLine = ++number;
        found.keyLines = 1;
        found.keyStart = line.start;
        found.keyEnd = line.end;
        const std::string_view first = trimmed(line.text);
        if (first.empty() || first[0] == ';')
            continue;
        if (first[0] == '[') {
            found.code = kIniNoKey;
            return found;
        }
        std::string text(first);
        if (text.back() == '+') {
            text.pop_back();
            for (;;) {
                if (!nextLine(bytes, at, line)) {
                    noteEndOfFile();
                    break;
                }
                ++number;
                ++found.keyLines;
                found.keyEnd = line.end;
                std::string_view next = rightTrimmed(line.text);
                const bool more = !next.empty() && next.back() == '+';
                if (more)
                    next.remove_suffix(1);
                if (text.size() + next.size() > kMaxJoined) {
                    found.code = kIniValueTooLong;
                    return found;
                }
                text += next;
                if (!more)
                    break;
            }
        }
        const size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == '=' || start + 1 == text.size()) {
            found.code = kIniMalformed;
            return found;
        }
        const size_t equals = text.find('=', start + 1);
        if (equals == std::string::npos) {
            found.code = kIniMalformed;
            return found;
        }
        if (trimmed(std::string_view(text).substr(start, equals - start)) == key) {
            const size_t value = text.find_first_not_of(" \t", equals + 1);
            found.value = value == std::string::npos ? std::string() : text.substr(value);
            return found;
        }
    }
}

void clearLineGlobals()
{
    CFG_section_line_no = 0;
    CFG_key_line_no = 0;
    CFG_key_lines = 0;
}

void publish(const Lookup& found)
{
    CFG_section_line_no = found.sectionLine;
    CFG_key_line_no = found.keyLine;
    CFG_key_lines = found.keyLines;
}

// Loads the file and looks the key up, keeping the line globals in step.
int loadAndLookUp(const char* file, const char* section, const char* key, IniText& text, Lookup& found)
{
    clearLineGlobals();
    if (const int code = loadText(file, text); code != kIniOk)
        return code;
    found = lookUp(text.view(), section, key);
    publish(found);
    return found.code;
}

bool hasAny(const char* text, const char* bytes)
{
    return std::strpbrk(text, bytes) != nullptr;
}

// Names that a header or key line can hold and that read back unchanged.
bool holdsSection(const char* section)
{
    return !hasAny(section, "]=\r\n");
}

bool holdsKey(const char* key)
{
    const size_t length = std::strlen(key);
    return length > 0 && !hasAny(key, "]=\r\n") && key[0] != ';' && key[0] != '[' && !isSpace(key[0]) &&
           !isSpace(key[length - 1]);
}

// A value may not break its line.
bool holdsValue(const char* value)
{
    return std::strlen(value) <= kIniMaxValue && !hasAny(value, "\r\n");
}

// A value whose text ends in "+" would join the next line to it. It is
// written with one more "+" and an empty line after it: the reader drops that
// "+", joins the empty line, and so gets the value back as it was.
bool endsInContinuationMark(const char* value)
{
    const std::string_view end = rightTrimmed(value);
    return !end.empty() && end.back() == '+';
}

// The line(s) that store key=value.
std::string keyLines(const char* key, const char* value)
{
    std::string lines = std::string(key) + "=" + value;
    return endsInContinuationMark(value) ? lines + "+\n\n" : lines + "\n";
}

bool fileMissing(const char* file)
{
    struct stat info {};
    return ::stat(file, &info) != 0 && errno == ENOENT;
}

// The "C" locale, for number texts that do not depend on LC_NUMERIC.
locale_t cLocale()
{
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// An optional "-" and decimal digits without a leading zero; "" and "-" are 0.
int parseInteger(const char* text, long* out)
{
    const char* digits = text[0] == '-' ? text + 1 : text;
    if (*digits == '\0') {
        *out = 0;
        return kIniOk;
    }
    for (const char* p = digits; *p; ++p)
        if (*p < '0' || *p > '9')
            return kIniNotInteger;
    if (digits[0] == '0' && digits[1] != '\0')
        return kIniNotInteger;
    errno = 0;
    const long number = std::strtol(text, nullptr, 10);
    if (errno == ERANGE)
        return kIniNotInteger;
    *out = number;
    return kIniOk;
}

} // namespace

int CFG_GetKey(const char* file, const char* section, const char* key, char* value, size_t size)
{
    clearLineGlobals();
    if (!file || !section || !key || !value)
        return kIniBadArgument;
    IniText text;
    Lookup found;
    if (const int code = loadAndLookUp(file, section, key, text, found); code != kIniOk)
        return code;
    if (found.value.size() >= size)
        return kIniBufferTooSmall;
    std::memcpy(value, found.value.c_str(), found.value.size() + 1);
    return kIniOk;
}

int CFG_SetKey(const char* file, const char* section, const char* key, const char* value)
{
    if (!file || !section || !key || !value)
        return kIniBadArgument;
    if (!holdsSection(section) || !holdsKey(key) || !holdsValue(value))
        return kIniBadArgument;
    // A value written with its continuation line is read back as one joined
    // text, which has a limit of its own.
    if (endsInContinuationMark(value) && std::strlen(key) + 1 + std::strlen(value) > kMaxJoined)
        return kIniBadArgument;
    zemto::files::FileLock lock(file, zemto::files::FileLock::WhenMissing::Create);
    if (lock.timedOut())
        return kIniCannotWrite;
    IniText text;
    Lookup found;
    int code = loadAndLookUp(file, section, key, text, found);
    // A file that exists but cannot be read is never replaced: its content
    // would be lost.
    if (code == kIniCannotRead && !fileMissing(file))
        return kIniCannotRead;

    const std::string_view bytes = text.view();
    const std::string keyLine = keyLines(key, value);
    std::string body;
    switch (code) {
    case kIniCannotRead:
    case kIniNoSection:
        // A new section at the end; a last line without its line break gets
        // one first, so the header starts a line of its own.
        appendLines(body, bytes, 0, bytes.size());
        body += std::string("[") + section + "]\n" + keyLine + "[End_" + section + "]\n";
        break;
    case kIniNoKey:
        // A new key goes right after the section's header.
        appendLines(body, bytes, 0, found.sectionEnd);
        body += keyLine;
        appendLines(body, bytes, found.sectionEnd, bytes.size());
        break;
    case kIniOk:
        // The key's line and its continuation lines give way to the new one.
        appendLines(body, bytes, 0, found.keyStart);
        body += keyLine;
        appendLines(body, bytes, found.keyEnd, bytes.size());
        break;
    default:
        return code;
    }
    return writeText(file, text.rewritten(body));
}

int CFG_DelKey(const char* file, const char* section, const char* key)
{
    if (!file || !section || !key)
        return kIniBadArgument;
    zemto::files::FileLock lock(file, zemto::files::FileLock::WhenMissing::Leave);
    if (lock.timedOut())
        return kIniCannotWrite;
    IniText text;
    Lookup found;
    if (const int code = loadAndLookUp(file, section, key, text, found); code != kIniOk)
        return code;
    return writeWithout(file, text, found.keyStart, found.keyEnd);
}

namespace {

// The first line whose trimmed text begins with `text`, with its number
// (from 1) in `number`; false, and the number of lines read, when none does.
bool seekIn(std::string_view bytes, std::string_view text, Line& found, int& number)
{
    size_t at = 0;
    number = 0;
    while (nextLine(bytes, at, found)) {
        ++number;
        if (trimmed(found.text).substr(0, text.size()) == text)
            return true;
    }
    noteEndOfFile();
    return false;
}

} // namespace

int CFG_DelSection(const char* file, const char* section)
{
    if (!file || !section)
        return kIniBadArgument;
    zemto::files::FileLock lock(file, zemto::files::FileLock::WhenMissing::Leave);
    if (lock.timedOut())
        return kIniCannotWrite;
    IniText text;
    if (loadText(file, text) != kIniOk)
        return kIniNoSection;
    const std::string_view bytes = text.view();
    Line header;
    Line end;
    int headerNumber = 0;
    int endNumber = 0;
    if (!seekIn(bytes, std::string("[") + section + "]", header, headerNumber))
        return kIniNoSection;
    // An end marker above its header marks nothing to delete: the section
    // has no end the routine can trust.
    if (!seekIn(bytes, std::string("[End_") + section + "]", end, endNumber) || endNumber < headerNumber)
        return kIniMalformed;
    return writeWithout(file, text, header.start, end.end);
}

int CFG_SeekLine(const char* file, const char* text, int* lineNo)
{
    if (!file || !text || !lineNo)
        return kIniBadArgument;
    IniText content;
    if (const int code = loadText(file, content); code != kIniOk)
        return code;
    Line line;
    int number = 0;
    if (!seekIn(content.view(), text, line, number)) {
        *lineNo = number + 1;
        return kIniNoLine;
    }
    *lineNo = number;
    return kIniOk;
}

int CFG_ReadLine(const char* file, int lineNo, char* line, size_t size)
{
    if (!file || !line || size == 0)
        return kIniBadArgument;
    if (lineNo <= 0) {
        line[0] = '\0';
        return kIniOk;
    }
    IniText text;
    if (const int code = loadText(file, text); code != kIniOk)
        return code;
    size_t at = 0;
    Line wanted;
    for (int number = 0; number < lineNo; ++number)
        if (!nextLine(text.view(), at, wanted))
            return kIniNoLine;
    if (wanted.text.size() >= size)
        return kIniBufferTooSmall;
    std::memcpy(line, wanted.text.data(), wanted.text.size());
    line[wanted.text.size()] = '\0';
    return kIniOk;
}

int CFG_CopyFile(const char* source, const char* target)
{
    if (!source || !target)
        return kIniBadArgument;
    std::string bytes;
    if (const int code = readBytes(source, bytes); code != kIniOk)
        return code;
    return writeText(target, bytes);
}

int CFG_FGetLine(FILE* stream, char* buffer, int size)
{
    if (!stream || !buffer || size < 1)
        return kIniBadArgument;
    std::memset(buffer, 0, static_cast<size_t>(size));
    if (!std::fgets(buffer, size, stream)) {
        std::printf("buffer:%s", buffer);
        return std::ferror(stream) ? -2 : -1;
    }
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n')
        buffer[--length] = '\0';
    return static_cast<int>(length);
}

int CFG_SplitKeyValue(char* line, char** key, char** value)
{
    if (!line || !key || !value)
        return kIniBadArgument;
    char* start = line;
    while (*start == ' ' || *start == '\t')
        ++start;
    if (*start == '\0')
        return 0;
    if (*start == '=')
        return -1;
    char* equals = std::strchr(start + 1, '=');
    if (!equals)
        return -2;
    *equals = '\0';
    char* rest = equals + 1;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    *key = start;
    *value = rest;
    return 1;
}

char* LTrim(char* text)
{
    if (!text)
        return text;
    size_t start = 0;
    while (text[start] && isSpace(text[start]))
        ++start;
    if (start > 0)
        std::memmove(text, text + start, std::strlen(text + start) + 1);
    return text;
}

char* RTrim(char* text)
{
    if (!text || !*text)
        return text;
    size_t end = std::strlen(text);
    while (end > 0 && isSpace(text[end - 1]))
        --end;
    text[end] = '\0';
    return text;
}

int CFG_GetInteger(const char* file, const char* section, const char* key, long* value)
{
    if (!value)
        return kIniBadArgument;
    char text[2048];
    if (const int code = CFG_GetKey(file, section, key, text, sizeof text); code != kIniOk)
        return code;
    return parseInteger(text, value);
}

int CFG_SetInteger(const char* file, const char* section, const char* key, long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    return CFG_SetKey(file, section, key, text);
}

int CFG_GetDouble(const char* file, const char* section, const char* key, double* value)
{
    if (!value)
        return kIniBadArgument;
    char text[2048];
    if (const int code = CFG_GetKey(file, section, key, text, sizeof text); code != kIniOk)
        return code;
    const locale_t locale = cLocale();
    *value = locale ? ::strtod_l(text, nullptr, locale) : std::strtod(text, nullptr);
    return kIniOk;
}

int CFG_SetDouble(const char* file, const char* section, const char* key, double value)
{
    char text[64];
    const locale_t locale = cLocale();
    const locale_t previous = locale ? ::uselocale(locale) : static_cast<locale_t>(nullptr);
    std::snprintf(text, sizeof text, "%g", value);
    if (locale)
        ::uselocale(previous);
    return CFG_SetKey(file, section, key, text);
}

int CFG_GetStringIP(const char* file, const char* section, char* address, size_t size)
{
    if (!file || !section || !address)
        return kIniBadArgument;
    if (const int code = CFG_GetKey(file, section, "ip", address, size); code != kIniOk)
        return code;
    return CFG_IsValidIpAddress(address) ? kIniOk : kIniNotValidIp;
}

int CFG_SetStringIP(const char* file, const char* section, const char* address)
{
    if (!file || !section || !CFG_IsValidIpAddress(address))
        return kIniBadArgument;
    return CFG_SetKey(file, section, "ip", address);
}

int CFG_IsValidIpAddress(const char* text)
{
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    if (length < 7 || length > 15)
        return 0;
    int groups = 0;
    const char* p = text;
    for (;;) {
        const char* start = p;
        int number = 0;
        while (*p >= '0' && *p <= '9') {
            if (p - start == 3)
                return 0;
            number = number * 10 + (*p - '0');
            ++p;
        }
        const long digits = p - start;
        if (digits == 0 || (digits > 1 && *start == '0') || number > 255)
            return 0;
        ++groups;
        if (*p == '\0')
            break;
        if (*p != '.')
            return 0;
        ++p;
    }
    return groups == 4 ? 1 : 0;
}

int CFG_GetPort(const char* file, const char* section, unsigned short* port, const char* key)
{
    if (!file || !section || !port || !key)
        return kIniBadArgument;
    char text[2048];
    if (const int code = CFG_GetKey(file, section, key, text, sizeof text); code != kIniOk)
        return code;
    long number = 0;
    if (const int code = parseInteger(text, &number); code != kIniOk)
        return code;
    if (number < 0 || number > 65535)
        return kIniPortRange;
    *port = static_cast<unsigned short>(number);
    return kIniOk;
}

int CFG_SetPort(const char* file, const char* section, unsigned short port)
{
    if (!file || !section)
        return kIniBadArgument;
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(port));
    return CFG_SetKey(file, section, "port", text);
}
