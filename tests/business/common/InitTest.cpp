/*
 * Follows a client start from configuration file to packet layer. A successful start decodes the
 * public key, hands magic, cipher choice and key to the global message settings, and makes the
 * process ignore SIGPIPE. A failed one throws inside C++, but the C entry point turns it into a
 * log line on standard output and leaves the message settings as they were. The cases therefore
 * put known values into those settings first and compare them afterwards.
 */
#include "../account/PlatformFixture.h"
#include "../../support/NamedPipe.h"

#include "buffer/Message.h"
#include "common/CInterface.h"
#include "common/Config.h"
#include "common/Globals.h"
#include "common/Init.h"
#include "crypto/RSA.h"
#include "crypto/RSAKeyInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <stdexcept>

namespace t = zemto::test;
namespace zb = zemto::business;
using mivat::buffer::CryptType;

namespace {

// The extra text is appended as it stands, so each added setting must bring its own line feed.
std::string configFor(bool crypt, const std::string& publicKey, const std::string& extra = "")
{
    platform_double::ClientConfig conf;
    conf.authPort = 1;
    conf.cloudPort = 2;
    conf.imPort = 3;
    conf.magic = 4242;
    conf.crypt = crypt;
    conf.publicKey = publicKey;
    return platform_double::clientConfigText(conf) + extra;
}

// Compares the whole word arrays, so unused high words must match as well as the digits of the
// number.
bool sameNumber(const mivat::math::bigint::BigInt& a, const mivat::math::bigint::BigInt& b)
{
    return std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words));
}

TEST(Init, InstallsPlainBodiesOrTheConfiguredKeyWithTheMagic)
{
    const mivat::crypto::RSAKeyInfo expected = mivat::crypto::RSA::decodeKey(t::demoKey("public.key"));
    for (const bool crypt : {false, true}) {
        SCOPED_TRACE(crypt);
        const t::TempFolder folder;
        t::writeText(folder / "zemto.client.conf", configFor(crypt, t::demoKey("public.key")));
        // Resets the global settings to other values, so that what is seen after the start was put
        // there by it and not by the previous round.
        mivat::buffer::Message::settings(1, CryptType::None, "");

        zb::init(folder.path());

        EXPECT_EQ(mivat::buffer::_magic, 4242);
        EXPECT_EQ(mivat::buffer::_crypt, crypt ? CryptType::RsaMixin : CryptType::None);
        // The key is decoded whether or not it is used.
        EXPECT_TRUE(sameNumber(zb::configSnapshot().sysPublicKey.modulus, expected.modulus));
        // The key is checked only with encryption on, as plain bodies do not need one in the
        // packet layer.
        if (crypt) {
            ASSERT_TRUE(mivat::buffer::_rsaKey);
            EXPECT_TRUE(sameNumber(mivat::buffer::_rsaKey->modulus, expected.modulus));
            EXPECT_TRUE(sameNumber(mivat::buffer::_rsaKey->exponent, expected.exponent));
        }
        struct sigaction current {};
        // A null new action only queries the current one. With SIGPIPE ignored, writing to a
        // connection the peer has closed returns an error instead of ending the process.
        sigaction(SIGPIPE, nullptr, &current);
        EXPECT_EQ(current.sa_handler, SIG_IGN);
    }
}

TEST(Init, APublicKeyTextThatIsNoKeyFailsTheLoadWhereItStands)
{
    // Well-formed Base64 is not enough: "AAAA" and "AAAAAQ==" are refused too. Encryption is off
    // in these files, so the key must be valid even when it will not be used.
    for (const char* text : {"", "not base64!", "AAAA", "AAAAAQ=="}) {
        SCOPED_TRACE(text);
        const t::TempFolder folder;
        t::writeText(folder / "zemto.client.conf", configFor(false, text));
        zemto::Config config;
        // A value the file does not contain, since configFor writes 4242; finding 7 afterwards
        // proves the load stopped at the key.
        config.protocolMagic = 7;
        EXPECT_THROW(config.load(folder / "zemto.client.conf"), std::invalid_argument);
        EXPECT_EQ(config.sysVersionNo, "1.0.0"); // read before the key
        EXPECT_EQ(config.protocolMagic, 7);      // after it: untouched
    }
}

TEST(Init, ThroughTheCInterfaceAFailedStartIsALogLineAndLeavesThePacketLayer)
{
    struct Case {
        const char* name;
        std::string text;
        const char* logLine;
    };
    // The first file ends after one key and the second holds a bad key, so one case reports the
    // lookup error and the other the error of the key decoder.
    const std::vector<Case> cases = {
        {"missing key", "sys.name=zemto\n", "\nERROR init: map::at:  key not found"},
        {"invalid key", configFor(true, "AAAA"),
         "\nERROR init: sys.security.publicKey does not hold a valid key text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const t::TempFolder folder;
        t::writeText(folder / "zemto.client.conf", c.text);
        // The marker 77 must survive, because the settings may be installed only after the whole
        // configuration has loaded.
        mivat::buffer::Message::settings(77, CryptType::None, "");

        ::testing::internal::CaptureStdout();
        init(folder.path().data(), static_cast<int>(folder.path().size()));
        // The comparison is exact: the log line begins with a line feed and has none at the end.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.logLine);

        EXPECT_EQ(mivat::buffer::_magic, 77);
    }

    ::testing::internal::CaptureStdout();
    // An unreadable folder argument gets its own message and does not reach the configuration
    // lookup.
    init(nullptr, -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nERROR init: the folder argument is not a text");
}

TEST(Init, AConfigurationFileThatIsANamedPipeFailsTheStartAtOnce)
{
    const t::TempFolder folder;
    // Opening a pipe for reading normally blocks until a writer appears, which would hang the
    // start for good.
    const t::NamedPipe pipe(folder / "zemto.client.conf");
    mivat::buffer::Message::settings(77, CryptType::None, "");
    std::string log;
    // Read as an empty file: the first key is missing, as for a file that
    // could be neither read nor created.
    const auto start = [&] {
        ::testing::internal::CaptureStdout();
        init(folder.path().data(), static_cast<int>(folder.path().size()));
        log = ::testing::internal::GetCapturedStdout();
    };
    // The time limit turns such a wait into a failed check. The log is filled inside the timed
    // call, so it is meaningful only once that call has returned.
    EXPECT_TRUE(pipe.returnsWithin(std::chrono::seconds(2), start)) << "waited in open()";
    EXPECT_EQ(log, "\nERROR init: map::at:  key not found");
    EXPECT_EQ(mivat::buffer::_magic, 77);
}

TEST(DeploymentSetting, IsReadFromTheLoadedFileAndEmptyWhenAbsent)
{
    const t::TempFolder folder;
    t::writeText(folder / "zemto.client.conf",
                 configFor(false, t::demoKey("public.key"), "client.security.privateKey=dummy-private\n"));
    zb::loadConfig(folder.path());
    EXPECT_EQ(zb::clientPrivateKey(), "dummy-private");
    // An absent setting gives the empty text and does not throw, unlike the keys that the load
    // requires.
    EXPECT_EQ(zb::deploymentSetting("upload.sign.secret"), "");

    // The file is rewritten without another loadConfig, yet the new content counts: the setting is
    // looked up in the file when asked for, not remembered from the load.
    t::writeText(folder / "zemto.client.conf", configFor(false, t::demoKey("public.key")));
    EXPECT_EQ(zb::clientPrivateKey(), "");
}

} // namespace
