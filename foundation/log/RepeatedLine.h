#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>

namespace mivat::log {

// A log line that a peer can make the program write as often as it sends
// something (a packet with a bad trailer, a value of the wrong type). Up to
// kPerSecond lines are written in each second; the rest are only counted,
// and the first line of a later second is preceded by one line that says
// how many were left out. Safe for concurrent use.
class RepeatedLine {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kPerSecond = 10;

    // `label` names the line in the report of lines left out; `now` is the
    // clock (tests step it).
    explicit RepeatedLine(std::string label, std::function<Clock::time_point()> now = &Clock::now);

    RepeatedLine(const RepeatedLine&) = delete;
    RepeatedLine& operator=(const RepeatedLine&) = delete;

    // Writes `line` and a line end to `out`, unless this second's lines
    // are used up.
    void write(std::ostream& out, const std::string& line);

private:
    const std::string label_;
    const std::function<Clock::time_point()> now_;
    std::mutex lock_;
    Clock::time_point secondStart_{}; // under lock_
    int written_ = 0;                 // in the second from secondStart_, under lock_
    uint64_t leftOut_ = 0;            // not yet reported, under lock_
    bool started_ = false;            // under lock_
};

} // namespace mivat::log
