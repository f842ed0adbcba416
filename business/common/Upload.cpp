#include "common/Upload.h"

#include "common/Globals.h"
#include "common/JsonRead.h"
#include "common/Wipe.h"
#include "io/IO.h"
#include "io/UniqueFd.h"
#include "hash/MD5.h"
#include "utils/CurlHandle.h"
#include "utils/Utils.h"

#include <curl/curl.h>
#include <json/reader.h>
#include <json/value.h>

#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace zemto::business {

namespace {

constexpr int kPostFailed = -1;
constexpr uint16_t kDefaultPort = 80;
constexpr long kConnectTimeoutSeconds = 300;
// Once connected, a link on which no byte moves for this long is given up,
// long before the deadline: a server that takes the request and never
// answers, or stops taking the body.
constexpr std::chrono::seconds kSilenceLimit{5};

// Where uploads go, and the secret that signs them.
struct UploadTarget {
    std::string host;
    uint16_t port = kDefaultPort;
    std::string secret;

    ~UploadTarget() { wipe(secret); }
};

// The settings of the upload server; none when one is missing or unusable.
std::optional<UploadTarget> uploadTarget()
{
    UploadTarget server;
    server.host = deploymentSetting("upload.server.host");
    server.secret = deploymentSetting("upload.sign.secret");
    const std::string port = deploymentSetting("upload.server.port");
    if (!port.empty()) {
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const unsigned long value = std::stoul(port);
        if (value == 0 || value > 65535) {
            return std::nullopt;
        }
        server.port = static_cast<uint16_t>(value);
    }
    if (server.host.empty() || server.secret.empty()) {
        return std::nullopt;
    }
    // The host goes into a URL: a character that would end the host part
    // there (or smuggle a user or path in) makes the setting unusable.
    const bool plainHost = std::all_of(server.host.begin(), server.host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':';
    });
    if (!plainHost) {
        return std::nullopt;
    }
    return server;
}

// The address of the upload; an IPv6 address is bracketed there.
std::string uploadUrl(const UploadTarget& server)
{
    const bool ipv6 = server.host.find(':') != std::string::npos;
    return std::string("http://") + (ipv6 ? "[" + server.host + "]" : server.host) + ":" +
           std::to_string(server.port) + "/upload";
}

long long secondsSince1970()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Reads the reply body into code, message and address as far as the values
// have the expected kinds; -1 at the first that does not.
int readReply(const std::string& body, std::string& address, std::string& message)
{
    if (body.empty()) {
        return kPostFailed;
    }
    Json::Value reply;
    if (!readOutsideJson(body, reply) || !reply.isObject()) {
        return kPostFailed;
    }
    // A missing or null "code" reads as 0, as the reader's integer view of
    // null gives; any other value must be an integer.
    int code = 0;
    const Json::Value& codeValue = reply["code"];
    if (!codeValue.isNull()) {
        if (!codeValue.isInt()) {
            return kPostFailed;
        }
        code = codeValue.asInt();
    }
    for (const auto& [key, target] : {std::pair<const char*, std::string*>{"msg", &message}, {"url", &address}}) {
        const Json::Value value = reply.get(key, Json::Value());
        if (value.isObject() || value.isArray()) {
            return kPostFailed;
        }
        *target = value.isNull() ? std::string() : value.asString();
    }
    return code;
}

struct HeaderListRelease {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Adds a header line to the request's list; false when it could not be had.
bool addHeader(std::unique_ptr<curl_slist, HeaderListRelease>& list, const std::string& line)
{
    curl_slist* longer = curl_slist_append(list.get(), line.c_str());
    if (longer == nullptr)
        return false;
    (void)list.release(); // `longer` holds the old nodes
    list.reset(longer);
    return true;
}

// The status line and headers of one reply, all lines together, may take
// this many bytes. A reply head is a few hundred bytes; the bound keeps a
// server that streams header lines from filling the memory. A single line
// that never ends is bounded by libcurl itself, which refuses a header line
// longer than 100 KiB before handing it over.
constexpr size_t kMaxReplyHeadBytes = 64 * 1024;

// What the reply brought, within its bounds.
struct ReplySink {
    size_t maxBodyBytes = 0;
    std::string body;
    size_t headBytes = 0;
    // The first Content-Encoding of the last reply head ("" when none).
    std::string encoding;
    bool encodingSeen = false;
    // Bytes that moved either way so far, and when that count last grew.
    uint64_t moved = 0;
    std::chrono::steady_clock::time_point lastMove;
};

// A header value without the blanks around it and the line end.
std::string trimmedValue(const char* text, size_t length)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t first = 0;
    while (first < length && blank(text[first]))
        ++first;
    while (length > first && blank(text[length - 1]))
        --length;
    return std::string(text + first, length - first);
}

