#pragma once

#include <string>

// The signed-in user as the last login reply named it (UTF-8, empty at
// start-up). The login worker or the scan-code poll thread writes them before
// it queues the event that leads to the main window, so every window reads
// them after the write.
extern std::string g_zemtoId;            // decimal user id
extern std::string g_userName;           // display name
extern std::string g_keyValueFromServer; // the reply's "key"
