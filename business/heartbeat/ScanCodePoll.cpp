#include "heartbeat/ScanCodePoll.h"

#include "account/SignIn.h"
#include "common/Globals.h"
#include "common/JsonRead.h"
#include "common/ResultCodes.h"
#include "heartbeat/ThreadEventSink.h"

#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

namespace zemto::business {

namespace {

// The one poll. The lock is never held across a question to the server, so
// that starting or ending a poll never waits on the network.
struct Poll {
    std::mutex lock;
    // Notified when `code` changes, so that a tick is cut short.
    std::condition_variable changed;
    // The code to ask about; empty once the poll is to end.
    std::string code;
    // The last code whose answer was used: never asked about again.
    std::string usedCode;
    // Set when the thread starts, cleared by it under the lock once it has
    // left its loop; it touches nothing of the poll after that.
    bool threadRuns = false;
};

Poll& thePoll()
{
    // Never destroyed: a detached thread may still use it while the process
    // exits.
    static Poll* const poll = new Poll;
    return *poll;
}

void confirmed(const std::string& json)
{
    std::cout << "\nINFO " << "Zemto云app扫码授权登录成功" << std::flush;
    Json::Value root;
    readOutsideJson(json, root);

    const auto sink = threadEventSink();
    if (!sink)
        return;
    sink->storeScanCodeUser(memberText(root, "userId"), memberText(root, "name"),
                            memberText(root, "key"));
    sink->post(EventWindow::Login, kEventScanCodeLogin, 0, "");
}

// Asks about `code` once; true when the code is used: its answer opened a
// session (only 0 counts as a confirmation for the login window) or came
// once a session was open.
bool ask(const std::string& code)
{
    std::string json;
    std::string message;
    const int16_t result = scanCodeLogin_01(code, 0, json, message, nullptr);
    if (result == 0)
        confirmed(json);
    return takesSuccessPath(result) || result == kSessionAlreadyOpen;
}

// The thread body: polls the code of the moment until there is none or a
// session is open.
void run()
{
    Poll& poll = thePoll();
    std::unique_lock<std::mutex> lock(poll.lock);
    std::string code;
    unsigned int counter = 0;
    while (!poll.code.empty() && !g_isLogin) {
        if (poll.code != code) {
            // The poll of a new code begins.
            code = poll.code;
            counter = 1;
        }
        if (counter >= configSnapshot().syncInterval / 3000) {
            lock.unlock();
            const bool used = ask(code);
            lock.lock();
            counter = 0;
            if (used) {
                poll.usedCode = code;
                if (poll.code == code)
                    poll.code.clear();
                continue;
            }
        }
        // One tick; a new code or the end of the poll cuts it short.
        if (!poll.changed.wait_for(lock, std::chrono::seconds(1), [&] { return poll.code != code; }))
            ++counter;
    }
    poll.code.clear();
    poll.threadRuns = false;
}

void runGuarded()
{
    try {
        run();
        return;
    } catch (const std::exception& e) {
        std::cout << "\nERROR scan-code poll: " << e.what() << std::flush;
    } catch (...) {
        std::cout << "\nERROR scan-code poll: unknown error" << std::flush;
    }
    Poll& poll = thePoll();
    std::lock_guard<std::mutex> lock(poll.lock);
    poll.code.clear();
    poll.threadRuns = false;
}

} // namespace

void listenScanCodeData_01(const std::string& scanCode)
{
    Poll& poll = thePoll();
    std::lock_guard<std::mutex> lock(poll.lock);
    if (scanCode == poll.usedCode) {
        std::cout << "\nINFO scan-code poll: the code was used already and is not asked about again"
                  << std::flush;
        return;
    }
    poll.code = scanCode;
    poll.changed.notify_all();
    if (poll.threadRuns)
        return;
    try {
        std::thread(runGuarded).detach();
        poll.threadRuns = true;
    } catch (const std::system_error& e) {
        poll.code.clear();
        std::cout << "\nERROR scan-code poll: the thread cannot start: " << e.what() << std::flush;
    }
}

void endScanCodePoll()
{
    Poll& poll = thePoll();
    std::lock_guard<std::mutex> lock(poll.lock);
    poll.code.clear();
    poll.changed.notify_all();
}

namespace detail {

int runningScanCodePolls()
{
    Poll& poll = thePoll();
    std::lock_guard<std::mutex> lock(poll.lock);
    return poll.threadRuns ? 1 : 0;
}

} // namespace detail

} // namespace zemto::business
