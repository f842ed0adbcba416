#include "CCodeConverter.h"

#include "CStringHelper.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <utility>
#include <vector>

namespace {

// Converts all `length` bytes with `cd`, growing `out` as needed; false on
// an invalid or incomplete sequence or one with no form in the target.
bool runIconv(iconv_t cd, const char* data, size_t length, std::string& out)
{
    // A descriptor may come back from a failed conversion: start afresh.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.assign(length * 2 + 16, '\0');
    char* in = const_cast<char*>(data);
    size_t inLeft = length;
    size_t done = 0;
    // The second pass (no input) ends a stateful target's shift sequence.
    for (bool flushing = false;;) {
        char* target = &out[done];
        size_t outLeft = out.size() - done;
        const size_t result =
            flushing ? iconv(cd, nullptr, nullptr, &target, &outLeft) : iconv(cd, &in, &inLeft, &target, &outLeft);
        done = out.size() - outLeft;
        if (result != static_cast<size_t>(-1)) {
            if (flushing)
                break;
            flushing = true;
            continue;
        }
        if (errno != E2BIG)
            return false;
        out.resize(out.size() * 2);
    }
    out.resize(done);
    return true;
}

// The descriptors one thread has opened, kept for its next conversions:
// opening one costs many times what converting a header word does. Bounded;
// the least recently used goes first. Names iconv refuses are not kept.
class ConverterCache {
public:
    ConverterCache() = default;
    ~ConverterCache()
    {
        for (const Entry& entry : entries_)
            iconv_close(entry.cd);
    }
    ConverterCache(const ConverterCache&) = delete;
    ConverterCache& operator=(const ConverterCache&) = delete;

    // The descriptor from `from` to `to`, or (iconv_t)-1 when iconv knows
    // no such conversion.
    iconv_t get(const std::string& from, const std::string& to)
    {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].from == from && entries_[i].to == to) {
                std::swap(entries_[i], entries_[0]);
                return entries_[0].cd;
            }
        }
        const iconv_t cd = iconv_open(to.c_str(), from.c_str());
        if (cd == kNone)
            return kNone;
        if (entries_.size() >= kLimit) {
            iconv_close(entries_.back().cd);
            entries_.pop_back();
        }
        entries_.insert(entries_.begin(), Entry{from, to, cd});
        return cd;
    }

    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

private:
    static constexpr size_t kLimit = 8;
    struct Entry {
        std::string from;
        std::string to;
        iconv_t cd;
    };
    std::vector<Entry> entries_;
};

thread_local ConverterCache t_converters;

// The UTF-8 check as a state machine over Unicode's table of well-formed
// byte sequences. The lead byte gives the sequence's length and the range of
// its second byte, which shuts out the overlong forms (C0, C1, E0 80..9F,
// F0 80..8F), the surrogates (ED A0..BF) and everything above U+10FFFF
// (F4 90..BF, F5..FF); every later byte is a continuation byte, 80..BF.
//
// A state is a bit offset, a multiple of 6 below 64. The row of a byte holds,
// at the offset of each state, the state that byte leads to from it, so one
// step is a table load and a shift: the low six bits of row >> state. The
// error state is offset 0, and every row holds 0 there: once in it, the
// machine stays.
enum : uint8_t {
    kUtf8Error = 0,
    kUtf8Accept = 6,   // between sequences
    kUtf8Need1 = 12,   // one continuation byte to come
    kUtf8Need2 = 18,   // two
    kUtf8Need3 = 24,   // three
    kUtf8AfterE0 = 30, // second byte A0..BF, then one more
    kUtf8AfterED = 36, // second byte 80..9F, then one more
    kUtf8AfterF0 = 42, // second byte 90..BF, then two more
    kUtf8AfterF4 = 48, // second byte 80..8F, then two more
};

constexpr uint64_t transition(uint8_t from, uint8_t to)
{
    return uint64_t{to} << from;
}

