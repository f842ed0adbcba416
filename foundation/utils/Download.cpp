#include "utils/Download.h"

#include <cstdio>
#include <curl/curl.h>
#include <memory>

#include "io/IO.h"

namespace mivat::utils {

namespace {

constexpr long kTimeoutSeconds = 30;

struct CurlRelease {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Sets the options of one transfer; false when libcurl refuses one of them.
bool configure(CURL* handle, const std::string& url)
{
    bool ok = curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
    ok = ok && curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
    ok = ok && curl_easy_setopt(handle, CURLOPT_PROTOCOLS,
                                static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)) == CURLE_OK;
#endif
    ok = ok && curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTimeoutSeconds) == CURLE_OK;
    // Without signals name resolution cannot be timed out by an alarm, but
    // the call is safe on any thread.
    ok = ok && curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // An error status ends the transfer early; the status is checked again
    // below, since only 2xx carries the resource itself.
    ok = ok && curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    return ok;
}

// Runs the transfer into the file; true only for a complete 2xx response
// whose bytes all reached the file.
bool transfer(const std::string& url, const std::string& temporary)
{
    std::unique_ptr<CURL, CurlRelease> handle(curl_easy_init());
    if (!handle || !configure(handle.get(), url))
        return false;
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(temporary.c_str(), "wb"));
    if (!file)
        return false;
    // libcurl's default write function appends the body to this file.
    if (curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, file.get()) != CURLE_OK)
        return false;
    if (curl_easy_perform(handle.get()) != CURLE_OK)
        return false;
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return false;
    // Buffered bytes that cannot be written make the download incomplete.
    return std::fclose(file.release()) == 0;
}

} // namespace

bool downloadFile(const std::string& url, const std::string& path)
{
    const std::string folder = io::dirName(path);
    if (!io::fileExists(folder))
        io::createDirectories(folder);

    const std::string temporary = path + ".tmp";
    bool ok = transfer(url, temporary);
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
