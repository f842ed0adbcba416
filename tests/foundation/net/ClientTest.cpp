#include "net/Client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "../../support/SanitizerBuild.h"
#include "LoopbackServer.h"

using mivat::net::Client;
using namespace nettest;

namespace {

constexpr uint16_t kMagic = 0x5A6D;

// One request out and one framed reply back over `host`.
void exchangeOnce(int family, const char* host)
{
    const Bytes request = frame(kMagic, pattern(40, 3));
    const Bytes reply = frame(kMagic, pattern(25, 9));
    Bytes seen;
    LoopbackServer server({[&](int fd) {
                              if (readFrame(fd, seen)) {
                                  writeAll(fd, reply);
                              }
                              waitForPeerClose(fd);
                          }},
                          family);
    if (!server.listening()) {
        GTEST_SKIP() << "no loopback address of this family";
    }

    Client client(host, server.port(), kMagic, false);
    ASSERT_EQ(client.connect(), 0);
    EXPECT_EQ(client.send(request), int64_t(request.size()));
    Bytes received;
    EXPECT_EQ(client.receive(received, 5), int64_t(reply.size()));
    EXPECT_EQ(received, reply);
    client.close();

    EXPECT_EQ(server.finish(), 1);
    EXPECT_EQ(seen, request);
}

} // namespace

TEST(NetClient, ExchangesOnePacketEachWayOverIPv4)
{
    exchangeOnce(AF_INET, "127.0.0.1");
}

TEST(NetClient, ExchangesOnePacketEachWayOverIPv6)
{
    exchangeOnce(AF_INET6, "::1");
}

TEST(NetClient, ReadsBackToBackPacketsOneAtATime)
{
    // The large body spans many reads of the socket's small buffers.
    const Bytes first = frame(kMagic, pattern(1));
    const Bytes second = frame(kMagic, pattern(300000, 5));
    const Bytes third = frame(kMagic, pattern(7, 11));
    LoopbackServer server({[&](int fd) {
        writeAll(fd, concat(concat(first, second), third));
        waitForPeerClose(fd);
    }});

    Client client(kMagic, true);
    client.setHost("127.0.0.1", server.port());
    ASSERT_EQ(client.connect(), 0);
    for (const Bytes* expected : {&first, &second, &third}) {
        Bytes received;
        EXPECT_EQ(client.receive(received, 5), int64_t(expected->size()));
        EXPECT_EQ(received, *expected);
    }
}

