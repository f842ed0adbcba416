/*
 * Covers the path of one request to the platform: choosing a server at random, connecting,
 * sending, and sorting the outcome into a result code, a reply and a message. The position picker
 * is tested alone with callbacks; the other cases talk to a local platform double whose answers
 * are scripted per command. Transport failures have their own codes and leave reply and message
 * untouched, while a decoded reply returns the server's code. Counting accepted connections on the
 * double shows when a client reconnects.
 */
#include "../account/PlatformFixture.h"

#include "account/SignInMessages.h"
#include "common/ConnectServer.h"
#include "common/Globals.h"
#include "common/RequestServer.h"
#include "common/ResultCodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Script;

namespace {

TEST(TryRandomPositions, GivesUpOnlyWhenEveryPositionHasFailed)
{
    for (size_t count : {1u, 3u, 8u}) {
        SCOPED_TRACE(count);
        std::vector<size_t> attempts;
        // Each refused position is recorded. Draws may repeat, so the length of the list is not
        // fixed; only the set of distinct positions is. For three positions, 0, 2, 0, 1 is a
        // possible run and ends right there, because 1 completes the set.
        EXPECT_EQ(zb::detail::tryRandomPositions(count, [&](size_t p) {
                      attempts.push_back(p);
                      return false;
                  }),
                  zb::kConnectFailed);
        const std::set<size_t> tried(attempts.begin(), attempts.end());
        EXPECT_EQ(tried.size(), count);
        // Positions count from 0, so the largest one tried must stay below the count.
        EXPECT_LT(*tried.rbegin(), count);
        // The last attempt is the first failure of the last position left.
        EXPECT_EQ(std::count(attempts.begin(), attempts.end(), attempts.back()), 1);
    }
}

TEST(TryRandomPositions, StopsAtTheFirstSuccess)
{
    std::vector<size_t> attempts;
    EXPECT_EQ(zb::detail::tryRandomPositions(3, [&](size_t p) {
                  attempts.push_back(p);
                  return p == 2;
              }),
              0);
    // Positions 0 and 1 may be tried several times before 2 comes up, but nothing may follow the
    // success.
    EXPECT_EQ(attempts.back(), 2u);
    EXPECT_EQ(std::count(attempts.begin(), attempts.end(), 2u), 1);
}

TEST(TryRandomPositions, DrawsEveryPositionFirstSometimes)
{
    std::set<size_t> firsts;
    // With even draws, the chance that a given position never comes first in 300 runs is
    // (2/3)^300, far too small to make this case fail by accident.
    for (int run = 0; run < 300; ++run) {
        zb::detail::tryRandomPositions(3, [&](size_t p) {
            firsts.insert(p);
            return true;
        });
    }
    EXPECT_EQ(firsts, (std::set<size_t>{0, 1, 2}));
}

class RequestServer : public t::PlatformFixture {
protected:
    // The platform must be running before the helpers below ask it for its port.
    void SetUp() override { startPlatform(); }

    // Sends one fixed request and returns the result code. Client, reply and message belong to the
    // caller, so a test can preset them, see what changed, and reuse the same client for a second
    // request.
    int16_t ask(mivat::net::Client& client, zb::GetShareLoginVerifyCodeResponse_01& reply,
                std::string& message)
    {
        zb::GetShareLoginVerifyCodeRequest_01 request;
        request.text = "18800000001";
        return zb::_requestServer(request, reply, "getShareLoginVerifyCode_01", client, message);
    }

