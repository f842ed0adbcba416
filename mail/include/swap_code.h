#pragma once

#include <string>

// Decoding of mail header texts that hold MIME encoded words
// ("=?" charset "?" B or Q "?" encoded text "?=").
class swap_code {
public:
    // The UTF-8 form of a header text. Each encoded word is decoded and
    // converted from its charset; the white space between two adjacent
    // encoded words is dropped, all other text is kept as it stands ("Re: "
    // before a word, a name after it). A word that does not decode (an
    // unknown charset or encoding, bytes invalid in its charset) stays as it
    // was written, so no undecoded bytes pass as UTF-8.
    static std::string DecodeAndToLocal(const std::string& header);

    // The text with its transfer encoding undone: "base64" or "B" (Base64,
    // read up to the first "=" or character outside the alphabet), "Q"
    // (header form: "_" is a blank, "=XX" a byte), "quoted-printable" ("=XX"
    // a byte, "=" at a line end joins lines); compared without regard to
    // case. Any other encoding, "8bit" among them, returns the text unchanged.
    static std::string decode(const std::string& encoding, const std::string& text);

    // Off by default: when on, each encoded word is printed ("chs:",
    // "strCode:", "strContent:" lines). Header texts are mail content, so
    // they stay out of the output unless someone debugging asks for them.
    static void setTrace(bool on);
};
