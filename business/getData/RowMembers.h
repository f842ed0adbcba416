#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Json {
class Value;
}

namespace zemto::business {

// One member of a server row in the few forms a row model reads.
struct MemberValue {
    enum class Kind {
        Null,    // null, or no such member
        Bool,    // `number` is 0 or 1
        Integer, // `number`
        Text,    // `text`
        Other,   // any other value (a number of another kind, an array, an object)
    };
    Kind kind = Kind::Null;
    int64_t number = 0;
    std::string_view text;

    // The member as a parsed JSON value shows it; `member` must outlive the
    // result, whose text points into it.
    static MemberValue of(const Json::Value& member);
};

// A server row read straight from its text, without a JSON document: the
// members of a flat object, by name. Reading a row of many members this way
// costs a fraction of building its document, and gives the values the JSON
// reader gives.
class RowMembers {
public:
    // Reads `text`, which must outlive this object's use. False, leaving no
    // members, for anything but an object of the plain form (see PlainJson)
    // whose names are free of escapes and appear once, and whose values are
    // null, true, false, integers of at most 18 digits and strings: such a
    // row is read as a document instead.
    bool read(std::string_view text);

    // The member named `name`; Null when there is none.
    MemberValue find(std::string_view name) const;

private:
    struct Member {
        std::string_view name;
        MemberValue value;
    };

    bool isMember(std::string_view name) const;

    std::vector<Member> members_;
    // Decoded texts of strings with escapes; reserved to the row's size
    // before decoding, so the views into it stay put.
    std::string decoded_;
    // Where the next lookup looks first: rows list their members in the
    // order they are looked up, so most lookups hit at once.
    mutable size_t hint_ = 0;
};

} // namespace zemto::business
