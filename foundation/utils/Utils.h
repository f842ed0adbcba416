#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Free helpers for text, files, time and hexadecimal conversion.
namespace mivat::utils {

// Splits `text` at every occurrence of `delimiter` into `parts` (cleared
// first). Empty parts between delimiters are kept; a trailing empty part is
// not. An empty delimiter yields the whole text as one part (none when the
// text is empty as well).
void splitString(const std::string& text, std::vector<std::string>& parts,
                 const std::string& delimiter);

// Replaces occurrences of `search` by `replacement` in place, from the left.
// The search resumes after the inserted text, so a replacement that contains
// the search text is not replaced again. `count` >= 1 limits the number of
// replacements; 0 or less replaces all. An empty search text changes nothing.
void replaceString(std::string& text, const std::string& search,
                   const std::string& replacement, int count);

// The text without its leading and trailing blanks (U+0020 only).
std::string trim(std::string text);

bool startsWith(const std::string& text, const std::string& prefix);
bool endsWith(const std::string& text, const std::string& suffix);

// Number of characters, counted by UTF-8 lead bytes; a byte that cannot lead
// a sequence counts as one character.
uint64_t stringLength_utf8(const std::string& text);

// The leading part of the text that fills `width` display columns: ASCII is
// one column, every multi-byte character two. The character that reaches or
// passes the width is included; a sequence cut short at the end of the text
// is never read past.
std::string stringCut_utf8(const std::string& text, uint64_t width);

// Whole content of a regular file; empty when it cannot be read.
std::string readFile(const std::string& path);

// Puts the bytes in the place of the file (through io::replaceFile): the old
// file is replaced only by the whole new content, and stays as it was when
// the write fails. Failures are not reported.
void writeFile(const std::string& path, const std::string& data);
void writeFile(const std::string& path, const void* data, uint64_t length);

// Local time as "YYYY-mm-dd HH:MM:SS"; empty when the time cannot be converted.
std::string timeToString(int64_t seconds);

// Reads a local "YYYY-mm-dd HH:MM:SS" text back to seconds since 1970.
// Fields the text does not supply default to 1970-01-01 00:00:00.
int64_t timeFromString(const std::string& text);

// Blocks the calling thread; 0 or less returns at once.
void _sleep(int milliseconds);

// Parses pairs of hexadecimal characters (either case) into `out`.
// Uses the first `count` characters of `hex` (0 = all of them, and never more
// than the text holds); an odd last character is ignored. A character that is
// not a hexadecimal digit counts as 0. The caller gives room for
// used characters / 2 bytes, which is the returned count.
uint64_t strToByte_hex(const std::string& hex, uint8_t* out, uint64_t count = 0);

// Two uppercase hexadecimal characters per byte, no separator.
std::string byteToStr_hex(const void* data, uint64_t count);

// MD5 of the file's bytes as 32 lowercase hexadecimal characters; a file that
// cannot be read gives the digest of no bytes.
std::string fileMD5(const std::string& path);

// Decimal text of a number as stream output writes it, without blanks around it.
template <class T>
std::string toString(const T& value)
{
    std::ostringstream out;
    out << value;
    return trim(out.str());
}

} // namespace mivat::utils
