/*
 * Checks a limiter that lets a fixed number of lines through per second and later reports how many
 * it left out. The tests supply their own clock, so time moves only when they say so, and they
 * write to string streams whose text is split back into lines for comparison.
 */
#include "log/RepeatedLine.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using mivat::log::RepeatedLine;

namespace {

using Clock = RepeatedLine::Clock;

// Lines of `text`: each line opens with its line break.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    EXPECT_EQ(text.front(), '\n') << text;
    // Dropping the leading break avoids an empty first entry: "\nx\nx" becomes two lines.
    std::istringstream in(text.substr(1));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(RepeatedLine, AFloodIsCutToAFewLinesASecondAndTheRestCounted)
{
    Clock::time_point now{};
    RepeatedLine limited("MD5 valid error.", [&] { return now; });
    std::ostringstream out;

    for (int i = 0; i < 1000; ++i)
        limited.write(out, "MD5 valid error.");
    EXPECT_EQ(linesOf(out.str()), std::vector<std::string>(RepeatedLine::kPerSecond, "MD5 valid error."));

    // Within the same second nothing more; in the next, the count first.
    now += std::chrono::milliseconds(999);
    // Still inside the first second, so this line is dropped but counted: 1001 writes less the 10
    // let through give the 991 reported below.
    limited.write(out, "MD5 valid error.");
    out.str("");
    now += std::chrono::milliseconds(1);
    limited.write(out, "MD5 valid error.");
    EXPECT_EQ(linesOf(out.str()),
              (std::vector<std::string>{"991 more \"MD5 valid error.\" lines left out", "MD5 valid error."}));

    // A quiet stream writes every line, with no report.
    out.str("");
    now += std::chrono::seconds(5);
    // The text written is the argument, not the one given to the constructor.
    limited.write(out, "can not cast a to b");
    EXPECT_EQ(linesOf(out.str()), std::vector<std::string>{"can not cast a to b"});
}

TEST(RepeatedLine, ThreadsShareOneBudget)
{
    Clock::time_point now{};
    std::mutex clockLock;
    RepeatedLine limited("x", [&] {
        std::lock_guard<std::mutex> guard(clockLock);
        return now;
    });
    std::vector<std::thread> threads;
    // Each thread has its own stream, so the limiter is the only output state they share. The
    // vector has its full size before any thread starts, which keeps the captured references
    // valid.
    std::vector<std::ostringstream> outputs(4);
    for (auto& each : outputs)
        threads.emplace_back([&limited, &each] {
            for (int i = 0; i < 500; ++i)
                limited.write(each, "x");
        });
    for (std::thread& thread : threads)
        thread.join();
    size_t total = 0;
    for (const auto& each : outputs)
        total += linesOf(each.str()).size();
    // The clock stands still, so 2000 writes share one second's allowance, however the threads
    // divide it, and no report line is added.
    EXPECT_EQ(total, size_t(RepeatedLine::kPerSecond));
}

} // namespace
