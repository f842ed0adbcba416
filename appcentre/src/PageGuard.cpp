/*
 * Decides which page messages and addresses the window acts on. makePageToken creates the secret
 * that goes into a generated page, and parsePageMessage accepts a command only if it brings that
 * same token back. The two address checks are separate: isGeneratedPageUrl compares a file address
 * with the page's path, isBrowserUrl checks the form of a web address. Whatever does not fit is
 * refused as a whole, never repaired.
 */
#include "PageGuard.h"

#include <json/reader.h>
#include <json/value.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <random>
#include <sys/random.h>
#include <unistd.h>

namespace zemto::appcentre {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes `text`; false for a "%" not followed by two hex digits.
bool percentDecode(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" at the end is refused.
        if (i + 2 >= text.size())
            return false;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Reduces any run of leading slashes to one: "///tmp/a" becomes "/tmp/a", and "" becomes "/". A
// path without a leading slash gains none only by mistake of reading: find_first_not_of gives 0
// for it and it is returned unchanged.
std::string withOneLeadingSlash(const std::string& path)
{
    const size_t first = path.find_first_not_of('/');
    if (first == 0)
        return path;
    return "/" + (first == std::string::npos ? std::string() : path.substr(first));
}

// `prefix` must be given in lower case, as only the characters of `text` are lowered.
bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::string makePageToken()
{
    // 16 random bytes become 32 hex digits, two per byte.
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        // The call may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what is already filled.
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        filled += static_cast<size_t>(got);
    }
    // getrandom exists on every supported kernel; the device is the fallback.
    if (filled < sizeof bytes) {
        // Refills the whole array, including bytes getrandom had already delivered.
        std::random_device device("/dev/urandom");
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        token += kDigits[byte >> 4];
        token += kDigits[byte & 0x0F];
    }
    return token;
}

bool tokenMatches(const std::string& received, const std::string& expected)
{
    // An empty expected token matches nothing, not even an empty received one.
    if (expected.empty() || received.size() != expected.size())
        return false;
    // Collects the differences of all bytes instead of stopping at the first, so the time taken
    // does not tell how many leading characters were right.
    unsigned char difference = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(received[i] ^ expected[i]);
    return difference == 0;
}

std::optional<PageCommand> parsePageMessage(const std::string& message, const std::string& expectedToken)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(message.data(), message.data() + message.size(), &root, &errors) || !root.isObject())
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt; // nested deeper than the reader allows
    }

    // A missing key reads as a null value, which fails the type test like any wrong type. The
    // token is checked before the command is looked at.
    const Json::Value& token = root["token"];
    if (!token.isString() || !tokenMatches(token.asString(), expectedToken))
        return std::nullopt;
    const Json::Value& command = root["command"];
    const Json::Value& texts = root["texts"];
    if (!command.isInt() || !texts.isArray())
        return std::nullopt;

    PageCommand result;
    result.id = command.asInt();
    for (const Json::Value& text : texts) {
        // One element that is no string refuses the whole message, so handlers never see a
        // shortened list.
        if (!text.isString())
            return std::nullopt;
        result.texts.push_back(text.asString());
    }
    return result;
}

bool isGeneratedPageUrl(const std::string& url, const std::string& pagePath)
{
    static const std::string kScheme = "file://";
    if (url.compare(0, kScheme.size(), kScheme) != 0 || pagePath.empty() || pagePath[0] != '/')
        return false;
    std::string rest = url.substr(kScheme.size());
    rest = rest.substr(0, rest.find('#'));
    // An empty host only: "file://host/..." names another machine's file.
    if (rest.empty() || rest[0] != '/' || rest.find('?') != std::string::npos)
        return false;
    std::string path;
    if (!percentDecode(rest, path))
        return false;
    return withOneLeadingSlash(path) == withOneLeadingSlash(pagePath);
}

bool isBrowserUrl(const std::string& url)
{
    size_t hostStart = 0;
    if (startsWithNoCase(url, "http://"))
        hostStart = 7;
    else if (startsWithNoCase(url, "https://"))
        hostStart = 8;
    else
        return false;
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#')
        return false;
    for (const char c : url) {
        // Compared as unsigned: where char is signed, the bytes of non-ASCII characters would be
        // negative and count as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '`')
            return false;
    }
    return true;
}

} // namespace zemto::appcentre
