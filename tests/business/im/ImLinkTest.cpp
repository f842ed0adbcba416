#include "ImFixture.h"

#include "buffer/Packet.h"
#include "common/Globals.h"
#include "common/ResultCodes.h"
#include "im/ImExports.h"
#include "im/ImLink.h"

#include "../../foundation/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace t = zemto::test;
namespace zb = zemto::business;
using platform_double::Script;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

class ImLink : public t::ImFixture {
protected:
    int16_t connect(const std::string& version = "2.0.1", const std::string& deviceToken = "device-1")
    {
        std::string message;
        return zb::connectIM_03(version, deviceToken, message);
    }

    // Connects and starts the receive loop on it.
    void connectAndListen()
    {
        ASSERT_EQ(connect(), 0);
        zb::startWaitMessage();
        ASSERT_TRUE(t::eventually([] { return zb::detail::loopRegistered(); }));
    }

    // Waits until the loop has read `count` packets more than `before`.
    static bool loopRead(uint64_t before, uint64_t count)
    {
        return t::eventually([&] { return zb::detail::loopCounters().packets >= before + count; });
    }
};

// A tick that the test releases one at a time.
class SteppedTick {
public:
    void operator()()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return permits_ > 0 || open_; });
        if (permits_ > 0) {
            --permits_;
        }
    }
    void release(int permits)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        permits_ += permits;
        changed_.notify_all();
    }
    // Lets every waiting and later tick through.
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits until `count` ticks have begun.
    bool entered(int count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int permits_ = 0;
    int entered_ = 0;
    bool open_ = false;
};

TEST_F(ImLink, AConnectAnsweredZeroRegistersTheLink)
{
    ASSERT_EQ(connect("2.0.1", "device-1"), 0);
    EXPECT_TRUE(g_isConnectIM);
    EXPECT_FALSE(g_disconnectIM);
    EXPECT_FALSE(g_exitComplete);
    EXPECT_TRUE(server().hasLink());
    EXPECT_EQ(g_clientVersion, "2.0.1");
    EXPECT_EQ(g_deviceToken, "device-1");

    // Without a loop a second connect goes over the same connection, and
    // connectIM_01 leaves the stored version and device token alone.
    const size_t accepted = platform->connectionsAccepted();
    std::string message;
    EXPECT_EQ(zb::connectIM_01(200001, message), 0);
    EXPECT_EQ(message, "连接成功");
    EXPECT_EQ(platform->connectionsAccepted(), accepted);
    EXPECT_EQ(g_clientVersion, "2.0.1");
    EXPECT_EQ(g_deviceToken, "device-1");
}

TEST_F(ImLink, ARefusedConnectClosesTheLinkAndPositiveOrMinusNineKeepItUnregistered)
{
    struct Row {
        short code;
        bool open;
    };
    for (const Row row : {Row{-5, false}, Row{-9, true}, Row{6, true}}) {
        SCOPED_TRACE(row.code);
        g_isConnectIM = false;
        platform->script("connectIM_03", Script::answer(row.code, "scripted"));
        std::string message;
        EXPECT_EQ(zb::connectIM_03("v", "d", message), row.code);
        EXPECT_EQ(message, "scripted");
        EXPECT_FALSE(g_isConnectIM);
        // The double sees its end of a closed link go.
        EXPECT_EQ(t::eventually([&] { return !server().hasLink(); }, milliseconds(row.open ? 200 : 5000)), !row.open);
        stopLink();
    }
}

TEST_F(ImLink, TheLoopDropsWhatIsNotAPushAndReadsOn)
{
    connectAndListen();
    const uint64_t before = zb::detail::loopCounters().packets;
    const auto counters = zb::detail::loopCounters();

    ASSERT_TRUE(server().push("{\"msg\":1}"));
    // A push is known by its type name alone.
    ASSERT_TRUE(server().push("{\"msg\":2}", ""));
    ASSERT_TRUE(server().push("{\"msg\":3}", "noSuchCall_01"));
    // Another class: dropped undecoded.
    ASSERT_TRUE(server().sendPacket("KeepAliveResponse_01", "keepAlive_01", short{0}, std::string("ok")));
    // A nameless packet right after a push must not pass for one.
    ASSERT_TRUE(server().sendPacket("", "", std::string("x")));
    // A frame whose header announces a type name longer than the packet.
    ASSERT_TRUE(server().sendOnLink({0x12, 0x34, 0, 0, 0, 4, 0, 0xff, 'P', 'u'}));
    // A push whose field is not a text.
    ASSERT_TRUE(server().sendPacket("PushMessageRequest_01", "pushMessage_01", 5ULL));
    ASSERT_TRUE(server().push("{\"msg\":4}"));

    ASSERT_TRUE(loopRead(before, 8));
    const auto after = zb::detail::loopCounters();
    EXPECT_EQ(after.pushes - counters.pushes, 4u);
    EXPECT_EQ(after.dropped - counters.dropped, 4u);
    EXPECT_EQ(after.reconnects, counters.reconnects);
    // Nothing went back to the server: only the connect arrived.
    EXPECT_EQ(server().handled().size(), 1u);
    EXPECT_TRUE(g_isConnectIM);
}

