#pragma once

#include <memory>
#include <string>

#include "regex/Context.h"
#include "regex/MatchResult.h"

struct pcre2_real_code_8;

namespace mivat::regex {

// Flags of a compiled expression.
enum RegexFlag {
    NO_FLAG = 0,
    // Search from the end of the text towards its start: positions are tried
    // from right to left, and at each the pattern is matched forwards.
    RIGHTTOLEFT = 16,
};

template <typename CharT>
class CRegexpT;

// A compiled regular expression over bytes. The pattern language is PCRE2's
// (Perl-compatible); texts are matched byte by byte, without UTF-8 decoding.
// A compiled expression is read-only and may be matched from several threads.
template <>
class CRegexpT<char> {
public:
    CRegexpT() = default;
    // Compiles the pattern; an invalid pattern leaves the expression uncompiled.
    explicit CRegexpT(const char* pattern, int flags = NO_FLAG);

    // Replaces the compiled pattern. False, and nothing compiled, when the
    // pattern is null or invalid.
    bool Compile(const char* pattern, int flags = NO_FLAG);

    bool IsCompiled() const { return code_ != nullptr; }
    int GetFlags() const { return flags_; }
    int GetMaxGroupNumber() const { return maxGroup_; } // -1 when nothing is compiled

    // Finds the first position, from `start` in the search direction, at which
    // the pattern matches `text[0, length)`. A negative start means the
    // beginning of the search (0, or `length` right to left); a start beyond
    // the length searches nothing left to right and from `length` right to
    // left. Without a compiled pattern, with a negative length, or when the
    // engine gives up (its match limits), the result reports no match.
    MatchResultT Match(const char* text, int length, int start = -1,
                       CContext* context = nullptr) const;

private:
    struct Release {
        void operator()(pcre2_real_code_8* code) const;
    };
    std::unique_ptr<pcre2_real_code_8, Release> code_;
    int flags_ = NO_FLAG;
    int maxGroup_ = -1;
};

} // namespace mivat::regex
