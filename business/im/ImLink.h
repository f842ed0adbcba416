#pragma once

// The persistent link to the messaging server: connect calls that register
// this terminal on g_socket_im, a receive loop that reads it on a thread of
// its own, keep-alive threads, and the disconnect.
//
// Ownership of g_socket_im: a connect call (under g_socketLock) or the one
// receive loop uses it. The disconnect never touches the client object: it
// shuts the connection's descriptor down, which wakes a blocked reader, and
// the reader releases the socket on its way out (the disconnect releases it
// itself only when no loop runs and no connect is under way). Every release
// happens under a small lock that no blocking call holds, so the shutdown
// never meets a freed or reused descriptor.

#include "common/CallCompleted.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// Serialises the connect calls on g_socket_im, the receive loop's reconnects
// included, from choosing a server until the connect request is answered.
// Never held while the loop waits for data.
extern std::mutex g_socketLock;
// The persistent connection is registered (a connect answered 0).
extern std::atomic<bool> g_isConnectIM;
// A stop was requested: ends the receive loop and the keep-alive threads.
// Set by disConnectIM_01, cleared only by a front end's connect answered 0.
extern std::atomic<bool> g_disconnectIM;
// No receive loop of the last registered connection runs.
extern std::atomic<bool> g_exitComplete;
// Employee id given to connectIM_01 or connectIM_02; sent with the
// keep-alive, the disconnect and the unread pull.
extern std::atomic<uint64_t> g_employeeId;
// Client version and device token given to connectIM, kept for the receive
// loop's reconnects. Read and written under g_socketLock. Never destroyed:
// the receive loop may reconnect while a host's exit tears static objects down.
extern std::string& g_clientVersion;
extern std::string& g_deviceToken;

namespace zemto::business {

// The connect calls. Results as the requests of ImRequests.h, plus -1008
// (nothing sent) when a receive loop still holds the link: one that runs
// with no stop requested, or one that has not ended within a few seconds of
// a stop. A code of exactly 0 registers the link and clears the stop; a
// positive code or -9 leaves the connection open, unregistered; any other
// negative code closes it. `done` is called as for the requests.
int16_t connectIM_01(unsigned long long employeeId, std::string& message, CallCompleted done = nullptr);
int16_t connectIM_02(unsigned long long employeeId, const std::string& text, std::string& message,
                     CallCompleted done = nullptr);
int16_t connectIM_03(const std::string& clientVersion, const std::string& deviceToken, std::string& message,
                     CallCompleted done = nullptr);
// Sends ConnectIMRequest_03 (call name "connectIM_03") without looking for a
// running loop: the caller knows that no other thread reads the link.
int16_t connectIM(const std::string& clientVersion, const std::string& deviceToken, std::string& message,
                  CallCompleted done = nullptr);

// Ends the messaging link: sets the stop, shuts the persistent connection
// down (a blocked receive returns at once), then tells a messaging server
// that this terminal leaves, sending `reason` as a 16-bit value. When no
// server can be reached the connect code (-10002, -1001) comes back at once
// and `done` is not called; otherwise `message` ends with the reply's
// description (empty when no reply was read) and `done` is called.
int16_t disConnectIM_01(int reason, std::string& message, CallCompleted done = nullptr);

// The receive loop, run on the calling thread until a stop is requested.
// Reconnects by itself with the stored client version and device token
// whenever the link is not registered; pushed messages are decoded and
// dropped, other packets dropped undecoded. A second loop while one runs
// returns at once: two readers of one connection would steal each other's
// packets.
void waitMessage();

// Runs waitMessage on a new detached thread.
void startWaitMessage();

// Starts one detached keep-alive thread: a KeepAliveRequest_01 on a fresh
// connection every 1800 ticks of 100 ms until the next stop. Every call
// starts one more thread.
void keepAlive_01();

namespace detail {

// The keep-alive's clock: `tick` is one sleep (100 ms), `period` the number
// of ticks per request (1800). Tests shorten or step it; threads take a copy
// when they start.
struct KeepAliveTiming {
    std::function<void()> tick;
    int period = 1800;
};
void setKeepAliveTiming(KeepAliveTiming timing);
KeepAliveTiming defaultKeepAliveTiming();

// Threads of the link that are running now: loop threads started by
// startWaitMessage, whether they read the link or not, and keep-alives.
int runningLoops();
int runningKeepAlives();
// A receive loop reads the link (or reconnects it) now.
bool loopRegistered();

// What the receive loops have read since start, for tests.
struct LoopCounters {
    uint64_t packets = 0;  // whole packets received
    uint64_t pushes = 0;   // of those, pushed messages decoded
    uint64_t dropped = 0;  // of those, dropped (another type, undecodable, too short)
    uint64_t reconnects = 0;
};
LoopCounters loopCounters();

} // namespace detail

} // namespace zemto::business
