#include "CsvWriter.h"

#include "myOperationDB.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace csvexport {

namespace {

// A sign, digits and at most one decimal point: what a spreadsheet reads as
// a number, not a formula, such as a mobile number "+8613800000000".
bool plainNumber(const std::string& text)
{
    bool digit = false;
    bool point = false;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// What a spreadsheet would run as a formula when it opens the file.
bool runsAsFormula(const std::string& text)
{
    if (text.empty())
        return false;
    const char c = text[0];
    if (c == '=' || c == '@' || c == '\t' || c == '\r')
        return true;
    return (c == '+' || c == '-') && !plainNumber(text);
}

// A "'" goes before a formula, and before a text that itself starts with
// "'", so that the import can take off exactly the one that was added.
bool guarded(const std::string& text)
{
    return runsAsFormula(text) || (!text.empty() && text[0] == '\'');
}

// Appends the field as written, without building it apart first: the
// export writes every cell of the address book through here.
void appendField(std::string& out, const std::string& text)
{
    bool quote = false;
    for (char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    if (quote)
        out += '"';
    if (guarded(text))
        out += '\'';
    if (!quote) {
        out += text;
        return;
    }
    size_t from = 0;
    for (size_t at; (at = text.find('"', from)) != std::string::npos; from = at + 1)
        out.append(text, from, at + 1 - from) += '"';
    out.append(text, from, std::string::npos) += '"';
}

// Creates a file of a fresh name beside `path` with `mode` (less the
// umask): its descriptor and name, or -1 with errno.
int createTemporary(const std::string& path, mode_t mode, std::string& name)
{
    static std::atomic<uint32_t> counter{0};
    static const uint32_t start = [] {
        try {
            return static_cast<uint32_t>(std::random_device{}());
        } catch (...) {
            return static_cast<uint32_t>(::getpid());
        }
    }();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", start + counter.fetch_add(1));
        name = path + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

std::string field(const std::string& text)
{
    std::string out;
    appendField(out, text);
    return out;
}

std::string fileText(const std::vector<std::vector<std::string>>& rows)
{
    std::string out = "姓名,邮箱地址,手机\n";
    size_t size = out.size();
    for (const auto& row : rows)
        for (size_t i = 1; i <= 3 && i < row.size(); ++i)
            size += row[i].size() + 4;
    out.reserve(size);
    static const std::string none;
    for (const auto& row : rows) {
        for (size_t i = 1; i <= 3; ++i) {
            appendField(out, i < row.size() ? row[i] : none);
            out += i < 3 ? ',' : '\n';
        }
    }
    return out;
}

bool storedContacts(std::vector<std::vector<std::string>>& rows)
{
    constexpr size_t kColumns = 4;
    myOperationDB db("database/user.db");
    ResultSet result;
    if (db.openFailed() ||
        db.execuSql(std::string("SELECT ID,NAME,MAILACCOUNT,PHONENUMBER FROM contacts ORDER BY ID"), &result) != 0)
        return false;
    rows.clear();
    for (size_t i = 0; i + kColumns <= result.values.size(); i += kColumns)
        rows.emplace_back(result.values.begin() + static_cast<std::ptrdiff_t>(i),
                          result.values.begin() + static_cast<std::ptrdiff_t>(i + kColumns));
    return true;
}

bool writeFile(const std::string& path, const std::string& text, std::string& error)
{
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    // A replaced file keeps its mode; a new one is created as any program
    // creates a document, with the umask taking off what the user keeps
    // private. The temporary file is never opened wider than the result.
    struct stat existing {};
    const bool replacing = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    const mode_t mode = replacing ? (existing.st_mode & 07777) : 0666;
    std::string temp;
    const int fd = createTemporary(path, mode & 0777, temp);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    if (replacing)
        ::fchmod(fd, mode);
    int err = 0;
    size_t done = 0;
    while (done < text.size() && !err) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0)
            err = EIO;
        else if (errno != EINTR)
            err = errno;
    }
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        error = std::strerror(err);
        ::unlink(temp.c_str());
    }
    const bool ok = err == 0;
    return ok;
}

std::string defaultName(const std::string& folder, const std::tm& date,
                        const std::function<bool(const std::string&)>& exists)
{
    const int mday = date.tm_mday;
    const std::string day = (mday < 10 ? "0" : "") + std::to_string(mday);
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    base += "Zemto云邮通讯录_" + std::to_string(date.tm_year + 1900) + std::to_string(date.tm_mon + 1) + day;
    std::string name = base + ".csv";
    // Bounded: a folder with this many exports gives the last name tried.
    for (int n = 1; n < 10000 && exists(name); ++n)
        name = base + "(" + std::to_string(n) + ").csv";
    return name;
}

} // namespace csvexport
