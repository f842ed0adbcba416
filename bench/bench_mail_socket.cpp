// The mail socket reading a 32 MiB literal from the scripted loopback server,
// against a plain recv loop over the same script in the same run. Each
// iteration connects, reads the greeting, sends the fetch and reads the whole
// reply. The table at the end gives the plain loop's time divided by ours
// (1.0 = as fast).

#include "CSocket.h"

#include "../tests/mail/support/FakeMailServer.h"

#include "OursRatioReporter.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kLiteralBytes = 32u << 20;
const std::string kGreeting = "* OK ready\r\n";
const std::string kHead = "* 1 FETCH (BODY[] {" + std::to_string(kLiteralBytes) + "}\r\n";
const std::string kTail = ")\r\nf1 OK done\r\n";

const std::string& reply()
{
    static const std::string text = [] {
        std::string body(kLiteralBytes, 'm');
        for (size_t i = 0; i < body.size(); i += 61)
            body[i] = static_cast<char>('a' + i % 26);
        return kHead + body + kTail;
    }();
    return text;
}

std::unique_ptr<mailtest::FakeMailServer> startServer()
{
    auto server = std::make_unique<mailtest::FakeMailServer>();
    server->send(kGreeting).readLine().send(reply());
    server->start();
    return server;
}

void Ours_Literal32MiB(benchmark::State& state)
{
    // The socket's trace lines ("hostname:", "ip:") stay out of the table.
    std::streambuf* saved = std::cout.rdbuf(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        auto server = startServer();
        state.ResumeTiming();
        drel::CSocket socket("127.0.0.1", server->port());
        socket.request("f1 FETCH 1 BODY[]");
        std::string literal;
        literal.reserve(kHead.size() + kLiteralBytes);
        const uint32_t got = socket.receiveFun(literal, static_cast<int64_t>(kHead.size() + kLiteralBytes));
        std::string rest;
        socket.receiveFun(rest);
        if (got != kHead.size() + kLiteralBytes || rest != kTail)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(literal.data());
        state.PauseTiming();
        socket.closeSocket();
        server.reset();
        state.ResumeTiming();
    }
    std::cout.rdbuf(saved);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLiteralBytes));
}

// Connect, read to the greeting's line end, send the command, then recv into
// a 4096-byte buffer until every byte of the reply is in the string.
void Plain_Literal32MiB(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto server = startServer();
        state.ResumeTiming();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server->port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        char buffer[4096];
        std::string greeting;
        while (greeting.find("\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            greeting.append(buffer, static_cast<size_t>(n));
        }
        const std::string command = "f1 FETCH 1 BODY[]\r\n";
        ::send(fd, command.data(), command.size(), MSG_NOSIGNAL);
        std::string received;
        received.reserve(reply().size());
        while (received.size() < reply().size()) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<size_t>(n));
        }
        if (received.size() != reply().size())
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(received.data());
        state.PauseTiming();
        ::close(fd);
        server.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLiteralBytes));
}

BENCHMARK(Ours_Literal32MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Plain_Literal32MiB)->Unit(benchmark::kMillisecond)->UseRealTime();


} // namespace

int main(int argc, char** argv)
{
    OursRatioReporter reporter("Plain_", "recv loop");
    return runBenchmarks(argc, argv, reporter);
}
