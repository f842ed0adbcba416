#include "utils/Utils.h"

#include "hash/MD5.h"
#include "io/FileReplacement.h"
#include "io/IO.h"
#include "io/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace mivat::utils {

void splitString(const std::string& text, std::vector<std::string>& parts,
                 const std::string& delimiter)
{
    parts.clear();
    if (delimiter.empty()) {
        // No way to advance through the text: it stays one piece.
        if (!text.empty())
            parts.push_back(text);
        return;
    }
    std::string::size_type start = 0;
    std::string::size_type found;
    while ((found = text.find(delimiter, start)) != std::string::npos) {
        parts.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    if (start < text.size())
        parts.push_back(text.substr(start));
}

void replaceString(std::string& text, const std::string& search,
                   const std::string& replacement, int count)
{
    if (search.empty())
        return;
    int done = 0;
    std::string::size_type pos = 0;
    while ((pos = text.find(search, pos)) != std::string::npos) {
        text.replace(pos, search.size(), replacement);
        pos += replacement.size();
        if (count > 0 && ++done >= count)
            break;
    }
}

std::string trim(std::string text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

namespace {

// Length of the UTF-8 sequence that `lead` starts; 1 for ASCII and for bytes
// that cannot start a sequence (stray continuation bytes, 11111xxx).
size_t sequenceLength(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

uint64_t stringLength_utf8(const std::string& text)
{
    uint64_t characters = 0;
    for (size_t i = 0; i < text.size(); i += sequenceLength(static_cast<unsigned char>(text[i])))
        ++characters;
    return characters;
}

std::string stringCut_utf8(const std::string& text, uint64_t width)
{
    if (width == 0)
        return std::string();
    size_t pos = 0;
    uint64_t columns = 0;
    while (pos < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[pos]);
        const size_t length = sequenceLength(lead);
        if (lead < 0x80)
            columns += 1;
        else if (length > 1)
            columns += 2;
        // A sequence cut short by the end of the text ends the walk there.
        pos = std::min(pos + length, text.size());
        if (columns >= width)
            break;
    }
    return text.substr(0, pos);
}

std::string readFile(const std::string& path)
{
    // Only regular files have a meaningful size; folders, devices and FIFOs
    // (refused without waiting for a writer) read as empty.
    struct stat status {};
    const io::UniqueFd fd = io::openRegularFile(path, &status);
    if (!fd.valid() || status.st_size <= 0)
        return std::string();
    std::string data(static_cast<size_t>(status.st_size), '\0');
    // The file may have shrunk since its size was taken; a read that fails
    // keeps what came before it.
    size_t filled = 0;
    io::readUpTo(fd.get(), data.data(), data.size(), filled);
    data.resize(filled);
    return data;
}

void writeFile(const std::string& path, const std::string& data)
{
    writeFile(path, data.data(), data.size());
}

void writeFile(const std::string& path, const void* data, uint64_t length)
{
    // Through a replacement, so that a write that fails half-way leaves the
    // old file rather than a piece of the new one.
    io::replaceFile(path, std::string_view(static_cast<const char*>(data), static_cast<size_t>(length)));
}

std::string timeToString(int64_t seconds)
{
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm local {};
    if (::localtime_r(&value, &local) == nullptr)
        return std::string();
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

int64_t timeFromString(const std::string& text)
{
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute,
                &second);
    std::tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

void _sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

unsigned hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return 0;
}

} // namespace

uint64_t strToByte_hex(const std::string& hex, uint8_t* out, uint64_t count)
{
    // Never read past the text, whatever count the caller asks for.
    const uint64_t used = (count == 0 || count > hex.size()) ? hex.size() : count;
    const uint64_t bytes = used / 2;
    for (uint64_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(hexDigit(hex[2 * i]) << 4 | hexDigit(hex[2 * i + 1]));
    return bytes;
}

std::string byteToStr_hex(const void* data, uint64_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    text.reserve(static_cast<size_t>(count) * 2);
    for (uint64_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

std::string fileMD5(const std::string& path)
{
    const std::string data = readFile(path);
    return hash::MD5Utils.GenerateMD5(data.data(), data.size());
}

} // namespace mivat::utils