constexpr std::array<uint64_t, 256> utf8Rows()
{
    std::array<uint64_t, 256> rows{};
    for (unsigned b = 0; b < 256; ++b) {
        uint64_t row = 0;
        if (b <= 0x7F)
            row |= transition(kUtf8Accept, kUtf8Accept);
        else if (b >= 0xC2 && b <= 0xDF)
            row |= transition(kUtf8Accept, kUtf8Need1);
        else if (b == 0xE0)
            row |= transition(kUtf8Accept, kUtf8AfterE0);
        else if (b == 0xED)
            row |= transition(kUtf8Accept, kUtf8AfterED);
        else if (b >= 0xE1 && b <= 0xEF)
            row |= transition(kUtf8Accept, kUtf8Need2);
        else if (b == 0xF0)
            row |= transition(kUtf8Accept, kUtf8AfterF0);
        else if (b >= 0xF1 && b <= 0xF3)
            row |= transition(kUtf8Accept, kUtf8Need3);
        else if (b == 0xF4)
            row |= transition(kUtf8Accept, kUtf8AfterF4);
        if (b >= 0x80 && b <= 0xBF) {
            row |= transition(kUtf8Need1, kUtf8Accept);
            row |= transition(kUtf8Need2, kUtf8Need1);
            row |= transition(kUtf8Need3, kUtf8Need2);
            if (b >= 0xA0)
                row |= transition(kUtf8AfterE0, kUtf8Need1);
            if (b <= 0x9F)
                row |= transition(kUtf8AfterED, kUtf8Need1);
            if (b >= 0x90)
                row |= transition(kUtf8AfterF0, kUtf8Need2);
            if (b <= 0x8F)
                row |= transition(kUtf8AfterF4, kUtf8Need2);
        }
        rows[b] = row;
    }
    return rows;
}

constexpr std::array<uint64_t, 256> kUtf8Rows = utf8Rows();

// One step. Only the low six bits of a state count: the bits above are left
// over from the row and never read. Masking them at each step would add an
// operation to the chain of steps, which each byte waits for, and cost about
// half as much again.
inline uint64_t nextUtf8State(uint64_t state, unsigned char byte)
{
    return kUtf8Rows[byte] >> (state & 63);
}

inline bool utf8StateIs(uint64_t state, uint8_t which)
{
    return (state & 63) == which;
}

bool isUtf8Name(const std::string& name)
{
    return CStringHelper::strncasecmp(name, "UTF-8") || CStringHelper::strncasecmp(name, "UTF8");
}

