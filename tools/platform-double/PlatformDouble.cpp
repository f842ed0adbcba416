/*
 * Joins three loopback servers to one table of call handlers. A packet from any of them is parsed,
 * logged, matched to a script by its call name and then closed, left unanswered or handed to its
 * handler with an Exchange. The log and the scripts are shared with the tests under lock_, while
 * the seeded state has a mutex of its own. The constructor fills the handler table before start()
 * lets connections in, so packets look it up without a lock.
 */
#include "PlatformDouble.h"

#include "buffer/Packet.h"

#include <algorithm>

namespace platform_double {

PlatformDouble::PlatformDouble(Options options)
    : options_(std::move(options)),
      auth_([this](Connection& c, const std::vector<uint8_t>& p) { onPacket(Server::Authentication, c, p); }),
      cloud_([this](Connection& c, const std::vector<uint8_t>& p) { onPacket(Server::Cloud, c, p); }),
      im_([this](Connection& c, const std::vector<uint8_t>& p) { onPacket(Server::Messaging, c, p); })
{
    // messaging_ was built earlier with a reference to codec_, so it sees the values set here.
    codec_.magic = options_.magic;
    if (options_.privateKey) {
        codec_.crypt = mivat::buffer::CryptType::RsaMixin;
        codec_.key = options_.privateKey;
    }
    state_.user = options_.user;
    // The company is seeded from the copy in state_, so the user must be assigned first.
    state_.company.seed(state_.user);
    registerSignInHandlers(handlers_);
    registerMessagingHandlers(handlers_, messaging_);
    im_.onClosed([this](Connection& connection) { messaging_.connectionClosed(connection); });
    registerHeartbeatHandlers(handlers_);
    registerApplicationHandlers(handlers_);
    registerAccountHandlers(handlers_);
}

PlatformDouble::~PlatformDouble()
{
    stop();
}

bool PlatformDouble::start()
{
    // The first failure skips the servers after it, so the stop() below also reaches ones that
    // were never started.
    if (auth_.start(options_.authPort) && cloud_.start(options_.cloudPort) && im_.start(options_.imPort)) {
        return true;
    }
    stop();
    return false;
}

void PlatformDouble::stop()
{
    auth_.stop();
    cloud_.stop();
    im_.stop();
}

void PlatformDouble::script(const std::string& callName, Script script)
{
    std::lock_guard<std::mutex> lock(lock_);
    scripts_[callName] = std::move(script);
}

void PlatformDouble::clearScripts()
{
    std::lock_guard<std::mutex> lock(lock_);
    scripts_.clear();
}

void PlatformDouble::setServerLists(const std::string& cloud, const std::string& im, const std::string& file)
{
    std::lock_guard<std::mutex> lock(state_.mutex);
    state_.cloudServers = cloud;
    state_.imServers = im;
    state_.fileServers = file;
}

std::vector<Request> PlatformDouble::requests() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return log_;
}

std::optional<Request> PlatformDouble::lastRequest(const std::string& callName) const
{
    std::lock_guard<std::mutex> lock(lock_);
    // Searching from the back finds the newest match.
    const auto it = std::find_if(log_.rbegin(), log_.rend(),
                                 [&](const Request& r) { return r.callName == callName; });
    if (it == log_.rend()) {
        return std::nullopt;
    }
    return *it;
}

bool PlatformDouble::waitForRequests(const std::string& callName, size_t count,
                                     std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(lock_);
    // Recounts the whole log at each wake-up, so requests that came before the wait count too.
    // False when the limit passes first.
    return changed_.wait_for(lock, limit, [&] {
        return static_cast<size_t>(std::count_if(log_.begin(), log_.end(), [&](const Request& r) {
                   return r.callName == callName;
               })) >= count;
    });
}

void PlatformDouble::dropConnections()
{
    auth_.dropConnections();
    cloud_.dropConnections();
    im_.dropConnections();
}

void PlatformDouble::onPacket(Server server, Connection& connection, const std::vector<uint8_t>& packet)
{
    Request request;
    request.server = server;
    request.packet = packet;
    if (!mivat::buffer::Packet::parse(request.fields, packet.data(), packet.size(), codec_.magic, codec_.crypt,
                                      std::string(), codec_.key.get(), request.typeName, request.callName)) {
        // Not a packet of this platform: a real server would drop the link too.
        connection.close();
        return;
    }

    Script script;
    {
        // Logging and copying the script share one lock; a script set later leaves this request
        // alone. Silenced, closed and unknown calls are logged too.
        std::lock_guard<std::mutex> lock(lock_);
        log_.push_back(request);
        const auto it = scripts_.find(request.callName);
        if (it != scripts_.end()) {
            script = it->second;
        }
    }
    // Waiters wake on arrival, possibly before the reply has gone out.
    changed_.notify_all();

    // Close and Silence end here without running the handler, so the seeded state stays unchanged.
    // The other actions travel on inside the Exchange.
    if (script.action == Script::Action::Close) {
        connection.close();
        return;
    }
    if (script.action == Script::Action::Silence) {
        return;
    }
    const auto handler = handlers_.find(request.callName);
    if (handler == handlers_.end()) {
        connection.close();
        return;
    }
    Exchange exchange(request, script, codec_, connection, state_);
    handler->second(exchange);
}

} // namespace platform_double
