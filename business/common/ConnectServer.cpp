/*
 * Connects a client either to one of several listed hosts, drawn at random, or to the single
 * configured authentication server. Both overloads empty the message and take the protocol magic
 * from a configuration snapshot, so a reload on another thread cannot change the settings halfway
 * through a read.
 */
#include "common/ConnectServer.h"

#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "utils/Random.h"

#include <random>

namespace zemto::business {

namespace {

// The business layer's own random device; one draw seeds each choice.
// Never destroyed: a detached thread's reconnect may draw from it while the
// process exits.
mivat::utils::Random& rnd = *new mivat::utils::Random;

} // namespace

namespace detail {

int16_t tryRandomPositions(size_t count, const std::function<bool(size_t)>& attempt)
{
    std::vector<bool> failed(count, false);
    size_t failures = 0;
    while (failures < count) {
        std::mt19937 generator(rnd());
        std::uniform_int_distribution<size_t> pick(0, count - 1);
        const size_t position = pick(generator);
        if (attempt(position)) {
            return 0;
        }
        // Only a position's first failure counts: with two positions, failing draws of 0, 0, 1
        // bring failures to 1, 1, 2, and the loop ends after three attempts.
        if (!failed[position]) {
            failed[position] = true;
            ++failures;
        }
    }
    return kConnectFailed;
}

} // namespace detail

int16_t connectServer(const std::vector<std::string>& servers, const uint16_t& port,
                      mivat::net::Client& client, std::string& message)
{
    message.clear();
    client.setMagic(configSnapshot().protocolMagic);
    if (servers.empty()) {
        return kEmptyServerList;
    }
    return detail::tryRandomPositions(servers.size(), [&](size_t position) {
        client.setHost(servers[position], port);
        return client.connect() == 0;
    });
}

int16_t connectServer(mivat::net::Client& client, std::string& message)
{
    message.clear();
    // One snapshot serves all three values, so host, port and magic come from the same load.
    const zemto::Config settings = configSnapshot();
    client.setHost(settings.authHost, settings.authPort);
    client.setMagic(settings.protocolMagic);
    if (client.connect() == 0) {
        return 0;
    }
    client.reset();
    return kConnectFailed;
}

} // namespace zemto::business
