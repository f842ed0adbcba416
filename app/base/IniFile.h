#pragma once

// Routines that read and change single keys of an ini-style text file in
// place. The file holds section headers ("[name]"), key lines ("key=value"),
// comment lines beginning with ";", continuation lines announced by a "+" at
// the end of the line before, and after every section the writer creates an
// end marker "[End_name]".
//
// Every change rewrites the whole file through a temporary file beside it
// that is renamed into place, so a failed change leaves the old file whole;
// a file behind a symbolic link is changed there and the link stays. Each
// change holds an advisory lock on the file from its read to its write, so
// that processes changing one file at the same time do not lose each
// other's change. A UTF-8 byte-order mark at the start of a file is skipped
// when reading and kept when rewriting.
//
// No file stays open between calls. The routines are not safe for concurrent
// use within a process (the three line globals are shared); call them from
// one thread.

#include <cstddef>
#include <cstdio>

// Result codes.
enum IniResult : int {
    kIniOk = 0,
    kIniNotValidIp = 1,       // the text under "ip" is not an IPv4 address (it is still in the buffer)
    kIniNoSection = -1,       // the section was not found (CFG_DelSection: or the file is unreadable)
    kIniNoKey = -2,           // the key was not found in the section
    kIniNoLine = -3,          // no line begins with the text / the file has fewer lines
    kIniCannotRead = -10,     // the file cannot be opened for reading
    kIniCannotWrite = -11,    // a file cannot be written or put in place
    kIniReadFailed = -12,     // a read failed
    kIniWriteFailed = -13,    // a write failed
    kIniMalformed = -14,      // malformed file, overlong line, or a section without its end marker
    kIniValueTooLong = -22,   // a continued value is longer than 2048 characters
    kIniBufferTooSmall = -23, // the value does not fit the caller's buffer (left untouched)
    kIniNotInteger = -100,    // the value is not a decimal integer that fits a long
    kIniBadArgument = -101,   // a null argument, or a name or value the format cannot hold
    kIniPortRange = -102,     // the port value is negative or above 65535
};

// Values written by CFG_SetKey hold at most this many characters.
inline constexpr size_t kIniMaxValue = 2046;

// What the last lookup of a key (CFG_GetKey, and the lookups inside
// CFG_SetKey and CFG_DelKey) found; all three are 0 before it starts.
// CFG_section_line_no: the number (from 1) of the section's header line.
// CFG_key_line_no: the last line the key search read; after a hit, the key's
// first line. CFG_key_lines: the lines that key occupies (1 + continuations).
extern int CFG_section_line_no;
extern int CFG_key_line_no;
extern int CFG_key_lines;

// The value of `key` in `section`, copied with its NUL into `value` (`size`
// bytes). On any failure the buffer is left as it was.
int CFG_GetKey(const char* file, const char* section, const char* key, char* value, size_t size);

// Writes key=value into the section: in place of the key's old line(s), or
// right after the section's header when the key is new, or as a new section
// at the end (creating the file) when the section is missing. A value ending
// in "+" is followed by one more "+" and an empty line, so that it reads back
// unchanged rather than joined with the line after it.
int CFG_SetKey(const char* file, const char* section, const char* key, const char* value);

// Removes the key, its continuation lines, and the comment and empty lines
// directly above it.
int CFG_DelKey(const char* file, const char* section, const char* key);

// Removes the section from its header through its end marker, with the
// comment and empty lines directly above the header.
int CFG_DelSection(const char* file, const char* section);

// The number of the first line whose trimmed text begins with `text`; when
// none does, -3 and the number the next line would have.
int CFG_SeekLine(const char* file, const char* text, int* lineNo);

// Line `lineNo` (from 1) without its line break into `line` (`size` bytes);
// a number of 0 or less gives the empty text. On failure the buffer is left
// as it was.
int CFG_ReadLine(const char* file, int lineNo, char* line, size_t size);

// Copies the file `source` over `target`.
int CFG_CopyFile(const char* source, const char* target);

// Reads one line of at most size - 1 bytes from `stream` into `buffer`,
// without its line break. Returns its length, -1 at the end of the file,
// -2 on a read error (and -101 for null arguments or a size below 1).
int CFG_FGetLine(FILE* stream, char* buffer, int size);

// Splits a key line in place at its first "=": 1 and `key`/`value` set; 0 for
// an empty or blank text; -1 when the first non-blank character is "="; -2
// when no "=" follows it (-101 for null arguments).
int CFG_SplitKeyValue(char* line, char** key, char** value);

// Trim white space in place; each returns its argument.
char* LTrim(char* text);
char* RTrim(char* text);

// Typed values. Integers are an optional "-" and decimal digits without a
// leading zero; an empty value reads as 0. Doubles are written with "%g" and
// read as strtod does, in the C locale whatever the process's locale.
int CFG_GetInteger(const char* file, const char* section, const char* key, long* value);
int CFG_SetInteger(const char* file, const char* section, const char* key, long value);
int CFG_GetDouble(const char* file, const char* section, const char* key, double* value);
int CFG_SetDouble(const char* file, const char* section, const char* key, double value);

// The key "ip" of the section: 0 for a valid IPv4 address, 1 otherwise.
int CFG_GetStringIP(const char* file, const char* section, char* address, size_t size);
int CFG_SetStringIP(const char* file, const char* section, const char* address);
// 1 for a dotted IPv4 address of four groups 0..255 without leading zeros.
int CFG_IsValidIpAddress(const char* text);

// CFG_GetPort reads the key the caller names; CFG_SetPort writes "port".
int CFG_GetPort(const char* file, const char* section, unsigned short* port, const char* key);
int CFG_SetPort(const char* file, const char* section, unsigned short port);
