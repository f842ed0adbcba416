#include "utils/Download.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <curl/curl.h>
#include <unistd.h>

#include "io/FileClose.h"
#include "io/IO.h"
#include "utils/CurlHandle.h"

namespace mivat::utils {

namespace {

constexpr long kTimeoutSeconds = 30;

// Sets the options of one transfer; false when libcurl refuses one of them.
bool configure(CURL* handle, const std::string& url)
{
    bool ok = curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && restrictProtocols(handle, WebProtocols::HttpAndHttps);
    ok = ok && curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTimeoutSeconds) == CURLE_OK;
    // Without signals name resolution cannot be timed out by an alarm, but
    // the call is safe on any thread.
    ok = ok && curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // An error status ends the transfer early; the status is checked again
    // below, since only 2xx carries the resource itself.
    ok = ok && curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    return ok;
}

// Where the body goes, and how much of it may come.
struct Sink {
    std::FILE* file = nullptr;
    uint64_t written = 0;
    uint64_t maxBytes = 0;
};

// Appends a piece of the body to the file. A body that grows past the limit
// ends the transfer (a short count is an error to libcurl), also when the
// server declared no length or a false one.
size_t writeBody(char* data, size_t size, size_t count, void* target)
{
    auto* sink = static_cast<Sink*>(target);
    const size_t bytes = size * count;
    if (bytes > sink->maxBytes - sink->written)
        return 0;
    sink->written += bytes;
    return std::fwrite(data, 1, bytes, sink->file);
}

// Runs the transfer into the file; true only for a complete 2xx response
// of at most `maxBytes` whose bytes all reached the file.
bool transfer(const std::string& url, const std::string& temporary, uint64_t maxBytes)
{
    CurlHandle handle(curl_easy_init());
    if (!handle || !configure(handle.get(), url))
        return false;
    // "e" (glibc) opens the file close-on-exec: a process started during the
    // transfer, by the web view or a browser, must not inherit it.
    io::File file(std::fopen(temporary.c_str(), "wbe"));
    if (!file)
        return false;
    Sink sink{file.get(), 0, maxBytes};
    // A declared length beyond the limit is refused before the body comes.
    const auto declaredLimit = static_cast<curl_off_t>(std::min<uint64_t>(maxBytes, INT64_MAX));
    if (curl_easy_setopt(handle.get(), CURLOPT_MAXFILESIZE_LARGE, declaredLimit) != CURLE_OK ||
        curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, writeBody) != CURLE_OK ||
        curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink) != CURLE_OK)
        return false;
    if (curl_easy_perform(handle.get()) != CURLE_OK)
        return false;
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return false;
    // Buffered bytes that cannot be written make the download incomplete.
    // The bytes reach the disk before the rename puts the file in the
    // destination's place: otherwise a crash soon after could leave an
    // empty or partial file there, in place of the old one.
    const bool flushed = std::fflush(file.get()) == 0 && ::fsync(::fileno(file.get())) == 0;
    return std::fclose(file.release()) == 0 && flushed;
}

} // namespace

bool downloadFile(const std::string& url, const std::string& path, uint64_t maxBytes)
{
    const std::string folder = io::dirName(path);
    if (!io::fileExists(folder))
        io::createDirectories(folder);

    const std::string temporary = path + ".tmp";
    bool ok = transfer(url, temporary, maxBytes);
    // A complete empty body leaves the destination alone; the empty
    // temporary file stays as the trace of that answer.
    if (ok && io::fileLength(temporary) == 0)
        return true;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

void initCurl()
{
    curl_global_init(CURL_GLOBAL_ALL);
}

} // namespace mivat::utils
