#include "configuration/Configuration.h"

#include "io/FileClose.h"
#include "io/IO.h"
#include "io/UniqueFd.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

namespace mivat {

namespace {

// Longest piece handled as one line, as a 4096-byte line buffer allows.
constexpr size_t kMaxPiece = 4095;

using io::File;

// Opens a regular file for reading; null for anything else. The opens do
// not wait, so that a named pipe with no writer, or a device, cannot hold
// the caller in open().
File openRegular(const std::string& path)
{
    io::UniqueFd fd = io::openRegularFile(path);
    if (!fd.valid()) {
        // Only a missing file is created empty. One that exists but cannot
        // be read (a mode that lets the user write it but not read it) is
        // left as it is, and so is one that appears meanwhile: no O_TRUNC.
        if (errno != ENOENT)
            return nullptr;
        const io::UniqueFd created(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
        if (!created.valid())
            return nullptr;
        fd = io::openRegularFile(path);
        if (!fd.valid())
            return nullptr;
    }
    File file(::fdopen(fd.get(), "r"));
    if (file)
        fd.release();
    return file;
}

// Reads up to kMaxPiece bytes, stopping after a line feed. False at the end.
bool readPiece(std::FILE* in, std::string& piece)
{
    piece.clear();
    int c;
    while (piece.size() < kMaxPiece && (c = std::getc(in)) != EOF) {
        piece.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !piece.empty();
}

// Removes leading then trailing characters of `set` from `text`.
void trimSet(std::string& text, const char* set)
{
    const auto first = text.find_first_not_of(set);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(0, first);
    text.erase(text.find_last_not_of(set) + 1);
}

// Removes leading then trailing whole copies of `sequence`.
void trimSequence(std::string& text, const std::string& sequence)
{
    size_t start = 0;
    while (text.compare(start, sequence.size(), sequence) == 0)
        start += sequence.size();
    text.erase(0, start);
    while (text.size() >= sequence.size()
           && text.compare(text.size() - sequence.size(), sequence.size(), sequence) == 0)
        text.erase(text.size() - sequence.size());
}

} // namespace

Configuration::Configuration(const std::string& path)
{
    // Anything but a regular file reads as an empty one.
    const File in = openRegular(path);
    if (!in)
        return;
    std::string piece;
    while (readPiece(in.get(), piece)) {
        const auto equals = piece.find('=');
        if (equals == std::string::npos)
            continue;
        values_[trim_all(piece.substr(0, equals))] = trim_all(piece.substr(equals + 1));
    }
}

std::string Configuration::trim_all(const std::string& text)
{
    std::string result = text;
    trimSet(result, " ");
    trimSequence(result, "\xE3\x80\x80");
    trimSet(result, "\t");
    trimSet(result, "\v");
    trimSet(result, "\r\n");
    trimSet(result, "\r");
    trimSet(result, "\n");
    return result;
}

const std::string& Configuration::value(const std::string& key) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        throw std::out_of_range("map::at:  key not found");
    return found->second;
}

} // namespace mivat
