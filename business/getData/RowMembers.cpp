#include "getData/RowMembers.h"

#include "getData/PlainJson.h"

#include <json/value.h>

namespace zemto::business {

namespace {

// One plain value of a row; false for a value that is not one.
bool readValue(PlainJson& text, std::string& decoded, MemberValue& value)
{
    if (text.literal("null")) {
        value.kind = MemberValue::Kind::Null;
        return true;
    }
    const bool yes = text.literal("true");
    if (yes || text.literal("false")) {
        value.kind = MemberValue::Kind::Bool;
        value.number = yes ? 1 : 0;
        return true;
    }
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
    size_t digits = 0;
    if (!text.integer(digits, value.number) || digits > PlainJson::kExactDigits)
        return false;
    value.kind = MemberValue::Kind::Integer;
    return true;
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
        for (;;) {
            json.skipBlanks();
            Member member;
            bool escaped = false;
            if (!json.string(member.name, escaped) || escaped)
                return fail();
            for (const Member& earlier : members_) {
                if (earlier.name == member.name)
                    return fail();
            }
            json.skipBlanks();
            if (!json.take(':'))
                return fail();
            json.skipBlanks();
            if (!readValue(json, decoded_, member.value))
                return fail();
            members_.push_back(member);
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

MemberValue RowMembers::find(std::string_view name) const
{
    for (size_t i = 0; i < members_.size(); ++i) {
        const size_t at = (hint_ + i) % members_.size();
        if (members_[at].name == name) {
            hint_ = at + 1;
            return members_[at].value;
        }
    }
    return MemberValue();
}

} // namespace zemto::business
