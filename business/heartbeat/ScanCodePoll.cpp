#include "heartbeat/ScanCodePoll.h"

#include "account/SignIn.h"
#include "common/Globals.h"
#include "common/JsonRead.h"
#include "heartbeat/ThreadEventSink.h"

#include <json/reader.h>
#include <json/value.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

namespace zemto::business {

namespace {

std::atomic<int> runningPolls{0};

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

void poll(const std::string& scanCode)
{
    if (g_isLogin)
        return;
    unsigned int counter = 1;
    while (!g_isLogin) {
        if (counter >= configSnapshot().syncInterval / 3000) {
            std::string json;
            std::string message;
            if (scanCodeLogin_01(scanCode, 0, json, message, nullptr) == 0)
                confirmed(json);
            counter = 0;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ++counter;
    }
}

} // namespace

void listenScanCodeData_01(const std::string& scanCode)
{
    ++runningPolls;
    try {
        std::thread([code = scanCode] {
            try {
                poll(code);
            } catch (const std::exception& e) {
                std::cout << "\nERROR scan-code poll: " << e.what() << std::flush;
            } catch (...) {
                std::cout << "\nERROR scan-code poll: unknown error" << std::flush;
            }
            --runningPolls;
        }).detach();
    } catch (const std::system_error& e) {
        --runningPolls;
        std::cout << "\nERROR scan-code poll: the thread cannot start: " << e.what() << std::flush;
    }
}

namespace detail {

int runningScanCodePolls()
{
    return runningPolls;
}

} // namespace detail

} // namespace zemto::business
