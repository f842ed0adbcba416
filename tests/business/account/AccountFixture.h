#pragma once

// The platform fixture plus what the account suites add: deployment settings
// appended to the client's configuration, the upload server of the double,
// and a signed-in session.

#include "PlatformFixture.h"
#include "UploadServer.h"

#include "account/SignIn.h"

#include <memory>
#include <string>

namespace zemto::test {

// Dummy secrets of the account suites; each must be absent from every log line.
inline const std::string kUploadSecret = "testUploadSecret00021";
inline const std::string kSignKey = "00112233445566778899aabbccddeeff";
inline const std::string kLocalKey = "testLocalKey00017";

class AccountFixture : public PlatformFixture {
protected:
    void TearDown() override
    {
        if (upload) {
            upload->stop();
        }
        PlatformFixture::TearDown();
    }

    // Appends `key=value` to the configuration the business layer loaded;
    // deployment settings are read at each use.
    void addSetting(const std::string& key, const std::string& value)
    {
        const std::string path = folder / "zemto.client.conf";
        writeText(path, readText(path) + key + "=" + value + "\n");
    }

    // Starts the double's upload server and points the settings at it.
    void startUploadServer()
    {
        upload = std::make_unique<platform_double::UploadServer>(kUploadSecret);
        ASSERT_TRUE(upload->start());
        addSetting("upload.server.host", "127.0.0.1");
        addSetting("upload.server.port", std::to_string(upload->port()));
        addSetting("upload.sign.secret", kUploadSecret);
    }

    // Signs the seeded user in with login_01.
    void signIn()
    {
        std::string json, message;
        ASSERT_EQ(zemto::business::login_01(account(), password(), "", 0, json, message), 0);
        completions().clear();
    }

    std::unique_ptr<platform_double::UploadServer> upload;
};

} // namespace zemto::test
