#pragma once

#include <string>

// Operations on text files addressed by line number. Lines are separated by
// "\n" and numbered from 1; a carriage return before the line break is part
// of the line. Lines are read whole up to 1 MiB; a file with a longer line is
// not read, and never rewritten. A rewrite holds an advisory lock on the file
// from its read to its write, so that concurrent changes by other processes
// are not lost, and writes through a symbolic link to the file it names.
namespace zemto::fileUtils {

// Puts line `lineNo` into `line`; false (and `line` unchanged) when the file
// cannot be read or has no such line.
bool ReadLineData(const char* fileName, int lineNo, std::string& line);

// Empties line `lineNo`; the line stays, so later lines keep their numbers.
// The file is rewritten whole, every line ending in "\n"; a file that does
// not exist is created empty. False when the file cannot be read or written:
// it is then left as it was.
bool DelLineData(const char* fileName, int lineNo);

// Replaces the text of line `lineNo`, as DelLineData rewrites the file.
bool ModifyLineData(const char* fileName, int lineNo, const char* text);

// A copy of the text up to its NUL; "" for a null pointer.
std::string CharToStr(const char* text);

} // namespace zemto::fileUtils
