#include "DemoWebServer.h"

#include "DemoPictures.h"
#include "PlatformDouble.h"

#include <httplib.h>

namespace platform_double {

namespace {

// Works byte by byte; the bytes of UTF-8 characters match no case and pass through unchanged.
std::string escapeHtml(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The title is escaped here but the body is inserted as markup, so callers escape each value they
// put into it.
std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
           "</title></head><body style=\"font-family: sans-serif; margin: 40px;\"><h1>" + escapeHtml(title) +
           "</h1>" + body + "</body></html>\n";
}

void sendPage(httplib::Response& response, int status, const std::string& title, const std::string& body)
{
    response.status = status;
    response.set_content(page(title, body), "text/html; charset=utf-8");
}

// A text column of a catalogue row; "" when absent.
std::string textOf(const Company::Row& row, const std::string& column)
{
    // A column that holds a number also gives "", since only the string alternative is read.
    for (const auto& [name, value] : row.fields)
        if (name == column)
            if (const auto* text = std::get_if<std::string>(&value))
                return *text;
    return "";
}

// The catalogue row of the application whose id is the text `id`.
std::optional<Company::Row> applicationOf(PlatformDouble& platform, const std::string& id)
{
    // These checks keep std::stoll from throwing: it gets digits only, at least one, and 18 of
    // them always fit a long long.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // The row is copied out, so the page can be built after withState has returned without holding
    // a pointer into the tables.
    return platform.withState([&](PlatformState& state) -> std::optional<Company::Row> {
        const Company::Row* row = state.company.find("t_applications", std::stoll(id));
        if (!row || row->deleted)
            return std::nullopt;
        return *row;
    });
}

// Adds the code to the confirmed ones and answers 200, also when it was there already. An empty
// code gives 404, which confirmScanCode takes as "not yet".
void confirmScan(PlatformDouble& platform, const std::string& code, httplib::Response& response)
{
    if (code.empty()) {
        sendPage(response, 404, "没有待确认的二维码", "<p>请先在客户端打开“扫码登录”。</p>");
        return;
    }
    platform.withState([&](PlatformState& state) { return state.confirmedScanCodes.insert(code).second; });
    sendPage(response, 200, "扫码成功", "<p>已确认登录，请回到客户端。</p><p>" + escapeHtml(code) + "</p>");
}

} // namespace

DemoWebServer::DemoWebServer(PlatformDouble& platform) : platform_(platform) {}

// A std::thread destroyed while joinable ends the program, so the server is stopped and joined
// first.
DemoWebServer::~DemoWebServer()
{
    stop();
}

// True once the server accepts requests. Call stop before starting again, as a running thread_
// must not be assigned over.
bool DemoWebServer::start(uint16_t port)
{
    server_ = std::make_unique<httplib::Server>();
    server_->Get("/isv/app", [this](const httplib::Request& request, httplib::Response& response) {
        // Action 802 opens an application and names it in application_id; action 100 shows its
        // details and names it in app_id. Other actions, and ids without a live catalogue row, end
        // in the 404 page.
        const std::string action = request.get_param_value("action");
        const bool open = action == "802";
        const std::string id = request.get_param_value(open ? "application_id" : "app_id");
        const std::optional<Company::Row> app = applicationOf(platform_, id);
        if ((!open && action != "100") || !app) {
            sendPage(response, 404, "找不到应用", "<p>网关不认识这个地址。</p>");
            return;
        }
        const std::string name = textOf(*app, "name");
        if (open)
            sendPage(response, 200, name, "<p>这是演示网关上的应用“" + escapeHtml(name) + "”。</p><p>实例 " +
                                              escapeHtml(request.get_param_value("instance_id")) + "，用户 " +
                                              escapeHtml(request.get_param_value("user_id")) + "</p>");
        else
            sendPage(response, 200, name + " 详情",
                     "<p>" + escapeHtml(textOf(*app, "brief_description")) + "</p><p>版本 " +
                         escapeHtml(textOf(*app, "version")) + "，" + escapeHtml(textOf(*app, "company_name")) +
                         "</p>");
    });
    // The number only has to fit the pattern: each head address gets the same picture.
    server_->Get(R"(/head/(\d{1,18})\.png)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(squarePng(64, 90, 130, 200), "image/png");
    });
    server_->Get("/login", [this](const httplib::Request& request, httplib::Response& response) {
        confirmScan(platform_, request.get_param_value("code"), response);
    });
    // The account pages the login window's links open, for both brands: the
    // demo has no account service, so each says where the road ends.
    const std::pair<const char*, const char*> accountPages[] = {
        {"/Public/AccountCenter/Register.aspx", "用户注册"},
        {"/Public/AccountCenter/ForgetPsw.aspx", "忘记密码"},
        {"/home/register.html", "用户注册"},
        {"/home/resetPwd.html", "忘记密码"},
    };
    for (const auto& [path, title] : accountPages) {
        // Each handler keeps its own copy of the title, because it runs long after this loop has
        // ended.
        const std::string name = title;
        server_->Get(path, [name](const httplib::Request&, httplib::Response& response) {
            sendPage(response, 200, name,
                     "<p>这是演示用的账户中心页面：演示平台不开放" + escapeHtml(name) +
                         "。</p><p>演示账号 18800000001（账号 100001），密码 demo-Passw0rd。</p>");
        });
    }
    server_->Get("/login/confirm-latest", [this](const httplib::Request&, httplib::Response& response) {
        const std::string code =
            platform_.withState([](PlatformState& state) { return state.lastUnconfirmedScanCode; });
        confirmScan(platform_, code, response);
    });