// Takes one line of a reply head. A short count ends the transfer with an
// error, which is how a head past its bound ends the upload. libcurl is C:
// nothing may be thrown through it.
size_t takeHeadLine(char* line, size_t size, size_t count, void* target) noexcept
{
    auto* sink = static_cast<ReplySink*>(target);
    const size_t bytes = size * count;
    if (bytes > kMaxReplyHeadBytes - sink->headBytes)
        return 0;
    sink->headBytes += bytes;
    // An interim reply (100 Continue) comes first with a head of its own.
    if (bytes >= 5 && std::memcmp(line, "HTTP/", 5) == 0) {
        sink->encoding.clear();
        sink->encodingSeen = false;
        return bytes;
    }
    static const char kEncoding[] = "content-encoding:";
    constexpr size_t kEncodingLength = sizeof kEncoding - 1;
    if (!sink->encodingSeen && bytes >= kEncodingLength && ::strncasecmp(line, kEncoding, kEncodingLength) == 0) {
        try {
            sink->encoding = trimmedValue(line + kEncodingLength, bytes - kEncodingLength);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        sink->encodingSeen = true;
    }
    return bytes;
}

// Appends a piece of the body; past the bound the transfer ends.
size_t takeBody(char* data, size_t size, size_t count, void* target) noexcept
{
    auto* sink = static_cast<ReplySink*>(target);
    const size_t bytes = size * count;
    if (bytes > sink->maxBodyBytes - sink->body.size())
        return 0;
    try {
        sink->body.append(data, bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return bytes;
}

// Called by libcurl at least once a second during the exchange; non-zero
// ends it. Nothing moves before the connection stands, whose wait has a
// time-out of its own.
int watchSilence(void* target, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) noexcept
{
    auto* sink = static_cast<ReplySink*>(target);
    const uint64_t moved = static_cast<uint64_t>(received) + static_cast<uint64_t>(sent) + sink->headBytes;
    const auto now = std::chrono::steady_clock::now();
    if (moved != sink->moved) {
        sink->moved = moved;
        sink->lastMove = now;
        return 0;
    }
    return moved != 0 && now - sink->lastMove >= kSilenceLimit ? 1 : 0;
}

// Sets the options of the upload's one request; false when libcurl refuses
// one. The request on the wire: POST /upload HTTP/1.1 with Host, Accept,
// Authorization, Accept-Encoding, Content-Type, Connection: close, a
// User-Agent and the Content-Length of the body sent as it is.
bool configure(CURL* handle, const std::string& url, const curl_slist* headers, const std::string& data,
               ReplySink& sink, const UploadLimits& limits)
{
    const auto option = [handle](CURLoption name, auto value) {
        return curl_easy_setopt(handle, name, value) == CURLE_OK;
    };
    const long deadline = static_cast<long>(std::max<std::chrono::milliseconds::rep>(limits.deadline.count(), 1));
    return option(CURLOPT_URL, url.c_str())
        && mivat::utils::restrictProtocols(handle, mivat::utils::WebProtocols::Http)
        // The upload server is spoken to directly, never through a proxy
        // named in the environment, and a redirect is not followed: the
        // reply at hand is judged by its body.
        && option(CURLOPT_PROXY, "") && option(CURLOPT_FOLLOWLOCATION, 0L)
        && option(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1))
        && option(CURLOPT_FORBID_REUSE, 1L)
        // No signals, so that any thread may upload; the whole exchange ends
        // at the deadline, however slowly the server trickles.
        && option(CURLOPT_NOSIGNAL, 1L) && option(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds)
        && option(CURLOPT_TIMEOUT_MS, deadline)
        && option(CURLOPT_NOPROGRESS, 0L) && option(CURLOPT_XFERINFOFUNCTION, watchSilence)
        && option(CURLOPT_XFERINFODATA, &sink)
        && option(CURLOPT_USERAGENT, "libcurl/" LIBCURL_VERSION)
        && option(CURLOPT_HTTPHEADER, headers)
        && option(CURLOPT_POST, 1L)
        && option(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()))
        && option(CURLOPT_POSTFIELDS, data.data())
        // An encoded reply is refused, not inflated.
        && option(CURLOPT_HTTP_CONTENT_DECODING, 0L)
        && option(CURLOPT_HEADERFUNCTION, takeHeadLine) && option(CURLOPT_HEADERDATA, &sink)
        && option(CURLOPT_WRITEFUNCTION, takeBody) && option(CURLOPT_WRITEDATA, &sink)
        // A declared length past the bound is refused before the body comes.
        && option(CURLOPT_MAXFILESIZE_LARGE,
                  static_cast<curl_off_t>(std::min<uint64_t>(limits.maxReplyBytes, INT64_MAX)));
}

int post(const std::string& data, const std::string& extName, std::string& address, std::string& message,
         const UploadLimits& limits)
{
    if (data.size() < 4) {
        message = "data is invalid.";
        address.clear();
        return kPostFailed;
    }
    if (!isValidExtName(extName)) {
        message = "extname is invalid.";
        address.clear();
        return kPostFailed;
    }
    const std::optional<UploadTarget> server = uploadTarget();
    if (!server) {
        return kPostFailed;
    }

    std::unique_ptr<curl_slist, HeaderListRelease> headers;
    const std::string authorization = uploadAuthorization(data, secondsSince1970(), server->secret, extName);
    // "Expect:" keeps libcurl from asking for 100 Continue before a large body.
    const bool listed = addHeader(headers, "Authorization: " + authorization) &&
                        addHeader(headers, "Accept-Encoding: gzip, deflate") &&
                        addHeader(headers, "Content-Type: multipart/form-data") &&
                        addHeader(headers, "Connection: close") && addHeader(headers, "Expect:");
    ReplySink sink;
    sink.maxBodyBytes = limits.maxReplyBytes;
    const mivat::utils::CurlHandle handle(curl_easy_init());
    if (!listed || !handle || !configure(handle.get(), uploadUrl(*server), headers.get(), data, sink, limits)) {
        return kPostFailed;
    }
    if (curl_easy_perform(handle.get()) != CURLE_OK) {
        return kPostFailed;
    }
    if (!sink.encoding.empty() && sink.encoding != "identity") {
        return kPostFailed;
    }
    return readReply(sink.body, address, message);
}

} // namespace

