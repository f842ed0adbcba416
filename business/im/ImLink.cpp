#include "im/ImLink.h"

#include "buffer/Message.h"
#include "common/BusinessCall.h"
#include "common/ConnectServer.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "common/Session.h"
#include "common/Wipe.h"
#include "im/ImMessages.h"

#include <sys/socket.h>

#include <condition_variable>
#include <exception>
#include <iostream>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

std::mutex g_socketLock;
std::atomic<bool> g_isConnectIM{false};
std::atomic<bool> g_disconnectIM{false};
std::atomic<bool> g_exitComplete{true};
std::atomic<uint64_t> g_employeeId{0};
std::string& g_clientVersion = *new std::string;
std::string& g_deviceToken = *new std::string;

namespace zemto::business {

namespace {

using Clock = std::chrono::steady_clock;

// How long a front end's connect waits for a stopping receive loop to end.
// The loop ends within one receive once the link is shut down; only a loop
// caught in a reconnect to a silent host takes longer.
constexpr auto kLoopEndWait = std::chrono::seconds(3);
// The whole reply of the disconnect and of a keep-alive, in seconds: the
// connection's per-wait time-out. The logout calls the disconnect and must
// not hang on a server that answers a byte now and then.
constexpr int kShortCallReplyLimit = 30;
// The receive loop's pause after a failed reconnect.
constexpr auto kReconnectPause = std::chrono::seconds(1);

// Lock order: g_socketLock, then loopsLock or stopLock, then releaseLock.

// Guards every release of g_socket_im's socket and the descriptor published
// for the disconnect's shutdown. Held only for moments, never across I/O.
std::mutex releaseLock;
int publishedHandle = -1;

// The two condition variables below are never destroyed: the receive loop
// and the keep-alive threads may still wait on them or signal them while a
// host's exit tears static objects down.

// Registered receive loops (0 or 1), under loopsLock.
std::mutex loopsLock;
std::condition_variable& loopsChanged = *new std::condition_variable;
int registeredLoops = 0;

// Every disconnect starts a new stop generation. A thread that remembers the
// generation it started in still sees its stop after a later connect has
// cleared g_disconnectIM again.
std::atomic<uint64_t> stopGeneration{0};
std::mutex stopLock;
std::condition_variable& stopSignal = *new std::condition_variable;

std::atomic<int> loopThreads{0};
std::atomic<int> keepAliveThreads{0};
std::atomic<uint64_t> packetsRead{0};
std::atomic<uint64_t> pushesRead{0};
std::atomic<uint64_t> packetsDropped{0};
std::atomic<uint64_t> reconnects{0};

std::mutex timingLock;
detail::KeepAliveTiming& keepAliveTiming()
{
    static detail::KeepAliveTiming timing = detail::defaultKeepAliveTiming();
    return timing;
}

bool stopRequested(uint64_t generation)
{
    return g_disconnectIM || stopGeneration != generation;
}

void requestStop()
{
    {
        std::lock_guard<std::mutex> guard(stopLock);
        g_disconnectIM = true;
        ++stopGeneration;
    }
    stopSignal.notify_all();
}

// Sleeps for `pause` unless a stop of `generation` comes first.
void pauseUnlessStopped(uint64_t generation, std::chrono::milliseconds pause)
{
    std::unique_lock<std::mutex> guard(stopLock);
    stopSignal.wait_for(guard, pause, [&] { return stopRequested(generation); });
}

// Makes the connected link's descriptor known to the disconnect. Called by
// the thread that owns g_socket_im at that moment.
void publishLink()
{
    const int handle = g_socket_im.handle();
    std::lock_guard<std::mutex> guard(releaseLock);
    publishedHandle = handle;
}

// Frees g_socket_im's socket, with a shutdown first or without. Only the
// thread that owns the link (a connect under g_socketLock, the receive loop)
// calls it, or the disconnect when neither exists.
void releaseLink(bool shutdownFirst)
{
    std::lock_guard<std::mutex> guard(releaseLock);
    publishedHandle = -1;
    if (shutdownFirst) {
        g_socket_im.close();
    } else {
        g_socket_im.reset();
    }
}

// Wakes a reader blocked on the link without freeing anything under it.
void shutdownLink()
{
    std::lock_guard<std::mutex> guard(releaseLock);
    if (publishedHandle >= 0) {
        ::shutdown(publishedHandle, SHUT_RDWR);
    }
}

// The disconnect's release when nothing else owns the link. A connect under
// way keeps it: it meets the shut-down connection and releases it itself.
void releaseIfIdle()
{
    std::unique_lock<std::mutex> socketGuard(g_socketLock, std::try_to_lock);
    if (!socketGuard.owns_lock()) {
        return;
    }
    std::lock_guard<std::mutex> guard(loopsLock);
    if (registeredLoops == 0) {
        releaseLink(true);
    }
}

// Holds g_socketLock in `socketGuard` once no receive loop is registered.
// Waits while a loop is ending (a stop is requested), at most kLoopEndWait;
// a loop that runs on, or outlasts the wait, gives -1008.
int16_t waitForNoLoop(std::unique_lock<std::mutex>& socketGuard)
{
    const auto deadline = Clock::now() + kLoopEndWait;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(loopsLock);
            while (registeredLoops > 0) {
                if (!g_disconnectIM ||
                    (loopsChanged.wait_until(guard, deadline) == std::cv_status::timeout && registeredLoops > 0)) {
                    return kLinkBusy;
                }
            }
        }
        socketGuard = std::unique_lock<std::mutex>(g_socketLock);
        {
            std::lock_guard<std::mutex> guard(loopsLock);
            if (registeredLoops == 0) {
                return 0;
            }
        }
        socketGuard.unlock();
    }
}