    // Port 0 lets the system choose a free port and returns it. bind_to_port only returns true or
    // false, so that is turned into the port or -1, and one check below covers both ways.
    const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1") : server_->bind_to_port("127.0.0.1", port)
                                                                             ? port
                                                                             : -1;
    // No thread has been started yet, so dropping the server is enough and a later stop does
    // nothing.
    if (bound <= 0) {
        server_.reset();
        return false;
    }
    port_ = static_cast<uint16_t>(bound);
    // The port is bound before the thread starts, so a port in use is reported by start itself.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits until the server is listening, so that a request or a stop right after start meets a
    // running server.
    while (!server_->is_running())
        std::this_thread::yield();
    return true;
}

// The order matters: stopping makes the listening call return, the join waits for that, and only
// then may the server the thread was using be freed. A second call finds nothing to do.
void DemoWebServer::stop()
{
    if (server_)
        server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
}

// `answer` is filled on each way out, with success or the reason for failure. The wait applies
// only to an empty `code`; a given code is asked about once.
bool confirmScanCode(uint16_t port, const std::string& code, std::string& answer, std::chrono::milliseconds wait)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    // Without a code there is nothing to confirm until the client's poll has
    // asked about its first code, which may take one poll period after the
    // scan-code page opened: ask again until then, within `wait`.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto result = code.empty() ? client.Get("/login/confirm-latest")
                                         : client.Get("/login", httplib::Params{{"code", code}}, httplib::Headers{});
        // No answer at all means nothing is listening or the request broke off; this ends the call
        // at once and is not retried.
        if (!result) {
            answer = "no demo web server on port " + std::to_string(port);
            return false;
        }
        if (result->status == 200) {
            answer = "confirmed";
            return true;
        }
        // Another try needs an empty code, a 404 and time left. The deadline is tested after the
        // request, so even a wait of 0 asks once; with 1000 ms and the pause below there are at
        // most six requests.
        if (!code.empty() || result->status != 404 || std::chrono::steady_clock::now() >= deadline) {
            answer = "nothing to confirm (status " + std::to_string(result->status) + ")";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

} // namespace platform_double
