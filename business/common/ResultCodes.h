#pragma once

#include <cstdint>

// Result codes of the business calls. Codes of 0 or more, and every other
// negative value, come from the server as it sent them; the ones below are
// made by the client itself.
namespace zemto::business {

// A server code that every call treats like success and passes on unchanged.
constexpr int16_t kSuccessAlike = -9;

// The local database failed; from _getJsonData: the caller's buffer is too small.
constexpr int16_t kLocalError = -200;
// No host accepted a connection.
constexpr int16_t kConnectFailed = -1001;
// The request did not go out whole.
constexpr int16_t kSendFailed = -1002;
// No whole reply came back (time-out, closed link, bad frame).
constexpr int16_t kReceiveFailed = -1003;
// A reply came back but cannot be decoded as the expected class.
constexpr int16_t kUndecodableReply = -1004;
// A C caller handed an argument that cannot be made into a text.
constexpr int16_t kArgumentRefused = -1005;
// An error inside the library that the call could not turn into a code.
constexpr int16_t kInternalError = -1006;
// A deployment secret the call needs (such as the URL signing key) is not
// configured.
constexpr int16_t kMissingSecret = -1007;
// The messaging link is held by a receive loop, or was stopped meanwhile.
constexpr int16_t kLinkBusy = -1008;
// A scan-code sign-in was answered once a session was open: the answer is
// dropped and the open session, its heartbeat and its window stay.
constexpr int16_t kSessionAlreadyOpen = -1009;
// The head-image upload failed.
constexpr int16_t kUploadFailed = -10001;
// The server list to choose from is empty.
constexpr int16_t kEmptyServerList = -10002;

// The success path of a call: the server's code of 0 or more, or -9.
constexpr bool takesSuccessPath(int16_t code)
{
    return code >= 0 || code == kSuccessAlike;
}

} // namespace zemto::business
