#pragma once

#include <curl/curl.h>

#include <memory>

namespace mivat::utils {

// Cleans up an easy handle of libcurl when its holder goes.
struct CurlRelease {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

using CurlHandle = std::unique_ptr<CURL, CurlRelease>;

// The schemes a transfer may use, for its first request and for any
// redirect it follows.
enum class WebProtocols {
    Http,
    HttpAndHttps,
};

// Limits the handle to the given schemes, so that a URL or a redirect
// naming file://, ftp:// or the like is refused; false when libcurl
// refuses the option.
bool restrictProtocols(CURL* handle, WebProtocols allowed);

} // namespace mivat::utils