// Lines of `text` that are exactly `line` or begin with it.
size_t linesStartingWith(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        count += text.compare(at, line.size(), line) == 0 ? 1 : 0;
        at = end + 1;
    }
    return count;
}

TEST_F(ImLink, AFloodOfBadPacketsWritesOnlyAFewLinesASecond)
{
    connectAndListen();
    std::vector<uint8_t> badTrailer;
    mivat::buffer::Packet::build(badTrailer, zb::configSnapshot().protocolMagic, mivat::buffer::CryptType::None,
                                 std::string(), nullptr, "PushMessageRequest_01", "pushMessage_01",
                                 std::string("{}"));
    badTrailer.back() ^= 0xff;
    constexpr uint64_t kEach = 3000;

    const uint64_t before = zb::detail::loopCounters().packets;
    testing::internal::CaptureStdout();
    const auto start = Clock::now();
    for (uint64_t i = 0; i < kEach; ++i) {
        ASSERT_TRUE(server().sendOnLink(badTrailer));
        // A push whose field is not a text: a failed cast.
        ASSERT_TRUE(server().sendPacket("PushMessageRequest_01", "pushMessage_01", 5ULL));
    }
    const bool read = loopRead(before, 2 * kEach);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read);

    // At most ten a second of each, and never none.
    const auto bound = static_cast<size_t>(10 * (seconds + 1));
    const size_t trailers = linesStartingWith(out, "MD5 valid error.");
    const size_t casts = linesStartingWith(out, "can not cast");
    EXPECT_GE(trailers, 1u);
    EXPECT_LE(trailers, bound);
    EXPECT_GE(casts, 1u);
    EXPECT_LE(casts, bound);
    EXPECT_LT(out.size(), 64u * 1024) << seconds << " s";
}

// The logout's disconnect against a server that answers one byte every few
// seconds: each wait is met, but the call still returns within the
// connection's time-out (30 s), with the receive failure.
TEST_F(ImLink, TheDisconnectReturnsWithinTheTimeOutWhateverTheServerDoes)
{
    std::atomic<bool> done{false};
    nettest::LoopbackServer dribbler({[&](int fd) {
        nettest::Bytes request;
        nettest::readFrame(fd, request);
        const nettest::Bytes header = nettest::header(zb::configSnapshot().protocolMagic, 1000);
        for (size_t i = 0; !done; i = (i + 1) % header.size()) {
            if (!nettest::writeAll(fd, {header[i]})) {
                return;
            }
            for (int tick = 0; tick < 50 && !done; ++tick) {
                nettest::sleepMs(100);
            }
        }
    }});
    ASSERT_TRUE(dribbler.listening());
    zb::config.imPort = dribbler.port();

    int length = 0;
    const auto start = Clock::now();
    EXPECT_EQ(_disConnectIM_01(0, &length), zb::kReceiveFailed);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    done = true;
    EXPECT_GE(seconds, 25.0);
    EXPECT_LT(seconds, 40.0);
    zb::config.imPort = platform->imPort();
}

TEST_F(ImLink, ADroppedLinkIsReconnectedAtOnceWithTheStoredVersionAndToken)
{
    connectAndListen();
    ASSERT_TRUE(server().dropLink());
    ASSERT_TRUE(server().waitForLinks(2));
    const auto requests = server().handled("connectIM_03");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].request.get<std::string>(2), "2.0.1");
    EXPECT_EQ(requests[1].request.get<std::string>(4), "device-1");
    ASSERT_TRUE(t::eventually([] { return g_isConnectIM.load(); }));

    // The new link is read: a push on it arrives.
    const uint64_t pushes = zb::detail::loopCounters().pushes;
    ASSERT_TRUE(server().push("after"));
    EXPECT_TRUE(t::eventually([&] { return zb::detail::loopCounters().pushes == pushes + 1; }));
}