// The request routine on the persistent link, already connected: like
// _requestServer, but every failure releases the socket through releaseLink.
template <typename Req, typename Resp>
int16_t exchangeOnLink(const Req& request, Resp& response, const std::string& callName, std::string& message)
{
    std::vector<uint8_t> packet;
    request.serialize(packet, callName);
    const bool sent = g_socket_im.send(packet) > 0;
    wipe(packet);
    if (!sent) {
        releaseLink(true);
        return kSendFailed;
    }
    std::vector<uint8_t> received;
    if (g_socket_im.receive(received, 0) <= 0) {
        releaseLink(true);
        return kReceiveFailed;
    }
    std::string replyCall;
    std::optional<Resp> decoded =
        mivat::buffer::Message::deserialize<Resp>(received.data(), received.size(), replyCall);
    if (!decoded) {
        releaseLink(true);
        return kUndecodableReply;
    }
    response = std::move(*decoded);
    if (response.code < 0) {
        message = response.description;
    }
    return response.code;
}

// Steps shared by every connect, under g_socketLock: choose a server for
// g_socket_im, send the request that `fill` completes, and register the link
// on 0. `loopGeneration` is set for the receive loop's own reconnects: they
// never clear a stop, and one that meets a stop closes the link instead.
template <typename Req, typename Resp, typename Fill>
int16_t connectLocked(const char* callName, const uint64_t* loopGeneration, std::string& message,
                      CallCompleted done, Fill&& fill)
{
    message.clear();
    const bool fromLoop = loopGeneration != nullptr;
    // A disconnect from another thread while a front end's connect runs may
    // miss the link (it is not published yet, or g_socketLock is held): the
    // connect then ends the link itself instead of registering it.
    const uint64_t generation = fromLoop ? *loopGeneration : stopGeneration.load();
    if (!fromLoop && g_disconnectIM) {
        // What a stop left of the old link is shut down: a connect must not
        // take it for a connected one.
        releaseLink(true);
    }
    std::string ignored;
    const int16_t connected =
        connectServer(serverListSnapshot(g_serverList_im), configSnapshot().imPort, g_socket_im, ignored);
    if (connected < 0) {
        g_isConnectIM = false;
        return connected;
    }
    publishLink();
    // A stop that came before the publication found nothing to shut down.
    if (stopGeneration != generation || (fromLoop && g_disconnectIM)) {
        releaseLink(true);
        return kLinkBusy;
    }

    const UserState session = sessionSnapshot();
    Req request;
    request.userId = session.userId;
    request.token = session.token;
    fill(request, session);
    Resp reply;
    int16_t code = exchangeOnLink(request, reply, callName, message);
    if (!takesSuccessPath(code)) {
        releaseLink(true);
    } else {
        message = reply.description;
        // Under stopLock: a disconnect comes either before this decision or
        // after the flags are set, never in between.
        std::lock_guard<std::mutex> stopGuard(stopLock);
        if (stopGeneration != generation || (fromLoop && g_disconnectIM)) {
            // A disconnect came while the server answered: the link ends.
            releaseLink(true);
            code = kLinkBusy;
        } else if (code == 0) {
            g_isConnectIM = true;
            if (!fromLoop) {
                g_disconnectIM = false;
            }
            g_exitComplete = false;
        }
    }
    notifyCompleted(done, callName, code, message);
    return code;
}

