#pragma once

#include "common/CallCompleted.h"

#include <atomic>
#include <cstdint>
#include <string>

// A stop of the messaging link was requested: ends its receive loop and its
// keep-alive threads. Set by disConnectIM_01.
extern std::atomic<bool> g_disconnectIM;

// The employee id of the messaging session, sent with the disconnect.
extern std::atomic<uint64_t> g_employeeId;

namespace zemto::business {

// Ends the messaging link: sets g_disconnectIM, closes g_socket_im, then
// tells a messaging server (g_serverList_im on the messaging port) that this
// terminal leaves, sending `reason` as a 16-bit value. When no server can be
// reached the connect code (-10002, -1001) comes back at once and `done` is
// not called; otherwise `message` ends with the reply's description (empty
// when no reply was read) and `done` is called with the code.
int16_t disConnectIM_01(int reason, std::string& message, CallCompleted done = nullptr);

} // namespace zemto::business