std::string cutAtZero(std::string text)
{
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

// The GB charsets: iconv maps every sequence of them it accepts to a
// Unicode scalar value, so its UTF-8 from them is well-formed (every one-,
// two- and four-byte sequence was tried; the tests hold a sample of them).
bool isGbName(const std::string& name)
{
    return CStringHelper::strncasecmp(name, "GBK") || CStringHelper::strncasecmp(name, "GB2312") ||
           CStringHelper::strncasecmp(name, "GB18030");
}

// Converts raw bytes and prints why it failed. iconv's UTF-8 is lax: it
// reads and writes sequences above U+10FFFF and five- and six-byte forms.
// UTF-8 input is therefore checked before it goes in. UTF-8 output is
// checked where iconv can write such forms: from wide text, UCS-4 and the
// like, which can hold any 31-bit value. From checked UTF-8 and from the GB
// charsets it cannot, so the output is not checked again there.
bool convertBytes(const std::string& from, const std::string& to, const char* data, size_t length, std::string& out,
                  const char* openFailed = "iconv_open failed!!!", const char* convertFailed = "iconv failed!!!")
{
    const iconv_t cd = t_converters.get(from, to);
    if (cd == ConverterCache::kNone) {
        std::cout << '\n' << openFailed << std::flush;
        return false;
    }
    const bool fromUtf8 = isUtf8Name(from);
    const bool checkOutput = isUtf8Name(to) && !fromUtf8 && !isGbName(from);
    std::string result;
    if ((fromUtf8 && !CCodeConverter::isWellFormedUtf8(data, length)) || !runIconv(cd, data, length, result) ||
        (checkOutput && !CCodeConverter::isWellFormedUtf8(result.data(), result.size()))) {
        std::cout << '\n' << convertFailed << std::flush;
        return false;
    }
    out = std::move(result);
    return true;
}

std::string wideBytes(const std::wstring& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::wstring fromWideBytes(const std::string& bytes)
{
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
}

int intoBuffer(const std::string& from, const std::string& to, const char* in, size_t inLength, char* out,
               size_t outSize, const char* openFailed, const char* convertFailed)
{
    if (out && outSize)
        std::memset(out, 0, outSize);
    if (!in || !out)
        return -1;
    std::string result;
    if (!convertBytes(from, to, in, inLength, result, openFailed, convertFailed))
        return -1;
    if (result.size() > outSize) {
        std::cout << '\n' << convertFailed << std::flush;
        return -1;
    }
    std::memcpy(out, result.data(), result.size());
    return 0;
}

} // namespace

bool CCodeConverter::convert(const std::string& from, const std::string& to, const std::string& text,
                             std::string& out)
{
    std::string result;
    if (!convertBytes(from, to, text.data(), text.size(), result))
        return false;
    out = cutAtZero(std::move(result));
    return true;
}

std::string CCodeConverter::transcoingIconv(const std::string& from, const std::string& to, const std::string& text)
{
    std::string out;
    if (convert(from, to, text, out))
        return out;
    std::cout << "\ntranscoingIconv from " << from << " to " << to << " error!" << std::flush;
    return isUtf8Name(to) ? std::string() : text;
}

bool CCodeConverter::toUtf8(const std::string& charset, const std::string& text, std::string& out)
{
    if (charset.empty()) {
        out = text;
        return true;
    }
    if (CStringHelper::strncasecmp(charset, "GB2312"))
        return convert("GBK", "UTF-8", text, out);
    // UTF-8 goes through iconv as well, which checks it.
    return convert(charset, "UTF-8", text, out);
}

std::string CCodeConverter::Utf8ToGbk(const std::string& text)
{
    return transcoingIconv("utf-8", "gbk", text);
}

std::string CCodeConverter::GbkToUtf8(const std::string& text)
{
    return transcoingIconv("gbk", "utf-8", text);
}

std::string CCodeConverter::GB2312ToUTF8(const std::string& text)
{
    return transcoingIconv("GBK", "UTF-8", text);
}

int CCodeConverter::GB2312ToUTF_8(std::string& out, const char* bytes, size_t length)
{
    out.clear();
    if (!bytes)
        return -1;
    if (!convert("gbk", "utf-8", std::string(bytes, length), out)) {
        std::cout << "\ntranscoingIconv from gbk to utf-8 error!" << std::flush;
        return -1;
    }
    return 0;
}

std::string CCodeConverter::UTF8ToGB(const std::string& text)
{
    return transcoingIconv("utf-8", "gbk", text);
}

std::string CCodeConverter::UTF8ToGb2312(const std::string& text)
{
    return transcoingIconv("utf-8", "gb2312", text);
}

std::string CCodeConverter::GBKToGb2312(const std::string& text)
{
    return transcoingIconv("gbk", "gb2312", text);
}

int CCodeConverter::code_convert(const char* from, const char* to, const char* in, size_t inLength, char* out,
                                 size_t outSize)
{
    if (!from || !to)
        return -1;
    return intoBuffer(from, to, in, inLength, out, outSize, "iconv_open failed!!!", "iconv failed!!!");
}

int CCodeConverter::UTF_8ToGB2312(char* out, size_t outSize, const char* in, size_t inLength)
{
    return intoBuffer("utf-8", "gb2312", in, inLength, out, outSize, "iconv_open fail", "iconv fail");
}

std::wstring CCodeConverter::GB18030ToUnicode(const std::string& text)
{
    std::string bytes;
    if (!convertBytes("GB18030", "WCHAR_T", text.data(), text.size(), bytes))
        return std::wstring();
    return fromWideBytes(bytes);
}

std::string CCodeConverter::UnicodeToGB18030(const std::wstring& text)
{
    std::string out;
    const std::string bytes = wideBytes(text);
    if (!convertBytes("WCHAR_T", "GB18030", bytes.data(), bytes.size(), out))
        return std::string();
    return cutAtZero(std::move(out));
}

std::string CCodeConverter::UnicodeToUtf8(const std::wstring& text)
{
    std::string out;
    const std::string bytes = wideBytes(text);
    if (!convertBytes("WCHAR_T", "UTF-8", bytes.data(), bytes.size(), out))
        return std::string();
    return cutAtZero(std::move(out));
}

std::string CCodeConverter::AnyToUTF8(const std::string& charset, const std::string& text)
{
    std::string out;
    if (toUtf8(charset, text, out))
        return out;
    if (CStringHelper::strncasecmp(charset, "GBK"))
        std::cout << "\nOn CParseMime::AnyToUTF8 GBKToUTF8 fail!" << std::flush;
    return std::string();
}

std::string CCodeConverter::AnyToGBK(const std::string& charset, const std::string& text)
{
    if (isUtf8Name(charset))
        return Utf8ToGbk(text);
    return text;
}

std::string CCodeConverter::AnyToGb2312(const std::string& charset, const std::string& text)
{
    if (isUtf8Name(charset))
        return UTF8ToGb2312(text);
    if (CStringHelper::strncasecmp(charset, "GBK"))
        return GBKToGb2312(text);
    return text;
}

std::string CCodeConverter::Utf8Transcoding(const std::string& text, int code)
{
    return code == 28 || code == 30 ? Utf8ToGbk(text) : text;
}

std::string CCodeConverter::TranscodingUtf8(const std::string& text, int code)
{
    return code == 28 || code == 30 ? GbkToUtf8(text) : text;
}

void CCodeConverter::UTF_8ToUnicode(wchar_t* out, const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    *out = static_cast<wchar_t>((b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F));
}

int CCodeConverter::UnicodeToUTF_8(char* out, wchar_t c)
{
    const auto code = static_cast<uint32_t>(c);
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | code >> 6);
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | code >> 12);
        out[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | code >> 18);
    out[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

bool CCodeConverter::isWellFormedUtf8(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = p + length;
    uint64_t state = kUtf8Accept;
    // Blocks of 16 bytes. A block of ASCII between whole sequences, the
    // common case in mail, is passed at once: no byte of it has its top bit
    // set, whatever the byte order of the two loads. Any other block goes
    // through the machine byte by byte, without a branch, so mixed Chinese
    // and ASCII text costs no mispredicted jumps. The block's bytes are
    // tested before the state: in mixed text that test fails block after
    // block, a jump the processor predicts, where the state at a block's
    // start varies at random.
    while (end - p >= 16) {
        uint64_t first;
        uint64_t second;
        std::memcpy(&first, p, sizeof first);
        std::memcpy(&second, p + 8, sizeof second);
        if (((first | second) & 0x8080808080808080u) == 0 && utf8StateIs(state, kUtf8Accept)) {
            p += 16;
            continue;
        }
        // Unrolled: a loop's own count and jump would cost about what a step
        // does.
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            state = nextUtf8State(state, p[i]);
        p += 16;
        if (utf8StateIs(state, kUtf8Error))
            return false;
    }
    for (; p < end; ++p)
        state = nextUtf8State(state, *p);
    return utf8StateIs(state, kUtf8Accept);
}

bool CCodeConverter::isIncludeChinese(const char* text)
{
    if (!text)
        return false;
    for (const char* p = text; p[0] && p[1]; ++p)
        if ((static_cast<unsigned char>(p[0]) & 0x80) && (static_cast<unsigned char>(p[1]) & 0x80))
            return true;
    return false;
}