TEST_F(ImLink, ARefusedReconnectIsRetriedAfterOneSecond)
{
    for (const short code : {short{-9}, short{-5}}) {
        SCOPED_TRACE(code);
        connectAndListen();
        platform->script("connectIM_03", Script::answer(code, "refused"));
        const size_t before = server().handled("connectIM_03").size();
        ASSERT_TRUE(server().dropLink());
        ASSERT_TRUE(t::eventually([&] { return server().handled("connectIM_03").size() >= before + 2; }));
        // The next try waits out the pause.
        const auto start = Clock::now();
        ASSERT_TRUE(t::eventually([&] { return server().handled("connectIM_03").size() >= before + 3; }));
        EXPECT_GE(Clock::now() - start, milliseconds(800));
        EXPECT_FALSE(g_isConnectIM);

        platform->clearScripts();
        EXPECT_TRUE(t::eventually([] { return g_isConnectIM.load(); }));
        stopLink();
    }
}

TEST_F(ImLink, ADisconnectEndsTheLoopAndTheKeepAlivesPromptly)
{
    connectAndListen();
    zb::keepAlive_01();
    zb::keepAlive_01();
    EXPECT_EQ(zb::detail::runningKeepAlives(), 2);

    std::string message;
    EXPECT_EQ(zb::disConnectIM_01(3, message), 0);
    EXPECT_EQ(message, "已断开");
    const auto stopped = Clock::now();
    ASSERT_TRUE(t::eventually([] { return zb::detail::runningLoops() == 0; }, milliseconds(2000)));
    EXPECT_TRUE(g_exitComplete);
    EXPECT_TRUE(g_disconnectIM);
    ASSERT_TRUE(t::eventually([] { return zb::detail::runningKeepAlives() == 0; }, milliseconds(2000)));
    EXPECT_LT(Clock::now() - stopped, milliseconds(600));

    // The link is free again: a connect goes ahead at once.
    const auto again = Clock::now();
    EXPECT_EQ(connect(), 0);
    EXPECT_LT(Clock::now() - again, milliseconds(1000));
    EXPECT_FALSE(g_disconnectIM);
}

TEST_F(ImLink, AConnectNeverWaitsForALoopThatDoesNotEnd)
{
    // Stopped without a loop: nothing to wait for.
    ASSERT_EQ(connect(), 0);
    std::string message;
    zb::disConnectIM_01(0, message);
    auto start = Clock::now();
    EXPECT_EQ(connect(), 0);
    EXPECT_LT(Clock::now() - start, milliseconds(1000));

    // A loop that reads on, with no stop requested: refused at once, nothing sent.
    zb::startWaitMessage();
    ASSERT_TRUE(t::eventually([] { return zb::detail::loopRegistered(); }));
    const size_t sent = platform->requests().size();
    start = Clock::now();
    EXPECT_EQ(zb::connectIM_01(1, message), zb::kLinkBusy);
    EXPECT_EQ(connect(), zb::kLinkBusy);
    int length = -1;
    EXPECT_EQ(_connectIM_03("v", 1, "d", 1, &length), zb::kLinkBusy);
    EXPECT_LT(Clock::now() - start, milliseconds(1000));
    EXPECT_EQ(platform->requests().size(), sent);
    EXPECT_TRUE(g_isConnectIM);
}

TEST_F(ImLink, AConnectWaitsForAStoppingLoop)
{
    connectAndListen();
    // The loop is held in a reconnect whose answer is slow when the stop comes.
    server().delayReplies("connectIM_03", milliseconds(400));
    ASSERT_TRUE(server().dropLink());
    ASSERT_TRUE(t::eventually([&] { return server().handled("connectIM_03").size() == 2; }));
    std::string message;
    zb::disConnectIM_01(0, message);
    server().delayReplies("connectIM_03", milliseconds(0));
    EXPECT_EQ(connect(), 0);
    EXPECT_FALSE(zb::detail::loopRegistered());
    EXPECT_FALSE(g_exitComplete);
    EXPECT_TRUE(g_isConnectIM);
}

TEST_F(ImLink, ADisconnectDuringTheLoopsReconnectIsNotUndone)
{
    connectAndListen();
    server().delayReplies("connectIM_03", milliseconds(300));
    ASSERT_TRUE(server().dropLink());
    ASSERT_TRUE(t::eventually([&] { return server().handled("connectIM_03").size() == 2; }));
    std::string message;
    zb::disConnectIM_01(0, message);

    ASSERT_TRUE(t::eventually([] { return zb::detail::runningLoops() == 0; }));
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_TRUE(g_disconnectIM);
    EXPECT_FALSE(g_isConnectIM);
    EXPECT_FALSE(server().hasLink());
    EXPECT_EQ(server().handled("connectIM_03").size(), 2u);
}

