#include "common/Globals.h"

#include "configuration/Configuration.h"
#include "io/IO.h"

#include <mutex>
#include <new>
#include <type_traits>

std::atomic<unsigned long long> g_clientPlatform{1};

namespace zemto::business {

// The process-wide locks (g_dbLock, g_socketLock, the messaging link's own)
// are mutexes at namespace scope that detached threads may hold while the
// process exits. They stay usable to the end because a mutex has no
// destructor to run; with one they would have to be leaked like the state
// below.
static_assert(std::is_trivially_destructible_v<std::mutex>, "a mutex at namespace scope must outlive exit");

// Leaked on purpose, never destroyed: detached threads read them until the
// process is gone (see Globals.h).
zemto::Config& config = *new zemto::Config;
UserState& g_userState = *new UserState;

std::vector<std::string>& g_serverList_auth = *new std::vector<std::string>;
std::vector<std::string>& g_serverList_cloud = *new std::vector<std::string>;
std::vector<std::string>& g_serverList_im = *new std::vector<std::string>;
std::vector<std::string>& g_serverList_file = *new std::vector<std::string>;

std::atomic<bool> g_isLogin{false};

mivat::net::Client& g_socket_heart = *new mivat::net::Client(0, true);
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
