// Arbitrary bytes as an ini file, with a section, key and value taken from
// the input. Every routine must stay inside the file and its buffers, and a
// key that CFG_SetKey stores must read back as the value given.
//
// Input: section NUL key NUL value NUL file bytes (missing parts are empty).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

#include "IniFile.h"

namespace {

std::string filePath()
{
    static const std::string path = [] {
        // Memory-backed where there is such a folder: every change is flushed
        // to disk, which on a real disk would slow each run down.
        char folder[] = "/dev/shm/fuzz_ini.XXXXXX";
        char fallback[] = "/tmp/fuzz_ini.XXXXXX";
        const char* made = ::mkdtemp(folder);
        if (made == nullptr)
            made = ::mkdtemp(fallback);
        if (made == nullptr)
            __builtin_trap();
        return std::string(made) + "/set.ini";
    }();
    return path;
}

std::string_view nextPart(std::string_view& input)
{
    const size_t end = input.find('\0');
    const std::string_view part = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return part;
}

void writeFile(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()))
        __builtin_trap();
    std::fclose(file);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isSpace(char c)
{
    return isBlank(c) || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What the reader gives back for a stored value: blanks and tabs after the
// "=" are skipped, and trailing white space goes with the line's trimming
// unless the value ends in "+" (then its continuation line keeps it).
std::string readBack(std::string value)
{
    size_t start = 0;
    while (start < value.size() && isBlank(value[start]))
        ++start;
    value.erase(0, start);
    size_t end = value.size();
    while (end > 0 && isSpace(value[end - 1]))
        --end;
    if (end == 0 || value[end - 1] != '+')
        value.resize(end);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string section(nextPart(input));
    const std::string key(nextPart(input));
    const std::string value(nextPart(input));
    const std::string path = filePath();
    writeFile(path, input);

    static char buffer[4096];
    (void)CFG_GetKey(path.c_str(), section.c_str(), key.c_str(), buffer, sizeof buffer);
    int lineNo = 0;
    (void)CFG_SeekLine(path.c_str(), section.c_str(), &lineNo);
    (void)CFG_ReadLine(path.c_str(), static_cast<int>(size % 8), buffer, sizeof buffer);
    long number = 0;
    (void)CFG_GetInteger(path.c_str(), section.c_str(), key.c_str(), &number);
    unsigned short port = 0;
    (void)CFG_GetPort(path.c_str(), section.c_str(), &port, key.c_str());

    if (CFG_SetKey(path.c_str(), section.c_str(), key.c_str(), value.c_str()) == 0) {
        std::memset(buffer, 0, sizeof buffer);
        if (CFG_GetKey(path.c_str(), section.c_str(), key.c_str(), buffer, sizeof buffer) != 0 ||
            readBack(value) != buffer)
            __builtin_trap();
    }
    (void)CFG_DelKey(path.c_str(), section.c_str(), key.c_str());
    (void)CFG_DelSection(path.c_str(), section.c_str());
    return 0;
}
