#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace platform_double {

class PlatformDouble;

// The platform's web side on 127.0.0.1, for the demo: the application
// gateway's pages behind the signed addresses of the application centre
// ("/isv/app", action 802 opens an application, action 100 shows its
// detail), the users' head pictures ("/head/<user id>.png"), and the page
// that the scan-code QR address opens ("/login?code=<code>"), which confirms
// the code as the phone would. "/login/confirm-latest" confirms the code
// that the client asked about last, for a demo without a phone. The login
// window's account links (registration, password reset) open a page each.
class DemoWebServer {
public:
    explicit DemoWebServer(PlatformDouble& platform);
    ~DemoWebServer();

    DemoWebServer(const DemoWebServer&) = delete;
    DemoWebServer& operator=(const DemoWebServer&) = delete;

    // Listens on `port` (0: an ephemeral one); false when it cannot be had.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return port_; }

private:
    PlatformDouble& platform_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    uint16_t port_ = 0;
};

// Confirms a scan code at the demo web server on `port` of 127.0.0.1, as
// opening the QR address does; an empty code confirms the code the client
// asked about last, waiting up to `wait` for the client's first question.
// False when the server did not confirm; `answer` holds the status line or
// the reason.
bool confirmScanCode(uint16_t port, const std::string& code, std::string& answer,
                     std::chrono::milliseconds wait = std::chrono::seconds(15));

} // namespace platform_double
