#pragma once

#include "Company.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace platform_double {

// The one user the double knows.
struct SeedUser {
    std::string account = "18800000001";
    std::string password = "demo-Passw0rd";
    unsigned long long userId = 100001;
    std::string token = "demo-token-5f1c9a";
    std::string name = "张三";
    std::string mobile = "18800000001";
    std::string headImg = "http://127.0.0.1/head/100001.png";
    std::string key = "demo-key-8b27e4";
    unsigned long long loginCount = 7;
    float balance = 12.5f;
    unsigned long long employeeId = 200001;
    // The text that a share login names this user by.
    std::string shareText = "share-100001";
    // The code that getShareLoginVerifyCode_01 "sends" by text message.
    std::string verifyCode = "246810";
    std::string email = "zhangsan@example.com";
    std::string introduction = "你好";
};

// Everything the handlers read and change. Handlers hold `mutex` while they
// touch it; tests read it through PlatformDouble.
struct PlatformState {
    std::mutex mutex;
    SeedUser user;
    // Server lists handed out with every sign-in; hosts separated by ",".
    std::string cloudServers = "127.0.0.1";
    std::string imServers = "127.0.0.1";
    std::string fileServers = "127.0.0.1";
    // Scan codes confirmed from the phone and not yet used for a login.
    std::set<std::string> confirmedScanCodes;
    // The last scan code the client asked about that was not confirmed yet.
    std::string lastUnconfirmedScanCode;
    // Verify codes sent, by the text they were asked for.
    std::map<std::string, std::string> sentVerifyCodes;
    bool accountRemoved = false;
    // The id that the next account registered by createAccount gets.
    unsigned long long nextUserId = 100002;
    // The company and catalogue that the heartbeats mirror.
    Company company;
};

} // namespace platform_double
