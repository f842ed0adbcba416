#pragma once

// Helpers of the exported C functions: texts from (pointer, count) pairs, the
// one result buffer, and the guard that keeps exceptions inside the library.

#include "common/Export.h"
#include "common/ResultCodes.h"

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <string>

namespace zemto::business {

// The result of the last exported call that has one: a JSON object text
// ended by one line feed. No lock: the host serialises its calls and fetches
// each result before the next call that writes one.
extern std::string g_strJsonData;

// Makes `out` from `count` bytes at `data`. A count of 0 gives "" without
// reading `data`. False when the text cannot be made: a null pointer with a
// non-zero count, a negative count (or an unsigned one of 2^31 or more), or
// a count too large to allocate.
bool textFromC(const char* data, unsigned int count, std::string& out);
bool textFromC(const char* data, int count, std::string& out);

// One (bytes, count) argument of an exported function and the text it becomes.
struct CText {
    const char* data;
    unsigned int count;
    std::string* out;
};

// Makes every text with textFromC, in order; false at the first that cannot
// be made (the texts after it are left as they were).
bool makeTexts(std::initializer_list<CText> texts);

// Replaces g_strJsonData with the call's JSON object plus "description" set
// to `description`, and writes the text's length through `length` when it
// is not null. An empty `json` gives an object with "description" alone.
void storeJsonResult(const std::string& json, const std::string& description, int* length);

// True when none of the text arguments of an exported function is null.
inline bool allTexts(std::initializer_list<const char*> texts)
{
    for (const char* text : texts) {
        if (text == nullptr)
            return false;
    }
    return true;
}

// Writes one error line of the interface layer to standard output.
void logInterfaceError(const char* function, const char* what);

// Runs `body` (returning int) and returns its result; an exception that
// escapes it becomes kInternalError and one log line, never a crossing of
// the C boundary.
template <typename Body>
int guardExport(const char* function, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& e) {
        logInterfaceError(function, e.what());
    } catch (...) {
        logInterfaceError(function, "unknown error");
    }
    return kInternalError;
}

} // namespace zemto::business

// Business start-up for C hosts: `count` bytes at `folder` name the folder
// that holds "zemto.client.conf" when none lies beside the executable. A
// start-up that fails (missing key, invalid key text, bad argument) is
// written to standard output as an "ERROR init" line and leaves the business
// layer unstarted; the host must then make no business call.
ZEMTO_EXPORT void init(const char* folder, int count);

// Copies the stored result into `buffer` (no NUL after it) and empties the
// store: 0. When the text is longer than `size` (or `size` is negative, or
// `buffer` is null while there is text): -200, and the text stays for a
// retry. With nothing stored: 0 and nothing copied.
ZEMTO_EXPORT int _getJsonData(char* buffer, int size);
