/*
 * Builds the client's settings as key=value lines and puts text on disk by way of a rename. The
 * two functions don't call each other: the first only returns a string, the second takes any text
 * and path.
 */
#include "ClientConfig.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace platform_double {

std::string clientConfigText(const ClientConfig& config)
{
    std::string text;
    // Values are written as they are, so none may contain a line break.
    auto line = [&](const std::string& key, const std::string& value) { text += key + "=" + value + "\n"; };
    line("sys.name", "zemto");
    line("sys.versionNo", "1.0.0");
    // The same key text is written again below as client.security.publicKey; both lines come from
    // one field and stay equal.
    line("sys.security.publicKey", config.publicKey);
    line("sys.protocol.magic", std::to_string(config.magic));
    line("sys.protocol.crypt", config.crypt ? "1" : "0");
    line("sys.protocal.keepAlive", "1");
    line("server.host.authentication", "127.0.0.1");
    line("server.port.authentication", std::to_string(config.authPort));
    line("server.port.cloud", std::to_string(config.cloudPort));
    line("server.port.im", std::to_string(config.imPort));
    line("server.port.file", "0");
    line("isv.gateway.url", "http://127.0.0.1/isv/app");
    line("client.isnormal", "1");
    line("client.productId", "1");
    line("clinet.synchrodata.interval", "30000");
    line("client.security.publicKey", config.publicKey);
    line("client.pridatabase.versionNo", "2");
    line("client.pubdatabase.versionNo", "6");
    line("app.pridatabase.versionNo", "2");
    line("app.pubdatabase.versionNo", "2");
    line("client.platformId", config.platformId);
    if (!config.clientPrivateKey.empty()) {
        line("client.security.privateKey", config.clientPrivateKey);
    }
    return text;
}

bool writeFileAtomically(const std::string& path, const std::string& text)
{
    // The process id keeps two processes that write the same path from sharing a temporary file.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // A failed open or write leaves the stream in a failed state, so both show up here.
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The rename replaces an existing file in one step; if it fails, the old file is still whole.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace platform_double
