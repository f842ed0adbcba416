/*
 * Accepts TCP connections on the loopback address and turns each byte stream into whole packets
 * for the handler. One thread polls the listener and starts a thread per connection, which reads a
 * 6-byte header, then the body it announces, and runs the handler before it reads on. The pipe
 * that stop() writes to is not drained, so one byte wakes the polls of the accept thread and the
 * workers alike. Workers stay in a locked list until they are joined, and their descriptors are
 * closed after that join.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform_double {

namespace {

uint32_t loadBE32(const uint8_t* p)
{
    // The casts come first because a uint8_t is promoted to int, where a high top byte shifted by
    // 24 would not fit. Bytes 00 00 01 02 give 258.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

bool Connection::send(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(writeLock_);
    size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take just part of the bytes, hence the loop. MSG_NOSIGNAL makes a vanished
        // peer an error return instead of a SIGPIPE that could end the process.
        const ssize_t n = ::send(descriptor_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

void Connection::close()
{
    // The descriptor is shut down but stays open: the Worker owns it, and its number must not be
    // reused while the worker's thread may still read from it.
    closed_ = true;
    ::shutdown(descriptor_, SHUT_RDWR);
}

LoopbackServer::LoopbackServer(PacketHandler handler) : handler_(std::move(handler)) {}

LoopbackServer::~LoopbackServer()
{
    stop();
}

bool LoopbackServer::start(uint16_t port)
{
    if (running_ || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        return false;
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener_ >= 0) {
            ::close(listener_);
        }
        ::close(stopPipe_[0]);
        ::close(stopPipe_[1]);
        listener_ = stopPipe_[0] = stopPipe_[1] = -1;
        return false;
    }
    // getsockname has filled in the bound port, which matters when 0 was asked for.
    port_ = ntohs(address.sin_port);
    running_ = true;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void LoopbackServer::stop()
{
    if (!running_) {
        return;
    }
    running_ = false;
    // The pipe stays readable from now on, which wakes every poll below.
    const char wake = 1;
    (void)!::write(stopPipe_[1], &wake, 1);
    // The accept thread ends first, so no new worker can enter the list after the connections are
    // dropped.
    acceptThread_.join();
    dropConnections();
    std::list<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> lock(workersLock_);
        // Joining happens outside the lock, so a handler that is just calling dropConnections()
        // can still finish.
        workers.swap(workers_);
    }
    for (auto& worker : workers) {
        worker->thread.join();
        ::close(worker->descriptor);
    }
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    listener_ = stopPipe_[0] = stopPipe_[1] = -1;
}

void LoopbackServer::dropConnections()
{
    std::lock_guard<std::mutex> lock(workersLock_);
    for (auto& worker : workers_) {
        if (!worker->done) {
            ::shutdown(worker->descriptor, SHUT_RDWR);
        }
    }
}

void LoopbackServer::acceptLoop()
{
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the listener, so a stop wins over a connection that is waiting.
        if (waits[1].revents != 0) {
            return;
        }
        const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        ++accepted_;
        joinFinished();
        auto worker = std::make_unique<Worker>();
        worker->descriptor = descriptor;
        // The Worker lives on the heap, so this reference stays good after the pointer moves into
        // the list.
        Worker& ref = *worker;
        std::lock_guard<std::mutex> lock(workersLock_);
        workers_.push_back(std::move(worker));
        ref.thread = std::thread([this, &ref] { serve(ref); });
    }
}

void LoopbackServer::joinFinished()
{
    std::lock_guard<std::mutex> lock(workersLock_);
    for (auto it = workers_.begin(); it != workers_.end();) {
        // The flag is the last thing serve() sets, so this join hardly waits although the lock is
        // held.
        if ((*it)->done) {
            (*it)->thread.join();
            ::close((*it)->descriptor);
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

bool LoopbackServer::readFully(int descriptor, uint8_t* data, size_t size)
{
    size_t got = 0;
    while (got < size) {
        pollfd waits[2] = {{descriptor, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (waits[1].revents != 0) {
            return false;
        }
        const ssize_t n = ::recv(descriptor, data + got, size - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

void LoopbackServer::serve(Worker& worker)
{
    Connection connection(worker.descriptor);
    try {
        while (!connection.closed()) {
            std::vector<uint8_t> packet(6);
            if (!readFully(worker.descriptor, packet.data(), 6)) {
                break;
            }
            const uint32_t length = loadBE32(packet.data() + 2);
            // Checked before the resize, so an oversized length allocates nothing. A length of 256
            // makes a packet of 262 bytes.
            if (length == 0 || length > kMaxBody) {
                break;
            }
            packet.resize(6 + size_t{length});
            if (!readFully(worker.descriptor, packet.data() + 6, length)) {
                break;
            }
            handler_(connection, packet);
        }
    } catch (...) {
        // A handler failure ends this connection only.
    }
    ::shutdown(worker.descriptor, SHUT_RDWR);
    if (closed_) {
        closed_(connection);
    }
    // Must stay last: from here on the accept thread may join this worker, close its descriptor
    // and free it.
    worker.done = true;
}

} // namespace platform_double
