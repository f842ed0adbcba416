#include "message/ReceivedJson.h"

#include "message/StoreValues.h"

#include <json/reader.h>
#include <json/writer.h>

#include <charconv>
#include <memory>
#include <system_error>

namespace zemto::business {

namespace {

const Json::Value& nullValue()
{
    // Never destroyed: the unread pull's thread reads it until the process
    // is gone.
    static const auto& value = *new Json::Value;
    return value;
}

// The member without jsoncpp's operator[], which asserts on non-objects.
const Json::Value& memberOf(const Json::Value& object, const char* key)
{
    if (object.isNull())
        return nullValue();
    requireObject(object, key);
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    return member ? *member : nullValue();
}

// The shortest decimal text that reads back as the same double: 1.5 stays
// "1.5" and 0.1 stays "0.1", as a sender wrote them.
std::string shortestText(double value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string();
}

} // namespace

bool parseReceivedJson(const std::string& text, Json::Value& out)
{
    out = Json::Value();
    Json::CharReaderBuilder builder;
    // Nesting beyond this is no message the server sends; jsoncpp reports
    // the limit by throwing.
    builder["stackLimit"] = 200;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &out, &errors))
            return true;
    } catch (const std::exception&) {
    }
    out = Json::Value();
    return false;
}

std::string receivedText(const Json::Value& object, const char* key)
{
    const Json::Value& member = memberOf(object, key);
    if (member.isNull())
        return "";
    if (member.isString())
        return member.asString();
    if (member.isInt64())
        return std::to_string(member.asInt64());
    if (member.isUInt64())
        return std::to_string(member.asUInt64());
    if (member.isBool())
        return member.asBool() ? "true" : "false";
    if (member.isDouble())
        return shortestText(member.asDouble());
    throw BadReceivedJson(std::string("\"") + key + "\" is not a text");
}

int64_t receivedInteger(const Json::Value& object, const char* key, int64_t fallback)
{
    const Json::Value& member = memberOf(object, key);
    if (member.isInt64())
        return member.asInt64();
    if (member.isNull() || member.isUInt64())
        return fallback;
    // Every other scalar is read through its text, as a text would be.
    int64_t value = fallback;
    parseDecimal(receivedText(object, key), value);
    return value;
}

const Json::Value& receivedMember(const Json::Value& object, const char* key)
{
    const Json::Value& member = memberOf(object, key);
    return member.isObject() || member.isArray() ? member : nullValue();
}

void requireObject(const Json::Value& value, const char* what)
{
    if (!value.isObject())
        throw BadReceivedJson(std::string(what) + ": not a JSON object");
}

std::string compactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

} // namespace zemto::business
