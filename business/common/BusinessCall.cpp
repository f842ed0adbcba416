/*
 * Holds what one server call needs from start to end: command name, settings, client and the
 * caller's message string, which is emptied at construction and must outlive the object.
 */
#include "common/BusinessCall.h"

#include "common/ConnectServer.h"
#include "common/Globals.h"

#include <utility>

namespace zemto::business {

BusinessCall::BusinessCall(std::string command, std::string& message, CallCompleted done)
    : command_(std::move(command)), message_(message), done_(done), settings_(configSnapshot())
{
    message_.clear();
}

void BusinessCall::toAuthServer()
{
    client_.setHost(settings_.authHost, settings_.authPort);
    client_.setMagic(settings_.protocolMagic);
}

int16_t BusinessCall::toServerList(const std::vector<std::string>& servers, uint16_t port)
{
    return connectServer(servers, port, client_, message_);
}

int16_t BusinessCall::finish(int16_t code)
{
    // The connection is closed before the callback runs, so the callback cannot count on it.
    client_.close();
    notifyCompleted(done_, command_, code, message_);
    return code;
}

} // namespace zemto::business
