#include "common/Globals.h"

#include "io/IO.h"

#include <mutex>

std::atomic<unsigned long long> g_clientPlatform{1};

namespace zemto::business {

zemto::Config config;
UserState g_userState;

std::vector<std::string> g_serverList_auth;
std::vector<std::string> g_serverList_cloud;
std::vector<std::string> g_serverList_im;
std::vector<std::string> g_serverList_file;

std::atomic<bool> g_isLogin{false};

namespace {

std::mutex& configLock()
{
    static std::mutex lock;
    return lock;
}

const char* const kConfigFileName = "zemto.client.conf";

} // namespace

void loadConfig(const std::string& folder)
{
    const std::string besideExe =
        mivat::io::buildPath(mivat::io::dirName(mivat::io::thisExePath()), kConfigFileName);
    const std::string path =
        mivat::io::fileExists(besideExe) ? besideExe : mivat::io::buildPath(folder, kConfigFileName);

    std::lock_guard<std::mutex> lock(configLock());
    config.load(path);
}

zemto::Config configSnapshot()
{
    std::lock_guard<std::mutex> lock(configLock());
    return config;
}

} // namespace zemto::business