TEST_F(ImLink, KeepAlivesEndEvenWhenAConnectFollowsTheDisconnectAtOnce)
{
    ASSERT_EQ(connect(), 0);
    zb::keepAlive_01();
    std::string message;
    zb::disConnectIM_01(0, message);
    ASSERT_EQ(connect(), 0);
    EXPECT_FALSE(g_disconnectIM);
    EXPECT_TRUE(t::eventually([] { return zb::detail::runningKeepAlives() == 0; }, milliseconds(1000)));

    // Started while stopped, a keep-alive ends at once.
    zb::disConnectIM_01(0, message);
    zb::keepAlive_01();
    EXPECT_EQ(zb::detail::runningKeepAlives(), 0);
}

TEST_F(ImLink, KeepAlivesGoOutEveryPeriodOfTicks)
{
    auto tick = std::make_shared<SteppedTick>();
    zb::detail::KeepAliveTiming timing;
    timing.tick = [tick] { (*tick)(); };
    timing.period = 3;
    zb::detail::setKeepAliveTiming(timing);
    ASSERT_EQ(connect(), 0);
    zb::keepAlive_01();

    // The first request goes out after period - 1 ticks, then one every period.
    tick->release(2);
    ASSERT_TRUE(platform->waitForRequests("keepAlive_01", 1));
    tick->release(2);
    ASSERT_TRUE(tick->entered(5));
    EXPECT_EQ(requestsOf("keepAlive_01"), 1u);
    tick->release(1);
    ASSERT_TRUE(platform->waitForRequests("keepAlive_01", 2));
    const auto request = platform->lastRequest("keepAlive_01");
    EXPECT_EQ(request->typeName, "KeepAliveRequest_01");
    EXPECT_EQ(request->server, platform_double::Server::Messaging);

    // A second call adds a second thread with its own requests.
    zb::keepAlive_01();
    EXPECT_EQ(zb::detail::runningKeepAlives(), 2);
    std::string message;
    zb::disConnectIM_01(0, message);
    tick->open();
    EXPECT_TRUE(t::eventually([] { return zb::detail::runningKeepAlives() == 0; }));
}

TEST_F(ImLink, ASecondLoopIsRefused)
{
    connectAndListen();
    zb::startWaitMessage();
    EXPECT_TRUE(t::eventually([] { return zb::detail::runningLoops() == 1; }));
    const uint64_t pushes = zb::detail::loopCounters().pushes;
    ASSERT_TRUE(server().push("one"));
    ASSERT_TRUE(t::eventually([&] { return zb::detail::loopCounters().pushes == pushes + 1; }));
    EXPECT_TRUE(g_isConnectIM);
}

TEST_F(ImLink, ALoopStartedWhileStoppedEndsAtOnce)
{
    std::string message;
    zb::disConnectIM_01(0, message);
    g_exitComplete = false;
    zb::startWaitMessage();
    EXPECT_TRUE(t::eventually([] { return zb::detail::runningLoops() == 0; }));
    EXPECT_TRUE(g_exitComplete);
}

TEST_F(ImLink, ALoopStartedBeforeAnyConnectConnectsByItself)
{
    std::string message;
    zb::disConnectIM_01(0, message);
    ASSERT_EQ(zb::connectIM_03("3.0", "device-x", message), 0);
    zb::disConnectIM_01(0, message);
    // A fresh connect clears the stop; the loop then reconnects with what is stored.
    ASSERT_EQ(zb::connectIM_03("3.1", "device-y", message), 0);
    ASSERT_TRUE(server().dropLink());
    zb::startWaitMessage();
    ASSERT_TRUE(server().waitForLinks(3));
    EXPECT_EQ(server().handled("connectIM_03").back().request.get<std::string>(2), "3.1");
}

// Connects, loops, keep-alives, pushes and drops, each round ended by a
// disconnect from another thread. Run under the sanitizers: no freed socket
// read, no race on the link's state, no thread left behind.
TEST_F(ImLink, StressRoundsEndCleanly)
{
    zb::detail::KeepAliveTiming timing;
    timing.tick = [] { std::this_thread::sleep_for(milliseconds(1)); };
    timing.period = 2;
    zb::detail::setKeepAliveTiming(timing);

    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(connect(), 0);
        _waitMessage();
        _keepAlive_01();
        for (int push = 0; push < round % 3; ++push) {
            server().push("push");
        }
        if (round % 4 == 1) {
            server().dropLink();
        }
        if (round % 5 == 2) {
            std::this_thread::sleep_for(milliseconds(2));
        }
        std::thread stopper([] {
            int length = 0;
            _disConnectIM_01(0, &length);
        });
        stopper.join();
    }
    EXPECT_TRUE(t::eventually([] {
        return zb::detail::runningLoops() == 0 && zb::detail::runningKeepAlives() == 0;
    }));
}

} // namespace