// connectIM's steps under g_socketLock.
int16_t connectWithVersion(const std::string& clientVersion, const std::string& deviceToken,
                           const uint64_t* loopGeneration, std::string& message, CallCompleted done)
{
    g_clientVersion = clientVersion;
    g_deviceToken = deviceToken;
    return connectLocked<ConnectIMRequest_03, ConnectIMResponse_03>(
        "connectIM_03", loopGeneration, message, done, [&](ConnectIMRequest_03& request, const UserState& session) {
            request.clientVersion = clientVersion;
            request.clientType = session.clientType;
            request.deviceToken = deviceToken;
        });
}

// The receive loop's reconnect with the stored version and device token.
int16_t reconnect(uint64_t generation)
{
    ++reconnects;
    std::lock_guard<std::mutex> socketGuard(g_socketLock);
    const std::string clientVersion = g_clientVersion;
    const std::string deviceToken = g_deviceToken;
    std::string message;
    const int16_t code = connectWithVersion(clientVersion, deviceToken, &generation, message, nullptr);
    if (code < 0 && !stopRequested(generation)) {
        std::cout << "\nWARNING waitMessage: reconnect failed (" << code << ")" << std::flush;
    }
    return code;
}

// One packet read from the link: a push is decoded and dropped, anything
// else dropped undecoded.
void readPacket(const std::vector<uint8_t>& packet)
{
    // The packet is counted as read once it is counted as a push or as
    // dropped, whichever way this returns: whoever sees it read sees how it
    // went.
    struct CountedOnReturn {
        ~CountedOnReturn() { ++packetsRead; }
    } counted;
    // Fresh names for every packet: the header reader leaves an output as it
    // was when the packet's name is empty, so a nameless packet after a push
    // would pass for a push.
    std::string typeName;
    std::string callName;
    try {
        if (mivat::buffer::Message::getMessageInfo(packet.data(), packet.size(), typeName, callName) == 0 ||
            typeName != "PushMessageRequest_01") {
            ++packetsDropped;
            return;
        }
        std::string pushCall;
        if (mivat::buffer::Message::deserialize<PushMessageRequest_01>(packet.data(), packet.size(), pushCall)) {
            ++pushesRead;
        } else {
            ++packetsDropped;
        }
    } catch (const std::exception& e) {
        ++packetsDropped;
        std::cout << "exception:" << e.what();
    }
}

void leaveLoop()
{
    releaseLink(false);
    g_exitComplete = true;
    {
        std::lock_guard<std::mutex> guard(loopsLock);
        --registeredLoops;
    }
    loopsChanged.notify_all();
}

