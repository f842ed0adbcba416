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

TEST(AppCentreLog, AnAddressFromAnyPageIsLoggedAsItsSiteAlone)
{
    struct Case {
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        {"https://apps.example.com/a/b?token=s3cret#k=v", "https://apps.example.com"},
        {"http://127.0.0.1:8080/isv/app?sign=x", "http://127.0.0.1:8080"},
        {"HTTP://Example.com", "HTTP://Example.com"},
        {"http://user:pa55@example.com:81/x", "http://example.com:81"},
        {"http://a@b@example.com/", "http://example.com"},
        {"http://example.com?reset=s3cret", "http://example.com"},
        {"http://example.com#s3cret", "http://example.com"},
        {"http://example.com\\s3cret", "http://example.com"},
        {"http://[::1]:8080/x", "http://[::1]:8080"},
        {"javascript:alert('s3cret')", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zemto::appcentre::siteForLog(c.url), c.logged) << c.url;
}

} // namespace
