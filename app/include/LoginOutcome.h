#pragma once

#include "common/UserState.h"

#include <json/value.h>

#include <string>

// What a password login worker found out, handed to the login window. Each
// worker fills its own outcome completely and then hands it over inside its
// thread event 0, after which nothing writes it: no later sign-in can replace
// it, and the window reads it only in the handler of that event.
struct LoginOutcome {
    short loginResult = -1;  // login_01's result
    int firstSyncResult = 0; // heart_02's status, when the login succeeded
    Json::Value reply;       // the parsed login reply (null on failure)
    std::string zemtoId;     // the reply's "userId" as decimal text
    std::string key;         // the reply's "key"
    // The session the login opened, to tell whether it is still the open one
    // when the window gets the result.
    zemto::business::UserState session;
};