void runLoop(uint64_t generation)
{
    do {
        if (!g_isConnectIM) {
            const int16_t code = reconnect(generation);
            if (stopRequested(generation)) {
                break;
            }
            if (code < 0) {
                pauseUnlessStopped(generation, kReconnectPause);
                releaseLink(false);
                continue;
            }
        }
        std::vector<uint8_t> packet;
        if (g_socket_im.receive(packet, -1) <= 0) {
            releaseLink(false);
            g_isConnectIM = false;
            continue;
        }
        readPacket(packet);
    } while (!stopRequested(generation));
}

enum class Entry { Registered, Stopped, Refused };

// Registers the calling thread as the one receive loop of `generation`.
// Under g_socketLock, so that no connect is under way. A loop asked for
// before the last stop ends without registering: it belongs to the link
// that stop ended, not to one connected since.
Entry enterLoop(uint64_t generation)
{
    std::lock_guard<std::mutex> socketGuard(g_socketLock);
    std::lock_guard<std::mutex> guard(loopsLock);
    if (stopRequested(generation)) {
        if (registeredLoops == 0 && g_disconnectIM) {
            // Nothing owns the stopped link now; the disconnect may have
            // found this thread holding g_socketLock and left it.
            releaseLink(true);
            g_exitComplete = true;
        }
        return Entry::Stopped;
    }
    if (registeredLoops > 0) {
        return Entry::Refused;
    }
    ++registeredLoops;
    return Entry::Registered;
}

// The body of waitMessage for a loop asked for in `generation`.
void receiveLoop(uint64_t generation)
{
    const Entry entry = enterLoop(generation);
    if (entry == Entry::Refused) {
        std::cout << "\nWARNING waitMessage: a receive loop already reads the link" << std::flush;
    }
    if (entry != Entry::Registered) {
        return;
    }
    try {
        runLoop(generation);
    } catch (const std::exception& e) {
        std::cout << "\nERROR waitMessage: " << e.what() << std::flush;
    } catch (...) {
        std::cout << "\nERROR waitMessage: unknown error" << std::flush;
    }
    leaveLoop();
}

void sendKeepAlive()
{
    std::string message;
    BusinessCall call("keepAlive_01", message, nullptr);
    call.limitReply(kShortCallReplyLimit);
    if (call.toServerList(serverListSnapshot(g_serverList_im), call.settings().imPort) < 0) {
        call.close();
        return;
    }
    const UserState session = sessionSnapshot();
    KeepAliveRequest_01 request;
    request.userId = session.userId;
    request.token = session.token;
    request.employeeId = g_employeeId;
    request.clientType = session.clientType;
    KeepAliveResponse_01 reply;
    call.finish(call.exchange(request, reply));
}

void runKeepAlive(uint64_t generation, const detail::KeepAliveTiming& timing)
{
    int counter = 0;
    while (!stopRequested(generation)) {
        if (++counter >= timing.period) {
            sendKeepAlive();
            counter = 0;
        }
        timing.tick();
    }
}

} // namespace

int16_t connectIM_01(unsigned long long employeeId, std::string& message, CallCompleted done)
{
    message.clear();
    std::unique_lock<std::mutex> socketGuard;
    const int16_t free = waitForNoLoop(socketGuard);
    if (free < 0) {
        return free;
    }
    g_employeeId = employeeId;
    return connectLocked<ConnectIMRequest_01, ConnectIMResponse_01>(
        "connectIM_01", nullptr, message, done, [&](ConnectIMRequest_01& request, const UserState& session) {
            request.employeeId = employeeId;
            request.clientType = session.clientType;
        });
}

int16_t connectIM_02(unsigned long long employeeId, const std::string& text, std::string& message,
                     CallCompleted done)
{
    message.clear();
    std::unique_lock<std::mutex> socketGuard;
    const int16_t free = waitForNoLoop(socketGuard);
    if (free < 0) {
        return free;
    }
    g_employeeId = employeeId;
    return connectLocked<ConnectIMRequest_02, ConnectIMResponse_02>(
        "connectIM_02", nullptr, message, done, [&](ConnectIMRequest_02& request, const UserState& session) {
            request.employeeId = employeeId;
            request.clientType = session.clientType;
            request.text = text;
        });
}

