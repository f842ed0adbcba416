/*
 * Runs a loopback HTTP server that takes uploads by POST, checks their signature, records them and
 * answers with a scripted reply or a JSON text. A step before routing rewrites two headers so that
 * the library leaves body and answer as they are; the upload handler then puts the sent values
 * back into the record. Requests run on the library's threads while tests script and read from
 * their own, so the script and the recorded uploads are guarded by lock_. start() binds the port
 * before its thread begins to listen, and stop() joins that thread before the server is destroyed.
 */
#include "UploadServer.h"

#include "hash/MD5.h"

#include <httplib.h>
#include <zlib.h>

#include <chrono>

namespace platform_double {

namespace {

// Where the pre-routing step keeps the request's own values of the headers
// that it changes.
const char* const kSentContentType = "X-Double-Sent-Content-Type";
const char* const kSentAcceptEncoding = "X-Double-Sent-Accept-Encoding";

// The value of `key` in "k1=v1&k2=v2..."; "" when it is absent.
std::string authorizationPart(const std::string& value, const std::string& key)
{
    // For "timestamp=17&sign=ab" and the key "sign", the first part ends at index 12 and does not
    // match; the search goes on at 13 and returns "ab". The name must match in full, and a further
    // "=" stays in the value.
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find('&', start);
        if (end == std::string::npos) {
            end = value.size();
        }
        const std::string part = value.substr(start, end - start);
        const size_t equals = part.find('=');
        if (equals != std::string::npos && part.compare(0, equals, key) == 0) {
            return part.substr(equals + 1);
        }
        start = end + 1;
    }
    return "";
}

std::string gzip(const std::string& data)
{
    z_stream stream{};
    // Window bits 15 + 16: a gzip wrapper instead of zlib's.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return "";
    }
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH has room for
    // the whole output.
    std::string out(deflateBound(&stream, data.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts off the unused zero bytes at the end, which would otherwise be sent after the gzip
    // data.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string jsonReply(int code, const std::string& message, const std::string& url)
{
    return "{\"code\":" + std::to_string(code) + ",\"msg\":\"" + message + "\",\"url\":\"" + url + "\"}";
}

} // namespace

// An absent header and an empty one both give an empty text.
std::string Upload::header(const std::string& name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

UploadServer::UploadServer(std::string secret) : secret_(std::move(secret)) {}

UploadServer::~UploadServer()
{
    stop();
}

bool UploadServer::start(uint16_t port)
{
    server_ = std::make_unique<httplib::Server>();
    server_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        // The request object is the server's own and not const: the library
        // only hands it out as const. Taking the body as plain bytes needs a
        // content type without the multipart mark, and dropping the accepted
        // encodings keeps the library from compressing the answers.
        auto& editable = const_cast<httplib::Request&>(request);
        const auto type = editable.headers.find("Content-Type");
        if (type != editable.headers.end()) {
            editable.headers.emplace(kSentContentType, type->second);
            type->second = "application/octet-stream";
        }
        const auto encoding = editable.headers.find("Accept-Encoding");
        if (encoding != editable.headers.end()) {
            editable.headers.emplace(kSentAcceptEncoding, encoding->second);
            editable.headers.erase(encoding);
        }
        // Unhandled lets the library go on to read the body and call the route; Handled would end
        // the request here.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_->Post("/upload", [this](const httplib::Request& request, httplib::Response& response) {
        Upload upload;
        upload.path = request.path;
        // Restores what the client sent: a multipart type saved before routing is recorded as
        // Content-Type again, and the substituted application/octet-stream is left out.
        for (const auto& [name, value] : request.headers) {
            if (name == kSentContentType) {
                upload.headers.emplace("Content-Type", value);
            } else if (name == kSentAcceptEncoding) {
                upload.headers.emplace("Accept-Encoding", value);
            } else if (name != "Content-Type") {
                upload.headers.emplace(name, value);
            }
        }
        upload.body = request.body;
        const std::string authorization = request.get_header_value("Authorization");
        upload.timestamp = authorizationPart(authorization, "timestamp");
        upload.sign = authorizationPart(authorization, "sign");
        upload.extName = authorizationPart(authorization, "extname");
        const std::string& body = upload.body;
        // The signature covers the first two and last two body bytes. With timestamp "17", secret
        // "s" and body "abcdef", the signed text is "17sabef". Shorter bodies skip the check,
        // since four bytes are needed.
        if (body.size() >= 4) {
            const size_t n = body.size();
            const std::string signedText =
                upload.timestamp + secret_ + body[0] + body[1] + body[n - 2] + body[n - 1];
            upload.signatureValid =
                mivat::hash::MD5Utils.GenerateMD5(signedText.data(), signedText.size()) == upload.sign;
        }

        // answer() takes lock_ itself, so it must run before the block below locks it. It also has
        // to read the upload before that is moved into the list.
        const UploadReply reply = answer(upload);
        {
            std::lock_guard<std::mutex> lock(lock_);
            uploads_.push_back(std::move(upload));
        }
        response.status = reply.status;
        // The reply alone decides on compression, whatever encodings the client accepted. The
        // header is set by hand because the body is compressed here and not by the library.
        if (reply.gzip) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content(gzip(reply.body), reply.contentType.c_str());
        } else {
            response.set_content(reply.body, reply.contentType.c_str());
        }
    });

    // Port 0 lets the system choose. Both ways of binding give -1 on failure, which the next check
    // catches.
    const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                                : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        server_.reset();
        return false;
    }
    // Set before the thread starts, because answer() reads it there to build the file address.
    port_ = static_cast<uint16_t>(bound);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a server whose loop runs.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void UploadServer::stop()
{
    // Makes a second stop(), or one after a failed start(), do nothing.
    if (!server_) {
        return;
    }
    // This makes listen_after_bind return, so the join can finish. Resetting the server before the
    // join would destroy it while its thread still runs in it. Recorded uploads and the script
    // outlive the stop.
    server_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
    server_.reset();
    port_ = 0;
}

void UploadServer::script(UploadReply reply)
{
    std::lock_guard<std::mutex> lock(lock_);
    // Stays in force for all later uploads until replaced or cleared, as answer() copies it and
    // does not use it up.
    script_ = std::move(reply);
}

void UploadServer::clearScript()
{
    std::lock_guard<std::mutex> lock(lock_);
    script_.reset();
}

std::vector<Upload> UploadServer::uploads() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return uploads_;
}

UploadReply UploadServer::answer(const Upload& upload) const
{
    {
        // A script wins even over a wrong signature. The lock ends with this block, so the body is
        // hashed without holding it.
        std::lock_guard<std::mutex> lock(lock_);
        if (script_) {
            return *script_;
        }
    }
    UploadReply reply;
    if (!upload.signatureValid) {
        reply.status = 403;
        reply.body = jsonReply(-3, "签名错误", "");
        return reply;
    }
    // The address is derived from the content, so equal bodies with the same extension get the
    // same one while the port stays the same. start() registers no route that serves it.
    const std::string digest = mivat::hash::MD5Utils.GenerateMD5(upload.body.data(), upload.body.size());
    reply.body = jsonReply(0, "上传成功",
                           "http://127.0.0.1:" + std::to_string(port_) + "/files/" + digest + "." + upload.extName);
    return reply;
}

} // namespace platform_double
