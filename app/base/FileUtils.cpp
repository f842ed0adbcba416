#include "FileUtils.h"

#include "ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <vector>

#include <sys/stat.h>

namespace zemto::fileUtils {

namespace {

constexpr size_t kMaxLine = size_t(1) << 20;
constexpr size_t kMaxFile = size_t(16) << 20;

enum class Load { Ok, Missing, CannotOpen, Failed };

// The file's lines without their "\n". A missing file has no lines.
Load loadLines(const char* fileName, std::vector<std::string>& lines)
{
    FILE* in = std::fopen(fileName, "rb");
    if (!in)
        return errno == ENOENT ? Load::Missing : Load::CannotOpen;
    std::string bytes;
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
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        if (end - start > kMaxLine)
            return Load::Failed;
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return Load::Ok;
}

bool rewriteLine(const char* fileName, int lineNo, const std::string& text)
{
    if (!fileName)
        return false;
    std::vector<std::string> lines;
    if (const Load load = loadLines(fileName, lines); load != Load::Ok && load != Load::Missing)
        return false;
    std::string content;
    for (size_t i = 0; i < lines.size(); ++i) {
        content += static_cast<size_t>(lineNo) == i + 1 ? text : lines[i];
        content += '\n';
    }
    return zemto::files::replaceFile(fileName, content) == zemto::files::ReplaceResult::Ok;
}

} // namespace

bool ReadLineData(const char* fileName, int lineNo, std::string& line)
{
    if (!fileName)
        return false;
    std::cout << "fileName -> " << fileName << "\n";
    std::vector<std::string> lines;
    const Load load = loadLines(fileName, lines);
    if (load == Load::Missing || load == Load::CannotOpen)
        std::cout << "open file failure\n";
    if (load != Load::Ok || lineNo <= 0 || static_cast<size_t>(lineNo) > lines.size())
        return false;
    line = lines[lineNo - 1];
    return true;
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
