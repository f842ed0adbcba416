// platform-double: the platform's servers on loopback, seeded with a demo
// user, for scripts and the demo.
//
//   platform-double [--auth-port N] [--cloud-port N] [--im-port N] [--magic N]
//                   [--crypt on|off] [--private-key FILE] [--public-key FILE]
//                   [--port-file FILE] [--client-conf FILE]
//
// Ports default to 0 (ephemeral). With --crypt on, bodies travel as CryptType 4
// under the private key of --private-key. --port-file receives "auth=", "cloud="
// and "im=" lines; --client-conf a zemto.client.conf aimed at the double (its
// public key from --public-key). Runs until SIGINT or SIGTERM.

#include "ClientConfig.h"
#include "PlatformDouble.h"

#include "buffer/BodyCipher.h"
#include "utils/Utils.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: platform-double [--auth-port N] [--cloud-port N] [--im-port N] [--magic N]\n"
                 "                       [--crypt on|off] [--private-key FILE] [--public-key FILE]\n"
                 "                       [--port-file FILE] [--client-conf FILE]\n";
    return 2;
}

bool readKeyFile(const std::string& path, std::string& text)
{
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::getline(in, text);
    text = mivat::utils::trim(text);
    return !text.empty();
}

bool parsePort(const std::string& text, uint16_t& port)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value > 65535) {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc) {
            return usage();
        }
        options[name.substr(2)] = argv[++i];
    }
    auto option = [&](const std::string& name) {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    };

    platform_double::PlatformDouble::Options settings;
    for (const auto& [name, target] : {std::pair<const char*, uint16_t*>{"auth-port", &settings.authPort},
                                       {"cloud-port", &settings.cloudPort},
                                       {"im-port", &settings.imPort},
                                       {"magic", &settings.magic}}) {
        if (options.count(name) != 0 && !parsePort(options[name], *target)) {
            return usage();
        }
    }
    const bool crypt = option("crypt") == "on";
    if (crypt) {
        std::string keyText;
        if (!readKeyFile(option("private-key"), keyText) ||
            !(settings.privateKey = mivat::buffer::decodeRsaKey(keyText))) {
            std::cerr << "--crypt on needs --private-key with a valid key text\n";
            return 2;
        }
    }

    platform_double::ClientConfig conf;
    conf.magic = settings.magic;
    conf.crypt = crypt;
    if (!option("client-conf").empty() && !readKeyFile(option("public-key"), conf.publicKey)) {
        std::cerr << "--client-conf needs --public-key with the protocol's public key text\n";
        return 2;
    }

    // Block the stop signals before any thread starts, so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    platform_double::PlatformDouble platform(settings);
    if (!platform.start()) {
        std::cerr << "cannot listen on the requested ports\n";
        return 1;
    }
    std::ostringstream ports;
    ports << "auth=" << platform.authPort() << "\ncloud=" << platform.cloudPort() << "\nim=" << platform.imPort()
          << "\n";
    std::cout << ports.str() << std::flush;
    if (!option("port-file").empty() && !platform_double::writeFileAtomically(option("port-file"), ports.str())) {
        std::cerr << "cannot write " << option("port-file") << "\n";
        return 1;
    }
    if (!option("client-conf").empty()) {
        conf.authPort = platform.authPort();
        conf.cloudPort = platform.cloudPort();
        conf.imPort = platform.imPort();
        if (!platform_double::writeFileAtomically(option("client-conf"), platform_double::clientConfigText(conf))) {
            std::cerr << "cannot write " << option("client-conf") << "\n";
            return 1;
        }
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    platform.stop();
    return 0;
}