TEST(NetClient, ReceiveFailuresLeaveThePacketUntouched)
{
    // The server sends these bytes and closes the connection.
    struct Case {
        const char* name;
        Bytes sent;
        int64_t result;
    };
    const Case cases[] = {
        {"peer closes before a byte", {}, 0},
        {"one byte of the magic", {0x5A}, -4},
        {"wrong magic", frame(0x6D5A, pattern(4)), -2},
        {"magic only", {0x5A, 0x6D}, 0},
        {"three bytes of the length", {0x5A, 0x6D, 0x00, 0x00, 0x01}, -4},
        {"length zero", header(kMagic, 0), -3},
        {"length with the top bit set", header(kMagic, 0x80000000u), -3},
        {"length of all ones", header(kMagic, 0xFFFFFFFFu), -3},
        {"largest positive length", header(kMagic, 0x7FFFFFFFu), -3},
        {"length just above the limit", header(kMagic, Client::kMaxBodyLength + 1), -3},
        {"body cut short", concat(header(kMagic, 100), pattern(60)), -4},
        {"body missing", header(kMagic, 100), -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server({[&](int fd) { writeAll(fd, c.sent); }});
        Client client("127.0.0.1", server.port(), kMagic, false);
        ASSERT_EQ(client.connect(), 0);
        Bytes packet = {1, 2, 3};
        EXPECT_EQ(client.receive(packet, 5), c.result);
        EXPECT_EQ(packet, (Bytes{1, 2, 3}));
    }
}

TEST(NetClient, RefusedHeaderReadsNothingBeyondIt)
{
    // After a refused magic or length the stream continues with the bytes that
    // followed the refused field, here a complete packet.
    const Bytes good = frame(kMagic, pattern(12));
    struct Case {
        const char* name;
        Bytes refused;
        int64_t result;
    };
    const Case cases[] = {
        {"wrong magic", {0xAB, 0xCD}, -2},
        {"length above the limit", header(kMagic, Client::kMaxBodyLength + 1), -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server({[&](int fd) {
            writeAll(fd, concat(c.refused, good));
            waitForPeerClose(fd);
        }});
        Client client("127.0.0.1", server.port(), kMagic, false);
        ASSERT_EQ(client.connect(), 0);
        Bytes packet;
        EXPECT_EQ(client.receive(packet, 5), c.result);
        EXPECT_EQ(client.receive(packet, 5), int64_t(good.size()));
        EXPECT_EQ(packet, good);
    }
}

TEST(NetClient, TimeOutZeroMeansTheSocketTimeOutAndMinusOneWaitsForData)
{
    const Bytes reply = frame(kMagic, pattern(9));
    LoopbackServer server({[&](int fd) {
        Bytes go;
        if (readExact(fd, 1, go, 2 * kFixtureWaitMs)) {
            sleepMs(1500);
            writeAll(fd, reply);
        }
        waitForPeerClose(fd);
    }});

    Client client("127.0.0.1", server.port(), kMagic, false);
    client.createSocket();
    client.setReceiveTimeout(1);
    ASSERT_EQ(client.connect(), 0);

    // The server stays silent: the wait ends after the socket's 1 s, far
    // sooner than the 30 s default.
    Bytes packet;
    auto start = Clock::now();
    EXPECT_EQ(client.receive(packet, 0), 0);
    EXPECT_GE(secondsSince(start), 0.5);
    EXPECT_LT(secondsSince(start), 10.0);

    // The reply comes 1.5 s after this byte, later than the socket's
    // time-out; -1 waits for it.
    ASSERT_EQ(client.send({0x01}), 1);
    start = Clock::now();
    EXPECT_EQ(client.receive(packet, -1), int64_t(reply.size()));
    EXPECT_EQ(packet, reply);
    EXPECT_GE(secondsSince(start), 1.0);
}

TEST(NetClient, BodyArrivingInSlowPiecesIsReadWhole)
{
    // Each piece comes well within the 1 s time-out, the whole body later
    // than one time-out: every wait starts anew.
    const Bytes body = pattern(30, 4);
    LoopbackServer server({[&](int fd) {
        writeAll(fd, header(kMagic, uint32_t(body.size())));
        for (size_t offset = 0; offset < body.size(); offset += 10) {
            sleepMs(400);
            writeAll(fd, Bytes(body.begin() + long(offset), body.begin() + long(offset + 10)));
        }
        waitForPeerClose(fd);
    }});

    Client client("127.0.0.1", server.port(), kMagic, false);
    ASSERT_EQ(client.connect(), 0);
    Bytes packet;
    EXPECT_EQ(client.receive(packet, 1), int64_t(body.size() + 6));
    EXPECT_EQ(packet, frame(kMagic, body));
}

TEST(NetClient, ABodyTricklingInLongerThanTwiceTheTimeOutIsReadWhole)
{
    // One byte a second for twelve seconds with a time-out of 2: no single
    // wait runs out, so the read goes on until the body is complete.
    const Bytes body = pattern(12, 6);
    LoopbackServer server({[&](int fd) {
        writeAll(fd, header(kMagic, uint32_t(body.size())));
        for (const uint8_t byte : body) {
            sleepMs(1000);
            if (!writeAll(fd, {byte})) {
                return;
            }
        }
        waitForPeerClose(fd);
    }});

    Client client("127.0.0.1", server.port(), kMagic, false);
    ASSERT_EQ(client.connect(), 0);
    Bytes packet;
    const auto start = Clock::now();
    EXPECT_EQ(client.receive(packet, 2), int64_t(body.size() + 6));
    EXPECT_EQ(packet, frame(kMagic, body));
    EXPECT_GE(secondsSince(start), 10.0);
    client.close();
}

TEST(NetClient, OnlyMinusOneWaitsWithoutLimit)
{
    // A silent server: any negative time-out other than -1 reads only what
    // is already there, so the receive ends at once instead of waiting.
    std::atomic<bool> done{false};
    LoopbackServer server({[&](int) { waitForFlag(done); }});

    Client client("127.0.0.1", server.port(), kMagic, false);
    ASSERT_EQ(client.connect(), 0);
    Bytes packet;
    for (const int timeout : {-2, -30}) {
        const auto start = Clock::now();
        EXPECT_EQ(client.receive(packet, timeout), 0) << timeout;
        EXPECT_LT(secondsSince(start), 1.0) << timeout;
    }
    done = true;
    client.close();
}

TEST(NetClient, ConnectFailuresReportMinusOneAndLeakNothing)
{
    struct Case {
        const char* name;
        std::string host;
        uint16_t port;
    };
    const Case cases[] = {
        {"nothing listens on the port", "127.0.0.1", unusedPort()},
        {"the host does not resolve", "", 80},
    };
    const int descriptorsBefore = openDescriptorCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client client(c.host, c.port, kMagic, false);
        EXPECT_EQ(client.connect(), -1);
        EXPECT_EQ(client.connect(), -1);
        EXPECT_EQ(client.send(frame(kMagic, pattern(4))), -1);
        EXPECT_EQ(client.send({}), -1);
        Bytes packet = {7};
        EXPECT_EQ(client.receive(packet, 1), -1);
        EXPECT_EQ(packet, Bytes{7});
    }
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST(NetClient, AConnectThatGetsNoAnswerEndsAfterTheTimeOut)
{
    StalledListener stalled;
    if (!stalled.stalls()) {
        GTEST_SKIP() << "this system answers every connect";
    }
    Client client("127.0.0.1", stalled.port(), kMagic, false);
    client.createSocket();
    client.setReceiveTimeout(1);
    const auto start = Clock::now();
    EXPECT_EQ(client.connect(), -1);
    EXPECT_GE(secondsSince(start), 0.9);
    EXPECT_LT(secondsSince(start), 5.0);
}

// Runs `wait` on another thread, interrupts the client after a moment and
// returns the result and how long `wait` took.
template <typename Wait>
std::pair<int64_t, double> interruptedAfterAMoment(Client& client, Wait wait)
{
    std::pair<int64_t, double> outcome{1, 0.0};
    std::thread waiter([&] {
        const auto start = Clock::now();
        outcome.first = wait();
        outcome.second = secondsSince(start);
    });
    sleepMs(300);
    client.interrupt();
    waiter.join();
    return outcome;
}

TEST(NetClient, InterruptWakesABlockedConnectOrReceiveFromAnotherThread)
{
    {
        StalledListener stalled;
        if (stalled.stalls()) {
            Client client("127.0.0.1", stalled.port(), kMagic, false);
            const auto [result, seconds] = interruptedAfterAMoment(client, [&] { return client.connect(); });
            EXPECT_EQ(result, -1);
            EXPECT_LT(seconds, 2.0) << "the 30 s default would have run";
        }
    }

    std::atomic<bool> done{false};
    const Bytes reply = frame(kMagic, pattern(5));
    LoopbackServer server({[&](int) { waitForFlag(done); },
                           [&](int fd) {
                               Bytes request;
                               if (readFrame(fd, request)) {
                                   writeAll(fd, reply);
                               }
                               waitForPeerClose(fd);
                           }});
    Client client("127.0.0.1", server.port(), kMagic, true);
    ASSERT_EQ(client.connect(), 0);
    Bytes packet;
    const auto [result, seconds] = interruptedAfterAMoment(client, [&] { return client.receive(packet, -1); });
    EXPECT_EQ(result, 0);
    EXPECT_LT(seconds, 2.0) << "an unlimited wait was not cut short";
    done = true;

    // Interrupted stays interrupted, also for a new connection ...
    client.close();
    EXPECT_EQ(client.connect(), -1);
    // ... until the owner takes the client back.
    client.clearInterrupt();
    ASSERT_EQ(client.send(frame(kMagic, pattern(3))), 9);
    EXPECT_EQ(client.receive(packet, 5), int64_t(reply.size()));
    EXPECT_EQ(packet, reply);
    client.close();
    EXPECT_EQ(server.finish(), 2);
}

TEST(NetClient, EmptyPacketConnectsButSendsNothing)
{
    const Bytes packet = frame(kMagic, pattern(8));
    Bytes seen;
    LoopbackServer server({[&](int fd) { waitForPeerClose(fd, &seen); }});

    Client client("127.0.0.1", server.port(), kMagic, false);
    EXPECT_EQ(client.send({}), -2);
    EXPECT_EQ(client.send(packet), int64_t(packet.size()));
    EXPECT_EQ(client.send({}), -2);
    client.close();

    EXPECT_EQ(server.finish(), 1);
    EXPECT_EQ(seen, packet);
}

TEST(NetClient, SendAfterCloseReconnects)
{
    const Bytes first = frame(kMagic, pattern(5, 1));
    const Bytes second = frame(kMagic, pattern(6, 2));
    Bytes seenFirst;
    Bytes seenSecond;
    LoopbackServer server({[&](int fd) { waitForPeerClose(fd, &seenFirst); },
                           [&](int fd) { waitForPeerClose(fd, &seenSecond); }});

    Client client("127.0.0.1", server.port(), kMagic, false);
    EXPECT_EQ(client.send(first), int64_t(first.size()));
    client.close();
    Bytes packet;
    EXPECT_EQ(client.receive(packet, 1), -1);
    EXPECT_EQ(client.send(second), int64_t(second.size()));
    client.close();

    EXPECT_EQ(server.finish(), 2);
    EXPECT_EQ(seenFirst, first);
    EXPECT_EQ(seenSecond, second);
}

TEST(NetClient, PeerThatClosedEarlyFailsReceiveAndSend)
{
    LoopbackServer server({[](int) {}});
    Client client("127.0.0.1", server.port(), kMagic, false);
    ASSERT_EQ(client.connect(), 0);

    Bytes packet;
    EXPECT_EQ(client.receive(packet, 5), 0);

    // The first write after the peer's close may still be accepted locally;
    // a later one fails, and without a broken-pipe signal ending the process.
    const Bytes request = frame(kMagic, pattern(16));
    int64_t result = int64_t(request.size());
    for (int attempt = 0; attempt < 100 && result == int64_t(request.size()); ++attempt) {
        result = client.send(request);
        if (result == int64_t(request.size())) {
            sleepMs(10);
        }
    }
    EXPECT_EQ(result, -3);
}

TEST(NetClient, SendGivesUpOnAPeerThatStopsReading)
{
    std::atomic<bool> done{false};
    LoopbackServer server({[&](int) { waitForFlag(done); }}, AF_INET, 4096);

    Client client("127.0.0.1", server.port(), kMagic, false);
    client.createSocket();
    client.setReceiveTimeout(1);
    ASSERT_EQ(client.connect(), 0);

    const Bytes large = frame(kMagic, Bytes(16 * 1024 * 1024, 0x42));
    const auto start = Clock::now();
    EXPECT_EQ(client.send(large), -3);
    EXPECT_LT(secondsSince(start), 8.0);
    done = true;
}

TEST(NetClient, CloseAndResetDropTheConnection)
{
    struct Case {
        const char* name;
        std::function<void(Client&)> drop;
    };
    const Case cases[] = {
        {"close", [](Client& c) { c.close(); }},
        {"reset", [](Client& c) { c.reset(); }},
    };
    const int descriptorsBefore = openDescriptorCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool firstClosed = false;
        bool secondClosed = false;
        LoopbackServer server({[&](int fd) { firstClosed = waitForPeerClose(fd); },
                               [&](int fd) { secondClosed = waitForPeerClose(fd); }});
        {
            Client client("127.0.0.1", server.port(), kMagic, true);

            // Nothing to drop yet.
            c.drop(client);
            client.setReceiveTimeout(1);

            EXPECT_EQ(client.connect(), 0);
            EXPECT_EQ(client.connect(), 0);
            c.drop(client);
            Bytes packet = {9};
            EXPECT_EQ(client.receive(packet, 1), -1);
            EXPECT_EQ(packet, Bytes{9});

            // A new socket and a new connection; the destructor closes it.
            EXPECT_EQ(client.connect(), 0);
        }
        EXPECT_EQ(server.finish(), 2);
        EXPECT_TRUE(firstClosed);
        EXPECT_TRUE(secondClosed);
    }
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

namespace {

// Resident memory of this process, in KiB, from /proc.
long residentKiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) {
            break;
        }
    }
    std::fclose(status);
    return kib;
}

