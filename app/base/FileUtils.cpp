#include "FileUtils.h"

#include "FileLock.h"
#include "ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string_view>

#include <sys/stat.h>

namespace zemto::fileUtils {

namespace {

constexpr size_t kMaxLine = size_t(1) << 20;
constexpr size_t kMaxFile = size_t(16) << 20;

enum class Load { Ok, Missing, CannotOpen, Failed };

// The file's bytes, checked for a line over the cap. A missing file is empty.
Load loadBytes(const char* fileName, std::string& bytes)
{
    FILE* in = std::fopen(fileName, "rb");
    if (!in)
        return errno == ENOENT ? Load::Missing : Load::CannotOpen;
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
    if (failed || tooBig)
        return Load::Failed;
    for (size_t start = 0; start < bytes.size();) {
        const size_t feed = bytes.find('\n', start);
        const size_t end = feed == std::string::npos ? bytes.size() : feed;
        if (end - start > kMaxLine)
            return Load::Failed;
        start = end + 1;
    }
    return Load::Ok;
}

// Calls `visit(number, line)` for each line (from 1, without its "\n") until
// it returns false. Lines are walked in place, never copied out, so a file
// of many short lines costs no more memory than its bytes.
template <typename Visit>
void eachLine(std::string_view bytes, Visit visit)
{
    size_t start = 0;
    for (int number = 1; start < bytes.size(); ++number) {
        const size_t feed = bytes.find('\n', start);
        const size_t end = feed == std::string_view::npos ? bytes.size() : feed;
        if (!visit(number, bytes.substr(start, end - start)))
            return;
        start = end + 1;
    }
}

bool rewriteLine(const char* fileName, int lineNo, const std::string& text)
{
    if (!fileName)
        return false;
    // The lock spans the read and the write, so that a change made by
    // another process in between is not lost.
    zemto::files::FileLock lock(fileName, zemto::files::FileLock::WhenMissing::Create);
    if (lock.timedOut())
        return false;
    std::string bytes;
    if (const Load load = loadBytes(fileName, bytes); load != Load::Ok && load != Load::Missing)
        return false;
    std::string content;
    content.reserve(bytes.size() + text.size() + 1);
    eachLine(bytes, [&](int number, std::string_view line) {
        content += number == lineNo ? std::string_view(text) : line;
        content += '\n';
        return true;
    });
    return zemto::files::replaceFile(fileName, content) == zemto::files::ReplaceResult::Ok;
}

} // namespace

bool ReadLineData(const char* fileName, int lineNo, std::string& line)
{
    if (!fileName)
        return false;
    std::cout << "\nfileName -> " << fileName << std::flush;
    std::string bytes;
    const Load load = loadBytes(fileName, bytes);
    if (load == Load::Missing || load == Load::CannotOpen)
        std::cout << "\nopen file failure" << std::flush;
    if (load != Load::Ok || lineNo <= 0)
        return false;
    bool found = false;
    eachLine(bytes, [&](int number, std::string_view text) {
        if (number < lineNo)
            return true;
        line.assign(text);
        found = true;
        return false;
    });
    return found;
}

bool DelLineData(const char* fileName, int lineNo)
{
    return rewriteLine(fileName, lineNo, std::string());
}

bool ModifyLineData(const char* fileName, int lineNo, const char* text)
{
    return text && rewriteLine(fileName, lineNo, text);
}

std::string CharToStr(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace zemto::fileUtils
