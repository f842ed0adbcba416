#include "getData/RowMembers.h"

#include "getData/PlainJson.h"

#include <json/value.h>

namespace zemto::business {

namespace {

// One plain value of a row; false for a value that is not one. The first
// character tells which kind the value can only be.
bool readValue(PlainJson& text, std::string& decoded, MemberValue& value)
{
    if (text.next('"')) {
        std::string_view content;
        bool escaped = false;
        if (!text.string(content, escaped))
            return false;
        if (escaped) {
            const size_t start = decoded.size();
            PlainJson::decode(content, decoded);
            content = std::string_view(decoded).substr(start);
        }
        value.kind = MemberValue::Kind::Text;
        value.text = content;
        return true;
    }
    if (text.next('n')) {
        value.kind = MemberValue::Kind::Null;
        return text.literal("null");
    }
    if (text.next('t') || text.next('f')) {
        const bool yes = text.next('t');
        value.kind = MemberValue::Kind::Bool;
        value.number = yes ? 1 : 0;
        return text.literal(yes ? "true" : "false");
    }
    size_t digits = 0;
    if (!text.integer(digits, value.number) || digits > PlainJson::kExactDigits)
        return false;
    value.kind = MemberValue::Kind::Integer;
    return true;
}

// One bit for a member name, from its length and its outer characters: names
// of one row rarely share a bit, so most names need no comparison at all to
// be known as new.
uint64_t nameBit(std::string_view name)
{
    if (name.empty())
        return 1;
    const size_t mix = name.size() + static_cast<unsigned char>(name.front())
                       + 2 * static_cast<size_t>(static_cast<unsigned char>(name.back()));
    return uint64_t{1} << (mix % 64);
}

} // namespace

MemberValue MemberValue::of(const Json::Value& member)
{
    MemberValue value;
    if (member.isNull()) {
        value.kind = Kind::Null;
    } else if (member.isBool()) {
        value.kind = Kind::Bool;
        value.number = member.asBool() ? 1 : 0;
    } else if (member.isInt64()) {
        value.kind = Kind::Integer;
        value.number = member.asInt64();
    } else if (const char *begin = nullptr, *end = nullptr;
               member.isString() && member.getString(&begin, &end)) {
        value.kind = Kind::Text;
        value.text = std::string_view(begin, static_cast<size_t>(end - begin));
    } else {
        value.kind = Kind::Other;
    }
    return value;
}

bool RowMembers::read(std::string_view text)
{
    members_.clear();
    decoded_.clear();
    // Decoding never lengthens a text.
    decoded_.reserve(text.size());
    hint_ = 0;

    PlainJson json(text);
    auto fail = [this] {
        members_.clear();
        return false;
    };
    json.skipBlanks();
    if (!json.take('{'))
        return fail();
    json.skipBlanks();
    if (!json.take('}')) {
        // The nameBit of every name read so far.
        uint64_t names = 0;
        for (;;) {
            json.skipBlanks();
            std::string_view name;
            bool escaped = false;
            if (!json.string(name, escaped) || escaped)
                return fail();
            const uint64_t bit = nameBit(name);
            if ((names & bit) != 0 && isMember(name))
                return fail();
            names |= bit;
            json.skipBlanks();
            if (!json.take(':'))
                return fail();
            json.skipBlanks();
            // Read in place: the value is written once, where it stays.
            Member& member = members_.emplace_back();
            member.name = name;
            if (!readValue(json, decoded_, member.value))
                return fail();
            json.skipBlanks();
            if (json.take('}'))
                break;
            if (!json.take(','))
                return fail();
        }
    }
    json.skipBlanks();
    if (!json.atEnd())
        return fail();
    return true;
}

bool RowMembers::isMember(std::string_view name) const
{
    for (const Member& member : members_) {
        if (member.name == name)
            return true;
    }
    return false;
}

MemberValue RowMembers::find(std::string_view name) const
{
    const size_t count = members_.size();
    if (hint_ < count && members_[hint_].name == name)
        return members_[hint_++].value;
    for (size_t at = 0; at < count; ++at) {
        if (members_[at].name == name) {
            hint_ = at + 1;
            return members_[at].value;
        }
    }
    return MemberValue();
}

} // namespace zemto::business
