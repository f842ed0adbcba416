#pragma once

#include "common/ResultCodes.h"

#include <cstdint>
#include <map>
#include <string>

// Signed addresses on the application gateway ("isv.gateway.url").
//
// The parameters of a page, a local "timestamp" (%Y%m%d%H%M%S), and "sign":
// the lowercase hex MD5 of the parameter text "k1=v1&k2=v2..." (keys in
// byte order, empty values and any "sign"/"sign_type" left out) followed
// directly by the signing key, the deployment setting "isv.gateway.signKey".
// The address is the base, "?", then the parameter text with "sign" in its
// sorted place. The signature covers the values as given; in the address
// the bytes "&", "=", "?", "#", "%", "+" and blank of a value are
// percent-encoded (ids and fixed texts hold none of them).
namespace zemto::business {

// Keys in ascending byte order; a key is there once.
using ParameterSet = std::map<std::string, std::string>;

// The page functions refuse, with an empty address, a value from the caller
// that holds a control character (bytes 0-31 and 127).
constexpr int16_t kUnsafeUrlValue = kArgumentRefused;
// No signing key is configured: nothing can be signed, the address is empty.
constexpr int16_t kNoSigningKey = kMissingSecret;

// The page of an application: application_id, instance_id, user_id,
// owner_id, ukey, ver "1.0", action "802", is_client ("0" when ukey is
// exactly "1", else "1"). Returns 0 with the address written, or one of the
// refusals above.
int16_t getApplicationURL(std::string& address, const std::string& applicationId, const std::string& instanceId,
                          const std::string& userId, const std::string& ownerId, const std::string& ukey);

// The detail page of an application: app_id, user_id, ukey, action "100".
int16_t getApplicationDetailUrl(std::string& address, const std::string& applicationId, const std::string& userId,
                                const std::string& ukey);

// Appends "?" to a non-empty `address` that does not end in one, then the
// parameter text of buildRequestPara(parameters), values percent-encoded. 0, or kNoSigningKey with
// `address` unchanged.
int buildURL(std::string& address, ParameterSet& parameters);

// Adds "timestamp" to `parameters` when it has none, and returns the set to
// send: filterPara of it with "sign" set to its signature under `signKey`.
ParameterSet buildRequestPara(ParameterSet& parameters, const std::string& signKey);

// A copy without empty values and without the keys "sign" and "sign_type"
// in any case.
ParameterSet filterPara(const ParameterSet& parameters);

// "k1=v1&k2=v2..." in key order; "" for an empty set.
std::string requestParaToString(const ParameterSet& parameters);

// mySign of the parameter text followed by the signing key.
std::string buildRequestSign(const ParameterSet& parameters, const std::string& signKey,
                             const std::string& signType, const std::string& charset);

// The lowercase hex MD5 of the text's bytes when `signType` is "MD5" in any
// case; "" for any other type. The charset is not used.
std::string mySign(const std::string& text, const std::string& signType, const std::string& charset);

// True when the texts are equal without regard to ASCII case.
bool strncasecmp(const std::string& a, const std::string& b);

// The local time now as 14 digits, %Y%m%d%H%M%S.
std::string localTimestamp();

} // namespace zemto::business
