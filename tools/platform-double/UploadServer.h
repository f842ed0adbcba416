#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace platform_double {

// One upload as the server received it.
struct Upload {
    std::string path;
    // The headers as the client sent them (names as written).
    std::multimap<std::string, std::string> headers;
    std::string body;
    // The parts of the Authorization header ("timestamp=..&sign=..&extname=..").
    std::string timestamp;
    std::string sign;
    std::string extName;
    // Whether sign is the MD5 of timestamp + secret + body bytes 0, 1, n-2, n-1.
    bool signatureValid = false;

    // The first value of a header, "" when it is absent.
    std::string header(const std::string& name) const;
};

// How the server answers the next uploads, in place of its own verdict.
struct UploadReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    // Sends the body gzip-compressed with "Content-Encoding: gzip".
    bool gzip = false;
};

// The platform's upload server on 127.0.0.1: takes POST "/upload" with the
// file's bytes as the body and an Authorization header signed with the
// shared secret. A good signature over at least 4 bytes is answered
// {"code":0,"msg":"上传成功","url":"http://127.0.0.1:<port>/files/<md5>.<ext>"};
// a bad one with status 403 and {"code":-3,"msg":"签名错误","url":""}.
//
// The client sends its bytes as "multipart/form-data" without a boundary,
// which the HTTP library would refuse as a broken form: the server takes
// the body as plain bytes and keeps the sent content type in the record. It
// compresses nothing unless a script asks for gzip.
class UploadServer {
public:
    explicit UploadServer(std::string secret);
    ~UploadServer();

    UploadServer(const UploadServer&) = delete;
    UploadServer& operator=(const UploadServer&) = delete;

    // Listens on `port` (0: an ephemeral one); false when it cannot be had.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return port_; }

    // Answers every following upload with `reply` until cleared.
    void script(UploadReply reply);
    void clearScript();

    // Copies of the uploads received so far, oldest first.
    std::vector<Upload> uploads() const;

private:
    UploadReply answer(const Upload& upload) const;

    const std::string secret_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    uint16_t port_ = 0;

    mutable std::mutex lock_;
    std::vector<Upload> uploads_;
    std::optional<UploadReply> script_;
};

} // namespace platform_double
