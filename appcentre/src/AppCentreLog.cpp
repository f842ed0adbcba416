/*
 * Shortens addresses for log lines, either masking one query parameter or cutting down to scheme
 * and host. Both functions work on the plain text and decode nothing.
 */
#include "AppCentreLog.h"

namespace zemto::appcentre {

std::string urlForLog(const std::string& url)
{
    const size_t query = url.find('?');
    if (query == std::string::npos)
        return url;
    std::string out = url.substr(0, query + 1);
    size_t at = query + 1;
    // The bound includes the end, so an address ending in "?" or "&" reads one last empty
    // parameter.
    while (at <= url.size()) {
        size_t end = url.find_first_of("&#", at);
        if (end == std::string::npos)
            end = url.size();
        const std::string parameter = url.substr(at, end - at);
        // "a?x=1&sign=ab#f" becomes "a?x=1&sign=***#f". Only a parameter starting with "sign=" is
        // masked; "design=1" stays.
        out += parameter.compare(0, 5, "sign=") == 0 ? "sign=***" : parameter;
        if (end == url.size())
            break;
        if (url[end] == '#') {
            out += url.substr(end);
            break;
        }
        out += '&';
        at = end + 1;
    }
    return out;
}

std::string siteForLog(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return std::string();
    const size_t hostStart = scheme + 3;
    // Browsers end the host at a backslash too.
    const size_t hostEnd = url.find_first_of("/?#\\", hostStart);
    std::string host = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    const size_t credentials = host.rfind('@');
    if (credentials != std::string::npos)
        host.erase(0, credentials + 1);
    return url.substr(0, hostStart) + host;
}

} // namespace zemto::appcentre
