#pragma once

// The heartbeat thread and the end of a session that was taken over on
// another terminal.
//
// One heartbeat thread runs at a time. Starting one retires the thread that
// runs: its network wait is cut short by shutting its link down, it leaves
// at its next check, and the new thread takes the link once the old one let
// go of it; the starter itself never waits. A thread also leaves when the
// session it was started for is replaced by a new sign-in, so a thread of an
// earlier session never runs on into a new one.

#include "common/UserState.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace zemto::business {

// A heartbeat thread runs: set before a thread starts, cleared by the last
// running thread as the last thing it does.
extern std::atomic<bool> g_heartbeatRunning;

// Starts the heartbeat thread with the light heartbeat (synchrodata_03) or
// the full one (synchrodata_02) and returns at once. Every max(1, interval /
// 100) ticks of 100 ms ("clinet.synchrodata.interval", read at every tick)
// the thread runs one pass on g_socket_heart with its own two database
// connections; it ends when g_isLogin is cleared, _heartbeatStoping is set,
// another thread is started or the session is replaced. Not for the
// heartbeat thread itself.
void synchrodata_03();
void synchrodata_02();

// Ends the session's heartbeat from another thread: clears g_isLogin, sets
// _heartbeatStoping, cuts a network wait of the thread short and waits until
// the thread has ended.
void shutdownHeartbeat();

// Retires a running heartbeat thread without touching the session flags,
// cuts its network wait short and waits about a second at most for its end.
// For a sign-in that opens a new session: a thread slower to end leaves on
// its own and never acts for the new session.
void retireHeartbeat();

// Compares the login count in the login information of a heartbeat reply
// ("login_count", or "login_count_wexla" on platform 2; absent counts as 0)
// with the session's. When they differ on a session of client type 0 or 4:
// clears g_isLogin, sets _heartbeatStoping and cuts the thread's network wait
// short, then posts thread event 1 to the main window and, unless called on
// the heartbeat thread, waits until the thread has ended. The session is
// over before the window is told, so whatever the window starts in answer
// (the login window's scan-code poll) never sees it open. An empty text, a
// JSON value that is not an object or a count that is not an unsigned
// integer changes nothing; a text that is not JSON counts as 0. A session
// that is no longer open is not ended again.
void forceLogout(const std::string& loginInfo);

// The sequence number after `current` on the heartbeat thread: 1 to
// 2^32 - 2, then 1 again.
uint32_t nextHeartbeatSequence(uint32_t current);

namespace detail {

// forceLogout for a pass made for `session`: acts only while that session is
// still the open one, so a late reply of an earlier session ends nothing.
void forceLogoutFor(const std::string& loginInfo, const UserState& session);

// True when both records describe the same sign-in.
bool sameSession(const UserState& a, const UserState& b);

} // namespace detail

} // namespace zemto::business
