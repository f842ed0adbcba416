// The messaging server's calls: see MessagingServer.

#include "PlatformDouble.h"

namespace platform_double {

void registerMessagingHandlers(HandlerTable& table, MessagingServer& server)
{
    server.registerHandlers(table);
}

} // namespace platform_double
