#pragma once

#include "common/Config.h"
#include "common/UserState.h"

#include <atomic>
#include <string>
#include <vector>

// Platform id from "client.platformId"; 1 until the configuration is loaded.
extern std::atomic<unsigned long long> g_clientPlatform;

namespace zemto::business {

// The client's configuration. Code on the thread that loads it may read it
// directly; worker threads read configSnapshot(), because a reload may run
// while they work.
extern zemto::Config config;

// The session record, written by the login calls before any worker reads it.
extern UserState g_userState;

extern std::vector<std::string> g_serverList_auth;
extern std::vector<std::string> g_serverList_cloud;
extern std::vector<std::string> g_serverList_im;
extern std::vector<std::string> g_serverList_file;

// A user session is open.
extern std::atomic<bool> g_isLogin;

// (Re)loads `config` from "zemto.client.conf" beside the executable when that
// file exists, else from the file of that name in `folder`. Throws what
// Config::load throws.
void loadConfig(const std::string& folder);

// A copy of `config` taken under the lock that loadConfig holds while it loads.
zemto::Config configSnapshot();

} // namespace zemto::business
