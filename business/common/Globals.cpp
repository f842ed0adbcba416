#include "common/Globals.h"

#include "configuration/Configuration.h"
#include "io/IO.h"

#include <mutex>
#include <new>

std::atomic<unsigned long long> g_clientPlatform{1};

namespace zemto::business {

zemto::Config config;
UserState g_userState;

std::vector<std::string> g_serverList_auth;
std::vector<std::string> g_serverList_cloud;
std::vector<std::string> g_serverList_im;
std::vector<std::string> g_serverList_file;

std::atomic<bool> g_isLogin{false};

mivat::net::Client g_socket_heart(0, true);
namespace {

// Never destroyed: a receive loop may still be reading it when static
// objects are torn down at process end. It lives in static storage rather
// than on the heap, so a host that unloads the library leaks nothing.
alignas(mivat::net::Client) unsigned char imClientStorage[sizeof(mivat::net::Client)];

} // namespace

mivat::net::Client& g_socket_im = *new (imClientStorage) mivat::net::Client(0, true);

namespace {

std::mutex& configLock()
{
    static std::mutex lock;
    return lock;
}

const char* const kConfigFileName = "zemto.client.conf";

// The file that the last load read; guarded by configLock().
std::string& loadedPath()
{
    static std::string path;
    return path;
}

} // namespace

void loadConfig(const std::string& folder)
{
    const std::string besideExe =
        mivat::io::buildPath(mivat::io::dirName(mivat::io::thisExePath()), kConfigFileName);
    const std::string path =
        mivat::io::fileExists(besideExe) ? besideExe : mivat::io::buildPath(folder, kConfigFileName);

    std::lock_guard<std::mutex> lock(configLock());
    loadedPath() = path;
    config.load(path);
}

zemto::Config configSnapshot()
{
    std::lock_guard<std::mutex> lock(configLock());
    return config;
}

std::string deploymentSetting(const std::string& key)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(configLock());
        path = loadedPath();
    }
    // Configuration would create a missing file; a vanished one just has no settings.
    if (path.empty() || !mivat::io::fileExists(path)) {
        return "";
    }
    const mivat::Configuration file(path);
    try {
        return file.get<std::string>(key);
    } catch (const std::out_of_range&) {
        return "";
    }
}

std::string clientPrivateKey()
{
    return deploymentSetting("client.security.privateKey");
}

} // namespace zemto::business