    mivat::net::Client authClient(bool keepAlive)
    {
        // The magic has to match what the platform expects; it is the same 4660 that connectServer
        // puts into a client below.
        return mivat::net::Client("127.0.0.1", platform->authPort(), 4660, keepAlive);
    }
};

TEST_F(RequestServer, ConnectServerPicksAHostOfTheListOrReportsWhyNot)
{
    const t::RefusingPort refusing;
    // Starts without a host and with magic 0, so the magic and port checked further down can only
    // come from connectServer.
    mivat::net::Client client(0, false);
    std::string message = "old";

    // An empty list has its own code, and the old message is cleared.
    EXPECT_EQ(zb::connectServer({}, platform->authPort(), client, message), zb::kEmptyServerList);
    EXPECT_EQ(message, "");
    // Three equal entries still count as three positions, and the call gives up after all of them
    // have refused.
    EXPECT_EQ(zb::connectServer({"127.0.0.1", "127.0.0.1", "127.0.0.1"}, refusing.port(), client, message),
              zb::kConnectFailed);
    EXPECT_EQ(zb::connectServer({"127.0.0.1"}, platform->authPort(), client, message), 0);
    EXPECT_EQ(client.getMagic(), 4660);
    EXPECT_EQ(client.getPort(), platform->authPort());

    // The overload without a list aims at the configured authentication server.
    mivat::net::Client auth(0, false);
    EXPECT_EQ(zb::connectServer(auth, message), 0);
    EXPECT_EQ(auth.getPort(), platform->authPort());
    // Only the configuration changes here. The connected client is not redirected and still
    // reports success, while the fresh one below uses the new port and fails.
    zb::config.authPort = refusing.port();
    EXPECT_EQ(zb::connectServer(auth, message), 0); // already connected: kept
    mivat::net::Client other(0, false);
    EXPECT_EQ(zb::connectServer(other, message), zb::kConnectFailed);
}

TEST_F(RequestServer, TheDescriptionReachesTheMessageOnlyForANegativeCode)
{
    struct Case {
        short code;
        const char* message;
    };
    // The server sends a description every time. For 0 and the positive 5 the caller's "old"
    // stays; for -9 and -3 it is replaced by the description.
    for (const Case c : {Case{0, "old"}, Case{5, "old"}, Case{-9, "失败 -9"}, Case{-3, "失败 -3"}}) {
        SCOPED_TRACE(c.code);
        platform->script("getShareLoginVerifyCode_01", Script::answer(c.code, "失败 " + std::to_string(c.code)));
        mivat::net::Client client = authClient(false);
        zb::GetShareLoginVerifyCodeResponse_01 reply;
        std::string message = "old";
        EXPECT_EQ(ask(client, reply, message), c.code);
        EXPECT_EQ(reply.code, c.code);
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(RequestServer, FailuresLeaveTheReplyAndTheMessageAlone)
{
    struct Case {
        Script::Action action;
        int16_t code;
    };
    // A complete reply of the wrong class counts as undecodable, whereas a cut-off reply and a
    // closed connection both count as a failed receive.
    for (const Case c : {Case{Script::Action::WrongClass, zb::kUndecodableReply},
                         Case{Script::Action::Truncate, zb::kReceiveFailed},
                         Case{Script::Action::Close, zb::kReceiveFailed}}) {
        platform->script("getShareLoginVerifyCode_01", Script::with(c.action));
        mivat::net::Client client = authClient(true);
        zb::GetShareLoginVerifyCodeResponse_01 reply;
        // These preset values must survive, so after a failure a caller has to go by the returned
        // code; reply.code may be left over from an earlier request.
        reply.code = 42;
        reply.description = "before";
        std::string message = "old";
        EXPECT_EQ(ask(client, reply, message), c.code);
        EXPECT_EQ(reply.code, 42);
        EXPECT_EQ(reply.description, "before");
        EXPECT_EQ(message, "old");
    }

    const t::RefusingPort refusing;
    // The request makes its own connection, so a refused port shows up as the connect code and not
    // as a receive failure.
    mivat::net::Client nowhere("127.0.0.1", refusing.port(), 4660, false);
    zb::GetShareLoginVerifyCodeResponse_01 reply;
    std::string message;
    EXPECT_EQ(ask(nowhere, reply, message), zb::kConnectFailed);
}

TEST_F(RequestServer, OnlyAKeepAliveClientKeepsItsConnection)
{
    for (const bool keepAlive : {true, false}) {
        SCOPED_TRACE(keepAlive);
        // Taken before the client exists, so every connection it causes is counted: one for two
        // requests with keep-alive, two without.
        const size_t before = platform->connectionsAccepted();
        mivat::net::Client client = authClient(keepAlive);
        zb::GetShareLoginVerifyCodeResponse_01 reply;
        std::string message;
        ASSERT_EQ(ask(client, reply, message), 0);
        ASSERT_EQ(ask(client, reply, message), 0);
        EXPECT_EQ(platform->connectionsAccepted() - before, keepAlive ? 1u : 2u);
    }
}

TEST_F(RequestServer, AnUndecodableReplyClosesEvenAKeepAliveClient)
{
    mivat::net::Client client = authClient(true);
    zb::GetShareLoginVerifyCodeResponse_01 reply;
    std::string message;
    platform->script("getShareLoginVerifyCode_01", Script::with(Script::Action::WrongClass));
    ASSERT_EQ(ask(client, reply, message), zb::kUndecodableReply);
    // Without this the second request would get the wrong class again instead of the normal answer
    // with code 0.
    platform->clearScripts();
    // Counted after the failed request, so the one new connection proves that the old one was
    // dropped; a kept connection would give 0.
    const size_t before = platform->connectionsAccepted();
    ASSERT_EQ(ask(client, reply, message), 0);
    EXPECT_EQ(platform->connectionsAccepted() - before, 1u);
}

} // namespace
