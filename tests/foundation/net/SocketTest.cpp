/*
 * Runs mivat::net::Socket against real loopback peers to pin down what its calls return before a
 * descriptor exists, once connected, after a shutdown and when the peer stays silent. The stream
 * tests give LoopbackServer one script per expected connection, and each script only reads until
 * the client side closes. The server is declared before the socket, so the socket goes out of
 * scope before the server's destructor joins the script thread. The datagram test pairs two
 * sockets directly, and the time-out test builds a listener that accepts nothing.
 */
#include "net/Socket.h"

#include <gtest/gtest.h>

#include <netinet/tcp.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

#include "LoopbackServer.h"

using mivat::net::Socket;
using namespace nettest;

TEST(NetSocket, WithoutDescriptorEveryOperationFails)
{
    Socket socket(Socket::kStream);
    uint8_t buffer[8] = {};
    sockaddr_in address{};
    int addressLength = sizeof address;
    std::string peer;
    uint16_t port = 0;
    Socket other(Socket::kStream);

    EXPECT_EQ(socket.SocketType(), Socket::kStream);
    EXPECT_EQ(socket.GetHandle(), -1);
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_EQ(socket.Send(buffer, sizeof buffer), -1);
    EXPECT_EQ(socket.Recv(buffer, sizeof buffer, 1), -1);
    EXPECT_EQ(socket.SendTo(buffer, sizeof buffer, &address, addressLength), -1);
    EXPECT_EQ(socket.RecvFrom(buffer, sizeof buffer, &address, &addressLength), -1);
    EXPECT_FALSE(socket.Bind(0));
    EXPECT_FALSE(socket.Accept(other));
    EXPECT_FALSE(socket.GetPeerName(peer, port));
    // These return nothing to check, so the test only requires that they cope with a missing
    // descriptor and leave the handle at -1.
    socket.SetKeepAlive();
    socket.Shutdown();
    socket.Close();
    EXPECT_EQ(socket.GetHandle(), -1);
}

TEST(NetSocket, ZeroLengthsReturnAtOnce)
{
    LoopbackServer server({[](int fd) { waitForPeerClose(fd); }});
    Socket socket(Socket::kStream);
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
    uint8_t buffer[1] = {};
    const auto start = Clock::now();
    EXPECT_EQ(socket.Send(buffer, 0), 0);
    EXPECT_EQ(socket.Recv(buffer, 0, -1), 0);
    // A negative length counts as nothing to read and gives 0, not the -1 of a failed call.
    EXPECT_EQ(socket.Recv(buffer, -5, 1), 0);
    // The server sends nothing, so a Recv that waited for data despite its length would find none;
    // the bound is there to catch it.
    EXPECT_LT(secondsSince(start), 1.0);
}

TEST(NetSocket, ConnectAppliesOptionsAndKnowsItsPeer)
{
    LoopbackServer server({[](int fd) { waitForPeerClose(fd); }});
    Socket socket(Socket::kStream);
    // Set while no descriptor exists, so the value has to be remembered and applied by Connect; it
    // is read back below as tv_sec 7.
    socket.SetTimeout(7);
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
    EXPECT_TRUE(socket.IsConnected());
    EXPECT_EQ(socket.GetHost(), "127.0.0.1");
    EXPECT_EQ(socket.GetPort(), server.port());

    int value = 0;
    socklen_t size = sizeof value;
    ASSERT_EQ(::getsockopt(socket.GetHandle(), IPPROTO_TCP, TCP_NODELAY, &value, &size), 0);
    EXPECT_NE(value, 0);
    timeval sendTimeout{};
    // getsockopt overwrites size with the length it stored, and a timeval is larger than an int,
    // so size is set anew before each call.
    size = sizeof sendTimeout;
    ASSERT_EQ(::getsockopt(socket.GetHandle(), SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, &size), 0);
    EXPECT_EQ(sendTimeout.tv_sec, 7);

    std::string peer;
    uint16_t port = 0;
    ASSERT_TRUE(socket.GetPeerName(peer, port));
    EXPECT_EQ(peer, "127.0.0.1");
    EXPECT_EQ(port, server.port());

    socket.SetKeepAlive();
    size = sizeof value;
    ASSERT_EQ(::getsockopt(socket.GetHandle(), SOL_SOCKET, SO_KEEPALIVE, &value, &size), 0);
    EXPECT_NE(value, 0);
    size = sizeof value;
    ASSERT_EQ(::getsockopt(socket.GetHandle(), IPPROTO_TCP, TCP_KEEPIDLE, &value, &size), 0);
    // TCP_KEEPIDLE is in seconds: the first probe goes out after 30 seconds without traffic.
    EXPECT_EQ(value, 30);
}

