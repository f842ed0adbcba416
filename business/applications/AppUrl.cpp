#include "applications/AppUrl.h"

#include "common/Globals.h"
#include "common/Wipe.h"
#include "hash/MD5.h"

#include <ctime>
#include <initializer_list>

namespace zemto::business {

namespace {

// A control character would break the address's line; every other byte can
// be carried percent-encoded.
bool isSafeValue(const std::string& value)
{
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

// Bytes that would change how the gateway splits or decodes the query: the
// separators, the start of a fragment, the escape character itself, and the
// two ways a form decoder reads a blank.
bool needsEscape(char c)
{
    return c == '&' || c == '=' || c == '?' || c == '#' || c == '%' || c == '+' || c == ' ';
}

// The value as it stands in the address: the bytes above percent-encoded,
// so that a Base64 ukey ending in "=" or an id holding "&" keeps its place
// and its value. Every other byte stays as it is; ids, fixed texts and the
// signature come out unchanged.
std::string percentEncoded(const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (!needsEscape(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// The parameter text of the address: as requestParaToString, with each
// value percent-encoded. The signature covers the values as given.
std::string addressQuery(const ParameterSet& parameters)
{
    std::string text;
    for (const auto& [key, value] : parameters) {
        if (!text.empty()) {
            text += '&';
        }
        text += key;
        text += '=';
        text += percentEncoded(value);
    }
    return text;
}

bool allSafe(std::initializer_list<const std::string*> values)
{
    for (const std::string* value : values) {
        if (!isSafeValue(*value)) {
            return false;
        }
    }
    return true;
}

// The gateway's base address with the signed parameters, or a refusal with
// the address emptied.
int16_t pageAddress(std::string& address, ParameterSet& parameters)
{
    std::string url = configSnapshot().isvGatewayUrl;
    const int code = buildURL(url, parameters);
    if (code != 0) {
        address.clear();
        return static_cast<int16_t>(code);
    }
    address = url;
    return 0;
}

} // namespace

int16_t getApplicationURL(std::string& address, const std::string& applicationId, const std::string& instanceId,
                          const std::string& userId, const std::string& ownerId, const std::string& ukey)
{
    if (!allSafe({&applicationId, &instanceId, &userId, &ownerId, &ukey})) {
        address.clear();
        return kUnsafeUrlValue;
    }
    ParameterSet parameters = {
        {"application_id", applicationId},
        {"instance_id", instanceId},
        {"user_id", userId},
        {"owner_id", ownerId},
        {"ukey", ukey},
        {"ver", "1.0"},
        {"action", "802"},
        {"is_client", ukey == "1" ? "0" : "1"},
    };
    return pageAddress(address, parameters);
}

int16_t getApplicationDetailUrl(std::string& address, const std::string& applicationId, const std::string& userId,
                                const std::string& ukey)
{
    if (!allSafe({&applicationId, &userId, &ukey})) {
        address.clear();
        return kUnsafeUrlValue;
    }
    ParameterSet parameters = {
        {"app_id", applicationId},
        {"user_id", userId},
        {"ukey", ukey},
        {"action", "100"},
    };
    return pageAddress(address, parameters);
}

int buildURL(std::string& address, ParameterSet& parameters)
{
    std::string signKey = deploymentSetting("isv.gateway.signKey");
    if (signKey.empty()) {
        return kNoSigningKey;
    }
    const ParameterSet toSend = buildRequestPara(parameters, signKey);
    wipe(signKey);
    if (!address.empty() && address.back() != '?') {
        address += '?';
    }
    address += addressQuery(toSend);
    return 0;
}

ParameterSet buildRequestPara(ParameterSet& parameters, const std::string& signKey)
{
    if (parameters.count("timestamp") == 0) {
        parameters["timestamp"] = localTimestamp();
    }
    ParameterSet toSend = filterPara(parameters);
    toSend["sign"] = buildRequestSign(toSend, signKey, "MD5", "utf-8");
    return toSend;
}

ParameterSet filterPara(const ParameterSet& parameters)
{
    ParameterSet kept;
    for (const auto& [key, value] : parameters) {
        if (value.empty() || strncasecmp(key, "sign") || strncasecmp(key, "sign_type")) {
            continue;
        }
        kept.emplace(key, value);
    }
    return kept;
}

std::string requestParaToString(const ParameterSet& parameters)
{
    std::string text;
    for (const auto& [key, value] : parameters) {
        text += key;
        text += '=';
        text += value;
        text += '&';
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

std::string buildRequestSign(const ParameterSet& parameters, const std::string& signKey,
                             const std::string& signType, const std::string& charset)
{
    std::string text = requestParaToString(parameters) + signKey;
    const std::string sign = mySign(text, signType, charset);
    wipe(text);
    return sign;
}

std::string mySign(const std::string& text, const std::string& signType, const std::string&)
{
    if (!strncasecmp(signType, "MD5")) {
        return "";
    }
    return mivat::hash::MD5Utils.GenerateMD5(text.data(), text.size());
}

bool strncasecmp(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

std::string localTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    }
    return text;
}

} // namespace zemto::business
