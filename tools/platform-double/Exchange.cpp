/*
 * Applies a call's script to its reply: the class name may be swapped before the packet is built,
 * and the built bytes cut before they are sent.
 */
#include "Exchange.h"

namespace platform_double {

const char* serverName(Server server)
{
    switch (server) {
    case Server::Authentication:
        return "authentication";
    case Server::Cloud:
        return "cloud";
    case Server::Messaging:
        return "messaging";
    }
    return "";
}

std::string Exchange::replyTypeName(const std::string& typeName) const
{
    return script_.action == Script::Action::WrongClass ? script_.className : typeName;
}

void Exchange::deliver(std::vector<uint8_t>& packet)
{
    if (script_.action == Script::Action::Truncate) {
        // A 40-byte packet goes out as its first 20 bytes.
        packet.resize(packet.size() / 2);
        connection_.send(packet);
        connection_.close();
        return;
    }
    connection_.send(packet);
}

} // namespace platform_double
