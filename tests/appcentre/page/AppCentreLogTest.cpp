#include "AppCentreLog.h"

#include <gtest/gtest.h>

namespace {

TEST(AppCentreLog, SignaturesNeverReachTheLog)
{
    struct Case {
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        {"http://h/app?action=802&sign=0123abcd&timestamp=1", "http://h/app?action=802&sign=***&timestamp=1"},
        {"http://h/app?sign=0123abcd", "http://h/app?sign=***"},
        {"http://h/app?a=1&sign=x#sign=y", "http://h/app?a=1&sign=***#sign=y"},
        {"http://h/app?design=1&sign_type=MD5", "http://h/app?design=1&sign_type=MD5"},
        {"http://h/app?a=1", "http://h/app?a=1"},
        {"http://h/app", "http://h/app"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemto::appcentre::urlForLog(c.url), c.logged) << c.url;
}

} // namespace
