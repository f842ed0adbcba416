#pragma once

#include "common/Config.h"
#include "common/UserState.h"
#include "net/Client.h"

#include <atomic>
#include <string>
#include <vector>

// Platform id from "client.platformId"; 1 until the configuration is loaded.
extern std::atomic<unsigned long long> g_clientPlatform;

namespace zemto::business {

// The state below that the library's detached threads read (heartbeat,
// unread pull, messaging, scan-code poll) is never destroyed: those threads
// may still run while a host's exit tears static objects down.

// The client's configuration. Code on the thread that loads it may read it
// directly; worker threads read configSnapshot(), because a reload may run
// while they work.
extern zemto::Config& config;

// The session record, written by the login calls before any worker reads it.
extern UserState& g_userState;

extern std::vector<std::string>& g_serverList_auth;
extern std::vector<std::string>& g_serverList_cloud;
extern std::vector<std::string>& g_serverList_im;
extern std::vector<std::string>& g_serverList_file;

// A user session is open.
extern std::atomic<bool> g_isLogin;

// The two long-lived clients (keep-alive on; magic and host are set by their
// users before each connect): the heartbeat thread's, and the messaging
// link's, shared by its receive loop and its connect and disconnect calls.
extern mivat::net::Client& g_socket_heart;
extern mivat::net::Client& g_socket_im;

// (Re)loads `config` from "zemto.client.conf" beside the executable when that
// file exists, else from the file of that name in `folder`. Throws what
// Config::load throws.
void loadConfig(const std::string& folder);

// A copy of `config` taken under the lock that loadConfig holds while it loads.
zemto::Config configSnapshot();

// An optional deployment setting: the value of `key` in the configuration
// file that loadConfig last read, or "" when the key is absent or nothing was
// loaded yet. Read at each use, so a secret lives in memory only while the
// feature that needs it runs.
std::string deploymentSetting(const std::string& key);

// The client's RSA private key text ("client.security.privateKey"); "" when
// the deployment gives none.
std::string clientPrivateKey();

} // namespace zemto::business
