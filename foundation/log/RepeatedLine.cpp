/*
 * Limits how often one log line reaches a stream: write takes the lock, starts a new window once a
 * second has passed, then prints the line or counts it.
 */
#include "log/RepeatedLine.h"

#include <utility>

namespace mivat::log {

RepeatedLine::RepeatedLine(std::string label, std::function<Clock::time_point()> now)
    : label_(std::move(label)), now_(std::move(now))
{
}

void RepeatedLine::write(std::ostream& out, const std::string& line)
{
    std::lock_guard<std::mutex> guard(lock_);
    const Clock::time_point now = now_();
    if (!started_ || now - secondStart_ >= std::chrono::seconds(1)) {
        started_ = true;
        // The window starts at this line: lines at 0.9 s and 1.8 s share one.
        secondStart_ = now;
        written_ = 0;
    }
    if (written_ >= kPerSecond) {
        ++leftOut_;
        return;
    }
    ++written_;
    if (leftOut_ > 0) {
        out << '\n' << leftOut_ << " more \"" << label_ << "\" lines left out" << std::flush;
        leftOut_ = 0;
    }
    out << '\n' << line << std::flush;
}

} // namespace mivat::log