TEST(NetSocket, ShutdownKeepsTheDescriptorUntilTheNextConnect)
{
    // The count includes the directory entries and the descriptor used for counting, so only the
    // comparison of two counts has a meaning.
    const int descriptorsBefore = openDescriptorCount();
    {
        // Declared before the server because the script writes it by reference from the server's
        // thread, which may run until the server is destroyed.
        bool firstClosed = false;
        LoopbackServer server({[&](int fd) { firstClosed = waitForPeerClose(fd); },
                               [](int fd) { waitForPeerClose(fd); }});
        Socket socket(Socket::kStream);
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));

        socket.Shutdown();
        EXPECT_FALSE(socket.IsConnected());
        EXPECT_NE(socket.GetHandle(), -1);

        // Connecting again replaces the shut-down descriptor instead of
        // leaking it.
        ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
        EXPECT_TRUE(socket.IsConnected());
        socket.Close();
        EXPECT_EQ(socket.GetHandle(), -1);
        EXPECT_FALSE(socket.IsConnected());

        // finish() joins that thread, so firstClosed must not be read before it. Had the first
        // stream not ended, its script would have waited 5 seconds and stored false.
        EXPECT_EQ(server.finish(), 2);
        EXPECT_TRUE(firstClosed);
    }
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST(NetSocket, DatagramsTravelBetweenBoundSockets)
{
    // A datagram socket gets its descriptor from Connect, which sends nothing.
    Socket receiver(Socket::kDatagram);
    // The receiver must not end up tied to port 9: a datagram socket connected in the kernel
    // accepts datagrams from that peer alone, and the one below comes from another port.
    ASSERT_TRUE(receiver.Connect("127.0.0.1", 9));
    ASSERT_TRUE(receiver.Bind(0));
    sockaddr_in target{};
    socklen_t size = sizeof target;
    ASSERT_EQ(::getsockname(receiver.GetHandle(), reinterpret_cast<sockaddr*>(&target), &size), 0);
    // The bound address may be the wildcard, which is no destination to rely on; only the port
    // from getsockname is kept.
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    Socket sender(Socket::kDatagram);
    ASSERT_TRUE(sender.Connect("127.0.0.1", ntohs(target.sin_port)));
    const Bytes datagram = pattern(20);
    // An address length larger than the address structure is held to its size.
    ASSERT_EQ(sender.SendTo(datagram.data(), int(datagram.size()), &target, 1000), int64_t(datagram.size()));

    Bytes received(64);
    sockaddr_in from{};
    // Goes in as the claimed room and comes back as the length of the sender's address, so 1000
    // must turn into sizeof from.
    int fromLength = 1000;
    ASSERT_EQ(receiver.RecvFrom(received.data(), int(received.size()), &from, &fromLength),
              int64_t(datagram.size()));
    received.resize(datagram.size());
    EXPECT_EQ(received, datagram);
    EXPECT_EQ(fromLength, int(sizeof from));
    EXPECT_EQ(ntohl(from.sin_addr.s_addr), INADDR_LOOPBACK);
}

TEST(NetSocket, ConnectGivesUpAfterTheTimeoutOnASilentHost)
{
    // A listener whose backlog is full drops further connection requests
    // unanswered, as a silent host does.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const uint16_t port = ntohs(address.sin_port);

    std::vector<std::unique_ptr<mivat::net::Socket>> queued;
    bool silent = false;
    // Even a backlog of 0 lets some connections complete, so early attempts may succeed; the loop
    // ends at the first that does not.
    for (int i = 0; i < 4 && !silent; ++i) {
        auto socket = std::make_unique<mivat::net::Socket>(mivat::net::Socket::kStream);
        socket->SetTimeout(1);
        const auto start = std::chrono::steady_clock::now();
        if (!socket->Connect("127.0.0.1", port)) {
            const auto waited = std::chrono::steady_clock::now() - start;
            // With a time-out of 1 second, the lower bound rules out an immediate refusal and
            // leaves some slack for timing, while the upper one rules out waiting for the system's
            // own, much longer limit.
            EXPECT_GE(waited, std::chrono::milliseconds(900));
            EXPECT_LT(waited, std::chrono::seconds(4));
            EXPECT_FALSE(socket->IsConnected());
            // Unlike Shutdown, a failed Connect leaves no descriptor behind.
            EXPECT_EQ(socket->GetHandle(), -1);
            silent = true;
        }
        // Holding the connected sockets keeps their connections open while the next attempt is
        // made.
        queued.push_back(std::move(socket));
    }
    // Without this, a run in which every attempt connected would pass without having checked any
    // time-out.
    EXPECT_TRUE(silent);
    ::close(listener);
}
