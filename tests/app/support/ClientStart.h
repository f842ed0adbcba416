#pragma once

// The client started as the GUI suites of the main window need it: a private
// home for the data folder, the bundle's resources, a configuration beside
// this program, the login window (which performs the data start-up: data
// folder, public database, business layer) and the signed-in user 100001
// with the private database a login would make. For suites built with
// ZEMTO_SOURCE_DIR and ZEMTO_BUNDLE_DIR.

#include "Login.h"
#include "MainWindowApp.h"

#include "AppTestSupport.h"

#include "UserGlobals.h"

#include "database/CreateDB.h"
#include "io/IO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zemto::test {

// The configuration the client ships with.
inline std::string shippedConfig()
{
    return readText(std::string(ZEMTO_SOURCE_DIR) + "/resources/zemto.client.conf");
}

// Starts the client with the configuration text `config` in a new home
// folder; `home` and `login` receive the folder and the login window.
inline void startSignedInClient(const std::string& config, TempFolder*& home, Login*& login)
{
    home = new TempFolder;
    ::setenv("XDG_DATA_HOME", home->path().c_str(), 1);
    g_currentappPath = wxString::FromUTF8(std::string(ZEMTO_BUNDLE_DIR) + "/Contents/Resources/");
    writeText(mivat::io::dirName(mivat::io::thisExePath()) + "/zemto.client.conf", config);
    login = new Login(nullptr, wxID_ANY, wxString::FromUTF8("用户登录"), wxDefaultPosition, wxSize(364, 400),
                      loginFrameStyle());
    loginFrame = login;
    g_zemtoId = "100001";
    g_userName = "测试用户";
    ASSERT_EQ(zemto::business::CreateDB_01(g_basePath, g_zemtoId, 0, 2), 0);
}

} // namespace zemto::test
