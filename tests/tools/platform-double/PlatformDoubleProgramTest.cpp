/*
 * Runs the platform double as a separate process and checks it from outside: the files it writes,
 * a client's sign-in against it, and its exit status. Program owns the child process, and
 * appears() tells when its files can be read. The first test then loads the generated
 * configuration into the client code of this process and signs in, once with --crypt off and once
 * with it on. The second gives unusable options and expects the program to end without a signal.
 */
#include "../../business/support/DbTestSupport.h"

#include "account/SignIn.h"
#include "common/Globals.h"
#include "common/Init.h"
#include "configuration/Configuration.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace t = zemto::test;
namespace zb = zemto::business;

namespace {

// The program, started with options and stopped with SIGTERM.
class Program {
public:
    explicit Program(std::vector<std::string> options)
    {
        options.insert(options.begin(), PLATFORM_DOUBLE_PROGRAM);
        std::vector<char*> argv;
        for (std::string& option : options) {
            // These point into the strings of options, which must not change again before the
            // spawn.
            argv.push_back(option.data());
        }
        argv.push_back(nullptr);
        // Failure is told by the return value, and pid_ may then hold anything, so it is reset.
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    ~Program() { stop(); }

    // The exit status after SIGTERM; -1 when it did not end normally.
    int stop()
    {
        // Without this check kill() would get -1, which signals every process the user may signal.
        if (pid_ <= 0) {
            return -1;
        }
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The reaped id may be given to another process; -1 turns the destructor's stop() into a
        // no-op.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits for the program to end by itself; its exit status.
    int wait()
    {
        // Call only after started(): waitpid() takes -1 as any child.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Waits until `path` exists (the program writes it whole, by renaming).
bool appears(const std::string& path)
{
    // 1000 rounds of 10 ms, so it gives up after about 10 seconds.
    for (int i = 0; i < 1000; ++i) {
        if (t::exists(path)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string demo(const std::string& name)
{
    return std::string(ZEMTO_SOURCE_DIR) + "/tools/platform-double/demo/" + name;
}

TEST(PlatformDoubleProgram, WritesItsPortsAndAClientConfigurationThatSignsIn)
{
    for (const bool crypt : {false, true}) {
        SCOPED_TRACE(crypt);
        const t::TempFolder folder;
        // Declared after folder, so the program is stopped before its folder is removed.
        Program program({"--port-file", folder / "ports", "--client-conf", folder / "zemto.client.conf",
                         "--public-key", demo("public.key"), "--private-key", demo("private.key"), "--crypt",
                         crypt ? "on" : "off"});
        ASSERT_TRUE(program.started());
        // The ports file gets no wait of its own: it has to be in place once this one is.
        ASSERT_TRUE(appears(folder / "zemto.client.conf"));

        const mivat::Configuration ports(folder / "ports");
        const mivat::Configuration conf(folder / "zemto.client.conf");
        EXPECT_NE(ports.get<unsigned short>("auth"), 0);
        EXPECT_EQ(ports.get<std::string>("auth"), conf.get<std::string>("server.port.authentication"));
        EXPECT_EQ(ports.get<std::string>("cloud"), conf.get<std::string>("server.port.cloud"));
        EXPECT_EQ(ports.get<std::string>("im"), conf.get<std::string>("server.port.im"));

        zb::init(folder.path());
        std::string json, message;
        EXPECT_EQ(zb::login_01("18800000001", "demo-Passw0rd", "", 0, json, message), 0);
        EXPECT_NE(json.find("\"name\":\"张三\""), std::string::npos);
        EXPECT_EQ(program.stop(), 0);
    }
}

TEST(PlatformDoubleProgram, RefusesOptionsItCannotUse)
{
    // 70000 is above 65535, the highest port number.
    const std::vector<std::vector<std::string>> cases = {
        {"--auth-port"},
        {"--auth-port", "70000"},
        {"--crypt", "on"},
        {"--crypt", "on", "--private-key", demo("missing.key")},
        {"--client-conf", "/tmp/unused.conf"},
    };
    for (const auto& options : cases) {
        Program program(options);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.wait(), 2);
    }
}

} // namespace
