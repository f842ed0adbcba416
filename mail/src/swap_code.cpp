#include "swap_code.h"

#include "CCodeConverter.h"
#include "CStringHelper.h"
#include "encode/Base64.h"

#include <atomic>
#include <iostream>

namespace {

std::atomic<bool> g_trace{false};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "=XX" escapes undone; an "=" that starts no escape stays as it is.
std::string quotedPrintable(const std::string& text, bool headerForm)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int high = c == '=' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (headerForm && c == '_') {
            out += ' ';
        } else if (low >= 0) {
            out += static_cast<char>(high << 4 | low);
            i += 2;
        } else if (!headerForm && c == '=' && text.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;
        } else if (!headerForm && c == '=' && text.compare(i + 1, 1, "\n") == 0) {
            i += 1;
        } else {
            out += c;
        }
    }
    return out;
}

struct EncodedWord {
    std::string charset;
    std::string encoding;
    std::string text;
    size_t end = 0; // one past the closing "?="
};

// Reads the encoded word that starts at `at` ("=?" there); false when the
// text there is not one. None of its three parts holds a "?" (an encoded
// text writes it as =3F or in Base64), so the word ends at the third "?"
// after its start, which "=" must follow. Each search thus stops at the
// next "?", and since every "=?" holds one, decoding a header scans each
// byte a bounded number of times however malformed its words are.
bool readWord(const std::string& header, size_t at, EncodedWord& word)
{
    const size_t charsetEnd = header.find('?', at + 2);
    if (charsetEnd == std::string::npos || charsetEnd == at + 2)
        return false;
    const size_t encodingEnd = header.find('?', charsetEnd + 1);
    if (encodingEnd == std::string::npos || encodingEnd == charsetEnd + 1)
        return false;
    const size_t textEnd = header.find('?', encodingEnd + 1);
    if (textEnd == std::string::npos || header.compare(textEnd, 2, "?=") != 0)
        return false;
    for (size_t i = at + 2; i < textEnd; ++i)
        if (isBlank(header[i]))
            return false;
    word.charset = header.substr(at + 2, charsetEnd - at - 2);
    // A language tag ("utf-8*zh") is no part of the charset's name.
    word.charset = word.charset.substr(0, word.charset.find('*'));
    word.encoding = header.substr(charsetEnd + 1, encodingEnd - charsetEnd - 1);
    word.text = header.substr(encodingEnd + 1, textEnd - encodingEnd - 1);
    word.end = textEnd + 2;
    return true;
}

bool decodeWord(const EncodedWord& word, std::string& out)
{
    if (g_trace)
        std::cout << "\nchs:" << word.charset << "\nstrCode:" << word.encoding << "\nstrContent:" << word.text
                  << std::flush;
    const bool known = CStringHelper::strncasecmp(word.encoding, "B") ||
                       CStringHelper::strncasecmp(word.encoding, "Q");
    if (!known || word.charset.empty())
        return false;
    return CCodeConverter::toUtf8(word.charset, swap_code::decode(word.encoding, word.text), out);
}

} // namespace

void swap_code::setTrace(bool on)
{
    g_trace = on;
}

std::string swap_code::decode(const std::string& encoding, const std::string& text)
{
    if (CStringHelper::strncasecmp(encoding, "base64") || CStringHelper::strncasecmp(encoding, "B")) {
        std::string out(text.size(), '\0');
        out.resize(static_cast<size_t>(mivat::encode::Base64::decode(text, out.data())));
        return out;
    }
    if (CStringHelper::strncasecmp(encoding, "Q"))
        return quotedPrintable(text, true);
    if (CStringHelper::strncasecmp(encoding, "quoted-printable"))
        return quotedPrintable(text, false);
    return text;
}

std::string swap_code::DecodeAndToLocal(const std::string& header)
{
    if (header.find("=?") == std::string::npos)
        return header;
    std::string result;
    // Blanks seen since the last text; they are dropped only between two
    // encoded words.
    std::string blanks;
    bool afterWord = false;
    size_t i = 0;
    while (i < header.size()) {
        EncodedWord word;
        std::string decoded;
        if (header.compare(i, 2, "=?") == 0 && readWord(header, i, word) && decodeWord(word, decoded)) {
            if (!afterWord)
                result += blanks;
            blanks.clear();
            result += decoded;
            afterWord = true;
            i = word.end;
            continue;
        }
        if (isBlank(header[i])) {
            blanks += header[i++];
            continue;
        }
        result += blanks;
        blanks.clear();
        result += header[i++];
        afterWord = false;
    }
    return result + blanks;
}