bool isValidExtName(const std::string& extName)
{
    // Only what could end the header line or split the value apart is
    // refused; names such as "tar.gz" go as they are.
    for (const char c : extName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == ' ' || c == ';') {
            return false;
        }
    }
    return true;
}

std::string uploadAuthorization(const std::string& data, long long timestamp, const std::string& secret,
                                const std::string& extName)
{
    const std::string time = mivat::utils::toString(timestamp);
    const size_t n = data.size();
    std::string material = time + secret;
    material += data[0];
    material += data[1];
    material += data[n - 2];
    material += data[n - 1];
    const std::string sign = mivat::hash::MD5Utils.GenerateMD5(material.data(), material.size());
    wipe(material);

    // The value is formed in 128 bytes: a long extension name is cut.
    char value[128];
    std::snprintf(value, sizeof value, "timestamp=%s&sign=%s&extname=%s", time.c_str(), sign.c_str(),
                  extName.c_str());
    return value;
}

int httpPostData(const char* data, int length, const std::string& extName, std::string& address,
                 std::string& message)
{
    return httpPostData(data, length, extName, address, message, UploadLimits());
}

int httpPostData(const char* data, int length, const std::string& extName, std::string& address,
                 std::string& message, const UploadLimits& limits)
{
    if (length < 0 || (data == nullptr && length > 0)) {
        message = "data is invalid.";
        address.clear();
        return kPostFailed;
    }
    const std::string bytes = length == 0 ? std::string() : std::string(data, static_cast<size_t>(length));
    return post(bytes, extName, address, message, limits);
}

int httpPost(const std::string& path, const std::string& extName, std::string& address,
             std::string& message)
{
    // Only a regular file has a length to size the buffer from; a named pipe
    // or a device is refused without waiting in open().
    struct stat status {};
    const mivat::io::UniqueFd file = mivat::io::openRegularFile(path, &status);
    if (!file.valid()) {
        return kPostFailed;
    }
    std::string bytes(static_cast<size_t>(status.st_size), '\0');
    // Shrunk or unreadable while being read: not the file that was sized.
    size_t got = 0;
    if (!mivat::io::readUpTo(file.get(), bytes.data(), bytes.size(), got) || got != bytes.size()) {
        return kPostFailed;
    }
    return post(bytes, extName, address, message, UploadLimits());
}

} // namespace zemto::business