TEST(NetClient, AnAnnouncedLengthCostsMemoryOnlyAsTheBodyArrives)
{
    // AddressSanitizer keeps a shadow byte for every eight bytes of a block
    // and writes all of them when the block is freed into its quarantine:
    // for the room reserved here that is 32 MiB, whatever the receive does.
    if (zemto::test::kSanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator commits shadow memory for the whole reserved block";
    // The largest length the client accepts, and then a few bytes only:
    // while the receive waits for the rest, the process holds about what
    // arrived, not the announced 256 MiB. The length lies far above the
    // largest mapping threshold glibc allows (32 MiB), so whatever the heap
    // settings the room for it is a fresh mapping: no freed heap memory that
    // is still resident can hide an eager buffer, every page written counts.
    std::atomic<bool> done{false};
    LoopbackServer server({[&](int fd) {
        writeAll(fd, header(kMagic, Client::kMaxBodyLength));
        writeAll(fd, pattern(1000, 2));
        waitForFlag(done);
    }});

    Client client("127.0.0.1", server.port(), kMagic, false);
    ASSERT_EQ(client.connect(), 0);
    const long before = residentKiB();
    std::atomic<long> peak{before};
    std::atomic<bool> receiving{true};
    std::thread watcher([&] {
        while (receiving) {
            peak = std::max(peak.load(), residentKiB());
            sleepMs(20);
        }
    });
    Bytes packet{1, 2, 3};
    EXPECT_EQ(client.receive(packet, 1), -4);
    receiving = false;
    watcher.join();
    done = true;
    EXPECT_EQ(packet, (Bytes{1, 2, 3}));
    EXPECT_LT(peak - before, 32L * 1024) << "KiB held while the body was awaited";
}

TEST(NetClient, TheWholeReadIsBoundedByProgressNotByTotalTime)
{
    // With a 1 s wait the header must come within ten seconds and every later
    // byte within that plus its share at the floor rate: a steady reply goes
    // on past ten waits, while a peer that sends a byte every 300 ms (each
    // within the wait, far below the floor) is cut off, however long the
    // body it announced. A reply limit bounds the whole read whatever the
    // length. The cases run side by side, so the test takes about as long as
    // its longest case.
    constexpr size_t kPiece = 32 * 1024;
    struct Case {
        const char* name;
        uint32_t announced;
        size_t piece; // bytes sent at a time, each after the pause
        int pauseMs;
        int replyLimit;
        int64_t result;
        double atLeast;
        double below;
    };
    const Case cases[] = {
        // Ten times the floor rate for eleven seconds.
        {"steady reply longer than ten waits", 110 * kPiece, kPiece, 100, 0, 110 * kPiece + 6, 10.5, 30.0},
        {"dribbler of a short body", 200, 1, 300, 0, -4, 9.8, 13.0},
        {"dribbler of the largest body", Client::kMaxBodyLength, 1, 300, 0, -4, 9.8, 15.0},
        {"dribbler under a reply limit", Client::kMaxBodyLength, 1, 300, 2, -4, 1.8, 4.0},
    };
    struct Outcome {
        std::atomic<bool> ended{false};
        int64_t result = 0;
        double seconds = 0;
        Bytes packet;
    };
    std::vector<Outcome> outcomes(std::size(cases));
    std::vector<std::thread> runs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        runs.emplace_back([&c = cases[i], &out = outcomes[i]] {
            // Sends until the body is out or the receive ended; stops after
            // twenty seconds in any case, so a receive that is not cut off
            // fails its time check instead of holding the suite.
            LoopbackServer server({[&](int fd) {
                const auto start = Clock::now();
                writeAll(fd, header(kMagic, c.announced));
                for (size_t sent = 0; sent < c.announced && !out.ended && secondsSince(start) < 20.0;
                     sent += c.piece) {
                    sleepMs(c.pauseMs);
                    if (!writeAll(fd, pattern(c.piece, uint8_t(sent / c.piece)))) {
                        return;
                    }
                }
                waitForFlag(out.ended);
            }});
            Client client("127.0.0.1", server.port(), kMagic, false);
            client.setReplyLimit(c.replyLimit);
            if (client.connect() != 0) {
                out.ended = true;
                return;
            }
            const auto start = Clock::now();
            out.result = client.receive(out.packet, 1);
            out.seconds = secondsSince(start);
            out.ended = true;
            client.close();
        });
    }
    for (std::thread& run : runs) {
        run.join();
    }

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Outcome& out = outcomes[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(out.result, c.result);
        EXPECT_GE(out.seconds, c.atLeast);
        EXPECT_LT(out.seconds, c.below);
        if (c.result > 0) {
            Bytes body;
            for (size_t sent = 0; sent < c.announced; sent += c.piece) {
                body = concat(body, pattern(c.piece, uint8_t(sent / c.piece)));
            }
            EXPECT_EQ(out.packet, frame(kMagic, body));
        }
    }
}

} // namespace
