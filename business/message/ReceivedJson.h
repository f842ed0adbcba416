#pragma once

#include <json/value.h>

#include <cstdint>
#include <stdexcept>
#include <string>

// Reading the JSON that the messaging server delivers (and a front end hands
// to the message store) with its types checked. Values are read as texts:
// a string as it is, a whole number as its decimal text, a fraction as its
// shortest decimal text (1.5), a bool as "true" or "false", a missing key or
// null as "". An object or array where a text is expected is bad input:
// the reader throws BadReceivedJson, which the
// store's entry points turn into kUndecodableReply (-1004) after discarding
// the call's transaction. jsoncpp's own conversions are never used on
// unchecked values, because they throw on objects, arrays and texts.
namespace zemto::business {

class BadReceivedJson : public std::runtime_error {
public:
    explicit BadReceivedJson(const std::string& what) : std::runtime_error(what) {}
};

// Parses the whole text; false (and `out` null) for anything that is not
// one JSON value, nesting too deep included. Never throws.
bool parseReceivedJson(const std::string& text, Json::Value& out);

// The member `key` of `object` as text (rules above). `object` itself must
// be an object or null (a null object reads "" for every key).
std::string receivedText(const Json::Value& object, const char* key);

// The member as a whole number: a JSON integer or a decimal text. `fallback`
// for a missing key, null, "" or any other scalar that is not a whole
// number; bad input for objects and arrays.
int64_t receivedInteger(const Json::Value& object, const char* key, int64_t fallback);

// The member when it is an object or array, else null; a member of another
// type than `object`/array asked for is not an error (callers test).
const Json::Value& receivedMember(const Json::Value& object, const char* key);

// Throws BadReceivedJson unless `value` is an object.
void requireObject(const Json::Value& value, const char* what);

// Compact one-line JSON text of a value, UTF-8 written unchanged, without
// a final line feed.
std::string compactJson(const Json::Value& value);

} // namespace zemto::business
