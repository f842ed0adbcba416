#pragma once

// A bound on every test of a GUI suite: a test still running after the limit
// has waited on something that will not come (a modal loop nobody ends, a
// window that never appears). The watchdog names it on standard error and
// ends the program with a failure, so that the suite fails with a message
// instead of hanging until the test runner kills it without one.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace zemto::test {

class GuiWatchdog : public ::testing::EmptyTestEventListener {
public:
    explicit GuiWatchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { watch(); }) {}
    ~GuiWatchdog() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_test = std::string(info.test_suite_name()) + "." + info.name();
        m_deadline = std::chrono::steady_clock::now() + m_limit;
        m_running = true;
        m_changed.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        m_changed.notify_all();
    }

private:
    // The thread only reads its own state and writes to standard error;
    // nothing in it throws.
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (!m_running) {
                m_changed.wait(lock);
                continue;
            }
            if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && m_running &&
                std::chrono::steady_clock::now() >= m_deadline) {
                std::fprintf(stderr, "\n[ WATCHDOG ] %s still running after %lld s: stopped as hung\n",
                             m_test.c_str(), static_cast<long long>(m_limit.count()));
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_running = false;
    std::string m_test;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};

// Installs the watchdog for every test of the program (gtest owns it).
inline void installGuiWatchdog(std::chrono::seconds limit = std::chrono::seconds(120))
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuiWatchdog(limit));
}

} // namespace zemto::test
