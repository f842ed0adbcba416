#include "common/Upload.h"

#include "common/Globals.h"
#include "common/JsonRead.h"
#include "common/Wipe.h"
#include "compress/UniqueFd.h"
#include "hash/MD5.h"
#include "utils/Utils.h"

#include <httplib.h>
#include <json/reader.h>
#include <json/value.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace zemto::business {

namespace {

constexpr int kPostFailed = -1;
constexpr uint16_t kDefaultPort = 80;
constexpr time_t kConnectTimeoutSeconds = 300;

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
    return server;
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

// Ends the HTTP client's exchange once the deadline has passed. The client's
// own time-outs bound each wait for bytes, not the whole exchange, so a
// server that trickles its reply would otherwise hold the upload for ever.
class Watchdog {
public:
    Watchdog(httplib::Client& client, std::chrono::milliseconds deadline)
        : thread_([this, &client, deadline] { watch(client, deadline); })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void watch(httplib::Client& client, std::chrono::milliseconds deadline) noexcept
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, deadline, [this] { return done_; }))
            return;
        lock.unlock();
        // Shuts the socket down under the client's own lock, which is what
        // the client offers for a stop from another thread.
        client.stop();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_; // last: it starts once the members above exist
};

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

    httplib::Client client(server->host, server->port);
    client.set_connection_timeout(kConnectTimeoutSeconds, 0);
    // The reply is read as it comes; an encoded one is refused below.
    client.set_decompress(false);
    httplib::Request request;
    request.method = "POST";
    request.path = "/upload";
    request.headers = {
        {"Authorization", uploadAuthorization(data, secondsSince1970(), server->secret, extName)},
        {"Accept-Encoding", "gzip, deflate"},
        {"Content-Type", "multipart/form-data"},
    };
    request.body = data;
    // The reply is a small JSON object: a longer body ends the exchange.
    std::string body;
    request.content_receiver = [&body, &limits](const char* bytes, size_t length, uint64_t, uint64_t) {
        if (length > limits.maxReplyBytes - body.size())
            return false;
        body.append(bytes, length);
        return true;
    };
    httplib::Result reply{nullptr, httplib::Error::Unknown};
    try {
        const Watchdog watchdog(client, limits.deadline);
        reply = client.send(request);
    } catch (const std::system_error&) {
        return kPostFailed; // no thread for the watchdog
    }
    if (!reply) {
        return kPostFailed;
    }
    const std::string encoding = reply->get_header_value("Content-Encoding");
    if (!encoding.empty() && encoding != "identity") {
        return kPostFailed;
    }
    return readReply(body, address, message);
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
    // Opened without waiting, so that a named pipe with no writer (or a
    // device) does not hold the caller in open(); it is refused below. For
    // the regular file that remains, O_NONBLOCK changes nothing.
    const mivat::compress::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    // Only a regular file has a length to size the buffer from.
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return kPostFailed;
    }
    std::string bytes(static_cast<size_t>(status.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Shrunk or unreadable while being read: not the file that was sized.
            return kPostFailed;
        }
        done += static_cast<size_t>(got);
    }
    return post(bytes, extName, address, message, UploadLimits());
}

} // namespace zemto::business
