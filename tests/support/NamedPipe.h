#pragma once

// A named pipe that nothing writes to, for code that must refuse it rather
// than wait in open(), and a bounded way to run such code: a call still in
// open() after the limit is released by opening the pipe's write end, so a
// test fails instead of hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace zemto::test {

class NamedPipe {
public:
    explicit NamedPipe(std::string path) : path_(std::move(path))
    {
        if (::mkfifo(path_.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo failed for " + path_);
    }
    ~NamedPipe() { ::unlink(path_.c_str()); }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    const std::string& path() const { return path_; }

    // Runs `call` on a thread of its own; true when it returned within
    // `limit`. Otherwise the pipe's write end is opened and closed until
    // the call has left open() and returned (reading an empty end), and
    // the answer is false.
    bool returnsWithin(std::chrono::milliseconds limit, const std::function<void()>& call) const
    {
        std::packaged_task<void()> task(call);
        std::future<void> done = task.get_future();
        std::thread runner(std::move(task));
        const bool prompt = done.wait_for(limit) == std::future_status::ready;
        while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            // Succeeds only while a reader waits in open(); it lets that open return.
            const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
        runner.join();
        done.get(); // passes on what the call threw
        return prompt;
    }

private:
    std::string path_;
};

} // namespace zemto::test
