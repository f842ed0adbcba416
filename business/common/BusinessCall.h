#pragma once

#include "common/CallCompleted.h"
#include "common/Config.h"
#include "common/RequestServer.h"
#include "net/Client.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemto::business {

// The frame shared by every business call: one client of its own (magic 0,
// keep-alive off) that lives only for the call, the configuration as it was
// when the call began, the command name, the message text and the optional
// completion callback.
//
//     BusinessCall call("login_01", message, done);   // message emptied
//     call.toAuthServer();        // or: code = call.toServerList(...), finish(code) if negative
//     const int16_t code = call.exchange(request, reply);
//     if (!takesSuccessPath(code)) return call.finish(code);
//     ...apply the reply...
//     return call.finish(code);
class BusinessCall {
public:
    BusinessCall(std::string command, std::string& message, CallCompleted done);

    BusinessCall(const BusinessCall&) = delete;
    BusinessCall& operator=(const BusinessCall&) = delete;

    // Pre-login calls: host and port of the authentication server; the
    // request routine makes the connection.
    void toAuthServer();

    // Post-login calls: connects to a host of `servers` on `port`; 0, -1001
    // or -10002. On a negative result the caller ends the call (as a rule
    // with finish).
    int16_t toServerList(const std::vector<std::string>& servers, uint16_t port);

    template <typename Req, typename Resp>
    int16_t exchange(Req& request, Resp& response)
    {
        return _requestServer(request, response, command_, client_, message_);
    }

    // Closes the client, calls the callback with the code and the message
    // text, and returns the code.
    int16_t finish(int16_t code);

    // Bounds the whole reply to `seconds`, whatever the server sends; see
    // mivat::net::Client::setReplyLimit.
    void limitReply(int seconds) { client_.setReplyLimit(seconds); }

    // Closes the client without reporting anything.
    void close() { client_.close(); }

    const zemto::Config& settings() const { return settings_; }
    const std::string& command() const { return command_; }

private:
    const std::string command_;
    std::string& message_;
    const CallCompleted done_;
    const zemto::Config settings_;
    mivat::net::Client client_{0, false};
};

} // namespace zemto::business
