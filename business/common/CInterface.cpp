#include "common/CInterface.h"

#include "common/Init.h"
#include "common/JsonRead.h"
#include "database/JsonRows.h"
#include "utils/Utf8.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <new>

namespace zemto::business {

std::string g_strJsonData;

bool textFromC(const char* data, unsigned int count, std::string& out)
{
    if (count == 0) {
        out.clear();
        return true;
    }
    // A count of 2^31 or more is a negative int in the host's hands (-1 passed
    // as unsigned is 0xFFFFFFFF), never the length of a real buffer.
    if (data == nullptr || count > static_cast<unsigned int>(std::numeric_limits<int>::max())) {
        return false;
    }
    try {
        out.assign(data, count);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool textFromC(const char* data, int count, std::string& out)
{
    return count >= 0 && textFromC(data, static_cast<unsigned int>(count), out);
}

bool makeTexts(std::initializer_list<CText> texts)
{
    for (const CText& text : texts) {
        if (!textFromC(text.data, text.count, *text.out)) {
            return false;
        }
    }
    return true;
}

void storeJsonResult(const std::string& json, const std::string& description, int* length)
{
    Json::Value value;
    if (!json.empty()) {
        // The calls write these texts themselves; one that does not read as
        // a JSON object adds no members.
        readOutsideJson(json, value);
        if (!value.isObject()) {
            value = Json::Value();
        }
    }
    value["description"] = description;
    // Server texts go in as they came; a strict host parser refuses the
    // whole answer for one ill-formed UTF-8 sequence.
    g_strJsonData = mivat::utils::toValidUtf8(JsonValueToString(value));
    if (length != nullptr) {
        *length = static_cast<int>(g_strJsonData.size());
    }
}

void logInterfaceError(const char* function, const char* what)
{
    std::cout << "\nERROR " << function << ": " << what << std::flush;
}

} // namespace zemto::business

using namespace zemto::business;

ZEMTO_EXPORT void init(const char* folder, int count)
{
    guardExport("init", [&] {
        std::string text;
        if (!textFromC(folder, count, text)) {
            logInterfaceError("init", "the folder argument is not a text");
            return static_cast<int>(kArgumentRefused);
        }
        zemto::business::init(text);
        return 0;
    });
}

ZEMTO_EXPORT int _getJsonData(char* buffer, int size)
{
    // The length is compared as a signed 32-bit number, so a negative size
    // is always too small.
    const auto length = static_cast<int64_t>(g_strJsonData.size());
    if (length > size || (buffer == nullptr && length > 0)) {
        return kLocalError;
    }
    if (length > 0) {
        std::memcpy(buffer, g_strJsonData.data(), static_cast<size_t>(length));
    }
    g_strJsonData.clear();
    return 0;
}
