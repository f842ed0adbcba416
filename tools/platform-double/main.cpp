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
//
// Beside the servers it serves the demo's web pages on a port of its own
// ("web=" in the port file): the application gateway, head pictures and the
// scan-code page. The demo user's head picture is served from there.
//
//   platform-double confirm --port-file FILE [CODE | QR-ADDRESS]
//
// confirms a scan code as the phone would (CODE, the code of the QR address,
// or else the code the client asked about last) at the double whose ports
// FILE lists.

#include "ClientConfig.h"
#include "DemoWebServer.h"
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
                 "                       [--port-file FILE] [--client-conf FILE]\n"
                 "       platform-double confirm --port-file FILE [CODE | QR-ADDRESS]\n";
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

// The value of "name=" in a port file; 0 when it is not there.
uint16_t portFromFile(const std::string& path, const std::string& name)
{
    std::ifstream in(path);
    std::string line;
    uint16_t port = 0;
    while (std::getline(in, line))
        if (line.rfind(name + "=", 0) == 0 && parsePort(line.substr(name.size() + 1), port))
            return port;
    return 0;
}

int confirm(int argc, char** argv)
{
    std::string portFile;
    std::string code;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--port-file" && i + 1 < argc)
            portFile = argv[++i];
        else if (code.empty() && argument.rfind("--", 0) != 0)
            code = argument;
        else
            return usage();
    }
    // The QR address itself will do: its code is what follows "code=".
    if (const size_t at = code.find("code="); at != std::string::npos)
        code = code.substr(at + 5);
    const uint16_t port = portFromFile(portFile, "web");
    if (port == 0) {
        std::cerr << "no web port in " << (portFile.empty() ? "(no --port-file)" : portFile) << "\n";
        return 2;
    }
    std::string answer;
    const bool confirmed = platform_double::confirmScanCode(port, code, answer);
    std::cout << answer << "\n";
    return confirmed ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "confirm")
        return confirm(argc, argv);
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
    platform_double::DemoWebServer web(platform);
    if (!web.start()) {
        std::cerr << "cannot listen for the demo web pages\n";
        return 1;
    }
    platform.withState([&](platform_double::PlatformState& state) {
        state.user.headImg = "http://127.0.0.1:" + std::to_string(web.port()) + "/head/" +
                             std::to_string(state.user.userId) + ".png";
        return state.company.change("t_head_image", static_cast<long long>(state.user.userId), "head_image",
                                    state.user.headImg);
    });
    std::ostringstream ports;
    ports << "auth=" << platform.authPort() << "\ncloud=" << platform.cloudPort() << "\nim=" << platform.imPort()
          << "\nweb=" << web.port() << "\n";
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
    web.stop();
    platform.stop();
    return 0;
}
