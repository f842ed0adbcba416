/*
 * Parses outside text into a value, turning the reader's exceptions into false, and reads single
 * members of the result as text.
 */
#include "common/JsonRead.h"

#include <json/reader.h>

#include <exception>
#include <memory>
#include <string>

namespace zemto::business {

bool readOutsideJson(std::string_view text, Json::Value& out)
{
    out = Json::Value();
    try {
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (reader->parse(text.data(), text.data() + text.size(), &out, &errors))
            return true;
    } catch (const std::exception&) {
        // Nesting beyond the reader's stack limit, or no memory for the value.
    }
    // A failed parse may have filled part of the value, so it is cleared again.
    out = Json::Value();
    return false;
}

std::string memberText(const Json::Value& object, const char* name)
{
    // Looking up a name in an array or a string throws in jsoncpp.
    if (!object.isObject())
        return "";
    const Json::Value& member = object[name];
    if (member.isString())
        return member.asString();
    if (member.isUInt64())
        return std::to_string(member.asUInt64());
    // Only negative whole numbers still pass here: -5 gives "-5".
    if (member.isInt64())
        return std::to_string(member.asInt64());
    return "";
}

} // namespace zemto::business
