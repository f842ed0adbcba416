#pragma once

#include <cstddef>
#include <string>

// Charset conversion for mail texts: UTF-8, GBK, GB2312, GB18030 and wide
// text (one code point per wchar_t), all through iconv. Any thread may
// convert: each keeps the few converters it opened for its next calls.
// Nothing here reads or changes the process locale.
//
// Texts come back cut at their first zero byte. A failed conversion prints
// its reason ("iconv_open failed!!!" or "iconv failed!!!", then
// "transcoingIconv from <from> to <to> error!") and gives back the input,
// except a conversion into UTF-8, which gives the empty text: bytes of
// another charset are never handed on as UTF-8. `convert` and `toUtf8`
// report failure as such. Only well-formed UTF-8 counts as such, whatever
// iconv would pass: UTF-8 going in is checked, and so is UTF-8 coming out
// of a charset from which iconv can write ill-formed forms (wide text).
class CCodeConverter {
public:
    // The text converted from charset `from` to `to` (any names iconv
    // knows) into `out`; false, `out` untouched, when iconv does not know a
    // name or the text holds a sequence that is invalid, cut short or has no
    // form in `to`.
    static bool convert(const std::string& from, const std::string& to, const std::string& text, std::string& out);

    // The UTF-8 form of a text in `charset` (compared without regard to
    // case; GB2312 is read as GBK, of which it is a subset, as senders label
    // GBK mail GB2312). An empty charset takes the text as it is. False for a
    // charset iconv does not know and for text that is not valid in it.
    static bool toUtf8(const std::string& charset, const std::string& text, std::string& out);

    static std::string transcoingIconv(const std::string& from, const std::string& to, const std::string& text);

    static std::string Utf8ToGbk(const std::string& text);
    static std::string GbkToUtf8(const std::string& text);
    static std::string GB2312ToUTF8(const std::string& text);
    // Converts `length` GBK bytes into `out`: 0, or -1 with `out` emptied.
    static int GB2312ToUTF_8(std::string& out, const char* bytes, size_t length);
    static std::string UTF8ToGB(const std::string& text);
    static std::string UTF8ToGb2312(const std::string& text);
    static std::string GBKToGb2312(const std::string& text);

    // Into a caller's buffer, which is cleared first and receives at most
    // `outSize` bytes; at most `inLength` input bytes are read. 0, or -1 when
    // the conversion fails or its result does not fit.
    static int code_convert(const char* from, const char* to, const char* in, size_t inLength, char* out,
                            size_t outSize);
    static int UTF_8ToGB2312(char* out, size_t outSize, const char* in, size_t inLength);

    // GB18030 (every code point, four-byte sequences included) to and from
    // wide text, and wide text to UTF-8. Empty on failure.
    static std::wstring GB18030ToUnicode(const std::string& text);
    static std::string UnicodeToGB18030(const std::wstring& text);
    static std::string UnicodeToUtf8(const std::wstring& text);

    // By charset name, compared without regard to case:
    //   AnyToUTF8: as toUtf8 ("" on failure, with a line for failed GBK);
    //   AnyToGBK: UTF-8 text converted, any other text unchanged;
    //   AnyToGb2312: UTF-8 and GBK text converted, any other unchanged.
    static std::string AnyToUTF8(const std::string& charset, const std::string& text);
    static std::string AnyToGBK(const std::string& charset, const std::string& text);
    static std::string AnyToGb2312(const std::string& charset, const std::string& text);

    // By code page number: 28 and 30 name GBK; other numbers leave the text
    // as it is. Utf8Transcoding converts UTF-8 into it, TranscodingUtf8 back.
    static std::string Utf8Transcoding(const std::string& text, int code);
    static std::string TranscodingUtf8(const std::string& text, int code);

    // The code point of one three-byte UTF-8 sequence (not validated).
    static void UTF_8ToUnicode(wchar_t* out, const char* bytes);
    // Writes the UTF-8 form of `c` (one to four bytes, `out` has room for
    // four) and returns its length; 0, nothing written, for a value that is
    // no Unicode scalar value (a surrogate, above U+10FFFF).
    static int UnicodeToUTF_8(char* out, wchar_t c);
    // True when the bytes are well-formed UTF-8: shortest forms of Unicode
    // scalar values only (no surrogates, nothing above U+10FFFF).
    static bool isWellFormedUtf8(const char* bytes, size_t length);
    // True when two adjacent bytes both have their top bit set.
    static bool isIncludeChinese(const char* text);
};