int16_t connectIM_03(const std::string& clientVersion, const std::string& deviceToken, std::string& message,
                     CallCompleted done)
{
    message.clear();
    std::unique_lock<std::mutex> socketGuard;
    const int16_t free = waitForNoLoop(socketGuard);
    if (free < 0) {
        return free;
    }
    return connectWithVersion(clientVersion, deviceToken, nullptr, message, done);
}

int16_t connectIM(const std::string& clientVersion, const std::string& deviceToken, std::string& message,
                  CallCompleted done)
{
    std::lock_guard<std::mutex> socketGuard(g_socketLock);
    return connectWithVersion(clientVersion, deviceToken, nullptr, message, done);
}

int16_t disConnectIM_01(int reason, std::string& message, CallCompleted done)
{
    requestStop();
    shutdownLink();
    releaseIfIdle();

    BusinessCall call("disConnectIM_01", message, done);
    call.limitReply(kShortCallReplyLimit);
    const int16_t connected = call.toServerList(serverListSnapshot(g_serverList_im), call.settings().imPort);
    if (connected < 0) {
        call.close();
        return connected;
    }

    const UserState session = sessionSnapshot();
    DisConnectIMRequest_01 request;
    request.userId = session.userId;
    request.token = session.token;
    request.employeeId = g_employeeId;
    request.clientType = session.clientType;
    request.reason = static_cast<short>(reason);

    DisConnectIMResponse_01 reply;
    const int16_t code = call.exchange(request, reply);
    if (takesSuccessPath(code)) {
        message = reply.description;
    }
    return call.finish(code);
}

void waitMessage()
{
    receiveLoop(stopGeneration);
}

void startWaitMessage()
{
    // The generation of the call, not of the thread's start: a loop asked
    // for before a disconnect ends with it.
    const uint64_t generation = stopGeneration;
    ++loopThreads;
    try {
        std::thread([generation] {
            receiveLoop(generation);
            --loopThreads;
        }).detach();
    } catch (...) {
        --loopThreads;
        throw;
    }
}

void keepAlive_01()
{
    const uint64_t generation = stopGeneration;
    if (g_disconnectIM) {
        return;
    }
    detail::KeepAliveTiming timing;
    {
        std::lock_guard<std::mutex> guard(timingLock);
        timing = keepAliveTiming();
    }
    ++keepAliveThreads;
    try {
        std::thread([generation, timing = std::move(timing)] {
            try {
                runKeepAlive(generation, timing);
            } catch (...) {
                // The keep-alive ignores every failure; the thread just ends.
            }
            --keepAliveThreads;
        }).detach();
    } catch (...) {
        --keepAliveThreads;
        throw;
    }
}

namespace detail {

KeepAliveTiming defaultKeepAliveTiming()
{
    KeepAliveTiming timing;
    timing.tick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    timing.period = 1800;
    return timing;
}

void setKeepAliveTiming(KeepAliveTiming timing)
{
    if (!timing.tick || timing.period < 1) {
        timing = defaultKeepAliveTiming();
    }
    std::lock_guard<std::mutex> guard(timingLock);
    keepAliveTiming() = std::move(timing);
}

int runningLoops()
{
    return loopThreads;
}

int runningKeepAlives()
{
    return keepAliveThreads;
}

bool loopRegistered()
{
    std::lock_guard<std::mutex> guard(loopsLock);
    return registeredLoops > 0;
}

LoopCounters loopCounters()
{
    LoopCounters counters;
    counters.packets = packetsRead;
    counters.pushes = pushesRead;
    counters.dropped = packetsDropped;
    counters.reconnects = reconnects;
    return counters;
}

} // namespace detail

} // namespace zemto::business
