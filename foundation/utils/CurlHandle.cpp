#include "utils/CurlHandle.h"

namespace mivat::utils {

bool restrictProtocols(CURL* handle, WebProtocols allowed)
{
    const bool https = allowed == WebProtocols::HttpAndHttps;
#if LIBCURL_VERSION_NUM >= 0x075500
    // The bit mask option is deprecated from 7.85.0 on.
    return curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, https ? "http,https" : "http") == CURLE_OK;
#else
    const long mask = CURLPROTO_HTTP | (https ? CURLPROTO_HTTPS : 0);
    return curl_easy_setopt(handle, CURLOPT_PROTOCOLS, mask) == CURLE_OK;
#endif
}

} // namespace mivat::utils
