#pragma once

#include "common/CallCompleted.h"

#include <cstdint>
#include <string>

// Installing and removing an application of the catalogue for the signed-in
// user on a cloud server. Each call connects a client of its own to a random
// server of the session's cloud list and returns the reply's code (0 or
// more, or -9, on the success path), a negative code of the request routine
// (-1001, -1002, -1003, -1004, -10002; `message` then "") or the server's
// negative code (with its description in `message`). `done` (may be null) is
// called once before the return.
//
// On the success path the call, in this order, puts the reply's description
// into `message`, brings the local mirror up to date with a full heartbeat
// (sequence 50, table versions kept; its result is not reported) and keeps
// the reply's data text in bussinessData.
namespace zemto::business {

// The data text of the last install or uninstall reply on the success path.
// Written by these calls only, which run on one thread at a time.
extern std::string bussinessData;

// installationApp_02 with platform 2 when g_clientPlatform is 2, otherwise
// installationApp_01.
int16_t installationApp(uint64_t applicationId, std::string& message, CallCompleted done = nullptr);

// The request carries the low 32 bits of the application id.
int16_t installationApp_01(uint64_t applicationId, std::string& message,
                           CallCompleted done = nullptr);
int16_t installationApp_02(uint64_t applicationId, int16_t platform, std::string& message,
                           CallCompleted done = nullptr);

// The request carries the whole application id.
int16_t uninstallApp_01(uint64_t applicationId, std::string& message, CallCompleted done = nullptr);
int16_t uninstallApp_02(uint64_t applicationId, int16_t platform, std::string& message,
                        CallCompleted done = nullptr);

} // namespace zemto::business
