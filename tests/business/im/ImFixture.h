#pragma once

// The platform double with the seeded user signed in (session and messaging
// server list set as a login sets them), and a messaging link that every
// test leaves stopped: no receive loop or keep-alive thread outlives it.

#include "../account/PlatformFixture.h"

#include "common/Globals.h"
#include "im/ImLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace zemto::test {

// Polls `done` every few milliseconds for at most `limit`.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ImFixture : public PlatformFixture {
protected:
    void SetUp() override
    {
        startPlatform();
        signIn();
    }

    void TearDown() override
    {
        stopLink();
        zemto::business::detail::setKeepAliveTiming({});
        PlatformFixture::TearDown();
    }

    void signIn()
    {
        using namespace zemto::business;
        platform->withState([](platform_double::PlatformState& s) {
            g_userState.userId = s.user.userId;
            g_userState.token = s.user.token;
            return 0;
        });
        g_userState.clientType = 4;
        g_serverList_im = {"127.0.0.1"};
        g_isLogin = true;
    }

    // Stops whatever link a test left and waits for its threads.
    static void stopLink()
    {
        std::string message;
        zemto::business::disConnectIM_01(0, message);
        EXPECT_TRUE(eventually([] {
            return zemto::business::detail::runningLoops() == 0 &&
                   zemto::business::detail::runningKeepAlives() == 0;
        })) << "a link thread outlived its test";
    }

    platform_double::MessagingServer& server() { return platform->messaging(); }

    // Requests of `callName` that reached the double.
    size_t requestsOf(const std::string& callName) const
    {
        size_t count = 0;
        for (const auto& request : platform->requests()) {
            count += request.callName == callName ? 1 : 0;
        }
        return count;
    }
};

} // namespace zemto::test
