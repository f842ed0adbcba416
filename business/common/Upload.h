#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// The signed HTTP upload of files to the platform's upload server.
//
// One POST to "/upload" per upload, the data bytes as the body (content type
// "multipart/form-data", no framing), and the header
//     Authorization: timestamp=<seconds>&sign=<md5>&extname=<extension>
// where sign is the lowercase hex MD5 of the timestamp text, the upload
// secret and four sample bytes of the data (bytes 0, 1, n-2 and n-1). The
// server answers {"code": int, "msg": text, "url": text}.
//
// The server's host, port (80 when absent) and the secret are the
// deployment settings "upload.server.host", "upload.server.port" and
// "upload.sign.secret", read at each upload.
//
// Results: the reply's "code" (0 is success; the caller also wants a
// non-empty address), with "msg" in `message` and "url" in `address`; or -1:
//   - fewer than 4 data bytes (or a negative length): message
//     "data is invalid.", address "", nothing sent;
//   - an extension name that is not letters and digits only: message
//     "extname is invalid.", address "", nothing sent (it goes into a header);
//   - a setting missing or unusable, no reply, a reply with a content
//     encoding (the client does not inflate), an empty body or one that is
//     not a JSON object: address and message unchanged;
//   - a reply whose "code" is not an integer, or whose "msg" or "url" is an
//     object or array: what was read before it stays assigned.
// The HTTP status is not looked at: the JSON body decides.
//
// The request goes through libcurl, one connection per upload, never through
// a proxy, and a redirect is not followed. A reply whose status line and
// headers together pass 64 KiB ends the upload with -1 as soon as it does.
namespace zemto::business {

// Uploads the regular file at `path`. Anything else (a missing file, a
// folder, a named pipe or device) gives -1 at once, outputs unchanged.
int httpPost(const std::string& path, const std::string& extName, std::string& address,
             std::string& message);

int httpPostData(const char* data, int length, const std::string& extName, std::string& address,
                 std::string& message);

// Bounds of one upload, so that a hostile or stuck server cannot hold the
// caller or its memory: the whole exchange ends after `deadline` (a
// connection alone may take up to 300 seconds; once it stands, 5 seconds in
// which no byte moves either way end the exchange too), and a reply body
// longer than `maxReplyBytes` is refused. Each ends the upload with -1.
struct UploadLimits {
    std::chrono::milliseconds deadline{std::chrono::seconds(360)};
    size_t maxReplyBytes = size_t{1} << 20;
};

// httpPostData within other bounds than the usual ones.
int httpPostData(const char* data, int length, const std::string& extName, std::string& address,
                 std::string& message, const UploadLimits& limits);

// Whether an extension name may go into the authorization header: anything
// but control characters (CR and LF among them), blanks and ";".
bool isValidExtName(const std::string& extName);

// The authorization header value for `data` at `timestamp` (seconds since
// 1970) under `secret`; at most 127 characters, a long extension name is cut.
// `data` holds at least 4 bytes.
std::string uploadAuthorization(const std::string& data, long long timestamp, const std::string& secret,
                                const std::string& extName);

} // namespace zemto::business
