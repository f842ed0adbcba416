#include "heartbeat/HeartbeatThread.h"

#include "common/Globals.h"
#include "common/JsonRead.h"
#include "common/Session.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "heartbeat/Heartbeat.h"
#include "heartbeat/ThreadEventSink.h"

#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace zemto::business {

std::atomic<bool> g_heartbeatRunning{false};

namespace {

using detail::HeartKind;

constexpr std::chrono::milliseconds kTick(100);

// How long a sign-in waits for the thread it retires. The thread's network
// wait is cut short, so it normally ends within a tick; one that takes
// longer leaves on its own and never acts for the new session.
constexpr std::chrono::milliseconds kRetireWait(1000);

// Guards the state below and pairs with `changed`, which is notified when a
// thread ends, when the link is free again and when threads are asked to
// stop. Neither is ever destroyed: a detached thread may still use them
// while the process exits.
std::mutex& threadLock()
{
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

std::condition_variable& changed()
{
    static std::condition_variable* const condition = new std::condition_variable;
    return *condition;
}

// Raised to retire the running threads; each thread keeps the value it was
// started with and leaves when it differs.
uint64_t generation = 0;
// Threads that have not ended yet; g_heartbeatRunning is set while any has
// not. A retired thread may still be finishing when the next one starts.
int liveThreads = 0;
// A thread holds g_socket_heart. Only one may: a new thread waits until the
// one it replaces has let go.
bool linkInUse = false;

thread_local bool onHeartbeatThread = false;

// Tells the threads that something changed and cuts a network wait of the
// running pass short. Every caller is ending the threads that run now, so
// shutting their link down is always right; a thread started later clears
// the interruption when it takes the link. The caller holds threadLock().
void wakeThreadsLocked()
{
    changed().notify_all();
    g_socket_heart.interrupt();
}

void wakeThreads()
{
    // Under the lock: the flag changes are then ordered before a waiter's
    // next check.
    std::lock_guard<std::mutex> lock(threadLock());
    wakeThreadsLocked();
}

// Ends the session for every thread that looks: the login flag goes, the
// heartbeat is told to stop and its waiting threads are woken to see it.
// Anything that then tells a window comes after this.
void endSession()
{
    g_isLogin = false;
    _heartbeatStoping = true;
    wakeThreads();
}

void waitForThreadEnd()
{
    if (onHeartbeatThread)
        return;
    std::unique_lock<std::mutex> lock(threadLock());
    changed().wait(lock, [] { return !g_heartbeatRunning.load(); });
}

bool stopRequested(uint64_t mine)
{
    return generation != mine || _heartbeatStoping || !g_isLogin;
}

bool keepRunning(uint64_t mine, const UserState& session)
{
    {
        std::lock_guard<std::mutex> lock(threadLock());
        if (stopRequested(mine))
            return false;
    }
    return detail::sameSession(sessionSnapshot(), session);
}

// Sleeps one tick, or less when the thread is asked to stop.
void sleepTick(uint64_t mine)
{
    std::unique_lock<std::mutex> lock(threadLock());
    changed().wait_for(lock, kTick, [mine] { return stopRequested(mine); });
}

// Waits until the thread replaced by this one has let go of the link, then
// takes it. False when this thread is asked to stop first.
bool takeLink(uint64_t mine)
{
    std::unique_lock<std::mutex> lock(threadLock());
    changed().wait(lock, [mine] { return !linkInUse || stopRequested(mine); });
    if (stopRequested(mine))
        return false;
    linkInUse = true;
    // Under the lock: an interruption meant for this thread comes after
    // this, one meant for the thread before it is undone here.
    g_socket_heart.clearInterrupt();
    return true;
}

struct ThreadStart {
    HeartKind kind;
    uint64_t generation;
    UserState session;
    std::string privatePath;
    std::string publicPath;
};

void runPasses(const ThreadStart& start)
{
    zemto::DB::CDataBase privateDb(start.privatePath.c_str());
    zemto::DB::CDataBase publicDb(start.publicPath.c_str());
    uint32_t sequence = 0;
    uint64_t ticks = 0;

    while (keepRunning(start.generation, start.session)) {
        ++ticks;
        if (ticks >= configSnapshot().syncInterval / 100) {
            PriVersions privateVersions;
            PubVersions publicVersions;
            getPriTablesVersion(privateDb, privateVersions);
            getPubTablesVersion(publicDb, publicVersions);
            sequence = nextHeartbeatSequence(sequence);
            std::string message;
            // A failed pass is followed by the next one; the keep-alive
            // client reconnects after a failure closed it.
            detail::heartPass(start.kind, g_socket_heart, start.session, sequence, false,
                              publicDb, privateDb, publicVersions, privateVersions,
                              g_clientPlatform.load(), message, nullptr);
            ticks = 0;
        }
        sleepTick(start.generation);
    }
}

void heartbeatThread(const ThreadStart& start)
{
    onHeartbeatThread = true;
    bool holdsLink = false;
    try {
        holdsLink = takeLink(start.generation);
        if (holdsLink)
            runPasses(start);
    } catch (const std::exception& e) {
        std::cout << "\nERROR heartbeat thread: " << e.what() << std::flush;
    } catch (...) {
        std::cout << "\nERROR heartbeat thread: unknown error" << std::flush;
    }
    // The database connections are closed by now; the link goes too, since
    // the next thread may belong to another session and server list.
    if (holdsLink)
        g_socket_heart.close();
    std::lock_guard<std::mutex> lock(threadLock());
    if (holdsLink)
        linkInUse = false;
    g_heartbeatRunning = --liveThreads > 0;
    changed().notify_all();
}

// Retires the running threads without waiting for them; the caller holds
// the lock.
void retireRunningLocked()
{
    ++generation;
    wakeThreadsLocked();
}

void startHeartbeat(HeartKind kind)
{
    if (onHeartbeatThread) {
        std::cout << "\nERROR heartbeat: a heartbeat thread cannot start another" << std::flush;
        return;
    }
    // The caller may be the GUI thread: it never waits here. A thread being
    // retired ends on its own, and the new one waits for its link itself.
    std::lock_guard<std::mutex> lock(threadLock());
    retireRunningLocked();

    auto start = std::make_shared<ThreadStart>(
        ThreadStart{kind, generation, sessionSnapshot(), g_privateDatabasePath, g_publicDatabasePath});
    ++liveThreads;
    g_heartbeatRunning = true;
    try {
        std::thread([start] { heartbeatThread(*start); }).detach();
    } catch (const std::system_error& e) {
        g_heartbeatRunning = --liveThreads > 0;
        std::cout << "\nERROR heartbeat: the thread cannot start: " << e.what() << std::flush;
    }
}

// The login count that the login information reports for this platform, or
// nothing when the information is to be ignored.
std::optional<uint64_t> reportedLoginCount(const std::string& loginInfo)
{
    Json::Value root;
    if (!readOutsideJson(loginInfo, root))
        return uint64_t{0};
    if (!root.isObject())
        return std::nullopt;
    const char* key = g_clientPlatform.load() == 2 ? "login_count_wexla" : "login_count";
    const Json::Value& count = root[key];
    if (count.isNull())
        return uint64_t{0};
    if (!count.isUInt64())
        return std::nullopt;
    return count.asUInt64();
}

} // namespace

void synchrodata_03()
{
    startHeartbeat(HeartKind::Light);
}

void synchrodata_02()
{
    startHeartbeat(HeartKind::Full);
}

void shutdownHeartbeat()
{
    endSession();
    waitForThreadEnd();
}

void retireHeartbeat()
{
    if (onHeartbeatThread)
        return;
    std::unique_lock<std::mutex> lock(threadLock());
    retireRunningLocked();
    changed().wait_for(lock, kRetireWait, [] { return !g_heartbeatRunning.load(); });
}

void forceLogout(const std::string& loginInfo)
{
    detail::forceLogoutFor(loginInfo, sessionSnapshot());
}

uint32_t nextHeartbeatSequence(uint32_t current)
{
    const uint32_t next = current + 1;
    return next == std::numeric_limits<uint32_t>::max() ? 1 : next;
}

namespace detail {

bool sameSession(const UserState& a, const UserState& b)
{
    return a.userId == b.userId && a.token == b.token && a.loginCount == b.loginCount
           && a.clientType == b.clientType;
}

void forceLogoutFor(const std::string& loginInfo, const UserState& session)
{
    if (loginInfo.empty())
        return;
    const std::optional<uint64_t> count = reportedLoginCount(loginInfo);
    if (!count)
        return;
    if (session.clientType != 0 && session.clientType != 4)
        return;
    if (*count == session.loginCount)
        return;
    // Passes run one at a time, so this check and the clearing below are not
    // raced by another pass.
    if (!g_isLogin || !sameSession(sessionSnapshot(), session))
        return;

    // The session ends before the window hears of it: the window answers by
    // showing the login window, whose scan-code poll may start before this
    // thread runs again, and a poll that still saw the session would end at
    // once and leave the new code on screen unasked.
    endSession();
    if (const auto sink = threadEventSink())
        sink->post(EventWindow::Main, kEventOtherClientLogin, 0, "");
    waitForThreadEnd();
}

} // namespace detail

} // namespace zemto::business
