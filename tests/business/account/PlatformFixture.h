#pragma once

// A test fixture that starts the platform double in-process on ephemeral
// ports, writes a zemto.client.conf aimed at it into a temporary folder and
// starts the business layer on it, with the session globals reset.

#include "ClientConfig.h"
#include "PlatformDouble.h"

#include "../support/DbTestSupport.h"
#include "../support/DemoKeys.h"

#include "buffer/BodyCipher.h"
#include "common/Globals.h"
#include "common/Init.h"
#include "common/Session.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace zemto::test {

// Completions seen by `recordCompletion`, in order.
struct Completion {
    std::string command;
    int16_t code;
    std::string message;
};
inline std::vector<Completion>& completions()
{
    static std::vector<Completion> seen;
    return seen;
}
inline void recordCompletion(const std::string& command, int16_t code, const std::string& message)
{
    completions().push_back({command, code, message});
}

// A loopback port that is bound but not listening: a connect to it is refused.
class RefusingPort {
public:
    RefusingPort()
    {
        descriptor_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(descriptor_); }
    uint16_t port() const { return port_; }

private:
    int descriptor_ = -1;
    uint16_t port_ = 0;
};

class PlatformFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (platform) {
            platform->stop();
        }
    }

    // Starts the double and the business layer; with `crypt` both speak
    // CryptType 4 under the demo key pair.
    void startPlatform(bool crypt = false, const std::string& platformId = "1")
    {
        platform_double::PlatformDouble::Options options;
        if (crypt) {
            options.privateKey = mivat::buffer::decodeRsaKey(demoKey("private.key"));
            ASSERT_TRUE(options.privateKey);
        }
        platform = std::make_unique<platform_double::PlatformDouble>(options);
        ASSERT_TRUE(platform->start());

        platform_double::ClientConfig conf;
        conf.authPort = platform->authPort();
        conf.cloudPort = platform->cloudPort();
        conf.imPort = platform->imPort();
        conf.crypt = crypt;
        conf.publicKey = demoKey("public.key");
        conf.platformId = platformId;
        writeText(folder / "zemto.client.conf", platform_double::clientConfigText(conf));
        zemto::business::init(folder.path());
        resetSession();
    }

    static void resetSession()
    {
        using namespace zemto::business;
        g_userState = UserState();
        g_serverList_auth.clear();
        g_serverList_cloud.clear();
        g_serverList_im.clear();
        g_serverList_file.clear();
        g_isLogin = false;
        _heartbeatStoping = true;
        completions().clear();
    }

    // The seeded user's credentials.
    std::string account() { return platform->withState([](auto& s) { return s.user.account; }); }
    std::string password() { return platform->withState([](auto& s) { return s.user.password; }); }

    TempFolder folder;
    std::unique_ptr<platform_double::PlatformDouble> platform;
};

} // namespace zemto::test
