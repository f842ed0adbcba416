#pragma once

#include "Exchange.h"
#include "LoopbackServer.h"
#include "MessagingServer.h"
#include "PlatformState.h"
#include "Script.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform_double {

// Handlers of calls, by call name. Each group of calls registers its own.
using Handler = std::function<void(Exchange&)>;
using HandlerTable = std::map<std::string, Handler>;

void registerSignInHandlers(HandlerTable& table);
void registerMessagingHandlers(HandlerTable& table, MessagingServer& server);
void registerHeartbeatHandlers(HandlerTable& table);
void registerApplicationHandlers(HandlerTable& table);
void registerAccountHandlers(HandlerTable& table);

// The platform on loopback: an authentication, a cloud and a messaging
// server that answer the client's calls from a seeded state, and that tests
// can script per call name. Prints nothing.
class PlatformDouble {
public:
    struct Options {
        uint16_t authPort = 0; // 0: ephemeral
        uint16_t cloudPort = 0;
        uint16_t imPort = 0;
        uint16_t magic = 4660;
        // Null: plain bodies. Otherwise CryptType 4 under this private key.
        std::shared_ptr<const mivat::crypto::RSAKeyInfo> privateKey;
        SeedUser user;
    };

    explicit PlatformDouble(Options options);
    ~PlatformDouble();

    PlatformDouble(const PlatformDouble&) = delete;
    PlatformDouble& operator=(const PlatformDouble&) = delete;

    // Starts the three servers; false (nothing left running) when a port
    // cannot be had.
    bool start();
    void stop();

    uint16_t authPort() const { return auth_.port(); }
    uint16_t cloudPort() const { return cloud_.port(); }
    uint16_t imPort() const { return im_.port(); }

    // Scripts the call `callName` until replaced or cleared.
    void script(const std::string& callName, Script script);
    void clearScripts();

    // The server lists that sign-ins hand out (texts of hosts separated by ",").
    void setServerLists(const std::string& cloud, const std::string& im, const std::string& file);

    // Copies of the requests received so far, oldest first.
    std::vector<Request> requests() const;
    // The last request of `callName`, if any arrived.
    std::optional<Request> lastRequest(const std::string& callName) const;
    // Waits until `count` requests of `callName` have arrived, at most `limit`.
    bool waitForRequests(const std::string& callName, size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Shuts every open connection of every server down.
    void dropConnections();
    // Connections accepted by all three servers since start.
    size_t connectionsAccepted() const
    {
        return auth_.connectionsAccepted() + cloud_.connectionsAccepted() + im_.connectionsAccepted();
    }

    // The messaging server's link, pushes, scripted batches and recordings.
    MessagingServer& messaging() { return messaging_; }

    // The seeded state, for tests that look at it or change it.
    template <typename F>
    auto withState(F&& f)
    {
        std::lock_guard<std::mutex> lock(state_.mutex);
        return f(state_);
    }

private:
    void onPacket(Server server, Connection& connection, const std::vector<uint8_t>& packet);

    Codec codec_;
    MessagingServer messaging_{codec_};
    Options options_;
    PlatformState state_;
    HandlerTable handlers_;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<Request> log_;
    std::map<std::string, Script> scripts_;

    LoopbackServer auth_;
    LoopbackServer cloud_;
    LoopbackServer im_;
};

} // namespace platform_double
